// Approving and clearing requisitions from their lists, on both engines: only
// what the user ticked is written, each row only if still as it was shown,
// the lines with their header, one transaction for all.
#include "data/Session.h"
#include "data/U_DM.h"
#include "framework/Fr_TickList.h"
#include "framework/WindowRegistry.h"
#include "requisitions/RequisitionFixture.h"
#include "requisitions/RequisitionLists.h"
#include "requisitions/RequisitionWindows.h"
#include "server/demo/Demo.h"
#include "support/DemoServer.h"
#include "support/TestServer.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

using namespace meridox;
using namespace meridox::test;

namespace {

// Runs each test once per database engine, on a fresh demo server signed in before the test body;
// the helpers below read and write the company database of that server.
class RequisitionLists : public ::testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override
    {
        // The engine is checked before any demo server is built for it.
        MERIDOX_REQUIRE_ENGINE(GetParam());
        m_demo = std::make_unique<DemoServer>(GetParam());
        m_demo->signIn(325, 1);
        // UserSeeImport is reset in every SetUp, so a value set by an earlier test does not carry
        // into the next one.
        Session::current().UserSeeImport = false;
    }
    db::Database& company() { return TDM::instance().database(); }
    // Both readers take the first row's column V, so every query passed here aliases its single
    // value as V.
    QString text(const QString& sql) { return db::Query(company(), sql).open().field(0, QStringLiteral("V")).asString(); }
    int number(const QString& sql) { return db::Query(company(), sql).open().field(0, QStringLiteral("V")).asInt(); }
    // The code is spliced into the SQL text, so only the fixed vendor codes used in these tests
    // are passed.
    qint64 vendor(const char* code)
    {
        return db::Query(company(), QStringLiteral("SELECT Id AS V FROM Vendor WHERE Code = '%1'").arg(QLatin1String(code)))
            .open()
            .field(0, QStringLiteral("V"))
            .asInteger();
    }
    // A requisition of two lines; approved and cleared as given (NULL: never set).
    void requisition(const char* no, QDate date, const char* vendorCode, QVariant approved = QVariant())
    {
        // Approved is bound as given; the default invalid QVariant stores NULL, which the approval
        // list treats as unapproved.
        server::insertRow(company(), QStringLiteral("PoRQHd"),
                          {{"PoRQType", "A"},
                           {"PoRQNo", no},
                           {"PoRQDate", date},
                           {"Vendor", vendor(vendorCode)},
                           {"Approved", approved},
                           {"Total", 100.0}});
        // The header id is read back by its number, so each requisition number inserted in a test
        // must be unique or another header's id could be returned.
        const qint64 id = number(QStringLiteral("SELECT Id AS V FROM PoRQHd WHERE PoRQNo = '%1'").arg(QLatin1String(no)));
        // Every requisition gets exactly two lines, so line counts below are twice the requisition
        // counts, e.g. two cleared requisitions give four cleared lines.
        for (int line = 1; line <= 2; ++line)
            server::insertRow(company(), QStringLiteral("PoRQDt"),
                              {{"PoRQHd", id}, {"PoRQRecNo", line}, {"Quantity", 5.0}, {"Fraction", 1.0}, {"Price", 10.0}});
    }
    // The rows of the list among the given numbers.
    QStringList listed(document::TickList& list, const QString& numberField)
    {
        // Only numbers starting with RQT are kept, so rows the demo data already holds do not
        // disturb the comparisons, and the list's own order is preserved for the ordering check.
        QStringList numbers;
        for (int r = 0; r < list.rows().recordCount(); ++r)
            if (list.rows().field(r, numberField).asString().startsWith(QStringLiteral("RQT")))
                numbers << list.rows().field(r, numberField).asString();
        return numbers;
    }
    // Returns the index of the first row whose number equals no, or -1 when no row matches.
    int row(document::TickList& list, const QString& numberField, const char* no)
    {
        for (int r = 0; r < list.rows().recordCount(); ++r)
            if (list.rows().field(r, numberField).asString() == QLatin1String(no))
                return r;
        return -1;
    }

    // Owns the demo server for the length of one test.
    std::unique_ptr<DemoServer> m_demo;
};

} // namespace

TEST_P(RequisitionLists, ApprovalWritesTheTickedStillUnapprovedAndTheirLines)
{
    const QDate d(2026, 12, 1);
    requisition("RQT-1", d, "V001");          // Approved NULL reads "N"
    requisition("RQT-2", d.addDays(1), "V001", "N");
    requisition("RQT-3", d, "V001", "N");
    requisition("RQT-4", d, "V003", "N");     // an import vendor's
    requisition("RQT-5", d, "V001", "Y");
    db::Query(company(), QStringLiteral("UPDATE Vendor SET VendorImport = 'Y' WHERE Code = 'V003'")).exec();

    document::TickList list(company(), requisitions::approvalList());
    list.open(requisitions::approvalListSql(false));
    // Without the import flag, RQT-4 (import vendor) and RQT-5 (already approved) are absent;
    // RQT-2, a day later, comes first, and RQT-3 and RQT-1 share a date.
    EXPECT_EQ(listed(list, QStringLiteral("PoRQNo")), (QStringList{"RQT-2", "RQT-3", "RQT-1"})); // newest first
    // Reopened with the import flag, the list also shows the import vendor's requisition; the
    // ticks below are set on this reopened list.
    list.open(requisitions::approvalListSql(true));
    EXPECT_TRUE(listed(list, QStringLiteral("PoRQNo")).contains(QStringLiteral("RQT-4")));

    list.setTicked(row(list, QStringLiteral("PoRQNo"), "RQT-1"), true);
    list.setTicked(row(list, QStringLiteral("PoRQNo"), "RQT-2"), true);
    // Someone else approved RQT-2 after the list was read.
    db::Query(company(), QStringLiteral("UPDATE PoRQHd SET Approved = 'Y' WHERE PoRQNo = 'RQT-2'")).exec();
    // Two rows are ticked: RQT-1 is written, and RQT-2 is counted as skipped because its row no
    // longer matches what the list read (Approved is now Y).
    const document::TickResult r = list.apply();
    EXPECT_EQ(r.outcome, document::Result::Done);
    EXPECT_EQ(r.written, 1);
    EXPECT_EQ(r.skipped, 1);
    EXPECT_EQ(text("SELECT Approved AS V FROM PoRQHd WHERE PoRQNo = 'RQT-1'"), QStringLiteral("Y"));
    // Both lines of RQT-1 are approved along with its header.
    EXPECT_EQ(number("SELECT COUNT(*) AS V FROM PoRQDt d INNER JOIN PoRQHd h ON h.Id = d.PoRQHd "
                     "WHERE h.PoRQNo = 'RQT-1' AND d.Approved = 'Y'"),
              2);
    EXPECT_EQ(text("SELECT Approved AS V FROM PoRQHd WHERE PoRQNo = 'RQT-3'"), QStringLiteral("N")); // not ticked
    // Exactly one log row is written for the approved requisition, with its number followed by
    // "Approved" as the remark.
    EXPECT_EQ(number("SELECT COUNT(*) AS V FROM UserLog WHERE FunctionListId = 2 AND Remark = 'RQT-1 Approved'"), 1);
}

// Menu 325 by keyboard alone: Ctrl+A ticks every row and again unticks them,
// Tab leaves the list for its buttons and Shift+Tab comes back, Ctrl+Tab
// leaves it too; Space on the approve button or F9 anywhere approves.
TEST_P(RequisitionLists, TheApprovalListIsApprovedFromTheKeyboard)
{
    const QDate d(2026, 12, 1);
    requisition("RQT-1", d, "V001", "N");
    requisition("RQT-2", d, "V001", "N");
    Session::current().Approved_PORQ = true;
    // Hiding the last window must not make Qt quit the application while the test still runs.
    qApp->setQuitOnLastWindowClosed(false);
    registerRequisitionWindows();
    // The window is created by its registered name, which needs registerRequisitionWindows first;
    // qobject_cast yields null for any other form type, which the assertion catches.
    std::unique_ptr<TFrForm> form(createWindow(QStringLiteral("TFrPorqApprove")));
    auto* w = qobject_cast<TFrApproveList*>(form.get());
    ASSERT_TRUE(w && w->BSelectAll);
    w->resize(1366, 768);
    w->FormShow();
    w->show();
    // The window is made active and pending events are run so that focusWidget is the grid before
    // the first key is sent.
    QApplication::setActiveWindow(w);
    (void)QTest::qWaitForWindowActive(w);
    QApplication::processEvents();
    const auto focused = [] { return QApplication::focusWidget(); };
    // Each key goes to whichever widget has focus at that moment, and events are processed so
    // focus moves and ticks land before the next check.
    const auto key = [&](int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(focused(), static_cast<Qt::Key>(k), m);
        QApplication::processEvents();
    };
    ASSERT_EQ(focused(), w->grid());
    const int r1 = row(w->list(), QStringLiteral("PoRQNo"), "RQT-1");
    const int r2 = row(w->list(), QStringLiteral("PoRQNo"), "RQT-2");
    ASSERT_GE(r1, 0);
    ASSERT_GE(r2, 0);
    // The first Ctrl+A ticks both rows and the second unticks them; focus stays on the grid
    // throughout.
    key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(w->list().isTicked(r1) && w->list().isTicked(r2));
    key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_FALSE(w->list().isTicked(r1) || w->list().isTicked(r2));
    ASSERT_EQ(focused(), w->grid());

    // Tab cycles grid, BExec, BSelectAll, grid; Shift+Tab reverses it, so from BSelectAll two
    // presses pass BExec and return to the grid.
    key(Qt::Key_Tab);
    EXPECT_EQ(focused(), w->BExec);
    key(Qt::Key_Tab);
    EXPECT_EQ(focused(), w->BSelectAll);
    key(Qt::Key_Tab);
    EXPECT_EQ(focused(), w->grid());
    key(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(focused(), w->BSelectAll);
    key(Qt::Key_Tab, Qt::ShiftModifier);
    key(Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(focused(), w->grid());

    // The current cell is set on RQT-1's row before Space, so only that row is ticked.
    w->grid()->setCurrentIndex(w->grid()->model()->index(r1, 2));
    key(Qt::Key_Space);
    key(Qt::Key_Tab, Qt::ControlModifier);
    ASSERT_EQ(focused(), w->BExec);
    // Space on BExec records the confirmation question and approves only the ticked RQT-1.
    key(Qt::Key_Space);
    EXPECT_EQ(m_demo->dialogs().questions.value(0), QStringLiteral("ยืนยันอนุมัติ ?"));
    EXPECT_EQ(text("SELECT Approved AS V FROM PoRQHd WHERE PoRQNo = 'RQT-1'"), QStringLiteral("Y"));
    EXPECT_EQ(text("SELECT Approved AS V FROM PoRQHd WHERE PoRQNo = 'RQT-2'"), QStringLiteral("N"));

    // The list read again; F9 from the list approves what is ticked.
    ASSERT_EQ(focused(), w->grid());
    const int left = row(w->list(), QStringLiteral("PoRQNo"), "RQT-2");
    ASSERT_GE(left, 0);
    w->grid()->setCurrentIndex(w->grid()->model()->index(left, 2));
    key(Qt::Key_Space);
    EXPECT_TRUE(w->list().isTicked(left));
    key(Qt::Key_F9);
    // On failure the message joins every recorded dialog with '|'.
    EXPECT_EQ(m_demo->dialogs().questions.size(), 2) << m_demo->dialogs().all().join(u'|').toStdString();
    EXPECT_EQ(text("SELECT Approved AS V FROM PoRQHd WHERE PoRQNo = 'RQT-2'"), QStringLiteral("Y"));
    EXPECT_TRUE(m_demo->dialogs().errors.isEmpty());
    w->hide();
}

TEST_P(RequisitionLists, ClearingByRangeAndTicks)
{
    const QDate d(2026, 12, 1);
    requisition("RQT-A", d, "V001", "Y");
    requisition("RQT-B", d.addDays(5), "V001", "Y"); // on the end date
    requisition("RQT-C", d.addDays(6), "V001", "Y"); // after it
    struct Case {
        const char* beginNo;
        const char* endNo;
        QStringList expected;
    };
    // Each case uses the date range d..d+5, which includes RQT-A and RQT-B but not RQT-C; an empty
    // begin or end number leaves that side unbounded.
    const Case cases[] = {{"", "", {"RQT-A", "RQT-B"}}, {"RQT-B", "", {"RQT-B"}}, {"", "RQT-A", {"RQT-A"}}};
    document::TickList list(company(), requisitions::clearingList());
    for (const Case& c : cases) {
        QVariantHash params;
        // clearingListSql fills params with the values its SQL needs, so the same hash is passed
        // to open.
        const QString sql = requisitions::clearingListSql({d, d.addDays(5), c.beginNo, c.endNo, false}, params);
        list.open(sql, params);
        EXPECT_EQ(listed(list, QStringLiteral("PoRqNo")), c.expected) << c.beginNo << ".." << c.endNo;
    }
    QVariantHash params;
    // Widened to d+6 to include RQT-C; the final true opens the list with every row ticked, so
    // tickState reads "Y".
    list.open(requisitions::clearingListSql({d, d.addDays(6), {}, {}, true}, params), params);
    EXPECT_EQ(list.tickState(), QStringLiteral("Y"));
    list.setTicked(row(list, QStringLiteral("PoRqNo"), "RQT-C"), false);
    // tickState returns an empty string when some rows are ticked and some are not.
    EXPECT_EQ(list.tickState(), QString()); // a mix
    // Every non-RQT row is unticked, so only RQT-A and RQT-B are written.
    for (int r = 0; r < list.rows().recordCount(); ++r)
        if (!list.rows().field(r, QStringLiteral("PoRqNo")).asString().startsWith(QStringLiteral("RQT")))
            list.setTicked(r, false);
    const document::TickResult r = list.apply();
    EXPECT_EQ(r.outcome, document::Result::Done);
    EXPECT_EQ(r.written, 2);
    EXPECT_EQ(text("SELECT Clear AS V FROM PoRQHd WHERE PoRQNo = 'RQT-C'"), QStringLiteral("N"));
    // Four lines means both lines of each of the two cleared requisitions, each with the clearing
    // remark.
    EXPECT_EQ(number("SELECT COUNT(*) AS V FROM PoRQDt d INNER JOIN PoRQHd h ON h.Id = d.PoRQHd "
                     "WHERE h.PoRQNo IN ('RQT-A', 'RQT-B') AND d.Clear = 'Y' AND d.ClearRemark = 'Clear Data'"),
              4);
    // One log row is written per cleared requisition.
    EXPECT_EQ(number("SELECT COUNT(*) AS V FROM UserLog WHERE FunctionListId = 17"), 2);
}

// A failure part-way writes nothing and keeps the ticks.
TEST_P(RequisitionLists, AFailureWritesNothingAndKeepsTheTicks)
{
    requisition("RQT-1", QDate(2026, 12, 1), "V001", "N");
    requisition("RQT-2", QDate(2026, 12, 2), "V001", "N");
    document::TickListSpec spec = requisitions::approvalList();
    // This added following statement names a column that does not exist, so apply fails partway
    // through the ticked rows.
    spec.followingSql << QStringLiteral("UPDATE PoRQDt SET NoSuchColumn = 1 WHERE PoRQHd = :Id");
    document::TickList list(company(), spec);
    list.open(requisitions::approvalListSql(true));
    list.tickAll(true);
    const document::TickResult r = list.apply();
    EXPECT_EQ(r.outcome, document::Result::Failed);
    EXPECT_FALSE(r.error.isEmpty());
    // No header stays approved, so the headers already updated were undone along with the failing
    // statement.
    EXPECT_EQ(number("SELECT COUNT(*) AS V FROM PoRQHd WHERE PoRQNo LIKE 'RQT%' AND Approved = 'Y'"), 0);
    // The ticks survive the failure, so the user can retry without ticking again.
    EXPECT_EQ(list.tickState(), QStringLiteral("Y"));
}

// Instantiates the list tests for each engine.
MERIDOX_ON_ENGINES(RequisitionLists);

namespace {

// A requisition open in user A's window while user B acts on it in a list.
class ListRacingWindow : public RequisitionTest {};

} // namespace

// B's approval or clearing moves the requisition's version: A's later save
// or delete, which would write the header back as A read it (unapproved,
// not cleared) beside lines B changed, is refused as stale.
TEST_P(ListRacingWindow, AListsActMakesTheOpenWindowsSaveAndDeleteStale)
{
    setConfig(QStringLiteral("PORQ_Approved = 'N', PORQ_ApprovedDT = 'Y'"));
    // The requisition's date is read back so the clearing list can be bounded to that single day
    // and number.
    const QString no = storedRequisition();
    const QDate date = scalar(QStringLiteral("SELECT PoRQDate FROM PoRQHd WHERE PoRQNo = '%1'").arg(no)).asDate();
    struct Case {
        const char* list;
        document::TickListSpec spec;
        QString sql;
        QVariantHash params;
        const char* flag;
    } cases[] = {
        {"clearing", requisitions::clearingList(), {}, {}, "Clear"},
        {"approval", requisitions::approvalList(), requisitions::approvalListSql(true), {}, "Approved"},
    };
    // Built after the array because clearingListSql writes into this case's params; the final true
    // opens the list with its rows ticked.
    cases[0].sql = requisitions::clearingListSql({date, date, no, no, true}, cases[0].params);
    for (Case& c : cases) {
        SCOPED_TRACE(c.list);
        // Both updates have no WHERE, so every header and line returns to unapproved and
        // uncleared, and each case starts from the same state.
        sql(QStringLiteral("UPDATE PoRQHd SET Approved = 'N', Clear = 'N'"));
        sql(QStringLiteral("UPDATE PoRQDt SET Approved = 'N', Clear = 'N'"));
        // A loads before B acts, so A holds the version from before B's change.
        requisitions::PurchaseRequisition a(TDM::instance().database());
        ASSERT_TRUE(a.load(no));
        ASSERT_TRUE(a.actions().save);
        a.header().setField(QStringLiteral("Remark"), QStringLiteral("แก้โดยผู้ใช้ A"));

        document::TickList b(TDM::instance().database(), c.spec);
        b.open(c.sql, c.params);
        // Only the stored requisition's row is ticked, so exactly one row is written.
        for (int r = 0; r < b.rows().recordCount(); ++r)
            b.setTicked(r, b.rows().field(r, c.spec.numberField).asString() == no);
        const document::TickResult done = b.apply();
        ASSERT_EQ(done.outcome, document::Result::Done) << done.error.toStdString();
        ASSERT_EQ(done.written, 1);

        const document::Result saved = a.save();
        EXPECT_EQ(saved.outcome, document::Result::Refused);
        EXPECT_EQ(saved.refusal.message, document::kStaleDocumentMessage);
        const document::Result deleted = a.remove();
        EXPECT_EQ(deleted.outcome, document::Result::Refused);
        EXPECT_EQ(deleted.refusal.message, document::kStaleDocumentMessage);
        // These reads have no WHERE and take the first value returned, so they rely on the stored
        // requisition being the only header; its flag must stay Y, it must not be deleted, and A's
        // remark must not have been written.
        EXPECT_EQ(scalar(QStringLiteral("SELECT %1 FROM PoRQHd").arg(QLatin1String(c.flag))).asString(),
                  QStringLiteral("Y"));
        EXPECT_EQ(scalar(QStringLiteral("SELECT DelFlag FROM PoRQHd")).asString(), QStringLiteral("N"));
        EXPECT_TRUE(scalar(QStringLiteral("SELECT Remark FROM PoRQHd")).isNull()
                    || scalar(QStringLiteral("SELECT Remark FROM PoRQHd")).asString() != QStringLiteral("แก้โดยผู้ใช้ A"));
    }
}

// Instantiates the racing test for each engine.
MERIDOX_ON_ENGINES(ListRacingWindow);
