// The recomputation of what purchases post (stock, lots, what is owed, costs,
// vouchers, order lines, serials) against the documents: it finds each kind
// of damage, and it finds none after a writer was killed at random moments.
#include "ReceiptFixture.h"
#include "platform/db/Transaction.h"
#include "receipts/document/DemoReceipts.h"
#include "receipts/document/PostingCheck.h"
#include "server/demo/Demo.h"

#include <QProcess>
#include <QRandomGenerator>
#include <map>

namespace meridox::test {
namespace {

using receipts::GoodsReceipt;
using receipts::PostingDifference;

// Fixture for the posting checks; its helpers build a small set of purchase documents and turn
// what checkPostings reports into text lines the tests compare.
class PostingCheck : public ReceiptTest {
protected:
    // Each difference becomes "area subject: stored / expected", so the leading area word is what
    // the damage test matches on. An empty list means every stored posting agrees with what the
    // documents imply.
    QStringList differences()
    {
        QStringList out;
        for (const PostingDifference& d : receipts::checkPostings(company()))
            out << S("%1 %2: %3 / %4").arg(d.area, d.subject, d.stored, d.expected);
        return out;
    }
    // A few receipts (one changed, one deleted) and a cash purchase.
    void someDocuments()
    {
        // Voucher generation is switched on so the saves below also write voucher rows, which the
        // voucher cases later damage.
        config(S("AutoGenGL = 'Y'"));
        order(S("PO-C1"), {{"P0001", 1, 50}, {"P0015", 1, 20}});
        // Three receipts against PO-C1, with first-line quantities 2, 3 and 4, and one unit on the
        // second line, which gets LOT-A01 each time.
        for (int i = 0; i < 3; ++i) {
            auto r = receiptOf(S("PO-C1"));
            r->setQuantity(0, 2 + i);
            r->setQuantity(1, 1);
            ASSERT_TRUE(r->assignLot(1, S("LOT-A01")));
            m_numbers << saveOk(*r);
        }
        // The first receipt is reopened with quantity 7 and another lot, so the check has to
        // account for the old posting being reversed and the new one applied.
        auto edit = stored(m_numbers[0]);
        edit->setQuantity(0, 7);
        ASSERT_TRUE(edit->assignLot(1, S("LOT-A02"))); // the lot changed
        saveOk(*edit);
        // The second receipt is deleted. Its number in m_numbers[1] is what the voucher and serial
        // cases aim at.
        ASSERT_TRUE(stored(m_numbers[1])->remove().done());
        // PurchaseKind "C" makes a cash purchase, made without an order, so the vendor, product,
        // price and quantity are all set by hand.
        receipts::ReceiptMode cash;
        cash.PurchaseKind = S("C");
        GoodsReceipt pc(dm(), cash);
        pc.startNew();
        pc.open(QString());
        ASSERT_TRUE(pc.setVendor(idOf(S("Vendor"), S("V001"))));
        pc.lines().append();
        pc.assignProduct(0, S("P0001"));
        pc.lines().setField(0, S("Price"), 12.0);
        pc.setQuantity(0, 3);
        const QString cashNo = saveOk(pc);
        // The product of a cash purchase line changed: the stock of both moves.
        GoodsReceipt changed(dm(), cash);
        changed.startNew();
        ASSERT_TRUE(changed.open(cashNo));
        changed.assignProduct(0, S("P0002"));
        changed.lines().setField(0, S("Price"), 12.0);
        changed.setQuantity(0, 3);
        saveOk(changed);
        // The stored line now names the new product, so both products' stock moved.
        EXPECT_EQ(scalar(S("SELECT p.Code FROM PcDt d JOIN Product p ON p.Id = d.Product")).asString(), S("P0002"));
    }
    // Receipt numbers in the order they were saved: [0] is edited, [1] is deleted and [2] is left
    // as saved.
    QStringList m_numbers;
};

TEST_P(PostingCheck, FindsEachKindOfDamageAndNothingWhereThePostingsHold)
{
    ASSERT_NO_FATAL_FAILURE(someDocuments());
    // The baseline must be clean; otherwise the damage cases below would prove nothing.
    ASSERT_EQ(differences(), QStringList()) << "the postings themselves must agree";

    // Trimmed because the damage SQL compares it with TRIM(MrNo).
    const QString deleted = m_numbers[1].trimmed();
    // Each case damages one area with raw SQL, and area is the word every reported difference must
    // begin with. The second voucher case adds a voucher header for the deleted receipt, and the
    // serial case adds an on-hand serial taken from that receipt's first line.
    const struct {
        const char* area;
        QString damage;
    } cases[] = {
        {"stock", S("UPDATE ProductOnHand SET purchasequantity = purchasequantity + 1 WHERE purchasequantity <> 0")},
        {"lot", S("UPDATE LotOnHand SET PurchaseQuantity = 0")},
        {"owed", S("UPDATE VendorBalance SET PurchaseAmount = PurchaseAmount - 10")},
        {"cost", S("UPDATE Product SET CostMoving = 99 WHERE Code = 'P0001'")},
        {"voucher", S("DELETE FROM gldt WHERE glhd = (SELECT MIN(id) FROM glhd)")},
        {"voucher", S("INSERT INTO glhd (glfromdocid, glfromdocno, glno, glbook) SELECT Id, MrNo, MrNo, 'PU' FROM MrHd "
                      "WHERE TRIM(MrNo) = '%1'").arg(deleted)},
        {"order", S("UPDATE PoDt SET Received = Received + 1")},
        {"serial", S("INSERT INTO SerialNo (Product, Serial, OnHand) SELECT Product, 'SN-GONE', 'Y' FROM MrDt "
                     "WHERE MrHd = (SELECT Id FROM MrHd WHERE TRIM(MrNo) = '%1') AND MrRecNo = 1").arg(deleted)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.damage.toStdString());
        // Each damage runs inside a transaction that is rolled back, so the cases don't pile up
        // and each one starts from agreeing postings.
        db::Transaction tx(company());
        sql(c.damage);
        // For the serial case, the deleted receipt's lines are also pointed at the new serial.
        if (QString::fromLatin1(c.area) == u"serial")
            sql(S("UPDATE MrDt SET SerialNo = (SELECT Id FROM SerialNo WHERE Serial = 'SN-GONE') "
                  "WHERE MrHd = (SELECT Id FROM MrHd WHERE TRIM(MrNo) = '%1')").arg(deleted));
        const QStringList found = differences();
        ASSERT_FALSE(found.isEmpty());
        // Damage in one area must not show up as a difference in any other area.
        for (const QString& f : found)
            EXPECT_TRUE(f.startsWith(QString::fromLatin1(c.area) + u' ')) << f.toStdString();
        tx.rollback();
    }
    // Once every case has been rolled back, the postings agree again.
    EXPECT_EQ(differences(), QStringList());
}

TEST_P(PostingCheck, TheDemoCompanysReceiptsAreMadeThroughTheSaveAndAgreeWithTheirPostings)
{
    // The seeding is given a fixed day, so the demo documents are the same on every run.
    const QDate today(2026, 12, 11);
    server::seedDemoOrders(m_demo->server(), today);
    receipts::seedDemoReceipts(m_demo->server(), today);
    // The data module is pointed at the demo server and a user is signed in before the queries and
    // receipts below.
    TDM::instance().setServer(m_demo->server());
    m_demo->signIn(2, 1);
    EXPECT_EQ(scalar(S("SELECT COUNT(*) FROM MrHd WHERE DelFlag = 'N'")).asInt(), 2);
    // "P" marks the partly received order and "Y" the fully received one, as the demo seeding left
    // them.
    EXPECT_EQ(orderClear(S("PO2600000002")), S("P"));
    EXPECT_EQ(orderClear(S("PO2600000003")), S("Y"));
    EXPECT_EQ(scalar(S("SELECT SUM(Received) FROM PoDt d JOIN PoHd h ON h.Id = d.PoHd WHERE h.PoNo = 'PO2600000002'"))
                  .asFloat(),
              12 + 5); // half of 24 and of 10
    EXPECT_EQ(differences(), QStringList());
    // The rest of the partly received order, taken later, agrees as well.
    auto rest = receiptOf(S("PO2600000002"));
    // Receiving each line's OldQuantity is what brings the order to "Y" below.
    for (int row = 0; row < rest->lines().recordCount(); ++row)
        rest->setQuantity(row, rest->lines().field(row, S("OldQuantity")).asFloat());
    saveOk(*rest);
    EXPECT_EQ(orderClear(S("PO2600000002")), S("Y"));
    EXPECT_EQ(differences(), QStringList());
}

// Stock, lots, what is owed and vouchers as they were before the writer,
// less the purchases' own part: what opening balances and others put there.
std::map<QString, double> othersPart(db::Database& db)
{
    const auto S = [](const char* s) { return QString::fromUtf8(s); };
    // Keys start with S, L or V for stock, lot and vendor rows. Each value is the total minus the
    // purchase part.
    std::map<QString, double> part;
    for (const QString& sql :
         QStringList{S("SELECT 'S' || product || '/' || warehouse || '/' || balanceyear, quantity - purchasequantity FROM ProductOnHand"),
          S("SELECT 'L' || Product || '/' || LotNo || '/' || Warehouse, Quantity - PurchaseQuantity FROM LotOnHand"),
          S("SELECT 'V' || Vendor, SUM(Balance - PurchaseAmount) FROM VendorBalance GROUP BY Vendor")}) {
        db::Query q(db, sql);
        q.open();
        // Near-zero parts are dropped. For example, quantity 5 with purchasequantity 5 gives 0 and
        // is left out, so rows that only the writer's purchases created leave the map unchanged.
        for (int r = 0; r < q.recordCount(); ++r)
            if (std::abs(q.rowValues(r).value(1).toDouble()) > 1e-9)
                part[q.rowValues(r).value(0).toString()] = q.rowValues(r).value(1).toDouble();
    }
    return part;
}

TEST_P(PostingCheck, AWriterKilledAtRandomMomentsLeavesNothingThatDiffersFromTheDocuments)
{
    config(S("AutoGenGL = 'Y'"));
    sql(S("UPDATE Vendor SET CreditLimit = 0 WHERE Code = 'V001'"));
    // These are the orders PO-K1..PO-K4 that the writer receives against.
    for (int i = 1; i <= 4; ++i)
        order(S("PO-K%1").arg(i), {{"P0001", 1, 100000}, {"P0002", 12, 100000}, {"P0015", 1, 100000}});
    // This snapshot is taken before any writer runs and is compared at the end to show that the
    // saves touched only the purchase columns.
    const std::map<QString, double> before = othersPart(company());
    // The writer opens the same database itself: the server folder for SQLite, or the libpq string
    // from MERIDOX_TEST_PG otherwise.
    const QString target = GetParam() == db::Engine::SQLite ? m_demo->server().directory
                                                            : qEnvironmentVariable("MERIDOX_TEST_PG");
    const int wanted = 50;
    // A new sequence every run; the seed is in every message to replay one.
    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE(seed);
    QRandomGenerator random(seed);
    int rounds = 0, kills = 0;
    const auto documents = [&] { return scalar(S("SELECT (SELECT COUNT(*) FROM MrHd) + (SELECT COUNT(*) FROM PcHd)")).asInt(); };
    // The cap of 400 rounds ends the run if kills keep the writer from reaching 50 documents. Each
    // round hands the writer a fresh seed drawn from the seeded generator, so one seed replays
    // every round.
    while (documents() < wanted && rounds < 400) {
        ++rounds;
        QProcess writer;
        writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        writer.start(S(MERIDOX_POSTING_WRITER), {target, m_demo->server().databasePrefix,
                                                 QString::number(random.generate()), QString::number(wanted)});
        ASSERT_TRUE(writer.waitForStarted());
        // Killed among its saves (between two, or inside one), however long it took to start.
        writer.waitForReadyRead(60000);
        // The writer then gets 5 to 104 ms. If it is still running, it is killed. Otherwise it
        // reached the count and must have exited cleanly.
        if (!writer.waitForFinished(5 + random.bounded(100))) {
            writer.kill();
            writer.waitForFinished();
            ++kills;
        } else {
            ASSERT_EQ(writer.exitStatus(), QProcess::NormalExit);
            ASSERT_EQ(writer.exitCode(), 0);
        }
    }
    ASSERT_GE(documents(), wanted) << rounds << " rounds";
    // At least one round must have been cut short, or nothing about kills was tested.
    EXPECT_GT(kills, 0);
    std::printf("posting writer: %d documents, %d rounds, %d kills\n", documents(), rounds, kills);
    // The writer's removals must have happened at least once, so deleted receipts are covered by
    // the check.
    EXPECT_GT(scalar(S("SELECT COUNT(*) FROM MrHd WHERE DelFlag = 'Y'")).asInt(), 0);

    EXPECT_EQ(differences(), QStringList()) << kills << " kills in " << rounds << " rounds";
    EXPECT_EQ(othersPart(company()), before) << "a posting went past the purchases' part";
    // On SQLite, the database file itself must also have survived the kills undamaged.
    if (GetParam() == db::Engine::SQLite)
        EXPECT_EQ(scalar(S("PRAGMA integrity_check")).asString(), S("ok"));

    // The server tool says the same, with its exit status; the test
    // server's prefix goes with the company's name.
    QProcess tool;
    // The database name is the test server's prefix followed by the company name.
    tool.start(S(MERIDOX_SERVER_TOOL), {S("check"), target, m_demo->server().databasePrefix + S("DEMO")});
    ASSERT_TRUE(tool.waitForFinished(120000));
    const QString said = QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
    EXPECT_EQ(tool.exitCode(), 0) << said.toStdString();
    // The same cost damage as in the first test must make the tool exit with 1 and print the cost
    // line first, with the area padded to a fixed width.
    sql(S("UPDATE Product SET CostMoving = 99 WHERE Code = 'P0001'"));
    tool.start(S(MERIDOX_SERVER_TOOL), {S("check"), target, m_demo->server().databasePrefix + S("DEMO")});
    ASSERT_TRUE(tool.waitForFinished(120000));
    EXPECT_EQ(tool.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(tool.readAllStandardOutput()).startsWith(S("cost     P0001: stored 99.0000")));
}

MERIDOX_ON_ENGINES(PostingCheck);

} // namespace
} // namespace meridox::test
