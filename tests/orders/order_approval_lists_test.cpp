// Approving orders from the list (menu 323) and taking approvals back (menu
// 8005), on both engines: each ticked order is written only if it is still as
// the list showed it; an order received against keeps its approval.
#include "data/Session.h"
#include "data/U_DM.h"
#include "framework/Fr_TickList.h"
#include "framework/WindowRegistry.h"
#include "orders/OrderApprovalLists.h"
#include "orders/OrderWindows.h"
#include "server/demo/Demo.h"
#include "support/DemoServer.h"
#include "support/TestServer.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace meridox;
using namespace meridox::test;

namespace {

// Parameterised over db::Engine, so each test runs once per engine that MERIDOX_ON_ENGINES
// instantiates, and SetUp builds a fresh demo server for every run.
class OrderApprovalLists : public ::testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override
    {
        // Comes first so the engine requirement is checked before any server, session or
        // application state is touched.
        MERIDOX_REQUIRE_ENGINE(GetParam());
        // Windows are shown and closed inside these tests, and WindowRefusedWithoutTheRight closes
        // its own. Without this, Qt would quit the application when the last window closes, and
        // later tests need the event loop.
        qApp->setQuitOnLastWindowClosed(false);
        m_demo = std::make_unique<DemoServer>(GetParam());
        m_demo->signIn(323, 1);
        // Set after signIn so these values are the ones in force. Approval writes record this user
        // code: the first test expects it in UserCodeApproved for the order it approved.
        Session::current().UserCode = QStringLiteral("MANEE");
        Session::current().Approve_PO = true;
    }
    // Every helper reads and writes the same company database that the lists and windows under
    // test open.
    db::Database& company() { return TDM::instance().database(); }
    // Runs a query and returns field V of its first row as text, so callers must alias their
    // single value AS V.
    QString text(const QString& sql) { return db::Query(company(), sql).open().field(0, QStringLiteral("V")).asString(); }
    qint64 number(const QString& sql) { return db::Query(company(), sql).open().field(0, QStringLiteral("V")).asInteger(); }
    // Inserts an order header for vendor V001 and returns its Id. Approved and Clear come from the
    // caller, with Clear defaulting to "N". CheckPrice and CheckIn start as "Y", so the clearing
    // test can see them reset.
    qint64 order(const char* no, const char* approved, const char* clear = "N")
    {
        const qint64 vendor = number(QStringLiteral("SELECT Id AS V FROM Vendor WHERE Code = 'V001'"));
        server::insertRow(company(), QStringLiteral("PoHd"),
                          {{"PoType", "P"},
                           {"PoNo", no},
                           {"PoDate", QDate(2026, 12, 1)},
                           {"Vendor", vendor},
                           {"Approved", approved},
                           {"Clear", clear},
                           {"CheckPrice", "Y"},
                           {"CheckIn", "Y"},
                           {"Total", 500.0}});
        // The new row's Id is found by its number, so order numbers must be unique within a test.
        return number(QStringLiteral("SELECT Id AS V FROM PoHd WHERE PoNo = '%1'").arg(QLatin1String(no)));
    }
    // Linear search of the list's rows by exact pono. It returns the row index, or -1 when the
    // order is absent; the tests use -1 to show an order was left out of the list.
    static int row(document::TickList& list, const char* no)
    {
        for (int r = 0; r < list.rows().recordCount(); ++r)
            if (list.rows().field(r, QStringLiteral("pono")).asString() == QLatin1String(no))
                return r;
        return -1;
    }

    std::unique_ptr<DemoServer> m_demo;
};

} // namespace

// Both orders are listed and ticked before POT-2 is approved behind the list's back. apply() must
// write POT-1 and skip POT-2, leaving ADMIN as its approver.
TEST_P(OrderApprovalLists, ApprovalSkipsWhatAnotherUserApprovedMeanwhile)
{
    order("POT-1", "N");
    order("POT-2", "N");
    document::TickList list(company(), orders::approvalList());
    list.open(orders::approvalListSql(true));
    list.setTicked(row(list, "POT-1"), true);
    list.setTicked(row(list, "POT-2"), true);
    // Runs after open(), so the list's copy of POT-2 is stale; that difference is what apply() has
    // to notice.
    db::Query(company(), QStringLiteral("UPDATE PoHd SET Approved = 'Y', UserCodeApproved = 'ADMIN' WHERE PoNo = 'POT-2'"))
        .exec();
    const document::TickResult r = list.apply();
    // Done even with a skipped row: two ticked rows give one written plus one skipped, and a skip
    // does not fail the whole apply.
    EXPECT_EQ(r.outcome, document::Result::Done);
    EXPECT_EQ(r.written, 1);
    EXPECT_EQ(r.skipped, 1);
    EXPECT_EQ(text("SELECT UserCodeApproved AS V FROM PoHd WHERE PoNo = 'POT-1'"), QStringLiteral("MANEE"));
    EXPECT_EQ(text("SELECT UserCodeApproved AS V FROM PoHd WHERE PoNo = 'POT-2'"), QStringLiteral("ADMIN"));
}

// All five orders start approved. POT-RECEIVED has a receipt, POT-ELSEWHERE a PoReceivedTemp row
// and POT-CLEAR is already clear, so all three must be absent. POT-OPEN and POT-LATE are listed,
// but POT-LATE gets a receipt after the list is read.
TEST_P(OrderApprovalLists, ClearingLeavesReceivedOrdersApproved)
{
    order("POT-OPEN", "Y");
    const qint64 received = order("POT-RECEIVED", "Y");
    const qint64 elsewhere = order("POT-ELSEWHERE", "Y");
    order("POT-LATE", "Y");
    order("POT-CLEAR", "Y", "Y");
    const qint64 vendor = number(QStringLiteral("SELECT Id AS V FROM Vendor WHERE Code = 'V001'"));
    // A receipt header whose PoHd points at the order; that link is what marks the order as
    // received.
    const auto receipt = [&](const char* no, qint64 po) {
        server::insertRow(company(), QStringLiteral("MrHd"),
                          {{"MrType", "P"}, {"MrNo", no}, {"MrDate", QDate(2026, 12, 2)}, {"Vendor", vendor}, {"PoHd", po}});
    };
    receipt("MRT-1", received);
    // A PoReceivedTemp row alone, without any receipt, also keeps the order off the list.
    server::insertRow(company(), QStringLiteral("PoReceivedTemp"), {{"PoHd", elsewhere}});

    document::TickList list(company(), orders::approvalClearingList());
    QVariantHash params;
    // The same hash goes to the SQL builder and to open(), so the query and its bound values
    // travel together.
    list.open(orders::approvalClearingListSql(QStringLiteral("v00"), params), params);
    for (const char* gone : {"POT-RECEIVED", "POT-ELSEWHERE", "POT-CLEAR"})
        EXPECT_EQ(row(list, gone), -1) << gone;
    // Asserted so setTicked below is never handed -1.
    ASSERT_GE(row(list, "POT-OPEN"), 0);
    list.setTicked(row(list, "POT-OPEN"), true);
    list.setTicked(row(list, "POT-LATE"), true);
    // A receipt against POT-LATE after the list was read keeps its approval.
    receipt("MRT-2", number(QStringLiteral("SELECT Id AS V FROM PoHd WHERE PoNo = 'POT-LATE'")));
    // POT-OPEN is written and POT-LATE is skipped, because POT-LATE's receipt now exists.
    const document::TickResult r = list.apply();
    EXPECT_EQ(r.written, 1);
    EXPECT_EQ(r.skipped, 1);
    // The flags and the approver are joined into one string, with NULL shown as '-'. "NNN-" means
    // Approved, CheckPrice and CheckIn were all reset to N and the approver was removed.
    EXPECT_EQ(text("SELECT Approved || CheckPrice || CheckIn || COALESCE(UserCodeApproved, '-') AS V FROM PoHd "
                   "WHERE PoNo = 'POT-OPEN'"),
              QStringLiteral("NNN-"));
    EXPECT_EQ(text("SELECT Approved AS V FROM PoHd WHERE PoNo = 'POT-LATE'"), QStringLiteral("Y"));
    // Exactly one log row carries this remark, which starts with POT-OPEN's number.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) AS V FROM UserLog WHERE Remark = 'POT-OPENยกเลิก Approved'")), 1);
}

// Menu 323 from the keyboard: the unapproved orders listed, one ticked with
// Space, approved with the button; a picture at 1366x768.
TEST_P(OrderApprovalLists, WindowFromTheKeyboard)
{
    order("POT-1", "N");
    order("POT-2", "N");
    // Registered before createWindow, which finds the window by its class name.
    registerOrderWindows();
    std::unique_ptr<TFrForm> form(createWindow(QStringLiteral("TFrPoApprove")));
    // Asserts that TFrPoApprove is built as a TFrApproveList, since list(), grid() and BExec are
    // used below.
    auto* w = qobject_cast<TFrApproveList*>(form.get());
    ASSERT_TRUE(w);
    w->resize(1366, 768);
    w->FormShow();
    w->show();
    // Waits until the window is on screen, so key clicks and the grab reach a visible widget.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    ASSERT_EQ(m_demo->dialogs().informations.value(0), QStringLiteral("โปรแกรมจะแสดงเฉพาะใบ PO ที่ยังไม่อนุมัติเท่านั้น"));
    const int r = row(w->list(), "POT-1");
    ASSERT_GE(r, 0);
    w->grid()->setFocus();
    // Space acts on the grid's current row, so row r is made current before the key.
    w->grid()->setCurrentIndex(w->grid()->model()->index(r, 2));
    QTest::keyClick(w->grid(), Qt::Key_Space);
    EXPECT_TRUE(w->list().isTicked(r));
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screens");
    QDir().mkpath(dir);
    // The engine name is part of the file name, so each engine's run saves its own picture instead
    // of overwriting the other's.
    EXPECT_TRUE(w->grab().save(dir + QStringLiteral("/TFrPoApprove-%1.png").arg(engineName(::testing::TestParamInfo<db::Engine>(GetParam(), 0)).c_str())));
    QTest::mouseClick(w->BExec, Qt::LeftButton);
    EXPECT_EQ(m_demo->dialogs().questions.value(0), QStringLiteral("ยืนยันอนุมัติ ?"));
    EXPECT_EQ(text("SELECT Approved AS V FROM PoHd WHERE PoNo = 'POT-1'"), QStringLiteral("Y"));
    // POT-2 was never ticked and must stay unapproved.
    EXPECT_EQ(text("SELECT Approved AS V FROM PoHd WHERE PoNo = 'POT-2'"), QStringLiteral("N"));
    EXPECT_EQ(row(w->list(), "POT-1"), -1); // read again: approved orders leave the list
    EXPECT_TRUE(m_demo->dialogs().errors.isEmpty());
    w->hide();
}

// Without the right the window says so and closes.
TEST_P(OrderApprovalLists, WindowRefusedWithoutTheRight)
{
    // Overrides the right granted in SetUp.
    Session::current().Approve_PO = false;
    registerOrderWindows();
    std::unique_ptr<TFrForm> w(createWindow(QStringLiteral("TFrPoApprove")));
    w->FormShow();
    w->show();
    // The window closes itself after showing its message, so the test polls up to 100 times 10 ms
    // and stops early once it is hidden.
    for (int i = 0; i < 100 && w->isVisible(); ++i)
        QTest::qWait(10);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(m_demo->dialogs().informations.value(0), QStringLiteral("ท่านยังไม่ได้ถูกกำหนดสิทธิ์ให้อนุมัติใบสั่งซื้อ"));
    // No question recorded means the window asked nothing about approving before it closed.
    EXPECT_TRUE(m_demo->dialogs().questions.isEmpty());
}

// Instantiates the suite for each engine.
MERIDOX_ON_ENGINES(OrderApprovalLists);
