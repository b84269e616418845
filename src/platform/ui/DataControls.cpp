/*
 * Binds editing widgets to fields of a db::DataSet. DataSource wraps the data set, relays its
 * callback signals as Qt signals and passes writes and row moves back. DbEdit, DbCheckBox and
 * DbComboBox reload from the current row when the source reports a reset, a move or a change to
 * that row, and they write the user's choice through writeFromControl, whose flag keeps the
 * writing control from reloading on its own change. DbEdit runs an editing session from focus in
 * to focus out: it stores typed text only on leaving or on commit, and while the text does not
 * parse it refuses to let the focus go. commitPendingEdit lets a window store the focused edit's
 * text before it acts on the data.
 */
#include "platform/ui/DataControls.h"

#include "platform/dialogs/Dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QFocusEvent>
#include <QTimer>

namespace meridox::ui {

DataSource::DataSource(db::DataSet& dataSet, QObject* parent) : QObject(parent), m_ds(&dataSet)
{
    // A data set whose name starts with Q gives the source the same name with a D instead; other
    // names leave the object name as it was.
    if (dataSet.name().startsWith(u'Q'))
        setObjectName(u'D' + dataSet.name().mid(1));
    // Each connection's key is kept together with a reference to its signal so the destructor can
    // disconnect it; the data set must therefore outlive this source.
    auto listen = [this](auto& signal, auto f) {
        const int key = signal.connect(std::move(f));
        m_disconnect.push_back([&signal, key] { signal.disconnect(key); });
    };
    listen(m_ds->onFieldChange, [this](const QString& f) { emit fieldChanged(f); });
    listen(m_ds->rowsChanged, [this](int first, int last) { emit rowsChanged(first, last); });
    listen(m_ds->valueChanged, [this](int row, int column, const QVariant& before) { emit valueChanged(row, column, before); });
    listen(m_ds->rowsAboutToBeInserted, [this](int first, int count) { emit rowsAboutToBeInserted(first, count); });
    listen(m_ds->rowsInserted, [this](int first, int count) { emit rowsInserted(first, count); });
    listen(m_ds->rowsAboutToBeRemoved, [this](int first, int count) { emit rowsAboutToBeRemoved(first, count); });
    listen(m_ds->rowsRemoved, [this](int first, int count) { emit rowsRemoved(first, count); });
    listen(m_ds->reset, [this] { emit changed(); });
    listen(m_ds->currentChanged, [this](int) { emit moved(); });
}

DataSource::~DataSource()
{
    for (auto& d : m_disconnect)
        d();
}

void DataSource::setField(const QString& field, const QVariant& value)
{
    m_ds->setField(field, value);
}

void DataSource::append()
{
    m_ds->append();
}

void DataSource::remove()
{
    m_ds->remove();
}

void DataSource::setRecNo(int row)
{
    m_ds->setRecNo(row);
}

void DataSource::follow(int row)
{
    m_ds->setRecNo(row);
}

namespace {
bool hasRow(db::DataSet& ds, const QString& field)
{
    return ds.hasField(field) && !ds.eof();
}

// Writes a value the user chose, with the control marked as the writer so
// that it does not reload itself half-way.
void writeFromControl(bool& writing, DataSource* source, const QString& field, const QVariant& value)
{
    // The flag is also cleared on the error path before the error is rethrown, so a refused write
    // does not leave the control ignoring later changes.
    writing = true;
    try {
        source->setField(field, value);
    } catch (...) {
        writing = false;
        throw;
    }
    writing = false;
}
} // namespace

bool commitPendingEdit(QWidget* window)
{
    // Walks from the focused widget up through its parents, but not past the window that holds it;
    // the nearest PendingEdit answers. With no PendingEdit there is nothing to store and the
    // answer is true. Without a window, the application's focus widget is used.
    for (QWidget* w = window ? window->focusWidget() : QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (auto* edit = dynamic_cast<PendingEdit*>(w))
            return edit->commit();
        if (w->isWindow())
            break;
    }
    return true;
}

// ---------------------------------------------------------------------------

DbEdit::DbEdit(DataSource* source, const QString& field, QWidget* parent)
    : QLineEdit(parent), m_source(source), m_field(field)
{
    // Another document, or another row: the edit starts over on it, as if entered there.
    auto restart = [this] {
        // Forgets the cached column, since the field may sit at another index after a reset;
        // during a session the old value is taken again, so what exited reports belongs to the row
        // now shown.
        m_column = -1;
        if (m_inSession)
            m_old = stored();
        load();
    };
    connect(source, &DataSource::changed, this, restart);
    connect(source, &DataSource::moved, this, restart);
    // The field written by code (a lookup, a search) replaces what was typed.
    connect(source, &DataSource::valueChanged, this, [this](int row, int col, const QVariant&) {
        // Its own write is ignored, as are other columns and rows, so only a change to this field
        // on the current row replaces the text.
        if (!m_writing && col == column() && row == m_source->dataSet().recNo())
            load();
    });
    connect(source, &DataSource::rowsChanged, this, [this](int first, int last) {
        const int r = m_source->dataSet().recNo();
        // Unlike a single value change, a change to a range of rows keeps text the user has typed
        // but not yet stored.
        if (!m_writing && !m_typed && r >= first && r <= last)
            load();
    });
    connect(this, &QLineEdit::textEdited, this, [this](const QString& typed) {
        // Upper-casing replaces the text, which moves the cursor; the cursor is put back so typing
        // goes on where it was.
        if (m_upper && typed != typed.toUpper()) {
            const int pos = cursorPosition();
            setText(typed.toUpper());
            setCursorPosition(pos);
        }
        m_typed = true;
    });
    load();
}

int DbEdit::column() const
{
    // Looked up once and cached until a reset or move clears it; a negative index makes stored()
    // yield an empty value.
    if (m_column < 0)
        m_column = m_source->dataSet().fieldIndex(m_field);
    return m_column;
}

void DbEdit::setKind(FieldKind kind)
{
    m_kind = kind;
    load();
}

FieldKind DbEdit::kind() const
{
    // A kind given through setKind wins over the kind derived from the field's type.
    return m_kind.value_or(fieldKindOf(m_source->dataSet().fieldType(column())));
}

void DbEdit::setDisplayFormat(const QString& picture)
{
    m_displayFormat = picture;
    load();
}

void DbEdit::setEditFormat(const QString& picture)
{
    m_editFormat = picture;
    load();
}

QVariant DbEdit::stored() const
{
    db::DataSet& ds = m_source->dataSet();
    const int c = column();
    return c >= 0 && !ds.eof() ? ds.value(ds.recNo(), c) : QVariant();
}

void DbEdit::load()
{
    m_typed = false;
    showText(m_inSession);
}

void DbEdit::showText(bool editing)
{
    const FieldKind k = kind();
    const QString t = fieldText(stored(), k, editing ? m_editFormat : m_displayFormat);
    // Set only when different, because setText also moves the cursor to the end.
    if (t != text())
        setText(t);
    const bool number = k == FieldKind::Number || k == FieldKind::Integer;
    const Qt::Alignment a = (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    if (alignment() != a)
        setAlignment(a);
}

bool DbEdit::write()
{
    // Nothing has been typed since the last load or write, so there is nothing to store and
    // nothing to refuse.
    if (!m_typed)
        return true;
    const FieldKind k = kind();
    const std::optional<QVariant> v = parseFieldText(text(), k);
    // Text that does not parse keeps m_typed, so the next write tries it again.
    if (!v)
        return false;
    m_typed = false;
    // Stored only on a valid row of a known field, and only when the parsed value differs from the
    // stored one, so retyping the same value in another form writes nothing.
    if (column() >= 0 && !m_source->dataSet().eof() && !sameFieldValue(*v, stored(), k))
        writeFromControl(m_writing, m_source, m_field, *v);
    return true;
}

void DbEdit::refuse(bool later)
{
    // The message names the field by the edit's accessible name, falling back to the field name
    // when that is empty.
    const QString message = refusalText(text(), kind(), accessibleName().isEmpty() ? m_field : accessibleName());
    // Taken back at once, so the control the user was going to is never entered.
    setFocus(Qt::OtherFocusReason);
    selectAll();
    if (later)  // not inside the focus change itself
        QTimer::singleShot(0, qApp, [message] { Dialogs::instance().information(message); });
    else
        Dialogs::instance().information(message);
}

void DbEdit::enter()
{
    // The value at entry is kept for the entered and exited signals.
    m_inSession = true;
    m_old = stored();
    m_typed = false;
    showText(true);
}

void DbEdit::focusInEvent(QFocusEvent* e)
{
    // Back from a message box or a refusal, the edit was never left.
    const bool entering = !m_inSession;
    // Entering switches to the edit format and takes the old value before the base handler runs;
    // entered is sent only after it.
    if (entering)
        enter();
    QLineEdit::focusInEvent(e);
    if (entering)
        emit entered(m_old);
}

void DbEdit::focusOutEvent(QFocusEvent* e)
{
    // Another window (a message, a search) or a menu has the focus for a while: not left.
    const Qt::FocusReason reason = e->reason();
    // A focus loss outside a session only reaches the base handler.
    if (!m_inSession || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) {
        QLineEdit::focusOutEvent(e);
        return;
    }
    if (!write()) {
        // When the edit is visible and its text does not parse, refuse takes the focus back and
        // the session goes on; the base handler, the display format and exited are all skipped.
        if (isVisible()) {
            refuse(true);
            return;
        }
        load();  // hidden with its page: what cannot be stored goes
    }
    m_inSession = false;
    QLineEdit::focusOutEvent(e);
    showText(false);
    emit exited(m_old);
}

bool DbEdit::commit()
{
    // With no session or nothing typed, nothing is pending and the caller may go on.
    if (!m_inSession || !m_typed)
        return true;
    const QVariant before = stored();
    // Text that does not parse is refused at once, with the message shown now rather than
    // deferred, and the caller is told to stop.
    if (!write()) {
        refuse(false);
        return false;
    }
    // When the stored value did not change, as when the same amount is retyped, the session goes
    // on and the text is only shown again in the edit format.
    if (sameFieldValue(before, stored(), kind())) {
        showText(true);
        return true;
    }
    m_inSession = false;
    emit exited(m_old);
    // A slot connected to exited may have moved the focus or started a session again; only when
    // neither happened does a new session start here, taking the newly stored value as the old
    // one.
    if (hasFocus() && !m_inSession) {
        enter();
        emit entered(m_old);
    }
    return true;
}

bool DbEdit::choose(const QString& text)
{
    // A choice made from outside needs a session, since commit stores nothing without one.
    if (!m_inSession) {
        enter();
        emit entered(m_old);
    }
    setText(m_upper ? text.toUpper() : text);
    m_typed = true;
    if (!commit())
        return false;
    // Not focused: the edit was entered for the choice only.
    if (!hasFocus() && m_inSession) {
        // Reached only when commit kept the session because the value stayed the same; the session
        // ends here without exited.
        m_inSession = false;
        showText(false);
    }
    return true;
}

// ---------------------------------------------------------------------------

DbCheckBox::DbCheckBox(DataSource* source, const QString& field, const QString& caption, QWidget* parent)
    : QCheckBox(caption, parent), m_source(source), m_field(field)
{
    connect(source, &DataSource::changed, this, &DbCheckBox::load);
    connect(source, &DataSource::moved, this, &DbCheckBox::load);
    connect(source, &DataSource::rowsChanged, this, [this](int first, int last) {
        const int r = m_source->dataSet().recNo();
        if (r >= first && r <= last)
            load();
    });
    connect(this, &QCheckBox::toggled, this, [this](bool on) {
        // m_loading also serves as the writing flag, so neither the setChecked in load nor the
        // reload caused by this write writes back.
        if (m_loading || !hasRow(m_source->dataSet(), m_field))
            return;
        writeFromControl(m_loading, m_source, m_field, on ? QStringLiteral("Y") : QStringLiteral("N"));
    });
    load();
}

void DbCheckBox::load()
{
    // A reload asked for while loading or writing is dropped.
    if (m_loading)
        return;
    m_loading = true;
    db::DataSet& ds = m_source->dataSet();
    // Without a current row or without such a field, the box shows unchecked.
    setChecked(hasRow(ds, m_field) && ds.field(m_field).isYes());
    m_loading = false;
}

// ---------------------------------------------------------------------------

DbComboBox::DbComboBox(DataSource* source, const QString& field, const ValueMap& values, QWidget* parent)
    : QComboBox(parent), m_source(source), m_field(field), m_values(values)
{
    // Items go in the order of m_values, so a combo index is also an index into m_values.
    for (const auto& [text, value] : m_values)
        addItem(text, value);
    connect(source, &DataSource::changed, this, &DbComboBox::load);
    connect(source, &DataSource::moved, this, &DbComboBox::load);
    connect(source, &DataSource::rowsChanged, this, [this](int first, int last) {
        const int r = m_source->dataSet().recNo();
        if (r >= first && r <= last)
            load();
    });
    connect(this, &QComboBox::currentIndexChanged, this, [this](int i) {
        // Index -1 is the blank shown for a value that matches no entry; it is never written.
        if (m_loading || i < 0 || !hasRow(m_source->dataSet(), m_field))
            return;
        writeFromControl(m_loading, m_source, m_field, m_values[i].second);
    });
    load();
}

void DbComboBox::load()
{
    if (m_loading)
        return;
    m_loading = true;
    db::DataSet& ds = m_source->dataSet();
    int index = -1;
    // A null or missing value, or a stored text that matches no entry, leaves the box blank at
    // index -1; with duplicate values the first entry wins.
    if (hasRow(ds, m_field) && !ds.field(m_field).isNull()) {
        const QString stored = ds.field(m_field).asString();
        for (int i = 0; i < m_values.size() && index < 0; ++i)
            if (m_values[i].second.toString() == stored)
                index = i;
    }
    setCurrentIndex(index);
    m_loading = false;
}

// ---------------------------------------------------------------------------

namespace {

// The mask drops a key that is no digit only after it has erased the selected
// date, which then would be stored as blank; such a key is refused before the
// mask sees it, and the date stays as it was.
class DateKeyGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        // Only setDateMask installs this filter, and it takes a QLineEdit, so the watched object
        // is always a line edit.
        auto* edit = static_cast<QLineEdit*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        // A paste is judged by the clipboard text it would insert.
        const QString typed = key->matches(QKeySequence::Paste) ? QGuiApplication::clipboard()->text() : key->text();
        if (typed.isEmpty() || edit->isReadOnly())
            return false;
        for (QChar c : typed) {
            if (!c.isPrint())
                return false; // a control key: Backspace, Enter, Esc, Tab ...
        }
        bool spoils = false;
        // Digits always pass; a slash passes only when no text is selected, because over a
        // selection the mask would erase the selection first.
        for (QChar c : typed)
            if (!(c >= u'0' && c <= u'9') && !(c == u'/' && !edit->hasSelectedText()))
                spoils = true;
        if (!spoils)
            return false;
        const QString message = refusalText(typed, FieldKind::Date);
        QTimer::singleShot(0, qApp, [message] { Dialogs::instance().information(message); });
        // The key is consumed so the mask never sees it, and the message waits for the event loop
        // rather than opening inside key handling.
        return true;
    }
};

} // namespace

void setDateMask(QLineEdit* edit)
{
    // Two, two and four digit places separated by slashes, with blanks shown as underscores.
    edit->setInputMask(QStringLiteral("99/99/9999;_"));
    // The guard is parented to the edit, so it is deleted together with it.
    edit->installEventFilter(new DateKeyGuard(edit));
}

DbDateEdit::DbDateEdit(DataSource* source, const QString& field, QWidget* parent) : DbEdit(source, field, parent)
{
    setDateMask(this);
    // setKind reloads, so the stored date is shown through the mask set just before.
    setKind(FieldKind::Date);
}

} // namespace meridox::ui
