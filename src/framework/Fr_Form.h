#pragma once
// TFrForm, the working window every window of the module inherits: the
// toolbar and its actions, the status bar, the keyboard rules (Enter to the
// next field, Esc to close), the close question, the start of a new
// document, the rights on Save, Delete and Print, and the one save every
// document window runs.
#include "framework/ModeFields.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

class QAction;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QToolButton;

namespace meridox {

class DocumentWindow;
namespace db {
class DataSet;
}
namespace document {
class Document;
}

class TFrForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TFrForm(QWidget* parent = nullptr);
    ~TFrForm() override;

    // The system's class name of the window (e.g. "TFrPoTran").
    QString windowClass() const { return objectName(); }
    void setWindowClass(const QString& name) { setObjectName(name); }

    ModeFields mode;

    // The window's own fixed version tag, shown in its title.
    virtual QString versionTag() const { return QStringLiteral("6.0"); }
    // Menu caption trimmed, " [", version tag, "]".
    static QString titleFor(const QString& menuCaption, const QString& versionTag);
    // Called by the dispatcher after the mode fields are set, before show:
    // title, company name, the optional buttons hidden, then a new document.
    virtual void FormShow();
    // The base's New; a document window then starts an empty document.
    virtual void AcNewExecute();
    // A document window deletes and saves its document.
    virtual void AcDelExecute();
    virtual void AcSaveExecute();
    virtual void AcHistExecute() {}
    virtual void AcCopyExecute() {}
    virtual void AcPrintExecute() {}
    virtual void AcChgCodeExecute() {}
    virtual void AcApporvedExecute() {}
    void AcExitExecute();

    // Key preview: the window sees Enter and Esc before its controls do.
    bool keyPreview() const { return m_keyPreview; }
    void setKeyPreview(bool on) { m_keyPreview = on; }

    // Runs `entered` each time the user moves the focus into `control` (or a
    // control inside it) from another control of this window, once that focus
    // change is over, so it may show a message and move the focus; `left`
    // when the focus goes from it to another control of the window. The focus
    // coming back from a message box, a search or another program is no
    // entry, and neither is a focus move an `entered` rule makes itself: a
    // message shown on entering can never show itself again.
    void whenEntered(QWidget* control, std::function<void()> entered, std::function<void()> left = {});

    // A window refused at its opening (no right, no branch row): told, it
    // closes without the close question, and start-up ends the run.
    void refuseToOpen(const QString& message);
    bool refused() const { return m_refused; }

    // Enables Save, Delete and Print by the rights alone, for a window
    // without a document of its own (a document window asks its document).
    void ApplyRights(bool existing);

    // The document of a document window, and the piece that binds it.
    void setDocument(std::unique_ptr<document::Document> document);
    DocumentWindow* documentWindow() const { return m_documentWindow; }

    // The area under the toolbar where a window lays out its fields.
    QWidget* clientArea() const { return m_client; }
    QString statusText(int panel) const;
    void setStatusText(int panel, const QString& text);

    // Toolbar, in order.
    QToolButton *BNew, *BDel, *BSave, *BChgCode, *BHist, *BCopy, *BPrint, *BApporved, *BExit;
    QAction *AcNew, *AcDel, *AcSave, *AcHist, *AcCopy, *AcPrint, *AcExit, *AcChgCode, *AcApporved;
    QLineEdit* ChgCode;

protected:
    // The close question; true lets the window close.
    virtual bool FormClose();
    // Enter: the next control; true when the key was taken.
    virtual bool FormKeyDown(QWidget* focus, int key);

    // The window's data sets, named and shown by scripted dumps.
    void setDocumentSets(db::DataSet* header, QList<db::DataSet*> lines);

    QToolButton* addToolButton(const QString& name, QAction* action);
    // A window that approves its documents puts its own approval action on the
    // toolbar's approval button, which takes the button's name; the base's
    // placeholder action goes, so the window has one approve action and one
    // approve button. Returns the button.
    QToolButton* useApproveAction(QAction* action, const QString& buttonName);
    QAction* makeAction(const QString& name, const QString& caption, const QString& hint, const QKeySequence& key);

    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

    QFrame* m_toolBar = nullptr;
    QHBoxLayout* m_toolLayout = nullptr;
    QWidget* m_client = nullptr;
    QLabel* m_companyPanel = nullptr;
    QLabel* m_messagePanel = nullptr;
    DocumentWindow* m_documentWindow = nullptr;
    bool m_keyPreview = true;
    bool m_centred = false;
    // Enter moves on only from a control that takes the focus (TFrHdDtTransaction: always).
    bool m_enterAlways = false;

private:
    void focusMoved(QWidget* old, QWidget* now);

    struct EntryRule {
        QPointer<QWidget> control;
        std::function<void()> entered, left;
    };
    QList<EntryRule> m_entryRules;
    QMetaObject::Connection m_focusWatch;
    bool m_inEntryRule = false;
    bool m_refused = false;
};

} // namespace meridox
