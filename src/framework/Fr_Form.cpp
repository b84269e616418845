/*
 * The base main window for the program's record windows. It builds the actions with shortcuts, a
 * toolbar whose buttons carry those actions, a hidden upper-case code box, a central client widget
 * and two status-bar panels. While key preview is on, an application-wide event filter turns Enter
 * into a move to the next field and Escape into Exit. setDocument gives a window a DocumentWindow,
 * and New, Save and Delete forward to it. FormShow sets the title and company panel from the
 * session and starts a new record; closing asks a question unless refuseToOpen was called.
 */
#include "framework/Fr_Form.h"

#include "framework/DocumentWindow.h"
#include "framework/document/Document.h"

#include "framework/ToolIcons.h"

#include "data/Session.h"
#include "data/U_DM.h"
#include "platform/db/DataSet.h"
#include "platform/db/Transaction.h"
#include "platform/os/Errors.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/ExposedDataSets.h"
#include "platform/dialogs/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace meridox {

TFrForm::TFrForm(QWidget* parent) : QMainWindow(parent)
{
    // CustomizeWindowHint with no maximise hint leaves the window without a maximise button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    resize(1024, 640);

    AcNew = makeAction(QStringLiteral("AcNew"), QStringLiteral("New"), QStringLiteral("New Record"), Qt::Key_F3);
    AcDel = makeAction(QStringLiteral("AcDel"), QStringLiteral("Delete"), QStringLiteral("Delete Record"), Qt::Key_F8);
    AcSave = makeAction(QStringLiteral("AcSave"), QStringLiteral("Save"), QStringLiteral("Save Record"), Qt::Key_F10);
    AcHist = makeAction(QStringLiteral("AcHist"), QStringLiteral("Hist."), QStringLiteral("Show History"),
                        QKeySequence(Qt::CTRL | Qt::Key_H));
    // Each action also gets a shortcut: F3 New, F8 Delete, F10 Save, F6 Copy, Ctrl+P Print, Ctrl+X
    // Exit and F12 Chg Code.
    AcCopy = makeAction(QStringLiteral("AcCopy"), QStringLiteral("Copy"), QStringLiteral("Copy Record"), Qt::Key_F6);
    AcPrint = makeAction(QStringLiteral("AcPrint"), QStringLiteral("Print"), QStringLiteral("Print Record"),
                         QKeySequence(Qt::CTRL | Qt::Key_P));
    AcExit = makeAction(QStringLiteral("AcExit"), QStringLiteral("Exit"), QStringLiteral("Exit Program"),
                        QKeySequence(Qt::CTRL | Qt::Key_X));
    AcChgCode = makeAction(QStringLiteral("AcChgCode"), QStringLiteral("Chg Code"), QString(), Qt::Key_F12);
    // Nothing is connected to this placeholder; useApproveAction deletes it and puts the window's
    // own action in its place.
    AcApporved = makeAction(QStringLiteral("AcApporved"), QStringLiteral("Apporved"), QString(), QKeySequence());
    // Actions that work on the document on screen first write what the focused
    // field or grid cell holds, as if it were left (a shortcut such as F10 does
    // not move the focus); a value that cannot be stored stops the action.
    // New, Delete and Exit give up what was typed anyway.
    auto onScreen = [this](void (TFrForm::*handler)()) {
        return [this, handler] {
            if (ui::commitPendingEdit(this))
                (this->*handler)();
        };
    };
    // New, Delete and Exit skip the commit here, but DocumentWindow::Delete still commits the
    // pending edit itself before deleting.
    connect(AcNew, &QAction::triggered, this, [this] { AcNewExecute(); });
    connect(AcDel, &QAction::triggered, this, [this] { AcDelExecute(); });
    connect(AcSave, &QAction::triggered, this, onScreen(&TFrForm::AcSaveExecute));
    connect(AcHist, &QAction::triggered, this, onScreen(&TFrForm::AcHistExecute));
    connect(AcCopy, &QAction::triggered, this, onScreen(&TFrForm::AcCopyExecute));
    connect(AcPrint, &QAction::triggered, this, onScreen(&TFrForm::AcPrintExecute));
    connect(AcExit, &QAction::triggered, this, [this] { AcExitExecute(); });
    connect(AcChgCode, &QAction::triggered, this, onScreen(&TFrForm::AcChgCodeExecute));

    m_toolBar = new QFrame(this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar->setFrameShape(QFrame::StyledPanel);
    m_toolBar->setFrameShadow(QFrame::Raised);
    m_toolLayout = new QHBoxLayout(m_toolBar);
    m_toolLayout->setContentsMargins(4, 2, 4, 2);
    m_toolLayout->setSpacing(2);
    BNew = addToolButton(QStringLiteral("BNew"), AcNew);
    BDel = addToolButton(QStringLiteral("BDel"), AcDel);
    BSave = addToolButton(QStringLiteral("BSave"), AcSave);
    BChgCode = addToolButton(QStringLiteral("BChgCode"), AcChgCode);
    BHist = addToolButton(QStringLiteral("BHist"), AcHist);
    BCopy = addToolButton(QStringLiteral("BCopy"), AcCopy);
    BPrint = addToolButton(QStringLiteral("BPrint"), AcPrint);
    // In the base the approval button is a caption only; the approval windows give it an action.
    BApporved = addToolButton(QStringLiteral("BApporved"), nullptr);
    BApporved->setText(QStringLiteral("Apporved"));
    BApporved->setIcon(toolIcon(ToolPicture::Approve));
    BExit = addToolButton(QStringLiteral("BExit"), AcExit);
    m_toolLayout->addStretch(1);
    ChgCode = new QLineEdit(m_toolBar);
    ChgCode->setObjectName(QStringLiteral("ChgCode"));
    ChgCode->setMaximumWidth(160);
    ChgCode->hide();
    // textEdited fires only for user edits, not for the setText below, so the correction does not
    // loop. The cursor is put back because setText moves it to the end. Typing "a" after "AB"
    // gives "ABA" with the cursor at 3.
    connect(ChgCode, &QLineEdit::textEdited, ChgCode, [this](const QString& t) {
        if (t != t.toUpper()) {
            const int pos = ChgCode->cursorPosition();
            ChgCode->setText(t.toUpper());
            ChgCode->setCursorPosition(pos);
        }
    });
    m_toolLayout->addWidget(ChgCode);
    // The toolbar frame sits in the menu-bar area, above the central widget.
    setMenuWidget(m_toolBar);

    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("Client"));
    setCentralWidget(m_client);

    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    statusBar()->setSizeGripEnabled(false);
    m_companyPanel = new QLabel(this);
    m_companyPanel->setObjectName(QStringLiteral("Panel0"));
    m_companyPanel->setMinimumWidth(320);
    m_messagePanel = new QLabel(this);
    m_messagePanel->setObjectName(QStringLiteral("Panel1"));
    for (QLabel* l : {m_companyPanel, m_messagePanel}) {
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setContentsMargins(4, 0, 4, 0);
    }
    statusBar()->addWidget(m_companyPanel, 0);
    statusBar()->addWidget(m_messagePanel, 1);

    // Key presses go to the focused child, not to the window, so the filter is installed on the
    // whole application; the destructor removes it.
    qApp->installEventFilter(this);
}

TFrForm::~TFrForm()
{
    qApp->removeEventFilter(this);
    // Disconnected first, so focus changes during teardown run no entry rules.
    disconnect(m_focusWatch);
    if (m_documentWindow) {
        // The fields and the grid go before the document whose rows they show.
        delete takeCentralWidget();
        // Deleted here, not left to Qt's child deletion, so it goes only after the central widget.
        delete m_documentWindow;
    }
}

// An empty hint makes the tooltip fall back to the caption, as for Chg Code and Apporved. Adding
// the action to the window lets its shortcut work even when its button is hidden.
QAction* TFrForm::makeAction(const QString& name, const QString& caption, const QString& hint, const QKeySequence& key)
{
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    a->setToolTip(hint.isEmpty() ? caption : hint);
    a->setStatusTip(hint);
    a->setShortcut(key);
    a->setShortcutContext(Qt::WindowShortcut);
    addAction(a);
    return a;
}

// The previous action is deleted, so a second call deletes the action given by the first.
QToolButton* TFrForm::useApproveAction(QAction* action, const QString& buttonName)
{
    delete AcApporved;
    AcApporved = action;
    BApporved->setObjectName(buttonName);
    BApporved->setDefaultAction(action);
    return BApporved;
}

// Only the names in the map get a picture. The icon is set on the action, and the button takes it
// through setDefaultAction. A null action leaves the button with no text or icon until the caller
// sets them.
QToolButton* TFrForm::addToolButton(const QString& name, QAction* action)
{
    static const QHash<QString, ToolPicture> pictures{
        {QStringLiteral("BNew"), ToolPicture::New},         {QStringLiteral("BDel"), ToolPicture::Delete},
        {QStringLiteral("BSave"), ToolPicture::Save},       {QStringLiteral("BChgCode"), ToolPicture::ChangeCode},
        {QStringLiteral("BHist"), ToolPicture::History},    {QStringLiteral("BCopy"), ToolPicture::Copy},
        {QStringLiteral("BPrint"), ToolPicture::Print},     {QStringLiteral("BExit"), ToolPicture::Exit},
    };
    auto* b = new QToolButton(m_toolBar);
    b->setObjectName(name);
    if (action) {
        if (pictures.contains(name))
            action->setIcon(toolIcon(pictures[name]));
        b->setDefaultAction(action);
    }
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setIconSize(QSize(24, 24));
    b->setMinimumWidth(64);
    b->setCursor(Qt::PointingHandCursor);
    // Toolbar buttons never take the focus, so Enter and Tab stay among the fields.
    b->setFocusPolicy(Qt::NoFocus);
    m_toolLayout->addWidget(b);
    return b;
}

QString TFrForm::titleFor(const QString& menuCaption, const QString& versionTag)
{
    // Example: "  Sales  " with tag "X1" gives "Sales [X1]".
    return menuCaption.trimmed() + QStringLiteral(" [") + versionTag + u']';
}

void TFrForm::FormShow()
{
    const Session& s = Session::current();
    // The main window's title is the program's name on the task bar.
    setWindowTitle(titleFor(s.MenuCaption, versionTag()));
    m_companyPanel->setText(s.CompanyName);
    // History, Copy, Print, Chg Code and Approve start hidden on every showing.
    for (QToolButton* b : {BHist, BCopy, BPrint, BChgCode, BApporved})
        if (b)
            b->hide();
    AcNewExecute();
}

// Key preview turns on here. Save, Delete and Chg Code are disabled even for a window without a
// document.
void TFrForm::AcNewExecute()
{
    ChgCode->hide();
    AcSave->setEnabled(false);
    AcDel->setEnabled(false);
    AcChgCode->setEnabled(false);
    m_keyPreview = true;
    if (m_documentWindow)
        m_documentWindow->New();
}

void TFrForm::AcExitExecute()
{
    close();
}

// For windows without a DocumentWindow, the rights are worked out from the "existing" flag alone.
void TFrForm::ApplyRights(bool existing)
{
    document::DocumentState state;
    state.existing = existing;
    const document::DocumentActions a = document::documentActions(state, Session::current(), {});
    AcSave->setEnabled(a.save);
    AcDel->setEnabled(a.del);
    if (AcPrint)
        AcPrint->setEnabled(a.print);
}

// Panel 0 is the company panel; any other number means the message panel.
QString TFrForm::statusText(int panel) const
{
    return (panel == 0 ? m_companyPanel : m_messagePanel)->text();
}

void TFrForm::setStatusText(int panel, const QString& text)
{
    (panel == 0 ? m_companyPanel : m_messagePanel)->setText(text);
}

void TFrForm::whenEntered(QWidget* control, std::function<void()> entered, std::function<void()> left)
{
    // Connected on the first rule only; a rule cannot be removed once added.
    if (!m_focusWatch)
        m_focusWatch = connect(qApp, &QApplication::focusChanged, this, &TFrForm::focusMoved);
    m_entryRules.append({control, std::move(entered), std::move(left)});
}

// An entry rule runs later, through a zero timer, and only if the focus is still inside its
// control by then. A leave rule runs at once. m_inEntryRule is reset even when the rule throws, so
// one failing rule does not block the rest.
void TFrForm::focusMoved(QWidget* old, QWidget* now)
{
    // Only moves between two controls of this window count: not the focus
    // going to a box or a search and coming back, nor the moves a rule makes.
    if (m_inEntryRule || !old || !now || old->window() != this || now->window() != this)
        return;
    const auto inside = [](QWidget* control, QWidget* w) { return w == control || control->isAncestorOf(w); };
    for (const EntryRule& r : std::as_const(m_entryRules)) {
        if (!r.control)
            continue;
        const bool isIn = inside(r.control, now), wasIn = inside(r.control, old);
        if (isIn && !wasIn && r.entered) {
            QTimer::singleShot(0, this, [this, control = r.control, rule = r.entered] {
                QWidget* f = QApplication::focusWidget();
                if (!control || !f || !(f == control || control->isAncestorOf(f)) || m_inEntryRule)
                    return;
                m_inEntryRule = true;
                try {
                    rule();
                } catch (...) {
                    m_inEntryRule = false;
                    throw;
                }
                m_inEntryRule = false;
            });
        } else if (wasIn && !isIn && r.left) {
            r.left();
        }
    }
}

// m_refused makes closeEvent accept without the exit question.
void TFrForm::refuseToOpen(const QString& message)
{
    ui::Dialogs::instance().information(message);
    m_refused = true;
    // Closed once shown (a window the dispatcher has not shown yet is never shown).
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

// The classic toolkit's clGreen, with white text.
static const QColor CloseQuestionColor(0, 128, 0);

bool TFrForm::FormClose()
{
    const Session& s = Session::current();
    // The exit prompt comes from the session's translation, with the English text as fallback, and
    // is shown on a green question box.
    return ui::Dialogs::instance().question(s.tr(s.ExitPrompt, QStringLiteral("Exit Program ?")), CloseQuestionColor);
}

void TFrForm::closeEvent(QCloseEvent* e)
{
    // Refusing to close keeps the window open.
    if (m_refused || FormClose())
        e->accept();
    else
        e->ignore();
}

// Enter moves on only from a control that takes Tab focus, or from any control when m_enterAlways
// is set. The loop skips push and tool buttons for at most 64 steps, and it stops on coming back
// to the starting control, so a window of buttons alone cannot loop forever. Escape goes through
// Exit, so it asks the close question.
bool TFrForm::FormKeyDown(QWidget* focus, int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (m_enterAlways || (focus && (focus->focusPolicy() & Qt::TabFocus))) {
            focusNextChild();
            // Enter goes from field to field: buttons are passed over (Tab and the mouse reach them).
            for (int i = 0; i < 64; ++i) {
                QWidget* now = QApplication::focusWidget();
                if (!now || now == focus || !(qobject_cast<QPushButton*>(now) || qobject_cast<QToolButton*>(now)))
                    break;
                focusNextChild();
            }
        }
        // Swallowed, so no control beeps or breaks the line.
        return true;
    }
    if (key == Qt::Key_Escape) {
        AcExitExecute();
        return true;
    }
    return false;
}

// An application filter sees a key again at each parent the key moves up to, so only the focused
// control's delivery counts. Keys with Ctrl or Alt pass through, so shortcuts such as Ctrl+P still
// reach their actions.
bool TFrForm::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress && m_keyPreview && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        // Each key once, for the focused control of this window only, or for
        // the window itself when no control has the focus (a window without fields).
        const QWidget* focus = QApplication::focusWidget();
        if (w->window() == this && (w == focus || (w == this && !focus))) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (!(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && FormKeyDown(w, k->key()))
                return true;
        }
    }
    return QMainWindow::eventFilter(watched, e);
}

// Only grids without a read-only key handler get this one, so a window's own handler stays.
// Centring happens on the first showing only.
void TFrForm::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    // A key typed on a grid cell that cannot be changed is answered in the status bar.
    for (ui::DbGrid* g : findChildren<ui::DbGrid*>())
        if (!g->onReadOnlyKey)
            g->onReadOnlyKey = [this, g](int, int column) {
                const ui::GridColumn& c = g->columns().at(column);
                const QString title = c.title.trimmed().isEmpty() ? c.field : c.title.trimmed();
                setStatusText(1,
                              Session::current().LanguageThai
                                  ? QStringLiteral("ช่อง \"%1\" แก้ไขไม่ได้").arg(title)
                                  : QStringLiteral("\"%1\" cannot be changed here").arg(title));
            };
    if (!m_centred && screen()) {
        m_centred = true;
        QRect g = frameGeometry();
        g.moveCenter(screen()->availableGeometry().center());
        move(g.topLeft());
    }
}

// Only the first line data set defaults to QDt; any set that already has a name keeps it. An empty
// list skips the loop.
void TFrForm::setDocumentSets(db::DataSet* header, QList<db::DataSet*> lines)
{
    // Shown by name in scripted dumps; a document's header is QHd and its lines QDt unless the window says otherwise.
    if (header) {
        if (header->name().isEmpty())
            header->setName(QStringLiteral("QHd"));
        ui::exposeDataSet(this, *header);
    }
    for (db::DataSet* ds : lines) {
        if (ds == lines.front() && ds->name().isEmpty())
            ds->setName(QStringLiteral("QDt"));
        ui::exposeDataSet(this, *ds);
    }
}

void TFrForm::setDocument(std::unique_ptr<document::Document> document)
{
    // Any earlier DocumentWindow is deleted along with its document.
    delete m_documentWindow;
    // The reference is taken before the move, because the pointer is empty afterwards.
    document::Document& d = *document;
    m_documentWindow = new DocumentWindow(this, std::move(document));
    // After a save or a delete the window starts the next document (a window
    // that prints first sets its own).
    m_documentWindow->onSaved = [this] { AcNewExecute(); };
    m_documentWindow->onDeleted = [this] { AcNewExecute(); };
    QList<db::DataSet*> rest = d.dataSets();
    // The first data set is taken to be the header and dropped from the list of line data sets.
    rest.removeFirst();
    setDocumentSets(&d.header(), rest);
}

// Without a document, Save and Delete do nothing.
void TFrForm::AcSaveExecute()
{
    if (m_documentWindow)
        m_documentWindow->Save();
}

void TFrForm::AcDelExecute()
{
    if (m_documentWindow)
        m_documentWindow->Delete();
}

} // namespace meridox
