// The goods receipt without a window, on both engines: what receipts give
// to and take back from their order lines, over-receipt, serial numbers,
// lots, the save checks, and saves refused when others changed the receipt
// or the order meanwhile.
#include "ReceiptFixture.h"

#include "platform/db/Query.h"
#include "receipts/document/PostingCheck.h"
#include "receipts/document/StockPosting.h"

using namespace meridox;
using namespace meridox::receipts;
using document::Result;

namespace {

using Fixture = test::ReceiptTest;
const auto S = [](const char* s) { return QString::fromUtf8(s); };

TEST(MovingAverage, PurchasesInDateOrder)
{
    using receipts::CostStep;
    struct Case {
        std::vector<CostStep> steps;
        double average;
    } cases[] = {
        {{}, 0},
        {{{10, 100}}, 10},
        {{{10, 100}, {30, 600}}, 17.5},
        {{{10, 100}, {0, 50}, {10, 300}}, 20}, // a line of no pieces moves nothing
    };
    for (const Case& c : cases)
        EXPECT_NEAR(receipts::movingAverage(c.steps), c.average, 1e-9) << c.steps.size();
}

TEST_P(Fixture, ReceiptsFollowTheirOrderLinesThroughPartsAndADelete)
{
    const auto po = order(S("PO-T1"), {{"P0001", 1, 10}, {"P0002", 12, 2}});
    // First receipt: 4 of the 10 pieces and one of the two boxes.
    auto first = receiptOf(S("PO-T1"));
    db::DataSet& ln = first->lines();
    ASSERT_EQ(ln.recordCount(), 2);
    EXPECT_EQ(ln.field(0, S("OldQuantity")).asFloat(), 10.0);
    EXPECT_EQ(ln.field(1, S("OldQuantity")).asFloat(), 2.0); // 24 pieces owed, in boxes of 12
    EXPECT_EQ(ln.field(0, S("Quantity")).asFloat(), 0.0);    // the storekeeper types what arrived
    EXPECT_EQ(first->header().field(S("Vendor")).asInteger(), idOf(S("Vendor"), S("V001")));
    EXPECT_EQ(first->header().field(S("Reference")).asString(), S("ส่งของตามนัด"));
    EXPECT_TRUE(first->setQuantity(0, 4));
    EXPECT_TRUE(first->setQuantity(1, 1));
    const QString no1 = saveOk(*first);
    EXPECT_EQ(orderLine(po[0]), S("4/6/N"));
    EXPECT_EQ(orderLine(po[1]), S("12/12/N"));
    EXPECT_EQ(orderClear(S("PO-T1")), S("P"));
    EXPECT_TRUE(dialogs().shownInTransaction.isEmpty());

    // Second receipt: the rest; the order closes.
    auto second = receiptOf(S("PO-T1"));
    ASSERT_EQ(second->lines().recordCount(), 2);
    EXPECT_EQ(second->lines().field(0, S("OldQuantity")).asFloat(), 6.0);
    EXPECT_TRUE(second->setQuantity(0, 6));
    EXPECT_TRUE(second->setQuantity(1, 1));
    const QString no2 = saveOk(*second);
    EXPECT_NE(no1, no2);
    EXPECT_EQ(orderLine(po[0]), S("10/0/Y"));
    EXPECT_EQ(orderLine(po[1]), S("24/0/Y"));
    EXPECT_EQ(orderClear(S("PO-T1")), S("Y"));

    // Reopened, the first receipt shows what was owed before it.
    auto again = stored(no1);
    EXPECT_EQ(again->lines().field(0, S("OldQuantity")).asFloat(), 4.0);
    // Deleting the second gives its quantities back and opens the order again.
    auto del = stored(no2);
    ASSERT_TRUE(del->remove().done()) << dialogs().all().join(u'|').toStdString();
    EXPECT_EQ(orderLine(po[0]), S("4/6/N"));
    EXPECT_EQ(orderLine(po[1]), S("12/12/N"));
    EXPECT_EQ(orderClear(S("PO-T1")), S("P"));
    EXPECT_EQ(scalar(S("SELECT DelFlag FROM MrHd WHERE MrNo = '%1'").arg(no2)).asString(), S("Y"));
    // A deleted receipt opens read-only and says so.
    auto gone = stored(no2);
    EXPECT_FALSE(gone->actions().save);
    EXPECT_FALSE(gone->actions().del);
    EXPECT_TRUE(gone->openMessages().contains(text::Deleted));
}

TEST_P(Fixture, AReSaveMovesTheOrderByTheDifferenceAndAHandClearingSurvives)
{
    const auto po = order(S("PO-T2"), {{"P0001", 1, 10}, {"P0003", 1, 5}});
    auto r = receiptOf(S("PO-T2"));
    r->setQuantity(0, 3);
    r->setQuantity(1, 2);
    const QString no = saveOk(*r);
    // Someone clears the second order line by hand: nothing more will come.
    sql(S("UPDATE PoDt SET Clear = 'Y' WHERE Id = %1").arg(po[1]));
    auto edit = stored(no);
    EXPECT_TRUE(edit->setQuantity(0, 5));
    saveOk(*edit);
    EXPECT_EQ(orderLine(po[0]), S("5/5/N"));
    EXPECT_EQ(orderLine(po[1]), S("2/3/Y")); // untouched by the re-save
}

TEST_P(Fixture, NoMoreIsReceivedThanTheOrderOwesAcrossLinesAndUsers)
{
    const auto po = order(S("PO-T3"), {{"P0002", 12, 2}});
    auto r = receiptOf(S("PO-T3"));
    // The edge of the unit: 2 boxes owed; 3 is refused and set back to 2.
    EXPECT_FALSE(r->setQuantity(0, 3));
    EXPECT_TRUE(dialogs().informations.contains(text::OverOrder));
    EXPECT_EQ(r->lines().field(0, S("Quantity")).asFloat(), 2.0);
    EXPECT_FALSE(r->setQuantity(0, -1));
    EXPECT_TRUE(dialogs().informations.contains(text::NegativeQuantity));
    // A second line on the same order line shares what is owed.
    r->setQuantity(0, 1);
    r->lines().append();
    r->pickOrderLine(1, po[0]);
    EXPECT_EQ(r->lines().field(1, S("Quantity")).asFloat(), 1.0); // what the first line leaves
    dialogs().clear();
    EXPECT_FALSE(r->setQuantity(1, 2));
    EXPECT_EQ(r->lines().field(1, S("Quantity")).asFloat(), 1.0);
    // Another user receives one box meanwhile: this save would go over and is refused whole.
    auto other = receiptOf(S("PO-T3"));
    other->setQuantity(0, 1);
    saveOk(*other);
    const int receipts = count(S("MrHd"));
    const Result refused = r->save();
    EXPECT_EQ(refused.outcome, Result::Refused);
    // Told why the figures no longer add up: another receipt took one box,
    // one is owed now and this receipt asks for two.
    EXPECT_EQ(refused.refusal.message,
              text::overOrderMeanwhile(S("PO-T3"), S("P0002"), 1, 2, r->lines().field(0, S("UnitName")).asString()));
    EXPECT_TRUE(refused.refusal.message.startsWith(text::OverOrder));
    EXPECT_TRUE(refused.refusal.message.contains(S("ค้างรับเหลือ 1 "))) << refused.refusal.message.toStdString();
    EXPECT_EQ(refused.refusal.field, S("Quantity"));
    EXPECT_EQ(refused.refusal.row, 0);
    EXPECT_EQ(count(S("MrHd")), receipts);
    EXPECT_EQ(orderLine(po[0]), S("12/12/N"));
    EXPECT_EQ(r->lines().recordCount(), 2); // everything typed is still there
}

// The area typed for an area-priced product becomes whole pieces, which the order must still owe
// as a typed quantity must (plywood 122 x 244 cm: 2.9768 square metres a sheet).
TEST_P(Fixture, PiecesFromAnAreaAreHeldToWhatTheOrderOwes)
{
    order(S("PO-AREA"), {{"P0021", 1, 10}, {"P0001", 1, 5}});
    auto r = receiptOf(S("PO-AREA"));
    db::DataSet& ln = r->lines();
    struct Case {
        double area;
        bool accepted;
        double pieces, measure;
    } cases[] = {
        {29.8, true, 10, 29.768},  // 10.01 sheets: all that is owed
        {35.0, false, 10, 29.768}, // 11.76 -> 12 sheets: refused, set back to the 10 owed
        {8.9, true, 3, 8.930},     // 2.99 -> 3
        {32.7, false, 10, 29.768}, // 10.98 -> 11
    };
    for (const Case& c : cases) {
        dialogs().clear();
        EXPECT_EQ(r->setMeasure(0, c.area), c.accepted) << c.area;
        EXPECT_EQ(dialogs().informations, c.accepted ? QStringList{} : QStringList{text::OverOrder}) << c.area;
        EXPECT_EQ(ln.field(0, S("Quantity")).asFloat(), c.pieces) << c.area;
        EXPECT_NEAR(ln.field(0, S("QWeightSize")).asFloat(), c.measure, 1e-9) << c.area;
    }
    // What another line of the receipt takes of the same order line counts too.
    r->setQuantity(0, 6);
    ln.append();
    r->pickOrderLine(2, ln.field(0, S("PoDt")).asInteger());
    EXPECT_EQ(ln.field(2, S("Quantity")).asFloat(), 4.0);
    dialogs().clear();
    EXPECT_FALSE(r->setMeasure(2, 15)); // 5 sheets, of the 4 left
    EXPECT_EQ(dialogs().informations, QStringList{text::OverOrder});
    EXPECT_EQ(ln.field(2, S("Quantity")).asFloat(), 4.0);
    // A free line (no order line) takes any area.
    dialogs().clear();
    ln.append();
    r->assignProduct(3, S("P0021"));
    EXPECT_TRUE(r->setMeasure(3, 35.0));
    EXPECT_EQ(ln.field(3, S("Quantity")).asFloat(), 12.0);
    EXPECT_TRUE(dialogs().informations.isEmpty()) << dialogs().all().join(u'|').toStdString();
}

// The area of a line priced by area follows the one measure rule: 3 decimals
// at 18 significant digits, where 15 would give 12890337.383.
TEST_P(Fixture, TheAreaOfALineFollowsTheMeasureRule)
{
    sql(S("UPDATE Product SET Size_W = 479.8, Size_L = 349.7 WHERE Code = 'P0021'"));
    order(S("PO-TM"), {{"P0021", 1, 768260.33}});
    receipts::ReceiptMode mode;
    mode.ShowMeasure = true;
    auto r = receiptOf(S("PO-TM"), mode);
    ASSERT_TRUE(r->setQuantity(0, 768260.33));
    EXPECT_EQ(r->lines().field(0, S("QWeightSize")).asFloat(), 12890337.382);
    // A typed area snaps to whole sheets.
    r->setMeasure(0, 12890337.382);
    EXPECT_EQ(r->lines().field(0, S("Quantity")).asFloat(), 768260.0);
    EXPECT_EQ(r->lines().field(0, S("QWeightSize")).asFloat(), 12890331.846);
}

TEST_P(Fixture, AnOrderIsTakenOnlyWhenApprovedCheckedInAndNotLaterThanTheReceipt)
{
    order(S("PO-NA"), {{"P0001", 1, 1}});
    sql(S("UPDATE PoHd SET Approved = NULL WHERE PoNo = 'PO-NA'"));
    order(S("PO-NC"), {{"P0001", 1, 1}});
    sql(S("UPDATE PoHd SET CheckIn = 'N' WHERE PoNo = 'PO-NC'"));
    order(S("PO-LATE"), {{"P0001", 1, 1}}, QDate(2099, 1, 1));
    const auto done = order(S("PO-DONE"), {{"P0001", 1, 1}});
    sql(S("UPDATE PoDt SET Clear = 'Y' WHERE Id = %1").arg(done[0]));
    // Orders the goods receipt's field does not look up: of another kind, cleared, cancelled.
    order(S("PO-SVC"), {{"P0001", 1, 1}});
    sql(S("UPDATE PoHd SET PoType = 'S' WHERE PoNo = 'PO-SVC'"));
    order(S("PO-CLR"), {{"P0001", 1, 1}});
    sql(S("UPDATE PoHd SET Clear = 'Y' WHERE PoNo = 'PO-CLR'"));
    order(S("PO-DEL"), {{"P0001", 1, 1}});
    sql(S("UPDATE PoHd SET DelFlag = 'Y' WHERE PoNo = 'PO-DEL'"));
    struct Case {
        const char* order;
        QString message;
    } cases[] = {
        {"PO-NA", text::OrderNotApproved},
        {"PO-NC", text::OrderNotCheckedIn},
        {"PO-LATE", text::OrderAfterReceipt},
        {"PO-DONE", text::orderHasNoOpenLine(S("PO-DONE"))},
        {"PO-SVC", text::orderNotFound(S("PO-SVC"))},
        {"PO-CLR", text::orderNotFound(S("PO-CLR"))},
        {"PO-DEL", text::orderNotFound(S("PO-DEL"))},
        {"PO-NONE", text::orderNotFound(S("PO-NONE"))},
    };
    for (const Case& c : cases) {
        GoodsReceipt r(dm(), {});
        r.startNew();
        r.open(QString());
        r.header().setField(S("PoNo"), S(c.order));
        dialogs().clear();
        EXPECT_FALSE(r.chooseOrder(S(c.order))) << c.order;
        if (c.message.startsWith(text::orderNotFound(QString())))
            EXPECT_TRUE(r.headerValue(S("PoNo")).isNull()) << c.order;
        EXPECT_EQ(dialogs().informations, QStringList{c.message}) << c.order;
        EXPECT_EQ(r.lines().recordCount(), 0) << c.order;
        EXPECT_TRUE(r.lineEntryRefusal().has_value()) << c.order;
    }
}

TEST_P(Fixture, SerialNumbersOnePieceALineKeptInStockAndNeverTwice)
{
    const auto po = order(S("PO-SN"), {{"P0010", 1, 3}, {"P0001", 1, 2}});
    auto r = receiptOf(S("PO-SN"));
    ASSERT_EQ(r->lines().recordCount(), 4); // three serial pieces and one other line
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(r->lines().field(i, S("Quantity")).asFloat(), 1.0);
        EXPECT_EQ(r->lines().field(i, S("Fraction")).asFloat(), 1.0);
    }
    r->setQuantity(3, 2);
    // Without a serial the save is refused, naming the product.
    const Result noSerial = r->save();
    EXPECT_EQ(noSerial.outcome, Result::Refused);
    EXPECT_TRUE(noSerial.refusal.message.endsWith(S(" ยังไม่ได้ป้อน Serial")));
    r->assignSerial(0, S("SN-1"));
    r->assignSerial(1, S("SN-1"));
    EXPECT_TRUE(dialogs().informations.contains(text::SerialTwice));
    EXPECT_TRUE(r->lines().field(1, S("Serial")).isNull());
    r->assignSerial(1, S("SN-2"));
    r->deleteLine(2); // only two pieces came
    const QString no = saveOk(*r);
    EXPECT_EQ(scalar(S("SELECT COUNT(*) FROM SerialNo WHERE Serial IN ('SN-1', 'SN-2') AND OnHand = 'Y'")).asInt(), 2);
    EXPECT_EQ(orderLine(po[0]), S("2/1/N"));

    // A serial in stock is refused on a new line and emptied ...
    auto next = receiptOf(S("PO-SN"));
    dialogs().clear();
    next->assignSerial(0, S("SN-1"));
    EXPECT_EQ(dialogs().informations, QStringList{text::SerialInStock});
    EXPECT_TRUE(next->lines().field(0, S("Serial")).isNull());
    // ... while a stored line keeps its own, and another's comes back to its own.
    auto edit = stored(no);
    dialogs().clear();
    edit->assignSerial(0, S("SN-1"));
    EXPECT_TRUE(dialogs().informations.isEmpty());
    edit->assignSerial(0, S("SN-2"));
    EXPECT_EQ(dialogs().informations, QStringList{text::SerialInStock});
    EXPECT_EQ(edit->lines().field(0, S("Serial")).asString(), S("SN-1"));
    // Renamed in place: the row keeps its id.
    const qint64 row = scalar(S("SELECT Id FROM SerialNo WHERE Serial = 'SN-1'")).asInteger();
    edit->assignSerial(0, S("SN-1B"));
    saveOk(*edit);
    EXPECT_EQ(scalar(S("SELECT Serial FROM SerialNo WHERE Id = %1").arg(row)).asString(), S("SN-1B"));

    // Sold: the line and the receipt cannot be deleted, the serial not renamed.
    sql(S("UPDATE SerialNo SET OnHand = 'N' WHERE Id = %1").arg(row));
    auto sold = stored(no);
    dialogs().clear();
    EXPECT_FALSE(sold->deleteLine(0));
    EXPECT_EQ(dialogs().informations, QStringList{text::SerialSoldDelete});
    sold->assignSerial(0, S("SN-1C"));
    EXPECT_EQ(sold->save().refusal.message, text::SerialSold);
    EXPECT_EQ(scalar(S("SELECT Serial FROM SerialNo WHERE Id = %1").arg(row)).asString(), S("SN-1B"));
    auto del = stored(no);
    const Result refused = del->remove();
    EXPECT_EQ(refused.outcome, Result::Refused);
    EXPECT_EQ(refused.refusal.message, text::SerialSoldDelete);
    EXPECT_EQ(orderLine(po[0]), S("2/1/N"));
}

TEST_P(Fixture, ALotControlledLineNeedsALotThatHasNotExpired)
{
    order(S("PO-LOT"), {{"P0015", 1, 5}});
    auto r = receiptOf(S("PO-LOT"));
    r->setQuantity(0, 5);
    const Result noLot = r->save();
    EXPECT_EQ(noLot.outcome, Result::Refused);
    EXPECT_EQ(noLot.refusal.message, text::NoLot);
    EXPECT_FALSE(r->assignLot(0, S("LOT-OLD")));
    EXPECT_TRUE(r->lines().field(0, S("LotNo")).isNull());
    EXPECT_TRUE(r->assignLot(0, S("LOT-NX")));
    const QString no = saveOk(*r);
    EXPECT_EQ(scalar(S("SELECT l.Code FROM MrDt d JOIN MrHd h ON h.Id = d.MrHd JOIN LotNo l ON l.Id = d.LotNo "
                       "WHERE h.MrNo = '%1'")
                         .arg(no))
                  .asString(),
              S("LOT-NX"));
}

TEST_P(Fixture, TheSaveChecksStopInTheirOrderAndALockedPeriodStopsANewReceipt)
{
    order(S("PO-CK"), {{"P0001", 1, 5}});
    auto r = receiptOf(S("PO-CK"));
    // Order lines left at 0 are dropped; nothing left is incomplete.
    EXPECT_EQ(r->save().refusal.message, text::Incomplete);
    r = receiptOf(S("PO-CK"));
    r->setQuantity(0, 5);
    r->header().setField(S("Rate"), 0.5);
    EXPECT_EQ(r->save().refusal.message, text::NoRate);
    r->header().setField(S("Rate"), 1.0);
    // The receipt's own month closed in the books.
    const QDate today = r->header().field(S("MrDate")).asDate();
    sql(S("DELETE FROM accountperiod"));
    db::Query p(company(), S("INSERT INTO accountperiod (accountyear, Start1, Stop1, Lock1) VALUES (:Y, :A, :B, 'Y')"));
    p.bind(S("Y"), today.year()).bind(S("A"), today.addDays(-3)).bind(S("B"), today.addDays(3)).exec();
    TDM::instance().ReloadConfig();
    const int before = count(S("MrHd"));
    EXPECT_EQ(r->save().outcome, Result::Refused);
    EXPECT_TRUE(dialogs().informations.last().startsWith(S("รอบบัญชีนี้ถูกผ่านรายการบัญชีไปแล้ว")));
    EXPECT_EQ(count(S("MrHd")), before);
}

TEST_P(Fixture, ASaveOrDeleteOfAReceiptChangedMeanwhileIsRefused)
{
    const auto po = order(S("PO-ST"), {{"P0001", 1, 10}});
    auto r = receiptOf(S("PO-ST"));
    r->setQuantity(0, 4);
    const QString no = saveOk(*r);
    auto mine = stored(no);
    auto theirs = stored(no);
    theirs->setQuantity(0, 6);
    saveOk(*theirs);
    mine->setQuantity(0, 2);
    const Result stale = mine->save();
    EXPECT_EQ(stale.outcome, Result::Refused);
    EXPECT_EQ(stale.refusal.message, document::kStaleDocumentMessage);
    EXPECT_EQ(mine->remove().outcome, Result::Refused);
    EXPECT_EQ(orderLine(po[0]), S("6/4/N"));
}

TEST_P(Fixture, TheCostShareOfEachLineIsItsPartOfTheNetAmount)
{
    order(S("PO-CS"), {{"P0001", 1, 60}, {"P0003", 1, 40}});
    sql(S("UPDATE PoHd SET DiscName1 = 'ส่วนลด', DiscRate1 = 10 WHERE PoNo = 'PO-CS'"));
    config(S("MasterDatabase = 'Y'")); // the copy to a master database is called and saves still work
    auto r = receiptOf(S("PO-CS"));
    r->setQuantity(0, 60);
    r->setQuantity(1, 40);
    const QString no = saveOk(*r);
    // 600 + 400 less 10 %: every line carries 90 % of its total.
    db::Query q(company(), S("SELECT d.Total, d.Cost FROM MrDt d JOIN MrHd h ON h.Id = d.MrHd WHERE h.MrNo = :No "
                             "ORDER BY d.MrRecNo"));
    q.bind(S("No"), no).open();
    ASSERT_EQ(q.recordCount(), 2);
    EXPECT_NEAR(q.field(0, S("Cost")).asFloat(), 540.0, 0.005);
    EXPECT_NEAR(q.field(1, S("Cost")).asFloat(), 360.0, 0.005);
}

// Stock of a product in a warehouse for the receipt's year, small units.
class Stock : public Fixture {
protected:
    double onHand(const char* product, const QString& warehouse, const char* table = "ProductOnHand")
    {
        return scalar(S("SELECT COALESCE(SUM(s.quantity), 0) FROM %1 s JOIN Product p ON p.Id = s.product "
                        "JOIN Warehouse w ON w.Id = s.warehouse WHERE p.Code = '%2' AND w.Code = '%3' "
                        "AND s.balanceyear = %4")
                          .arg(S(table), S(product), warehouse)
                          .arg(TDM::instance().ServerNow().date().year()))
            .asFloat();
    }
    double owed()
    {
        return scalar(S("SELECT COALESCE(SUM(Balance), 0) FROM VendorBalance WHERE Vendor = %1 AND BalanceYear = %2")
                          .arg(idOf(S("Vendor"), S("V001")))
                          .arg(TDM::instance().ServerNow().date().year()))
            .asFloat();
    }
    static QString printOf(const GoodsReceipt& r) { return r.printCode(); }
    QString firstWarehouse() { return scalar(S("SELECT Code FROM Warehouse ORDER BY Id")).asString(); }
    QString otherWarehouse() { return scalar(S("SELECT Code FROM Warehouse ORDER BY Id DESC")).asString(); }
};

TEST_P(Stock, StockAndWhatIsOwedFollowEverySaveAndDelete)
{
    order(S("PO-STK"), {{"P0002", 12, 4}, {"P0015", 1, 10}});
    const QString wh = firstWarehouse(), other = otherWarehouse();
    ASSERT_NE(wh, other);
    const double pens = onHand("P0002", wh), lots = onHand("P0015", wh), lotted = onHand("P0015", wh, "LotOnHand");
    const double elsewhere = onHand("P0015", other);
    const double balance = owed();
    auto r = receiptOf(S("PO-STK"));
    r->setQuantity(0, 2);                 // two boxes of 12
    r->setQuantity(1, 6);
    ASSERT_TRUE(r->assignLot(1, S("LOT-NX")));
    const QString no = saveOk(*r);
    EXPECT_DOUBLE_EQ(onHand("P0002", wh), pens + 24);
    EXPECT_DOUBLE_EQ(onHand("P0015", wh), lots + 6);
    EXPECT_DOUBLE_EQ(onHand("P0015", wh, "LotOnHand"), lotted + 6);
    const double total = scalar(S("SELECT Total FROM MrHd WHERE MrNo = '%1'").arg(no)).asFloat();
    EXPECT_NEAR(owed(), balance + total, 0.005);

    // Modified: one box less, the lot line moved to another warehouse.
    auto edit = stored(no);
    edit->setQuantity(0, 1);
    edit->assignWarehouse(1, other);
    saveOk(*edit);
    EXPECT_DOUBLE_EQ(onHand("P0002", wh), pens + 12);
    EXPECT_DOUBLE_EQ(onHand("P0015", wh), lots);
    EXPECT_DOUBLE_EQ(onHand("P0015", other), elsewhere + 6);
    const double newTotal = scalar(S("SELECT Total FROM MrHd WHERE MrNo = '%1'").arg(no)).asFloat();
    EXPECT_NEAR(owed(), balance + newTotal, 0.005);

    // A save that fails leaves every balance as it was.
    auto failing = stored(no);
    failing->setQuantity(0, 2);
    sql(S("UPDATE MrHd SET RowVersion = RowVersion + 1 WHERE MrNo = '%1'").arg(no)); // changed meanwhile
    EXPECT_EQ(failing->save().outcome, Result::Refused);
    EXPECT_DOUBLE_EQ(onHand("P0002", wh), pens + 12);

    // Deleted: everything goes back.
    auto del = stored(no);
    ASSERT_TRUE(del->remove().done());
    EXPECT_DOUBLE_EQ(onHand("P0002", wh), pens);
    EXPECT_DOUBLE_EQ(onHand("P0015", wh, "LotOnHand"), lotted);
    EXPECT_NEAR(owed(), balance, 0.005);
}

TEST_P(Stock, TheCreditCheckSeesAReceiptTheMomentItIsSaved)
{
    order(S("PO-CR"), {{"P0001", 1, 100}});
    const double balance = owed();
    sql(S("UPDATE Vendor SET CreditLimit = %1 WHERE Code = 'V001'").arg(balance + 1500));
    auto first = receiptOf(S("PO-CR"));
    first->setQuantity(0, 100); // 1,070 with VAT
    saveOk(*first);
    order(S("PO-CR2"), {{"P0001", 1, 100}});
    auto second = receiptOf(S("PO-CR2"));
    second->setQuantity(0, 100);
    dialogs().clear();
    EXPECT_EQ(second->save().outcome, Result::Refused);
    ASSERT_FALSE(dialogs().informations.isEmpty());
    EXPECT_TRUE(dialogs().informations.last().startsWith(S("ยอดเกินวงเงินเครดิต")));
}

TEST_P(Stock, TheMovingCostFollowsTheLiveReceipts)
{
    const auto cost = [&] { return scalar(S("SELECT CostMoving FROM Product WHERE Code = 'P0003'")).asFloat(); };
    order(S("PO-MC1"), {{"P0003", 1, 10}});
    auto first = receiptOf(S("PO-MC1"));
    first->setQuantity(0, 10); // 10 at 10
    saveOk(*first);
    EXPECT_NEAR(cost(), 10.0, 1e-9);
    order(S("PO-MC2"), {{"P0003", 1, 30}});
    sql(S("UPDATE PoDt SET Price = 20 WHERE PoHd = (SELECT Id FROM PoHd WHERE PoNo = 'PO-MC2')"));
    auto second = receiptOf(S("PO-MC2"));
    second->setQuantity(0, 30); // 30 at 20
    const QString no = saveOk(*second);
    EXPECT_NEAR(cost(), 17.5, 1e-9); // (100 + 600) / 40
    auto del = stored(no);
    ASSERT_TRUE(del->remove().done());
    EXPECT_NEAR(cost(), 10.0, 1e-9);
}

TEST_P(Stock, TheLedgerVoucherIsBalancedReplacedOnReSaveAndRemovedOnDelete)
{
    config(S("AutoGenGL = 'Y'"));
    order(S("PO-GL"), {{"P0001", 1, 10}, {"P0003", 1, 3}});
    sql(S("UPDATE PoHd SET DeliveryCost = 13 WHERE PoNo = 'PO-GL'"));
    auto r = receiptOf(S("PO-GL"));
    r->setQuantity(0, 10);
    r->setQuantity(1, 3);
    const QString no = saveOk(*r);
    const auto voucher = [&] {
        db::Query q(company(), S("SELECT d.accountcode, d.debit, d.credit FROM gldt d JOIN glhd h ON h.id = d.glhd "
                                 "WHERE TRIM(h.glfromdocno) = :No ORDER BY d.glrecno"));
        q.bind(S("No"), no.trimmed()).open();
        QStringList rows;
        for (int i = 0; i < q.recordCount(); ++i)
            rows << S("%1 %2/%3")
                        .arg(q.field(i, S("accountcode")).asString())
                        .arg(q.field(i, S("debit")).asFloat(), 0, 'f', 2)
                        .arg(q.field(i, S("credit")).asFloat(), 0, 'f', 2);
        return rows;
    };
    // 130 of goods, 9.10 VAT, 13 of delivery taken into the goods.
    EXPECT_EQ(voucher(), (QStringList{S("1150-00 143.00/0.00"), S("1154-00 9.10/0.00"), S("2110-00 0.00/139.10"),
                                      S("2190-01 0.00/13.00")}));
    EXPECT_EQ(scalar(S("SELECT COUNT(*) FROM glhd WHERE TRIM(glfromdocno) = '%1'").arg(no.trimmed())).asInt(), 1);

    auto edit = stored(no);
    edit->setQuantity(0, 5);
    saveOk(*edit);
    EXPECT_EQ(scalar(S("SELECT COUNT(*) FROM glhd WHERE TRIM(glfromdocno) = '%1'").arg(no.trimmed())).asInt(), 1);
    EXPECT_EQ(scalar(S("SELECT SUM(debit) - SUM(credit) FROM gldt")).asFloat(), 0.0);
    EXPECT_EQ(voucher().value(2), S("2110-00 0.00/85.60")); // 80 + 5.60 VAT

    auto del = stored(no);
    ASSERT_TRUE(del->remove().done());
    EXPECT_EQ(count(S("glhd")), 0);
    EXPECT_EQ(count(S("gldt")), 0);

    // Without an account for a role the save is refused whole, with the reason.
    sql(S("DELETE FROM PurchaseAccountMap WHERE Role = 'INPUTVAT'"));
    order(S("PO-GL2"), {{"P0001", 1, 1}});
    auto bad = receiptOf(S("PO-GL2"));
    bad->setQuantity(0, 1);
    const int receipts = count(S("MrHd"));
    const Result failed = bad->save();
    EXPECT_EQ(failed.outcome, Result::Failed);
    EXPECT_TRUE(failed.error.contains(S("INPUTVAT")));
    EXPECT_EQ(count(S("MrHd")), receipts);
}

TEST_P(Stock, ACashPurchaseIsPaidOnTheSpotWithItsOwnTablesAndNumbers)
{
    config(S("AutoGenGL = 'Y', MasterDatabase = 'Y'"));
    const QString wh = firstWarehouse();
    const double pens = onHand("P0001", wh), balance = owed();
    ReceiptMode mode;
    mode.PurchaseKind = S("C");
    mode.DocPrefix = S("PC-P");
    GoodsReceipt cash(dm(), mode);
    cash.startNew();
    cash.open(QString());
    EXPECT_FALSE(cash.chooseOrder(S("PO-ANY"))); // no order on a cash purchase
    ASSERT_TRUE(cash.lineEntryRefusal().has_value());
    EXPECT_EQ(cash.lineEntryRefusal()->message, text::GridNoVendor);
    ASSERT_TRUE(cash.setVendor(idOf(S("Vendor"), S("V001"))));
    EXPECT_FALSE(cash.lineEntryRefusal().has_value());
    EXPECT_TRUE(cash.headerValue(S("DueDate")).isNull() || !cash.header().hasField(S("DueDate")));
    cash.lines().append();
    cash.assignProduct(0, S("P0001"));
    cash.lines().setField(0, S("Price"), 10.0);
    cash.setQuantity(0, 7);
    const QString no = saveOk(cash);
    EXPECT_TRUE(no.startsWith(S("PC"))) << no.toStdString();
    EXPECT_EQ(scalar(S("SELECT COUNT(*) FROM PcDt d JOIN PcHd h ON h.Id = d.PcHd WHERE h.PcNo = '%1'").arg(no)).asInt(), 1);
    EXPECT_EQ(printOf(cash), S("PC-P-NOPRICE"));
    EXPECT_DOUBLE_EQ(onHand("P0001", wh), pens + 7);
    EXPECT_NEAR(owed(), balance, 0.005); // paid: nothing owed
    // The voucher credits cash.
    EXPECT_EQ(scalar(S("SELECT d.accountcode FROM gldt d JOIN glhd h ON h.id = d.glhd WHERE TRIM(h.glfromdocno) = '%1' "
                       "AND d.credit > 0")
                         .arg(no.trimmed()))
                  .asString(),
              S("1111-00"));
    // Found again by its number; deleted, the stock goes back.
    GoodsReceipt again(dm(), mode);
    again.startNew();
    ASSERT_TRUE(again.open(no));
    ASSERT_TRUE(again.remove().done());
    EXPECT_DOUBLE_EQ(onHand("P0001", wh), pens);
}

// A cash purchase line with a product and no quantity would be stored with
// quantity 0 and no total: it is refused at save, the line named, nothing
// written; the posting check finds such a line stored before.
TEST_P(Stock, ACashPurchaseLineWithoutAQuantityIsRefused)
{
    ReceiptMode mode;
    mode.PurchaseKind = S("C");
    mode.DocPrefix = S("PC-P");
    GoodsReceipt cash(dm(), mode);
    cash.startNew();
    cash.open(QString());
    ASSERT_TRUE(cash.setVendor(idOf(S("Vendor"), S("V001"))));
    cash.lines().append();
    cash.assignProduct(0, S("P0001"));
    cash.lines().setField(0, S("Price"), 10.0);
    cash.lines().append();
    cash.assignProduct(1, S("P0002"));
    cash.lines().setField(1, S("Price"), 10.0);
    cash.setQuantity(0, 2);
    const QString name = cash.lines().field(1, S("ProductName")).asString();
    const int purchases = count(S("PcHd"));
    for (const QVariant& quantity : {QVariant(), QVariant(0.0), QVariant(-1.0)}) {
        SCOPED_TRACE(quantity.toString().toStdString());
        cash.lines().setField(1, S("Quantity"), quantity);
        dialogs().clear();
        const Result r = cash.save();
        EXPECT_EQ(r.outcome, Result::Refused);
        EXPECT_EQ(r.refusal.field, S("Quantity"));
        EXPECT_EQ(r.refusal.row, 1);
        EXPECT_TRUE(dialogs().informations.contains(text::lineIncomplete(name)))
            << dialogs().all().join(u'|').toStdString();
        EXPECT_EQ(count(S("PcHd")), purchases);
        EXPECT_EQ(cash.lines().recordCount(), 2); // what was typed stays
    }
    cash.setQuantity(1, 3);
    const QString no = saveOk(cash);
    const QString ofIt = S(" AND PcHd = (SELECT Id FROM PcHd WHERE PcNo = '%1')").arg(no);
    EXPECT_EQ(scalar(S("SELECT COUNT(*) FROM PcDt WHERE Quantity > 0 AND Total IS NOT NULL") + ofIt).asInt(), 2);

    // Stored by an older program: the check names the line.
    sql(S("UPDATE PcDt SET Quantity = 0, Total = NULL WHERE PcRecNo = 2") + ofIt);
    QStringList lines;
    for (const receipts::PostingDifference& d : receipts::checkPostings(company()))
        if (d.area == u"line")
            lines << d.subject;
    EXPECT_EQ(lines, QStringList{no.trimmed() + S(" line 2")});
}

MERIDOX_ON_ENGINES(Stock);

MERIDOX_ON_ENGINES(Fixture);

} // namespace
