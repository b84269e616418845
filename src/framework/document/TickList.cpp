/*
 * Keeps a data set of documents the user ticks and runs one act over the ticked rows. `open`
 * replaces the list's statement and reads it again. `setTicked` and `tickAll` write "Y" or "N"
 * into the spec's tick column, and `tickedRows` and `tickState` read that column back. `apply`
 * works through the ticked rows in row order inside one transaction: for each row it runs the
 * guarded statement, then the following ones, binding each parameter from the row's field of the
 * same name, and writes one audit row per document it changed.
 */
#include "framework/document/TickList.h"

#include "data/Session.h"
#include "data/U_DM.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/os/Errors.h"

namespace meridox::document {

// The list reads from the same database the act writes to, and its data set carries the spec's
// component name.
TickList::TickList(db::Database& db, TickListSpec spec) : m_db(db), m_spec(std::move(spec)), m_rows(db)
{
    m_rows.setName(m_spec.name);
}

void TickList::open(const QString& sql, const QVariantHash& params)
{
    // Closing first lets `open` run again with another statement or other parameters; the old rows
    // and their ticks are dropped.
    m_rows.close();
    m_rows.setSql(sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        m_rows.bind(it.key(), it.value());
    m_rows.open();
}

bool TickList::isTicked(int row) const
{
    // The value is trimmed and upper-cased, so " y" counts as ticked; any other value, null
    // included, is unticked.
    return m_rows.field(row, m_spec.tickField).asString().trimmed().toUpper() == QStringLiteral("Y");
}

void TickList::setTicked(int row, bool on)
{
    // Rows outside the list are ignored and nothing is written for them.
    if (row >= 0 && row < m_rows.recordCount())
        m_rows.setField(row, m_spec.tickField, on ? QStringLiteral("Y") : QStringLiteral("N"));
}

void TickList::tickAll(bool on)
{
    // The current row is put back afterwards, when it still exists, and the loop is wrapped in
    // begin/end update so it is one change.
    const int current = m_rows.recNo();
    m_rows.beginUpdate();
    for (int r = 0; r < m_rows.recordCount(); ++r)
        setTicked(r, on);
    m_rows.endUpdate();
    if (current >= 0 && current < m_rows.recordCount())
        m_rows.setRecNo(current);
}

QList<int> TickList::tickedRows() const
{
    QList<int> rows;
    // A closed list has no ticked rows, so `apply` on it does nothing.
    if (!m_rows.isOpen())
        return rows;
    for (int r = 0; r < m_rows.recordCount(); ++r)
        if (isTicked(r))
            rows << r;
    return rows;
}

QString TickList::tickState() const
{
    // With 5 rows: 0 ticked gives "N", 3 gives "", 5 gives "Y". An empty list gives "N", because
    // the zero check comes first.
    const int ticked = int(tickedRows().size());
    if (ticked == 0)
        return QStringLiteral("N");
    return ticked == m_rows.recordCount() ? QStringLiteral("Y") : QString();
}

TickResult TickList::apply()
{
    TickResult result;
    const QList<int> ticked = tickedRows();
    // With nothing ticked, the outcome stays Cancelled with zero counts and no transaction is
    // opened.
    if (ticked.isEmpty())
        return result;
    // Binds the row's own fields to the statement's parameters of the same name.
    const auto run = [this](const QString& sql, int row) {
        db::Query q(m_db, sql);
        for (const QString& name : q.paramNames()) {
            // :UserCode, in any letter case, comes from the session and never from the row.
            if (name.compare(QStringLiteral("UserCode"), Qt::CaseInsensitive) == 0)
                q.bind(name, Session::current().UserCode);
            else
                q.bind(name, m_rows.field(row, name).variant());
        }
        return q.exec();
    };
    try {
        db::Transaction t(m_db);
        for (int row : ticked) {
            // If the guarded statement changes nothing, the row no longer meets its condition: its
            // following statements and its audit row are skipped, and it counts as skipped.
            if (run(m_spec.guardedSql, row) == 0) {
                ++result.skipped;
                continue;
            }
            for (const QString& sql : m_spec.followingSql)
                run(sql, row);
            const QString number =
                m_spec.numberField.isEmpty() ? QString() : m_rows.field(row, m_spec.numberField).asString().trimmed();
            // The remark is the trimmed number followed by the suffix; when the spec has no number
            // field, it is the suffix alone.
            TDM::instance().AddUserLog(m_spec.auditAction, m_rows.field(row, m_spec.idField).asInteger(),
                                       number + m_spec.auditSuffix);
            ++result.written;
        }
        // A throw at any row skips this commit, so no row's statements are committed.
        t.commit();
        result.outcome = Result::Done;
    } catch (const Error& e) {
        // A failure reports zero counts; the tick column is not touched here, so the ticks stay
        // for a retry.
        result = {Result::Failed, 0, 0, e.message()};
    } catch (const std::exception& e) {
        result = {Result::Failed, 0, 0, QString::fromLocal8Bit(e.what())};
    }
    return result;
}

} // namespace meridox::document
