#pragma once
// The piece every document window stands on, whatever its base: it binds a
// document to the window's header controls and line grid, leaves the number
// field by opening the stored document or taking the typed number, runs that
// number exit first when the user goes elsewhere while a new number is still
// pending, hands line edits to the calculator (its write-back is one batch),
// enables Save, Delete, Print, Copy and Approve from the document's state and
// the user's rights, and runs the document's save and delete: it writes what
// the focused control holds first, focuses the field a refusal names, and
// gives an error to the error window.
#include "framework/arithmetic/DocumentCalculator.h"
#include "framework/document/Document.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

namespace meridox {

class TFrForm;
namespace ui {
class DataSource;
class DbEdit;
class DbGrid;
} // namespace ui

class DocumentWindow : public QObject {
    Q_OBJECT
public:
    DocumentWindow(TFrForm* window, std::unique_ptr<document::Document> document);
    ~DocumentWindow() override;

    document::Document& document() { return *m_document; }
    // The header's and the lines' data sources (DHd, DDt), for the controls.
    ui::DataSource* header() const { return m_header; }
    ui::DataSource* lines() const { return m_lines; }

    // The document-number field.
    void setNumberEdit(ui::DbEdit* edit);
    // Controls that, entered while a new number is pending, run the number exit first.
    void guardPendingNumber(const QList<QWidget*>& controls);
    bool numberPending() const { return m_pending; }

    // The calculator of the document kind; line edits of the fields it
    // answers (quantity, price, discount ...) recalculate the line and the document.
    void setCalculator(std::unique_ptr<arithmetic::DocumentCalculator> calculator);
    const arithmetic::DocumentCalculator* calculator() const { return m_calculator.get(); }
    // Runs `f` on the document's model and writes back what changed.
    void calculate(const std::function<void(arithmetic::DocumentModel&)>& f);

    // The window's own steps.
    std::function<void()> onNew;            // after the empty document is there: defaults, focus
    std::function<void(bool found)> onOpened; // after the number exit opened a stored document (true) or took a new number
    std::function<void()> onSaved;          // after a save was committed (print window, then a new document)
    std::function<void()> onDeleted;        // after a delete was committed
    std::function<void()> onCalculated;     // after every calculation (footer labels)
    // Asked before the number exit opens anything; false keeps the number
    // pending and the focus in the number field (the window told the user why).
    std::function<bool(const QString& typed)> canLeaveNumber;

    // A new, empty document with the number field enabled and focused.
    void New();
    // The number exit: opens the stored document or takes the typed number.
    void NumberExit();
    bool Save();
    bool Delete();
    // Save, Delete, Print, Copy and Approve from the document and the rights;
    // `showMessages` tells the user why a stored document is read-only.
    void ApplyRights(bool showMessages = false);
    // The control that shows a column of the header (or the grid of a line column).
    QWidget* controlOf(const QString& column) const;
    void focusField(const QString& column, int row = -1);

signals:
    void calculated();
    // The number exit has run: a stored document was opened (true) or the number taken for a new one.
    void numberExited(bool found);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // Edits on header columns take their maximum length from the declared size.
    void limitTextSizes();
    // After a save or delete: the window's next step, the focus on a refused field, or the error window.
    bool finish(const document::Result& r, const std::function<void()>& then);

    TFrForm* m_window;
    std::unique_ptr<document::Document> m_document;
    ui::DataSource* m_header = nullptr;
    ui::DataSource* m_lines = nullptr;
    QPointer<ui::DbEdit> m_number;
    std::unique_ptr<arithmetic::DocumentCalculator> m_calculator;
    QList<QPointer<QWidget>> m_guarded;
    bool m_pending = false;
    bool m_inNumberExit = false;
    int m_fieldKey = -1;
    bool m_sizesLimited = false;
};

} // namespace meridox
