/*
 * Ties a Document to a TFrForm. Two data sources, DHd and DDt, wrap the document's header and
 * lines for the controls. A new document starts with its number pending; NumberExit runs on
 * leaving the number edit, on entering a guarded control, or on Save, and it loads the stored
 * document or keeps the typed number, then sets the actions. Line field changes reach the
 * calculator through calculate, which runs it on the document's binding and signals the result.
 * Save and Delete write the focused edit first, and finish turns the result into the next step, a
 * focused field, or the error window.
 */
#include "framework/DocumentWindow.h"

#include "framework/Fr_Form.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/LookupEdit.h"
#include "server/schema/Schema.h"

#include <QAction>
#include <QEvent>

namespace meridox {

// The document is dereferenced at once, so it must not be null. The window is the QObject parent,
// so Qt deletes this object with the window unless it is deleted earlier.
DocumentWindow::DocumentWindow(TFrForm* window, std::unique_ptr<document::Document> document)
    : QObject(window), m_window(window), m_document(std::move(document))
{
    setObjectName(QStringLiteral("DocumentWindow"));
    m_header = new ui::DataSource(m_document->header(), this);
    m_header->setObjectName(QStringLiteral("DHd"));
    m_lines = new ui::DataSource(m_document->lines(), this);
    m_lines->setObjectName(QStringLiteral("DDt"));
}

DocumentWindow::~DocumentWindow()
{
    // The field-change subscription is dropped first, so no line edit reaches this object while it
    // is being destroyed.
    if (m_fieldKey >= 0)
        m_document->lines().onFieldChange.disconnect(m_fieldKey);
    // The data sources stop listening before the document and its data sets go.
    delete m_header;
    delete m_lines;
}

// Leaving the field only acts while a number is pending, so leaving it on an opened document does
// nothing.
void DocumentWindow::setNumberEdit(ui::DbEdit* edit)
{
    m_number = edit;
    connect(edit, &ui::DbEdit::exited, this, [this](const QVariant&) {
        if (m_pending)
            NumberExit();
    });
}

// Null entries are skipped; the same filter is installed on every control given.
void DocumentWindow::guardPendingNumber(const QList<QWidget*>& controls)
{
    for (QWidget* w : controls) {
        if (!w)
            continue;
        m_guarded << w;
        w->installEventFilter(this);
    }
}

// The number field itself is left out, so focusing it never runs the exit. The event is never
// consumed, so the control still receives its focus.
bool DocumentWindow::eventFilter(QObject* watched, QEvent* e)
{
    // Entering a guarded control first opens or starts the document of the
    // number, so nothing is typed into a document that is not there yet.
    if (e->type() == QEvent::FocusIn && m_pending && watched != m_number.data())
        NumberExit();
    return QObject::eventFilter(watched, e);
}

// The subscription is made only once. A later call swaps the calculator that the same callback
// reads, and a null calculator makes the callback return early.
void DocumentWindow::setCalculator(std::unique_ptr<arithmetic::DocumentCalculator> calculator)
{
    m_calculator = std::move(calculator);
    if (m_fieldKey >= 0)
        return;
    m_fieldKey = m_document->lines().onFieldChange.connect([this](const QString& field) {
        if (!m_calculator)
            return;
        calculate([this, &field](arithmetic::DocumentModel& m) { m_calculator->FieldChanged(m, field); });
    });
}

// Subscribers to calculated hear of the change before the window's onCalculated step runs.
void DocumentWindow::calculate(const std::function<void(arithmetic::DocumentModel&)>& f)
{
    m_document->binding().run(f);
    emit calculated();
    if (onCalculated)
        onCalculated();
}

// Only edits bound to the header source are limited; a declared size of 0 or less leaves the edit
// unlimited. New runs this only once per window.
void DocumentWindow::limitTextSizes()
{
    const QString table = m_document->kind().columns.headerTable;
    for (ui::DbEdit* e : m_window->findChildren<ui::DbEdit*>()) {
        if (e->source() != m_header)
            continue;
        const int size = schema::textSize(table.toStdString(), e->field().toStdString());
        if (size > 0)
            e->setMaxLength(size);
    }
    m_sizesLimited = true;
}

// The calculator starts after startNew, so it sees the empty document.
void DocumentWindow::New()
{
    if (!m_sizesLimited)
        limitTextSizes();
    // Save, Delete and Print stay disabled until NumberExit calls ApplyRights.
    m_document->startNew();
    m_pending = true;
    // Save and Delete wait until a number is given (the base's New disabled them).
    m_window->AcSave->setEnabled(false);
    m_window->AcDel->setEnabled(false);
    if (m_window->AcPrint)
        m_window->AcPrint->setEnabled(false);
    if (m_number) {
        m_number->setEnabled(true);
        m_number->setFocus();
    }
    if (m_calculator)
        m_calculator->StartNewDocument(m_document->binding().model());
    if (onNew)
        onNew();
}

// The re-entry guard matters because loading and the window's steps can move the focus, which
// would reach the event filter or the number edit's exit again.
void DocumentWindow::NumberExit()
{
    if (m_inNumberExit)
        return;
    const QString typed = m_document->headerValue(m_document->kind().columns.number).asString();
    // A refusal leaves m_pending set, so the next guarded control or Save asks again.
    if (canLeaveNumber && !canLeaveNumber(typed)) {
        if (m_number)
            m_number->setFocus();
        return;
    }
    m_inNumberExit = true;
    m_pending = false;
    // Not found means the typed number is taken for a new document.
    const bool found = m_document->load(typed);
    if (found && m_calculator)
        calculate([this](arithmetic::DocumentModel& m) { m_calculator->OpenStoredDocument(m); });
    // Disabled after the exit, so an opened document's number cannot be retyped.
    if (m_number)
        m_number->setEnabled(false);
    // Messages about read-only rights appear only for a stored document.
    ApplyRights(found);
    if (onOpened)
        onOpened(found);
    // The guard is cleared before the signal, so a handler of numberExited may start another exit.
    m_inNumberExit = false;
    emit numberExited(found);
}

// Print and Copy may be absent and are null-checked; Save and Delete are expected to exist.
void DocumentWindow::ApplyRights(bool showMessages)
{
    QStringList messages;
    const document::DocumentActions a = m_document->actions(&messages);
    m_window->AcSave->setEnabled(a.save);
    m_window->AcDel->setEnabled(a.del);
    if (m_window->AcPrint)
        m_window->AcPrint->setEnabled(a.print);
    if (m_window->AcCopy)
        m_window->AcCopy->setEnabled(a.copy);
    if (showMessages)
        for (const QString& m : messages)
            ui::Dialogs::instance().information(m);
}

// If the number exit is refused, the number stays pending and Save stays disabled from New, so the
// call returns false.
bool DocumentWindow::Save()
{
    // What the focused field or cell holds is written first, as if it were left.
    if (!ui::commitPendingEdit(m_window))
        return false;
    if (m_pending)
        NumberExit();
    if (!m_window->AcSave->isEnabled())
        return false;
    return finish(m_document->save(), onSaved);
}

// Delete does not run the number exit: while a number is pending, Delete is disabled from New, so
// the call returns false.
bool DocumentWindow::Delete()
{
    if (!ui::commitPendingEdit(m_window) || !m_window->AcDel->isEnabled())
        return false;
    return finish(m_document->remove(), onDeleted);
}

// Done re-applies the rights without messages and then runs the window's step. Refused and
// Cancelled return false without a step. The last return covers a value outside the four outcomes.
bool DocumentWindow::finish(const document::Result& r, const std::function<void()>& then)
{
    switch (r.outcome) {
    case document::Result::Done:
        ApplyRights();
        if (then)
            then();
        return true;
    case document::Result::Refused:
        focusField(r.refusal.field, r.refusal.row);
        return false;
    case document::Result::Failed:
        ui::Application::handleException(r.error);
        return false;
    case document::Result::Cancelled:
        return false;
    }
    return false;
}

// Candidates are tried in order: data edits, lookup edits and combo boxes by field, then any
// widget by object name, each needing to be visible and enabled. Last comes a grid of the lines
// that has the column, whatever its visibility. Names compare without case.
QWidget* DocumentWindow::controlOf(const QString& column) const
{
    if (column.isEmpty())
        return nullptr;
    for (ui::DbEdit* e : m_window->findChildren<ui::DbEdit*>())
        if (e->field().compare(column, Qt::CaseInsensitive) == 0 && e->isVisible() && e->isEnabled())
            return e;
    // Lookup fields and lists bound to the column.
    for (ui::LookupEdit* e : m_window->findChildren<ui::LookupEdit*>())
        if (e->field().compare(column, Qt::CaseInsensitive) == 0 && e->isVisible() && e->isEnabled())
            return e;
    for (ui::DbComboBox* c : m_window->findChildren<ui::DbComboBox*>())
        if (c->field().compare(column, Qt::CaseInsensitive) == 0 && c->isVisible() && c->isEnabled())
            return c;
    for (QWidget* w : m_window->findChildren<QWidget*>())
        if (w->objectName().compare(column, Qt::CaseInsensitive) == 0 && w->isVisible() && w->isEnabled())
            return w;
    for (ui::DbGrid* g : m_window->findChildren<ui::DbGrid*>())
        if (g->source() == m_lines && g->columnOf(column) >= 0)
            return g;
    return nullptr;
}

void DocumentWindow::focusField(const QString& column, int line)
{
    // A refused line is the current one first: editors of the current line show it, and
    // are enabled by what it is.
    if (line >= 0 && line < m_document->lines().recordCount() && line != m_document->lines().recNo())
        m_lines->setRecNo(line);
    // A new document refused for its number takes the number in its field again.
    if (m_number && m_document->isNew() && !column.isEmpty()
        && column.compare(m_document->kind().columns.number, Qt::CaseInsensitive) == 0)
        m_number->setEnabled(true);
    // A column with no control leaves the focus where it is.
    QWidget* w = controlOf(column);
    if (!w)
        return;
    if (auto* g = qobject_cast<ui::DbGrid*>(w)) {
        const int count = m_document->lines().recordCount();
        const int row = line >= 0 && line < count ? line : std::min(m_document->lines().recNo(), count - 1);
        if (row >= 0)
            g->setCurrentIndex(g->model()->index(row, g->columnOf(column)));
    }
    w->setFocus();
}

} // namespace meridox
