/*
 * A line edit that looks up a typed code in a table and writes the found row's id, or its code,
 * into a DataSource column. bind subscribes to the source so that load redisplays the stored value
 * whenever the source changes. validate runs the typed code through the table and filter and
 * stores the result through write. Focus in and out, commit and choose share m_inSession and
 * m_old: a session starts on entry, records the stored value, and ends by emitting exited(m_old).
 * m_writing stops the edit's own write from reloading it through the source's signals.
 */
#include "platform/ui/LookupEdit.h"

#include "platform/db/Query.h"

#include <QFocusEvent>
#include <QLabel>

namespace meridox::ui {

LookupEdit::LookupEdit(DataSource* source, const QString& field, QWidget* parent) : QLineEdit(parent)
{
    // textEdited fires only for the user's typing, not for setText, so uppercasing here cannot
    // loop. The cursor is restored because setText moves it to the end.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& typed) {
        if (m_upper && typed != typed.toUpper()) {
            const int pos = cursorPosition();
            setText(typed.toUpper());
            setCursorPosition(pos);
        }
    });
    bind(source, field);
}

void LookupEdit::bind(DataSource* source, const QString& field)
{
    // The old connections are dropped first, so after a rebind the previous source no longer
    // reloads this edit.
    for (const auto& c : m_sourceConnections)
        disconnect(c);
    m_sourceConnections.clear();
    m_source = source;
    m_field = field;
    if (!source)
        return;
    // Another document or row, or the column written by code: show what it holds now.
    auto reload = [this] {
        if (!m_writing)
            load();
    };
    m_sourceConnections << connect(source, &DataSource::changed, this, reload)
                        << connect(source, &DataSource::moved, this, reload)
                        << connect(source, &DataSource::rowsChanged, this, reload)
                        << connect(source, &DataSource::valueChanged, this, reload);
    load();
}

void LookupEdit::setTable(const QString& table, const QString& idColumn, const QString& codeColumn,
                          const QString& descriptionColumn)
{
    m_table = table;
    m_idColumn = idColumn;
    m_codeColumn = codeColumn;
    m_descriptionColumn = descriptionColumn;
    load();
}

void LookupEdit::setDescriptionColumn(const QString& column)
{
    m_descriptionColumn = column;
}

void LookupEdit::setFilter(const QString& condition, const QVariantHash& params)
{
    m_filter = condition;
    m_params = params;
}

QVariant LookupEdit::stored() const
{
    if (!m_source)
        return {};
    db::DataSet& ds = m_source->dataSet();
    // No open data set, an end-of-data position or a missing field all read as an invalid value,
    // which load treats as empty.
    return ds.isOpen() && !ds.eof() && ds.hasField(m_field) ? ds.field(m_field).variant() : QVariant();
}

void LookupEdit::show(const QString& code, const QString& description)
{
    m_shown = code;
    m_description = description;
    // An equal text is not set again, so the cursor stays where it is.
    if (text() != code)
        setText(code);
    if (m_label)
        m_label->setText(description);
}

// The stored value shown as its code and description, whatever the filter says now.
void LookupEdit::load()
{
    const QVariant v = stored();
    // When the column holds codes, a blank stored code also counts as empty.
    if (v.isNull() || !v.isValid() || m_table.isEmpty() || !m_source
        || (m_writesCode && v.toString().trimmed().isEmpty())) {
        m_foundId = QVariant();
        show(QString(), QString());
        return;
    }
    // The stored value is matched against the code column when the column holds codes, and against
    // the id column otherwise.
    db::Query q(
        m_source->dataSet().database(),
        QStringLiteral("SELECT %1 AS LookupId, %2 AS LookupCode, %3 AS LookupName FROM %4 WHERE %5 = :Key")
            .arg(m_idColumn, m_codeColumn, m_descriptionColumn, m_table, m_writesCode ? m_codeColumn : m_idColumn));
    q.bind(QStringLiteral("Key"), v).open();
    if (q.isEmpty()) {
        m_foundId = QVariant();
        // A stored code with no matching row is still shown as its code, with no description. A
        // stored id with no matching row shows nothing.
        show(m_writesCode ? v.toString() : QString(), QString());
        return;
    }
    m_foundId = q.field(QStringLiteral("LookupId")).variant();
    show(q.field(QStringLiteral("LookupCode")).asString(), q.field(QStringLiteral("LookupName")).asString());
}

void LookupEdit::write(const QVariant& value)
{
    if (!m_source)
        return;
    db::DataSet& ds = m_source->dataSet();
    if (!ds.isOpen() || ds.eof() || !ds.hasField(m_field))
        return;
    const QVariant before = ds.field(m_field).variant();
    // An unchanged value is not written, so leaving a field as it was leaves the row unmodified.
    if (before == value || (before.isNull() && value.isNull()))
        return;
    // m_writing is cleared on both paths, so an exception from setField does not leave the edit
    // ignoring later source changes.
    m_writing = true;
    try {
        m_source->setField(m_field, value);
    } catch (...) {
        m_writing = false;
        throw;
    }
    m_writing = false;
}

bool LookupEdit::validate()
{
    const QString typed = text().trimmed();
    // An empty edit sets the column to NULL and counts as valid.
    if (typed.isEmpty()) {
        m_foundId = QVariant();
        show(QString(), QString());
        write(QVariant());
        emit looked(false);
        return true;
    }
    QString sql = QStringLiteral(
                      "SELECT %1 AS LookupId, %2 AS LookupCode, %3 AS LookupName FROM %4 WHERE %2 = :LookupKey")
                      .arg(m_idColumn, m_codeColumn, m_descriptionColumn, m_table);
    if (!m_filter.trimmed().isEmpty())
        sql += QStringLiteral(" AND (%1)").arg(m_filter);
    db::Query q(m_source->dataSet().database(), sql);
    // Every parameter the query names is bound. LookupKey, in any letter case, gets the typed
    // text; the rest come from the filter's params, and a name missing there gets an invalid
    // QVariant.
    for (const QString& p : q.paramNames())
        q.bind(p,
               p.compare(QLatin1String("LookupKey"), Qt::CaseInsensitive) == 0 ? QVariant(typed) : m_params.value(p));
    q.open();
    if (q.isEmpty()) {
        m_foundId = QVariant();
        show(QString(), QString());
        write(QVariant());
        emit notFound(typed);
        emit looked(false);
        return false;
    }
    m_foundId = q.field(QStringLiteral("LookupId")).variant();
    const QString code = q.field(QStringLiteral("LookupCode")).asString();
    show(code, q.field(QStringLiteral("LookupName")).asString());
    write(m_writesCode ? QVariant(code) : m_foundId);
    emit looked(true);
    return true;
}

void LookupEdit::enter()
{
    m_inSession = true;
    m_old = stored();
}

void LookupEdit::focusInEvent(QFocusEvent* e)
{
    // Focus returning within a session, for example after a message box, does not start a new
    // session, so entered fires once per session.
    const bool entering = !m_inSession;
    if (entering)
        enter();
    QLineEdit::focusInEvent(e);
    if (entering)
        emit entered(m_old);
}

void LookupEdit::focusOutEvent(QFocusEvent* e)
{
    // A message or a search window has the focus for a while: not left.
    const Qt::FocusReason reason = e->reason();
    if (!m_inSession || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) {
        QLineEdit::focusOutEvent(e);
        return;
    }
    m_inSession = false;
    QLineEdit::focusOutEvent(e);
    // Only text that differs from what was shown for the stored value is looked up, so leaving an
    // untouched edit writes nothing.
    if (text().trimmed() != m_shown.trimmed())
        validate();
    emit exited(m_old);
}

bool LookupEdit::commit()
{
    if (!m_inSession || text().trimmed() == m_shown.trimmed())
        return true;
    // As if left and entered again; a code emptied by the lookup or by the
    // field's own checks stops the action that asked.
    const bool typed = !text().trimmed().isEmpty();
    validate();
    m_inSession = false;
    emit exited(m_old);
    // kept is false only when a typed code ended up empty. For example, "ABC" with no matching row
    // is emptied by validate, so kept is false.
    const bool kept = !typed || !text().trimmed().isEmpty();
    // A handler of exited may move the focus or start a session itself. A new session starts here
    // only if the edit still has focus and none is running.
    if (hasFocus() && !m_inSession) {
        enter();
        emit entered(m_old);
    }
    return kept;
}

bool LookupEdit::choose(const QString& code)
{
    if (!m_inSession) {
        enter();
        emit entered(m_old);
    }
    setText(m_upper ? code.trimmed().toUpper() : code.trimmed());
    // The same code as shown: nothing to look up, but the exit still runs.
    if (text().trimmed() == m_shown.trimmed())
        m_shown.clear();
    const bool kept = commit();
    // A choice made while the edit lacks focus does not stay in session, so the next focus-in
    // enters afresh.
    if (!hasFocus())
        m_inSession = false;
    return kept;
}

} // namespace meridox::ui
