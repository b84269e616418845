/*
 * Gives each search test a signed-in demo company on the engine named by the test parameter, with
 * add, modify and delete rights granted and the search windows registered, then seeds purchasing
 * documents through plain row inserts. The helpers id, count and insert run raw SQL or row writes
 * on company(), and the static helpers drive Qt event delivery: typed key presses, polling waits
 * and showing a window as active. SetUp builds the demo server before seeding, and TearDown drops
 * that server so the next test signs in and seeds again. The seeded rows are what the tests'
 * expected numbers, colours and lists refer to.
 */
#pragma once
// A demo company with a few documents of every kind (one of each cancelled,
// with its reason, and one settled), the session of a purchasing clerk who
// may delete, and the search family registered.
#include "data/Session.h"
#include "data/U_DM.h"
#include "framework/search/Fr_Search.h"
#include "framework/search/SearchWindows.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "server/demo/Demo.h"
#include "support/DemoServer.h"
#include "support/ModalWindows.h"
#include "support/TestServer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTimer>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace meridox::test {

// Parameterised on the database engine, so each TEST_P body runs once for every engine value the
// fixture is instantiated with.
class SearchFixture : public ::testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override
    {
        MERIDOX_REQUIRE_ENGINE(GetParam());
        // Keeps the application running when a tested window closes, since most tests open and
        // close several windows in turn.
        qApp->setQuitOnLastWindowClosed(false);
        m_demo = std::make_unique<DemoServer>(GetParam());
        m_demo->signIn();
        Session& s = Session::current();
        // Rights set on the current session; the purge test turns DeleteRight off for a moment and
        // back on.
        s.AddRight = s.ModifyRight = s.DeleteRight = true;
        s.UserSeeImport = true;
        s.UserCode = QStringLiteral("ADMIN");
        // Registration comes before any test builds a window from its class name with
        // createSearch.
        search::registerSearchWindows();
        // Seeding comes last because it reads vendor V001 and product P0001 of the signed-in demo
        // through company().
        seedDocuments();
    }
    // Drops the demo server made in SetUp, so none outlives its test.
    void TearDown() override { m_demo.reset(); }

    db::Database& company() { return TDM::instance().database(); }
    ui::RecordingDialogs& dialogs() { return m_demo->dialogs(); }
    qint64 id(const QString& table, const QString& where)
    {
        // Table and condition are pasted into the SQL text unescaped, so callers quote literals
        // themselves, as in Code = 'V001'; with no matching row MIN gives NULL instead of failing
        // the query.
        return db::Query(company(), QStringLiteral("SELECT MIN(Id) AS Id FROM %1 WHERE %2").arg(table, where))
            .open()
            .field(QStringLiteral("Id"))
            .asInteger();
    }
    int count(const QString& table, const QString& where = QStringLiteral("1 = 1"))
    {
        // The default condition 1 = 1 counts the whole table, as count("Product") does in the
        // paging test.
        return db::Query(company(), QStringLiteral("SELECT COUNT(*) AS N FROM %1 WHERE %2").arg(table, where))
            .open()
            .field(QStringLiteral("N"))
            .asInt();
    }
    void insert(const QString& table, const std::vector<std::pair<QString, QVariant>>& values)
    {
        server::insertRow(company(), table, values);
    }

    // Orders PO-OPEN (open, one line), PO-DONE (received in full), PO-CANCEL
    // (cancelled, "สั่งผิดผู้ขาย"); a receipt of each state; a requisition with
    // an open line; a return, a credit and a debit note and a bill.
    void seedDocuments()
    {
        // Every seeded document points to vendor V001 and, where it has lines, to product P0001.
        const qint64 v1 = id(QStringLiteral("Vendor"), QStringLiteral("Code = 'V001'"));
        const qint64 pen = id(QStringLiteral("Product"), QStringLiteral("Code = 'P0001'"));
        // The product's unit row with the lowest Id; every seeded line uses it.
        const qint64 unit = id(QStringLiteral("ProductUnits"), QStringLiteral("Product = %1").arg(pen));
        // One date for every document; only the orders' ship date differs, seven days later, which
        // the ship-date filter expects.
        const QDate d(2026, 12, 1);
        // clear and del are the Y/N values written to Clear and DelFlag; an empty reason means no
        // cancel remark.
        struct Doc {
            const char* no;
            const char* clear;
            const char* del;
            const char* reason;
        };
        // Three orders for the states the search tells apart: open, cleared (received in full) and
        // deleted with a reason.
        const Doc docs[] = {{"PO-OPEN", "N", "N", ""}, {"PO-DONE", "Y", "N", ""}, {"PO-CANCEL", "N", "Y", "สั่งผิดผู้ขาย"}};
        for (const Doc& doc : docs) {
            // RemarkDel is NULL when the reason is empty and the UTF-8 text otherwise, so only
            // PO-CANCEL carries a remark; every order is approved with a total of 1070.
            insert(QStringLiteral("PoHd"),
                   {{"PoType", "P"},
                    {"PoNo", doc.no},
                    {"PoDate", d},
                    {"ShipDate", d.addDays(7)},
                    {"Vendor", v1},
                    {"Clear", doc.clear},
                    {"DelFlag", doc.del},
                    {"RemarkDel", *doc.reason ? QVariant(QString::fromUtf8(doc.reason)) : QVariant()},
                    {"Total", 1070.0},
                    {"Approved", "Y"}});
            // The new header's Id is read back by its number, since insert hands nothing back; the
            // line and the receipt link to it.
            const qint64 po = id(QStringLiteral("PoHd"), QStringLiteral("PoNo = '%1'").arg(doc.no));
            // One line of 10 at 5.5 with all 10 on back order, on the cleared and cancelled orders
            // too; only the header flags differ.
            insert(QStringLiteral("PoDt"),
                   {{"PoHd", po},
                    {"PoRecNo", 1},
                    {"Product", pen},
                    {"ProductUnits", unit},
                    {"Fraction", 1.0},
                    {"Quantity", 10.0},
                    {"Price", 5.5},
                    {"BackOrder", 10.0},
                    {"Clear", "N"}});
            // The receipt number swaps PO for MR, so PO-OPEN gives MR-OPEN.
            const QString mr = QString::fromLatin1(doc.no).replace(QStringLiteral("PO"), QStringLiteral("MR"));
            // Each receipt copies its order's Clear and DelFlag, giving an open, a cleared and a
            // deleted receipt, each with one line of 5.
            insert(QStringLiteral("MrHd"),
                   {{"MrType", "P"},
                    {"MrNo", mr},
                    {"MrDate", d},
                    {"Vendor", v1},
                    {"PoHd", po},
                    {"Clear", doc.clear},
                    {"DelFlag", doc.del},
                    {"Total", 535.0},
                    {"NotCutStock", "N"}});
            const qint64 mrId = id(QStringLiteral("MrHd"), QStringLiteral("MrNo = '%1'").arg(mr));
            insert(QStringLiteral("MrDt"),
                   {{"MrHd", mrId},
                    {"MrRecNo", 1},
                    {"Product", pen},
                    {"ProductUnits", unit},
                    {"Fraction", 1.0},
                    {"Quantity", 5.0},
                    {"Price", 5.5}});
        }
        // One approved requisition of type A, not cleared, with one approved line; the search
        // family looks for it by number and by line.
        insert(QStringLiteral("PoRQHd"),
               {{"PoRQType", "A"},
                {"PoRQNo", "RQ-0001"},
                {"PoRQDate", d},
                {"Vendor", v1},
                {"Approved", "Y"},
                {"Clear", "N"},
                {"Total", 55.0}});
        const qint64 rq = id(QStringLiteral("PoRQHd"), QStringLiteral("PoRQNo = 'RQ-0001'"));
        insert(QStringLiteral("PoRQDt"),
               {{"PoRQHd", rq},
                {"PoRQRecNo", 1},
                {"Product", pen},
                {"ProductUnits", unit},
                {"Fraction", 1.0},
                {"Quantity", 10.0},
                {"Price", 5.5},
                {"Approved", "Y"}});
        // These headers get no lines; each is found by its number in the search family test.
        insert(QStringLiteral("PcHd"),
               {{"PcType", "P"}, {"PcNo", "PC-0001"}, {"PcDate", d}, {"Vendor", v1}, {"Total", 100.0}});
        insert(QStringLiteral("PrHd"),
               {{"PrType", "P"}, {"PrNo", "PR-0001"}, {"PrDate", d}, {"Vendor", v1}, {"Total", 55.0}});
        insert(QStringLiteral("VCnHd"),
               {{"CDType", "P"}, {"CDNo", "CN-0001"}, {"CDDate", d}, {"Vendor", v1}, {"Total", 10.0}});
        insert(QStringLiteral("VDnHd"),
               {{"CDType", "P"}, {"CDNo", "DN-0001"}, {"CDDate", d}, {"Vendor", v1}, {"Total", 10.0}});
        // The bill has no type column, only an open Clear flag.
        insert(QStringLiteral("VBillHd"),
               {{"BiNo", "VB-0001"}, {"BiDate", d}, {"Vendor", v1}, {"Total", 535.0}, {"Clear", "N"}});
    }

    // Runs `f` on the modal window as soon as one is open (a search opened by a field).
    static void whenModal(std::function<void(QWidget*)> f) { test::whenModal(std::move(f)); }

    // Typed as key presses carrying the text (Thai too).
    static void typeText(QWidget* w, const QString& text)
    {
        // Each character is sent as its own KeyPress with key code 0 and the character as text, so
        // text with no matching Qt key still arrives; no KeyRelease follows.
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &press);
        }
    }

    // Lets the events run until `done` holds or `ms` have passed; whether it holds.
    static bool waitFor(const std::function<bool()>& done, int ms = 2000)
    {
        // Polls every 10 ms while QTest::qWait runs events; done is checked once more at the end
        // so a condition met during the last wait still counts.
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms)
            QTest::qWait(10);
        return done();
    }

    static void show(QWidget& w)
    {
        w.show();
        // Activation gives the window keyboard focus for the key tests; the wait's result is
        // dropped, so a window not active within a second is still tested, and processEvents then
        // flushes pending events.
        QApplication::setActiveWindow(&w);
        (void)QTest::qWaitForWindowActive(&w, 1000);
        QApplication::processEvents();
    }

    // Set in SetUp, reset in TearDown; dialogs() reaches through it.
    std::unique_ptr<DemoServer> m_demo;
};

} // namespace meridox::test
