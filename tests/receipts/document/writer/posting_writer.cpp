// A storekeeper and a cashier in one process: receives against the orders
// PO-K1..PO-K4 of the demo company, changes and deletes receipts, and makes
// cash purchases, at random, until the company holds COUNT receipts and cash
// purchases (deleted ones included). The posting test kills it at random
// moments and starts it again.
//
//   posting_writer TARGET PREFIX SEED COUNT
//
// TARGET is a folder or a libpq string, PREFIX the database prefix of the
// test's server.
#include "data/Session.h"
#include "data/U_DM.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/dialogs/Dialogs.h"
#include "receipts/document/GoodsReceipt.h"
#include "server/procedures/Procedures.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <cstdio>

using namespace meridox;

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }

// Each step picks one random operation on the shared database. Because the generator is seeded
// from the command line, a run can be replayed up to the point where it was killed.
class Writer {
public:
    Writer(db::Database& db, quint32 seed) : m_db(db), m_random(seed)
    {
        db::Query wh(db, S("SELECT Code FROM Warehouse ORDER BY Id"));
        wh.open();
        for (int r = 0; r < wh.recordCount(); ++r)
            m_warehouses << wh.field(r, S("Code")).asString().trimmed();
        // Every cash purchase is made with this vendor.
        m_vendor = value(S("SELECT Id FROM Vendor WHERE Code = 'V001'")).asInteger();
    }

    // Deleted receipts keep their header row with DelFlag "Y", so they still count toward COUNT.
    int documents()
    {
        return value(S("SELECT (SELECT COUNT(*) FROM MrHd) + (SELECT COUNT(*) FROM PcHd)")).asInt();
    }

    void step()
    {
        // An op of 0-4 receives, which is half of the steps, 5-6 changes, 7 removes and 8-9 makes
        // a cash purchase.
        const int op = m_random.bounded(10);
        if (op < 5)
            receive();
        else if (op < 7)
            change();
        else if (op < 8)
            remove();
        else
            buyForCash();
    }

private:
    db::Value value(const QString& sql)
    {
        db::Query q(m_db, sql);
        q.open();
        // Gives a null Value when the query returns no row.
        return q.isEmpty() ? db::Value() : db::Value(q.rowValues(0).value(0));
    }
    QString warehouse() { return m_warehouses.value(m_random.bounded(static_cast<int>(m_warehouses.size()))); }
    // A live receipt, or an empty text when there is none.
    QString liveReceipt()
    {
        db::Query q(m_db, S("SELECT MrNo FROM MrHd WHERE DelFlag <> 'Y' ORDER BY Id"));
        q.open();
        return q.isEmpty() ? QString() : q.field(m_random.bounded(q.recordCount()), S("MrNo")).asString();
    }
    // Sets a quantity of 1 to 5, a third of the time switches to another warehouse, and for
    // lot-controlled lines picks one of three lot numbers.
    void fill(receipts::GoodsReceipt& r, int row)
    {
        r.setQuantity(row, 1 + m_random.bounded(5));
        if (m_random.bounded(3) == 0)
            r.assignWarehouse(row, warehouse());
        if (r.lines().field(row, S("LotControl")).isYes())
            r.assignLot(row, QStringList{S("LOT-A01"), S("LOT-A02"), S("LOT-NX")}.value(m_random.bounded(3)));
    }
    void receive()
    {
        receipts::GoodsReceipt r(m_db, {});
        r.startNew();
        r.open(QString());
        // If the chosen order can't be taken, the step saves nothing.
        if (!r.chooseOrder(S("PO-K%1").arg(1 + m_random.bounded(4))))
            return;
        for (int row = 0; row < r.lines().recordCount(); ++row)
            fill(r, row);
        // The result of the save is not checked. A refused save only means this step added no
        // document, and main keeps stepping.
        r.save();
    }
    void change()
    {
        const QString no = liveReceipt();
        receipts::GoodsReceipt r(m_db, {});
        r.startNew();
        // An empty number, a failed open or a receipt without lines leaves nothing to change.
        if (no.isEmpty() || !r.open(no) || r.lines().recordCount() == 0)
            return;
        // Only one random line is refilled before saving again.
        fill(r, m_random.bounded(r.lines().recordCount()));
        r.save();
    }
    void remove()
    {
        const QString no = liveReceipt();
        receipts::GoodsReceipt r(m_db, {});
        r.startNew();
        if (!no.isEmpty() && r.open(no))
            r.remove();
    }
    void buyForCash()
    {
        receipts::ReceiptMode mode;
        mode.PurchaseKind = S("C");
        // Cash purchases get their own document prefix.
        mode.DocPrefix = S("PC-P");
        receipts::GoodsReceipt r(m_db, mode);
        r.startNew();
        r.open(QString());
        r.setVendor(m_vendor);
        const int lines = 1 + m_random.bounded(3);
        for (int row = 0; row < lines; ++row) {
            r.lines().append();
            // Products P0001 to P0003, prices from 5 to 24 and quantities from 1 to 4.
            r.assignProduct(row, S("P000%1").arg(1 + m_random.bounded(3)));
            r.lines().setField(row, S("Price"), 5.0 + m_random.bounded(20));
            r.setQuantity(row, 1 + m_random.bounded(4));
            if (m_random.bounded(3) == 0)
                r.assignWarehouse(row, warehouse());
        }
        r.save();
    }

    db::Database& m_db;
    QRandomGenerator m_random;
    QStringList m_warehouses;
    qint64 m_vendor = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        std::fputs("usage: posting_writer TARGET PREFIX SEED COUNT\n", stderr);
        return 2;
    }
    // TARGET gives the server, and PREFIX replaces its database prefix, so the writer opens the
    // test's databases.
    db::ServerName server = db::ServerName::parse(args[1]);
    server.databasePrefix = args[2];
    server::registerProcedures();
    // Dialogs are recorded instead of shown, so no save waits on a user, and the server time is
    // pinned to the same day the test uses.
    ui::Dialogs::install(std::make_unique<ui::RecordingDialogs>());
    server::pinServerTime(QDateTime(QDate(2026, 12, 11), QTime(10, 30)));
    Session& s = Session::current();
    s.MenuNo = s.MenuId = 3;
    s.UserId = 1;
    s.CompanyDbName = S("DEMO");
    s.configDatabase = [server]() -> db::Database& {
        return db::Database::open(S("writer-config"), server, S("VANTEL_CONFIG"));
    };
    // Add, modify and delete rights let every operation of the Writer save or remove.
    s.AddRight = s.ModifyRight = s.DeleteRight = true;
    TDM::instance().setServer(server);
    Writer writer(TDM::instance().database(), args[3].toUInt());
    const int count = args[4].toInt();
    // Started: from here on a kill lands among the saves.
    std::fputs("ready\n", stdout);
    // The flush sends "ready" at once, instead of leaving it in the stdout buffer where the test's
    // waitForReadyRead would not see it.
    std::fflush(stdout);
    while (writer.documents() < count)
        writer.step();
    // Databases are closed only on a normal exit. A killed writer never gets here.
    db::Database::closeAll();
    return 0;
}
