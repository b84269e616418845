/*
 * Builds a document's header, line and extra data sets from its DocumentKind, and runs every save,
 * delete and kind action through one transaction. startNew() and load() bind the query parameters
 * (:GetNo, :GetType, :GetHdId) and open the sets, and readState() records what the user saw in
 * m_state. save(), remove() and act() each pass a body to finish(), which snapshots every data
 * set, runs the body in a transaction, and puts the snapshots back on a refusal or an error.
 * Inside a body, recheck() must run first, so that a stale document is refused before number(),
 * writeHeader() and writeLines() write anything.
 */
#include "framework/document/Document.h"

#include "data/Session.h"
#include "data/U_DM.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/os/Errors.h"

namespace meridox::document {

using db::DataSet;
using db::Query;

#define S QStringLiteral

// Shown when recheck's version update matches no row, when a StaleRowError reaches finish(), or
// when changed state columns forbid the action without a message of their own.
const QString kStaleDocumentMessage =
    S("เอกสารนี้ถูกแก้ไขหรือลบโดยผู้ใช้อื่นแล้ว\rกรุณาเรียกเอกสารขึ้นมาใหม่ก่อนบันทึก");
const QString kNumberMissingMessage = S("ท่านไม่ได้ป้อนเลขที่\rขณะนี้อยู่ในระบบเลขที่เอกสารไม่ Run อัตโนมัติ");
const QString kNumberRequiredMessage = S("จะต้องป้อนเลขที่เอกสาร");

// The number is trimmed first, so surrounding blanks do not appear in the message.
QString numberInUseMessage(const QString& number)
{
    return S("เลขที่เอกสาร ") + number.trimmed() + S(" มีอยู่แล้ว กรุณาป้อนเลขที่ใหม่");
}

namespace {

// The columns of a table as the database has them.
QStringList tableColumns(db::Database& db, const QString& table)
{
    // The condition 1 = 0 returns no rows, so only the column names are read. The table name is
    // spliced into the text as given.
    Query q(db, S("SELECT * FROM %1 WHERE 1 = 0").arg(table));
    q.open();
    return q.fieldNames();
}

bool hasColumn(const QStringList& columns, const QString& name)
{
    // An empty name is treated as absent, so a column the kind leaves blank (delFlag, say) never
    // matches. Case is ignored.
    return !name.isEmpty() && columns.contains(name, Qt::CaseInsensitive);
}

} // namespace

// The table columns are read once here, so a later change to the tables is not seen by this
// object.
Document::Document(db::Database& db, DocumentKind kind) : m_db(db), m_kind(std::move(kind))
{
    const DocumentColumns& c = m_kind.columns;
    m_header = std::make_unique<DataSet>(m_db, headerSql());
    m_header->setName(S("QHd"));
    m_headerColumns = tableColumns(m_db, c.headerTable);
    m_header->setUpdateTable(c.headerTable, m_headerColumns, {c.version});
    // A line query supplied by the kind is used as given. Otherwise lines are selected by their
    // link column and ordered by the line number column and then Id, or by Id alone when the kind
    // has no line number column.
    QString lineSql = m_kind.lineSql;
    if (!c.lineTable.isEmpty()) {
        m_lineColumns = tableColumns(m_db, c.lineTable);
        if (lineSql.isEmpty()) {
            lineSql = S("SELECT * FROM %1 WHERE %2 = :GetHdId").arg(c.lineTable, c.lineLink);
            lineSql += c.lineNumber.isEmpty() ? S(" ORDER BY Id") : S(" ORDER BY %1, Id").arg(c.lineNumber);
        }
    } else {
        // A document without lines still has an (always empty) line data set.
        lineSql = S("SELECT 0 AS Id WHERE 1 = 0");
    }
    // When there is no line table, no update table is set, so writeLines and remove never write
    // this set.
    m_lines = std::make_unique<DataSet>(m_db, lineSql);
    m_lines->setName(S("QDt"));
    if (!c.lineTable.isEmpty())
        m_lines->setUpdateTable(c.lineTable, m_lineColumns);
    // Each extra set reads with its own query and writes to its own table. m_extras keeps the
    // order of m_kind.extras, which writeLines relies on to pair them by index.
    for (const ExtraSet& e : m_kind.extras) {
        auto ds = std::make_unique<DataSet>(m_db, e.selectSql);
        ds->setName(e.name);
        ds->setUpdateTable(e.table, tableColumns(m_db, e.table));
        m_extras.push_back(std::move(ds));
    }
    // RecNo is mapped to the kind's line number column only when the kind has one.
    QHash<QString, QString> names;
    if (!c.lineNumber.isEmpty())
        names.insert(S("RecNo"), c.lineNumber);
    m_binding = std::make_unique<DocumentBinding>(*m_header, *m_lines, names);
}

Document::~Document() = default;

QString Document::headerSql() const
{
    const DocumentColumns& c = m_kind.columns;
    if (!m_kind.headerSql.isEmpty())
        return m_kind.headerSql;
    // With kind and delFlag both set, the query is SELECT * FROM table WHERE number = :GetNo AND
    // kind = :GetType ORDER BY CASE WHEN delFlag = 'Y' THEN 1 ELSE 0 END, Id DESC. Live rows come
    // first, and among rows of equal standing the highest Id comes first.
    QString sql = S("SELECT * FROM %1 WHERE %2 = :GetNo").arg(c.headerTable, c.number);
    if (!c.kind.isEmpty())
        sql += S(" AND %1 = :GetType").arg(c.kind);
    // A live document comes before a deleted one of the same number.
    if (!c.delFlag.isEmpty())
        sql += S(" ORDER BY CASE WHEN %1 = 'Y' THEN 1 ELSE 0 END, Id DESC").arg(c.delFlag);
    return sql;
}

DataSet* Document::extra(const QString& name)
{
    // The first extra whose name matches, ignoring case, is returned; nullptr means there is no
    // such set.
    for (auto& e : m_extras)
        if (e->name().compare(name, Qt::CaseInsensitive) == 0)
            return e.get();
    return nullptr;
}

QList<DataSet*> Document::dataSets()
{
    // finish() snapshots and restores the sets by their position in this list, so the order must
    // not change between the two.
    QList<DataSet*> sets{m_header.get(), m_lines.get()};
    for (auto& e : m_extras)
        sets << e.get();
    return sets;
}

db::Value Document::headerValue(const QString& column) const
{
    // Returns an empty Value when the header has no current row or lacks the column.
    if (m_header->eof() || !m_header->hasField(column))
        return {};
    return m_header->field(column);
}

QString Document::normalisedNumber(const QString& typed) const
{
    // No number is no number, not the series' length in blanks.
    if (!m_kind.padTypedNumber || m_numberLength <= 0 || typed.trimmed().isEmpty())
        return typed.trimmed();
    return TDM::PadDocumentNo(typed, m_numberLength);
}

void Document::lookUpSeries()
{
    // An empty series code switches auto numbering off and sets the length to 0. normalisedNumber
    // then stops padding, and number() requires a typed number.
    m_seriesCode = m_kind.seriesCode ? m_kind.seriesCode(*this) : QString();
    if (m_seriesCode.isEmpty()) {
        m_autoNumber = false;
        m_numberLength = 0;
        return;
    }
    TDM& dm = TDM::instance();
    m_numberLength = m_kind.seriesYear ? dm.GetDocumentLength(m_seriesCode, m_kind.seriesYear(*this))
                                       : dm.GetDocumentLength(m_seriesCode);
    m_autoNumber = dm.AutoRunFlag;
}

void Document::startNew()
{
    const DocumentColumns& c = m_kind.columns;
    // Unlike load(), this resets periodLocked as well.
    m_state = DocumentState{};
    // Binding null to :GetNo makes "= :GetNo" match nothing in SQL, so the header opens empty
    // before a row is appended.
    m_header->bind(S("GetNo"), QVariant());
    if (!c.kind.isEmpty())
        m_header->bind(S("GetType"), m_kind.kindValue);
    m_header->open();
    m_header->append();
    if (!c.kind.isEmpty() && m_header->hasField(c.kind))
        m_header->setField(c.kind, m_kind.kindValue);
    // Lines and extras are opened against header id -1, so they are open and can take appended
    // rows.
    m_lines->bind(S("GetHdId"), -1);
    m_lines->open();
    for (auto& e : m_extras) {
        e->bind(S("GetHdId"), -1);
        e->open();
    }
    // onNew runs before lookUpSeries, so header values it sets are already present when the kind's
    // seriesCode reads the document.
    if (m_kind.onNew)
        m_kind.onNew(*this);
    lookUpSeries();
}

void Document::readState()
{
    const DocumentColumns& c = m_kind.columns;
    // The state is rebuilt from the current header row. Only periodLocked, which the window sets,
    // is carried over. Without a version column the version stays 0.
    DocumentState s;
    s.existing = true;
    s.periodLocked = m_state.periodLocked;
    s.id = m_header->field(S("Id")).asInteger();
    s.number = m_header->field(c.number).asString();
    if (m_header->hasField(c.version))
        s.version = m_header->field(c.version).asInteger();
    if (m_header->hasField(c.vendor))
        s.vendor = m_header->field(c.vendor).asInt();
    if (m_header->hasField(c.total))
        s.total = m_header->field(c.total).asFloat();
    for (const QString& col : c.stateColumns)
        if (m_header->hasField(col))
            s.columns.insert(col.toUpper(), m_header->field(col).asString().trimmed());
    m_state = s;
}

bool Document::load(const QString& typedNumber)
{
    const DocumentColumns& c = m_kind.columns;
    const QString number = normalisedNumber(typedNumber);
    m_header->bind(S("GetNo"), number);
    if (!c.kind.isEmpty())
        m_header->bind(S("GetType"), m_kind.kindValue);
    m_header->open();
    // Found means the query returned at least one row, live or deleted.
    const bool found = !m_header->isEmpty();
    if (found) {
        // Only the first row (a live document before a deleted one) is the document.
        while (m_header->recordCount() > 1)
            m_header->remove(1);
        // Marking the removals as written keeps a later applyUpdates from deleting those extra
        // rows from the table.
        m_header->commitUpdates();
        m_header->first();
        readState();
        m_lines->bind(S("GetHdId"), m_state.id);
        for (auto& e : m_extras)
            e->bind(S("GetHdId"), m_state.id);
    } else {
        // The period lock survives the reset, and the typed number is kept on the new row. An
        // empty number is stored as null.
        const bool locked = m_state.periodLocked;
        m_state = DocumentState{};
        m_state.periodLocked = locked;
        m_state.number = number;
        m_header->append();
        if (!c.kind.isEmpty() && m_header->hasField(c.kind))
            m_header->setField(c.kind, m_kind.kindValue);
        m_header->setField(c.number, number.isEmpty() ? QVariant() : QVariant(number));
        m_lines->bind(S("GetHdId"), -1);
        for (auto& e : m_extras)
            e->bind(S("GetHdId"), -1);
    }
    // Lines and extras open in both branches, under the stored id or under -1.
    m_lines->open();
    for (auto& e : m_extras)
        e->open();
    // afterLoad runs last, once every set is open, and is told whether a stored document was
    // found.
    if (m_kind.afterLoad)
        m_kind.afterLoad(*this, found);
    return found;
}

DocumentActions Document::actions(QStringList* messages) const
{
    // Approval is offered only when the kind has the callback and it returns true.
    const bool approvable = m_kind.approvable && m_kind.approvable(*this);
    return documentActions(m_state, Session::current(), m_kind.stateRules, approvable, messages);
}

std::optional<Refusal> Document::runChecks(const std::vector<Check>& checks)
{
    // Checks run in order. Empty ones are skipped, and the first refusal stops the rest.
    for (const Check& check : checks)
        if (check)
            if (auto r = check(*this))
                return r;
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// Inside the transaction.

void Document::recheck(WriteContext& ctx, bool forDelete)
{
    // A new document has no stored row to compare with.
    if (ctx.isNew)
        return;
    const DocumentColumns& c = m_kind.columns;
    // Takes the row (PostgreSQL: its lock until the commit) and proves that
    // nobody saved this document since it was opened: a second user's save or
    // delete finds the version moved on and is refused.
    const int touched = Query(m_db,
                              S("UPDATE %1 SET %2 WHERE Id = :Id AND COALESCE(%3, 0) = :Version")
                                  .arg(c.headerTable, movedVersion(c.version), c.version))
                            .bind(S("Id"), m_state.id)
                            .bind(S("Version"), m_state.version)
                            .exec();
    // Example: the document was opened at version 4 and the stored row now reads 5, so no row
    // matches and touched is 0. A null stored version counts as 0. refuse() throws, so nothing
    // after this line runs.
    if (touched == 0)
        ctx.refuse(kStaleDocumentMessage);
    // Flags other programs set (paid, posted, cleared) without a new version.
    QStringList cols;
    // Only the state columns the header table actually has are read back.
    for (const QString& col : c.stateColumns)
        if (hasColumn(m_headerColumns, col))
            cols << col;
    if (cols.isEmpty())
        return;
    Query now(m_db, S("SELECT %1 FROM %2 WHERE Id = :Id").arg(cols.join(S(", ")), c.headerTable));
    now.bind(S("Id"), m_state.id).open();
    // A copy of the opening state is filled with the stored values. If these equal what the user
    // saw, the action stands.
    DocumentState stored = m_state;
    for (const QString& col : cols)
        stored.columns.insert(col.toUpper(), now.field(col).asString().trimmed());
    if (stored.columns == m_state.columns)
        return;
    QStringList messages;
    // The rules are judged against the stored state with approvable set to false. The first
    // message they give is shown, or the stale message when they give none.
    const DocumentActions allowed = documentActions(stored, Session::current(), m_kind.stateRules, false, &messages);
    if (forDelete ? !allowed.del : !allowed.save)
        ctx.refuse(messages.isEmpty() ? kStaleDocumentMessage : messages.first());
}

void Document::number(WriteContext& ctx)
{
    const DocumentColumns& c = m_kind.columns;
    // A stored document keeps its number and id; only a new one is numbered.
    if (!ctx.isNew) {
        ctx.number = m_header->field(c.number).asString();
        ctx.headerId = m_state.id;
        return;
    }
    QString number;
    if (m_autoNumber) {
        // Auto numbering takes the header date, or the server's date when the header has no valid
        // date.
        QDate date = m_header->hasField(c.date) ? m_header->field(c.date).asDate() : QDate();
        if (!date.isValid())
            date = TDM::instance().ServerNow().date();
        number = TDM::instance().NextDocumentNo(m_seriesCode, date);
    } else {
        number = normalisedNumber(m_header->field(c.number).asString());
        // refuse() throws, so an empty number never reaches the count below.
        if (number.trimmed().isEmpty())
            ctx.refuse(kNumberMissingMessage, c.number);
        // Refused before anything is written: a number a document of this
        // kind already has (deleted ones too: the number stays theirs).
        Query same(m_db, S("SELECT COUNT(*) AS N FROM %1 WHERE %2 = :No").arg(c.headerTable, c.number) +
                             (c.kind.isEmpty() ? QString() : S(" AND %1 = :Kind").arg(c.kind)) +
                             (c.numberScope.isEmpty() ? QString() : S(" AND ") + c.numberScope));
        same.bind(S("No"), number);
        if (!c.kind.isEmpty())
            same.bind(S("Kind"), m_kind.kindValue);
        // Any stored row with this number and kind, within the kind's extra numberScope condition,
        // refuses the save.
        if (same.open().field(S("N")).asInt() > 0)
            ctx.refuse(numberInUseMessage(number), c.number);
    }
    // The header takes the number as written, padded where the kind pads typed numbers.
    m_header->setField(c.number, number);
    ctx.number = number;
}

static void cutTime(DataSet& ds, int row, const QStringList& columns)
{
    // Columns missing from the set, or null in this row, are skipped.
    for (const QString& col : columns) {
        const int c = ds.fieldIndex(col);
        if (c < 0)
            continue;
        const QVariant& v = ds.value(row, c);
        if (v.isNull())
            continue;
        const QDate d = db::Value(v).asDate();
        // A value is rewritten only when it is not already a plain QDate equal to its own date. A
        // value with no valid date becomes null.
        if (v.metaType().id() != QMetaType::QDate || v.toDate() != d)
            ds.setValue(row, c, d.isValid() ? QVariant(d) : QVariant());
    }
}

void Document::writeHeader(WriteContext& ctx)
{
    const DocumentColumns& c = m_kind.columns;
    const int row = m_header->recNo();
    {
        // The batch closes at the end of this block, before the kind's effects run.
        db::UpdateBatch batch(*m_header);
        if (!c.kind.isEmpty() && m_header->hasField(c.kind) && m_header->field(c.kind).asString() != m_kind.kindValue)
            m_header->setField(c.kind, m_kind.kindValue);
        cutTime(*m_header, row, m_kind.dateOnlyColumns);
        if (ctx.isNew) {
            // Only a new header is marked "N", and only when the table has a delete-flag column.
            if (hasColumn(m_headerColumns, c.delFlag))
                m_header->setField(c.delFlag, S("N"));
            for (const auto& [col, value] : m_kind.newHeaderValues)
                if (m_header->hasField(col))
                    m_header->setField(col, value);
        }
    }
    // These effects run after the batch and before applyUpdates, so header fields they set are
    // written along with the rest.
    for (const Effect& e : m_kind.beforeHeaderWrite)
        e(ctx);
    m_header->applyUpdates();
    if (ctx.isNew) {
        const auto id = m_header->insertedId(row);
        // The id the insert reports is preferred. Otherwise the row's own Id field is used.
        ctx.headerId = id ? *id : m_header->field(S("Id")).asInteger();
    }
    // These effects already see ctx.headerId, so they can write rows that refer to the header.
    for (const Effect& e : m_kind.afterHeaderWrite)
        e(ctx);
}

void Document::writeLines(WriteContext& ctx)
{
    const DocumentColumns& c = m_kind.columns;
    if (!c.lineTable.isEmpty()) {
        // Missing columns give index -1, which stamp skips.
        const int link = m_lines->fieldIndex(c.lineLink);
        const int recNo = m_lines->fieldIndex(c.lineNumber);
        const int date = m_lines->fieldIndex(c.lineDate);
        const QDate headerDate = m_header->hasField(c.date) ? m_header->field(c.date).asDate() : QDate();
        db::UpdateBatch batch(*m_lines);
        // A value is written only where it differs, so an unchanged line of a
        // stored document is not rewritten.
        auto stamp = [this](int row, int col, const QVariant& v, bool asDate) {
            if (col < 0)
                return;
            const db::Value now(m_lines->value(row, col));
            // A null stored value always counts as different. Example: a line stored as number 3
            // becomes number 2 after the line above it is deleted, so it is rewritten, while the
            // line above that keeps its 1.
            const bool same = asDate ? now.asDate() == v.toDate() && !now.isNull() : !now.isNull() && now.asInteger() == v.toLongLong();
            if (!same)
                m_lines->setValue(row, col, v);
        };
        for (int r = 0; r < m_lines->recordCount(); ++r) {
            stamp(r, link, QVariant(ctx.headerId), false);
            // Line numbers follow the row position, starting at 1.
            stamp(r, recNo, QVariant(r + 1), false);
            // Line dates are stamped only when the header has a valid date.
            if (headerDate.isValid())
                stamp(r, date, QVariant(headerDate), true);
            cutTime(*m_lines, r, m_kind.dateOnlyColumns);
            if (m_kind.stampLine)
                m_kind.stampLine(ctx, r);
        }
    }
    // The line batch has already closed with the if block above, so the stamped values are applied
    // here.
    if (!c.lineTable.isEmpty())
        m_lines->applyUpdates();
    for (std::size_t i = 0; i < m_extras.size(); ++i) {
        DataSet& e = *m_extras[i];
        // With no link column the loop below is skipped, but applyUpdates still writes the set's
        // own changes.
        const int link = e.fieldIndex(m_kind.extras[i].linkColumn);
        {
            db::UpdateBatch batch(e);
            for (int r = 0; link >= 0 && r < e.recordCount(); ++r)
                if (db::Value(e.value(r, link)).asInteger() != ctx.headerId)
                    e.setValue(r, link, ctx.headerId);
        }
        e.applyUpdates();
    }
}

void Document::audit(WriteContext& ctx, int action)
{
    // An add is logged with id 0, and every other action with the header id.
    TDM::instance().AddUserLog(action, action == TDM::LogAdd ? 0 : ctx.headerId, ctx.number);
}

Result Document::finish(const std::function<void(WriteContext&)>& body, WriteContext& ctx, bool markWritten)
{
    std::vector<DataSet::Snapshot> before;
    const QList<DataSet*> sets = dataSets();
    // Snapshots are taken before the transaction begins, so putBack returns every typed value to
    // its state before the save.
    for (DataSet* ds : sets)
        before.push_back(ds->snapshot());
    auto putBack = [&] {
        for (int i = 0; i < sets.size(); ++i)
            sets[i]->restore(before[static_cast<std::size_t>(i)]);
    };
    Result result;
    try {
        // Any exception leaves this block before commit, so the transaction is destroyed
        // uncommitted.
        db::Transaction transaction(m_db);
        body(ctx);
        transaction.commit();
    } catch (const Refused& r) {
        putBack();
        result.outcome = Result::Refused;
        result.refusal = r.refusal();
    } catch (const db::StaleRowError&) {
        putBack();
        result.outcome = Result::Refused;
        result.refusal = {kStaleDocumentMessage, {}};
    } catch (const db::LockTimeoutError&) {
        // Another user holds the rows: nothing of this save happened, try again.
        putBack();
        result.outcome = Result::Refused;
        result.refusal = {TDM::AnotherUserSavingText(), {}};
    } catch (const Error& e) {
        putBack();
        result.outcome = Result::Failed;
        result.error = e.message();
    } catch (const std::exception& e) {
        putBack();
        result.outcome = Result::Failed;
        result.error = QString::fromLocal8Bit(e.what());
    }
    // Only now, with the transaction closed, is anything shown.
    if (result.outcome == Result::Refused) {
        if (!result.refusal.message.isEmpty())
            ui::Dialogs::instance().information(result.refusal.message);
        return result;
    }
    if (result.outcome == Result::Failed)
        return result;
    // Only on success, and only when markWritten is set, are the sets marked written. act() passes
    // false.
    if (markWritten)
        for (DataSet* ds : sets)
            ds->commitUpdates();
    result.outcome = Result::Done;
    // Notices collected inside the body are shown only after a successful commit.
    for (const QString& n : ctx.notices)
        ui::Dialogs::instance().information(n);
    return result;
}

Result Document::save()
{
    // Checks run before the save question, and prepare steps only after the user confirms.
    // Declining returns a default Result, which is Cancelled.
    if (auto r = runChecks(m_kind.saveChecks)) {
        if (!r->message.isEmpty())
            ui::Dialogs::instance().information(r->message);
        return {Result::Refused, *r, {}};
    }
    if (!TDM::instance().AskConfirm(Session::current().SavePrompt))
        return {};
    if (auto r = runChecks(m_kind.savePrepare)) {
        if (!r->message.isEmpty())
            ui::Dialogs::instance().information(r->message);
        return {Result::Refused, *r, {}};
    }
    WriteContext ctx{*this};
    // Whether the document is new is decided before the body runs and does not change during it.
    ctx.isNew = isNew();
    Result result = finish(
        [this](WriteContext& c) {
            recheck(c, false);
            for (const Effect& e : m_kind.saveRecheck)
                e(c);
            number(c);
            writeHeader(c);
            writeLines(c);
            for (const Effect& e : m_kind.afterLines)
                e(c);
            audit(c, c.isNew ? TDM::LogAdd : TDM::LogEdit);
        },
        ctx);
    if (result.done()) {
        const bool locked = m_state.periodLocked;
        // readState rereads the header, and then id, version and lock are set again: a new
        // document counts as version 0, a stored one as one above its opening version. Example: a
        // document saved while at version 4 next checks for 5.
        const qint64 version = ctx.isNew ? 0 : m_state.version + 1;
        readState();
        m_state.id = ctx.headerId;
        m_state.version = version;
        m_state.periodLocked = locked;
    }
    return result;
}

Result Document::act(const std::function<void(WriteContext&)>& body, int auditAction)
{
    // A new document has nothing stored to act on, so a default Cancelled Result is returned.
    if (isNew())
        return {};
    WriteContext ctx{*this};
    ctx.headerId = m_state.id;
    ctx.number = m_state.number;
    Result result = finish(
        [&](WriteContext& w) {
            recheck(w, false);
            body(w);
            if (auditAction > 0)
                audit(w, auditAction);
        },
        ctx, false);
    // The version moves on only when the action commits.
    if (result.done())
        m_state.version += 1;
    return result;
}

Result Document::remove()
{
    if (isNew())
        return {};
    if (auto r = runChecks(m_kind.deleteChecks)) {
        if (!r->message.isEmpty())
            ui::Dialogs::instance().information(r->message);
        return {Result::Refused, *r, {}};
    }
    QString reason;
    // A reason is asked for only when the kind stores one. Cancelling the input cancels the
    // delete.
    if (!m_kind.deleteReasonColumn.isEmpty() &&
        !ui::Dialogs::instance().input(S("สาเหตุการลบ"), S("สาเหตุการลบ"), reason))
        return {};
    if (!TDM::instance().AskConfirm(Session::current().DeletePrompt))
        return {};
    WriteContext ctx{*this};
    const DocumentColumns& c = m_kind.columns;
    Result result = finish(
        [&](WriteContext& w) {
            recheck(w, true);
            w.number = m_header->field(c.number).asString();
            w.headerId = m_state.id;
            // With a delete flag the header is only marked "Y" and kept. Its lines are removed
            // only when the kind asks for that.
            if (!c.delFlag.isEmpty()) {
                {
                    db::UpdateBatch batch(*m_header);
                    m_header->setField(c.delFlag, S("Y"));
                    if (!m_kind.deleteReasonColumn.isEmpty() && m_header->hasField(m_kind.deleteReasonColumn))
                        m_header->setField(m_kind.deleteReasonColumn, reason);
                }
                for (const Effect& e : m_kind.deleteEffects)
                    e(w);
                m_header->applyUpdates();
                if (m_kind.deleteRemovesLines && !c.lineTable.isEmpty()) {
                    db::UpdateBatch batch(*m_lines);
                    while (!m_lines->isEmpty())
                        m_lines->remove(m_lines->recordCount() - 1);
                    m_lines->applyUpdates();
                }
            } else {
                // Without a delete flag the kind's effects run first, then every other set is
                // emptied from its last row, and the header is deleted last. The line set is
                // skipped when there is no line table.
                for (const Effect& e : m_kind.deleteEffects)
                    e(w);
                for (DataSet* ds : dataSets()) {
                    if (ds == m_header.get() || (ds == m_lines.get() && c.lineTable.isEmpty()))
                        continue;
                    while (!ds->isEmpty())
                        ds->remove(ds->recordCount() - 1);
                    ds->applyUpdates();
                }
                m_header->remove();
                m_header->applyUpdates();
            }
            for (const Effect& e : m_kind.afterDelete)
                e(w);
            audit(w, TDM::LogDelete);
        },
        ctx);
    if (result.done()) {
        // On success the state records the delete flag and one more version.
        m_state.columns.insert(c.delFlag.toUpper(), S("Y"));
        m_state.version += 1;
    }
    return result;
}

} // namespace meridox::document
