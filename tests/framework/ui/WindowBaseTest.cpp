// The working window base on real widgets and real key events: Enter and
// Esc, the close question, the toolbar shortcuts, the rights on Save,
// Delete and Print, and the one save of every document window.
#include "data/Session.h"
#include "data/U_DM.h"
#include "framework/Fr_Form.h"
#include "framework/Fr_HdDtTransaction.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DbGrid.h"
#include "support/DemoServer.h"
#include "support/TestServer.h"
#include "NoteDocument.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace meridox;

namespace {

// Activation is awaited but its result is ignored. processEvents after setFocus lets the focus
// change be handled before a test sends keys.
void showAndFocus(QWidget* w, QWidget* focus)
{
    w->show();
    QApplication::setActiveWindow(w);
    (void)QTest::qWaitForWindowActive(w);
    focus->setFocus();
    QApplication::processEvents();
}

// A plain working window with three fields, counting its Save.
class CountingForm : public TFrForm {
public:
    // Three line edits chained first → middle → last in the tab order. The Enter tests follow this
    // chain.
    CountingForm()
    {
        auto* lay = new QVBoxLayout(clientArea());
        auto* form = new QFormLayout;
        const char* labels[] = {"รหัสผู้จำหน่าย", "ชื่อผู้จำหน่าย", "หมายเหตุ"};
        int i = 0;
        // The loop fills the three member pointers through their addresses. labels[i] pairs each
        // with its caption in the same order.
        for (auto* e : {&first, &middle, &last}) {
            *e = new QLineEdit(clientArea());
            (*e)->setMaximumWidth(360);
            form->addRow(QString::fromUtf8(labels[i++]), *e);
        }
        lay->addLayout(form);
        lay->addStretch(1);
        setTabOrder(first, middle);
        setTabOrder(middle, last);
    }
    // Save only counts, so a test can tell whether F10 actually reached it.
    void AcSaveExecute() override { ++saves; }
    QLineEdit *first, *middle, *last;
    int saves = 0;
};

// Runs on SQLite only. The menu caption is padded with spaces on purpose: FormShow is expected to
// show it trimmed, followed by " [6.0]".
class WindowBaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qApp->setQuitOnLastWindowClosed(false);
        m_demo = std::make_unique<test::DemoServer>(db::Engine::SQLite);
        m_demo->signIn();
        test::createNoteTables(m_demo->company());
        Session& s = Session::current();
        s.LanguageThai = true;
        s.MenuCaption = QStringLiteral("  ใบลดหนี้ ");
        s.CompanyName = QStringLiteral("บริษัท ทดสอบ จำกัด");
        s.AddRight = s.ModifyRight = s.DeleteRight = true;
    }
    void TearDown() override { m_demo.reset(); }
    ui::RecordingDialogs& dialogs() { return m_demo->dialogs(); }
    std::unique_ptr<test::DemoServer> m_demo;
};

// BChgCode is fourth on the toolbar, while AcChgCode comes last in the action list. The approval
// button has no action in that list, and the spelling "Apporved" is kept as it stands.
TEST_F(WindowBaseTest, ToolbarButtonsInOrderBoundToTheirActions)
{
    TFrForm w;
    QStringList names, captions, hints, keys;
    for (QToolButton* b : {w.BNew, w.BDel, w.BSave, w.BChgCode, w.BHist, w.BCopy, w.BPrint, w.BApporved, w.BExit}) {
        names << b->objectName();
        captions << b->text();
    }
    for (QAction* a : {w.AcNew, w.AcDel, w.AcSave, w.AcHist, w.AcCopy, w.AcPrint, w.AcExit, w.AcChgCode}) {
        hints << a->toolTip();
        keys << a->shortcut().toString();
    }
    EXPECT_EQ(names.join(u','), "BNew,BDel,BSave,BChgCode,BHist,BCopy,BPrint,BApporved,BExit");
    EXPECT_EQ(captions.join(u','), "New,Delete,Save,Chg Code,Hist.,Copy,Print,Apporved,Exit");
    EXPECT_EQ(hints.join(u','), "New Record,Delete Record,Save Record,Show History,Copy Record,Print Record,Exit Program,Chg Code");
    EXPECT_EQ(keys.join(u','), "F3,F8,F10,Ctrl+H,F6,Ctrl+P,Ctrl+X,F12");
    // The toolbar's order on screen is the order of the layout.
    QList<int> xs;
    // Buttons get real x positions only once the window is sized, shown and its events processed.
    w.resize(1366, 768);
    w.show();
    QApplication::processEvents();
    for (QToolButton* b : {w.BNew, w.BDel, w.BSave, w.BChgCode, w.BHist, w.BCopy, w.BPrint, w.BApporved, w.BExit})
        xs << b->x();
    EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end()));
}

// A window with an approval of its own: its action on the toolbar's approval
// button, and no second approve action or button beside it.
TEST_F(WindowBaseTest, AWindowsOwnApprovalTakesTheToolbarsApprovalButton)
{
    class ApprovingForm : public TFrForm {
    public:
        ApprovingForm()
        {
            // F9 on the window's own action; the test presses F9 on the window and expects exactly
            // one approval.
            AcApprove = makeAction(QStringLiteral("AcApprove"), QStringLiteral("Approve"), QString(), Qt::Key_F9);
            connect(AcApprove, &QAction::triggered, this, [this] { ++approvals; });
            // useApproveAction hands back the existing BApporved button, renamed "BApprove" and
            // driven by AcApprove. So one button serves both names, and no second button is made.
            BApprove = useApproveAction(AcApprove, QStringLiteral("BApprove"));
        }
        QAction* AcApprove;
        QToolButton* BApprove;
        int approvals = 0;
    } w;
    QStringList actions, buttons;
    // The prefixes "AcAp" and "BAp" catch both spellings, so a leftover toolbar approve action or
    // button would show up here as a second name.
    for (QAction* a : w.findChildren<QAction*>())
        if (a->objectName().startsWith(u"AcAp"))
            actions << a->objectName();
    for (QToolButton* b : w.findChildren<QToolButton*>())
        if (b->objectName().startsWith(u"BAp"))
            buttons << b->objectName();
    EXPECT_EQ(actions, QStringList{QStringLiteral("AcApprove")});
    EXPECT_EQ(buttons, QStringList{QStringLiteral("BApprove")});
    EXPECT_EQ(w.BApprove, w.BApporved);
    EXPECT_EQ(w.BApprove->defaultAction(), w.AcApprove);
    EXPECT_EQ(w.BApprove->text(), QStringLiteral("Approve"));
    w.resize(1366, 768);
    showAndFocus(&w, w.clientArea());
    EXPECT_LT(w.BApprove->x(), w.BExit->x());
    QTest::keyClick(&w, Qt::Key_F9);
    EXPECT_EQ(w.approvals, 1);
}

TEST_F(WindowBaseTest, FormShowTitlesHidesOptionalButtonsAndStartsANewDocument)
{
    CountingForm w;
    // Save is enabled and ChgCode shown before FormShow, to prove FormShow turns Save off and
    // hides ChgCode again.
    w.AcSave->setEnabled(true);
    w.ChgCode->show();
    w.FormShow();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("ใบลดหนี้ [6.0]"));
    EXPECT_EQ(w.statusText(0), QStringLiteral("บริษัท ทดสอบ จำกัด"));
    for (QToolButton* b : {w.BHist, w.BCopy, w.BPrint, w.BChgCode, w.BApporved})
        EXPECT_TRUE(b->isHidden()) << b->objectName().toStdString();
    for (QToolButton* b : {w.BNew, w.BDel, w.BSave, w.BExit})
        EXPECT_FALSE(b->isHidden()) << b->objectName().toStdString();
    EXPECT_FALSE(w.AcSave->isEnabled());
    EXPECT_FALSE(w.AcDel->isEnabled());
    EXPECT_FALSE(w.AcChgCode->isEnabled());
    EXPECT_TRUE(w.ChgCode->isHidden());
    EXPECT_TRUE(w.keyPreview());
}

// F10 reaches AcSaveExecute only through the enabled Save action. After ApplyRights(false) enables
// Save for a new record, the same key counts one save.
TEST_F(WindowBaseTest, F10DoesNothingWhileSaveIsDisabled)
{
    CountingForm w;
    w.FormShow();
    showAndFocus(&w, w.first);
    QTest::keyClick(w.first, Qt::Key_F10);
    EXPECT_EQ(w.saves, 0);
    w.ApplyRights(false);
    QTest::keyClick(w.first, Qt::Key_F10);
    EXPECT_EQ(w.saves, 1);
}

// Return and keypad Enter both move the focus on. The memo is put last in the chain, so Enter
// there is eaten instead of inserting a line break, and the focus wraps to the first field.
TEST_F(WindowBaseTest, EnterMovesToTheNextControlAndWrapsFromTheLast)
{
    CountingForm w;
    auto* memo = new QPlainTextEdit(w.clientArea());
    w.clientArea()->layout()->addWidget(memo);
    QWidget::setTabOrder(w.last, memo);
    w.FormShow();
    showAndFocus(&w, w.first);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w.middle);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
    EXPECT_EQ(QApplication::focusWidget(), w.last);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), memo);
    // Swallowed: the memo gets no line break; the last control wraps to the first.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(memo->toPlainText().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), w.first);
}

// Esc asks the Thai exit question. No keeps the window and the typed text; a second Esc answered
// Yes hides it.
TEST_F(WindowBaseTest, EscAsksTheCloseQuestionAndNoKeepsTheWindow)
{
    CountingForm w;
    w.FormShow();
    showAndFocus(&w, w.first);
    QTest::keyClicks(w.first, "unsaved");
    dialogs().answers = {false};
    QTest::keyClick(w.first, Qt::Key_Escape);
    EXPECT_EQ(dialogs().questions, QStringList{QStringLiteral("ออกจากโปรแกรม ?")});
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.first->text(), "unsaved");
    dialogs().answers = {true};
    QTest::keyClick(w.first, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}

// With LanguageThai off, the question and the first tab caption are in English. ConfirmColor is
// checked afterwards to show it is back to blue once the question is gone.
TEST_F(WindowBaseTest, CloseQuestionInEnglishWithoutLanguageThai)
{
    Session::current().LanguageThai = false;
    TFrHdDtTransaction w(test::noteKind());
    w.FormShow();
    dialogs().answers = {false};
    w.AcExitExecute();
    EXPECT_EQ(dialogs().questions, QStringList{QStringLiteral("Exit Program ?")});
    EXPECT_EQ(w.PageControl1->tabText(0), QStringLiteral("Description"));
    // The green is for this one question only.
    EXPECT_EQ(TDM::instance().ConfirmColor, QColor(Qt::blue));
}

// A header-and-lines window with an open, empty document.
class LinesWindow : public TFrHdDtTransaction {
public:
    LinesWindow() : TFrHdDtTransaction(test::noteKind())
    {
        DgDt->setColumns({{QStringLiteral("Code"), QStringLiteral("รหัส"), 100},
                          {QStringLiteral("Qty"), QStringLiteral("จำนวน"), 80, ui::GridColumn::Number, 2}});
    }
};

// keyPreview is on while a header field has focus and off while the grid has it. That way Esc and
// Enter reach the grid instead of the window.
TEST_F(WindowBaseTest, EscInsideTheLineGridDoesNotClose)
{
    LinesWindow w;
    w.FormShow();
    showAndFocus(&w, w.FaGetDocNo);
    EXPECT_TRUE(w.keyPreview());
    w.DgDt->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(w.keyPreview());
    QTest::keyClick(w.DgDt, Qt::Key_Escape);
    EXPECT_TRUE(dialogs().questions.isEmpty());
    EXPECT_TRUE(w.isVisible());
    // Enter in the grid belongs to the grid: a line, then its next cell.
    QTest::keyClick(w.DgDt, Qt::Key_Return);
    // Enter in an empty grid appends a line and keeps the focus in the grid.
    ASSERT_EQ(w.QDt->recordCount(), 1);
    EXPECT_EQ(QApplication::focusWidget(), w.DgDt);
    w.FaGetDate1->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(w.keyPreview());
    // The untouched line went when the grid was left.
    EXPECT_EQ(w.QDt->recordCount(), 0);
    QTest::keyClick(w.FaGetDate1, Qt::Key_Escape);
    EXPECT_EQ(dialogs().questions.size(), 1);
}

// A header-and-lines window creates no Print or History action or button, and only four actions
// with their shortcuts. BtDeleteLine fills its group box less 8 pixels.
TEST_F(WindowBaseTest, HeaderAndLinesWindowHasTheShortToolbar)
{
    LinesWindow w;
    EXPECT_EQ(w.AcPrint, nullptr);
    EXPECT_EQ(w.BHist, nullptr);
    QStringList keys;
    for (QAction* a : w.actions())
        keys << a->objectName() + u'=' + a->shortcut().toString();
    EXPECT_EQ(keys.join(u','), "AcNew=F3,AcDel=F8,AcSave=F10,AcExit=Ctrl+X");
    w.resize(1366, 768);
    w.FormShow();
    w.show();
    QApplication::processEvents();
    EXPECT_EQ(w.BtDeleteLine->width(), w.GbDetail->width() - 8);
    EXPECT_EQ(w.PageControl1->tabText(0), QStringLiteral("รายละเอียดเอกสาร"));
}

// A window without a document of its own: Save by ModifyRight, Delete by
// DeleteRight, Print always, for an existing record (the rule of documents).
TEST_F(WindowBaseTest, RightsOfAWindowWithoutADocument)
{
    // ApplyRights(true) is for a stored record. With ModifyRight off, Save is disabled, while
    // Delete follows DeleteRight and Print stays enabled.
    Session::current().ModifyRight = false;
    TFrForm w;
    w.ApplyRights(true);
    EXPECT_FALSE(w.AcSave->isEnabled());
    EXPECT_TRUE(w.AcDel->isEnabled());
    EXPECT_TRUE(w.AcPrint->isEnabled());
}

TEST_F(WindowBaseTest, ScreenshotsWithThaiCaptions)
{
    // The images go to a "screens" folder next to the test executable, created when it is missing.
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screens");
    QDir().mkpath(dir);
    CountingForm f;
    f.resize(1366, 768);
    f.FormShow();
    f.show();
    QApplication::processEvents();
    EXPECT_TRUE(f.grab().save(dir + QStringLiteral("/TFrForm.png")));

    LinesWindow w;
    w.resize(1366, 768);
    w.FormShow();
    w.QDt->append();
    w.QDt->setField(QStringLiteral("Code"), QStringLiteral("P-0001"));
    w.QDt->setField(QStringLiteral("Qty"), 12.5);
    w.QDt->append();
    w.QDt->setField(QStringLiteral("Code"), QStringLiteral("P-0002"));
    w.QDt->setField(QStringLiteral("Qty"), 3.0);
    w.DDt->refresh();
    // The columns are copied, Qty is given a footer sum, and the list is set back. Changing the
    // copy alone would not reach the grid.
    auto cols = w.DgDt->columns();
    cols[1].footerSum = true;
    w.DgDt->setColumns(cols);
    w.show();
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(dir + QStringLiteral("/TFrHdDtTransaction.png")));
}

} // namespace
