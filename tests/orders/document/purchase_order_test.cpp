// The purchase order without a window, on both engines: the approval rule,
// orders taken from requisitions and the requisitions closed and reopened
// in smallest units, what receipts wrote kept by a re-save, the refusals of
// a save or delete when others changed the order meanwhile, copy, and the
// rules of the lines.
#include "OrderFixture.h"

#include "platform/db/Query.h"
#include "server/Installer.h"
#include "server/schema/Schema.h"
#include "support/DemoDocuments.h"

using namespace meridox;
using namespace meridox::orders;
using document::Result;

namespace {

using Fixture = test::OrderTest;
const auto S = [](const char* s) { return QString::fromUtf8(s); };

TEST(ApprovalRule, YesOnlyWhenAutomaticAndWithinTheLimit)
{
    struct Case {
        const char* mode;
        QVariant limit;
        double total, rate;
        const char* expected;
    } cases[] = {
        {"Y", 50000.0, 1000, 35, "Y"},                              // 35,000 in the main currency
        {"Y", 50000.0, 2000, 35, "N"},                              // 70,000
        {"Y", 50000.0, 50000, 1, "Y"},                              // exactly the limit
        {"Y", QVariant(), 0.01, 1, "N"},                            // no limit counts as 0
        {"Y", QVariant(), 0, 1, "Y"},    {"N", 50000.0, 1, 1, "N"}, // every order waits for an approver
        {"", 50000.0, 1, 1, "N"},                                   // never the setting's own empty value
    };
    for (const Case& c : cases)
        EXPECT_EQ(approvalFor(S(c.mode), c.limit, c.total, c.rate), S(c.expected))
            << c.mode << " " << c.total << " x " << c.rate;
}

TEST_P(Fixture, AnOrderFromARequisitionTakesItsOpenLinesAndClosesItWhenSaved)
{
    const auto rq = requisition(S("RQ-1"), {{"P0001", 1, 10}, {"P0002", 12, 2}, {"P0003", 1, 5, false}});
    auto o = orderFrom(S("RQ-1"));
    db::DataSet& ln = o->lines();
    ASSERT_EQ(ln.recordCount(), 2); // the unapproved line stays behind
    EXPECT_EQ(ln.field(0, S("PoRQDt")).asInteger(), rq[0]);
    EXPECT_EQ(ln.field(1, S("Fraction")).asFloat(), 12.0);
    EXPECT_EQ(o->header().field(S("Reference")).asString(), S("ขอซื้อเพื่อใช้ในสำนักงาน"));
    EXPECT_EQ(o->header().field(S("porqno")).asString(), S("RQ-1"));
    // Recalculated: 10 x 10 + 2 x 10, 7 % VAT on top.
    EXPECT_DOUBLE_EQ(o->header().field(S("Total")).asFloat(), 128.4);
    saveOk(*o);

    db::Query dt(company(), S("SELECT Received, Clear, BackOrder, PoRQDt FROM PoDt ORDER BY PoRecNo"));
    dt.open();
    ASSERT_EQ(dt.recordCount(), 2);
    EXPECT_EQ(dt.field(0, S("Clear")).asString(), S("N"));
    EXPECT_EQ(dt.field(0, S("Received")).asFloat(), 0.0);
    EXPECT_EQ(dt.field(0, S("BackOrder")).asFloat(), 10.0);
    EXPECT_EQ(dt.field(1, S("BackOrder")).asFloat(), 24.0); // smallest units
    EXPECT_EQ(clearOf(S("PoRQDt"), rq[0]), S("Y"));
    EXPECT_EQ(clearOf(S("PoRQDt"), rq[1]), S("Y"));
    EXPECT_EQ(clearOf(S("PoRQDt"), rq[2]), S("N"));
    EXPECT_EQ(scalar(S("SELECT Clear FROM PoRQHd")).asString(), S("N")); // its unapproved line is still open
    EXPECT_EQ(scalar(S("SELECT Approved FROM PoHd")).asString(), S("Y"));
    EXPECT_TRUE(dialogs().shownInTransaction.isEmpty());
    // The purchase price of the units, in the order's currency.
    EXPECT_EQ(scalar(S("SELECT PurcPriceBaht FROM ProductUnits WHERE Id = %1").arg(unitOf("P0001", 1))).asFloat(),
              10.0);
}

TEST_P(Fixture, TheClearingScriptCountsSmallestUnitsAndReopensWhatTheOrderNoLongerHolds)
{
    struct Case {
        const char* name;
        std::function<void(PurchaseOrder&)> edit;
        const char* lineClear;
    } cases[] = {
        {"whole", [](PurchaseOrder&) {}, "Y"},
        {"partial", [](PurchaseOrder& o) { o.setQuantity(0, 6); }, "N"},
        {"the same in boxes",
         [this](PurchaseOrder& o) {
             o.lines().setField(0, S("ProductUnits"), unitOf("P0001", 12));
             o.lines().setField(0, S("Fraction"), 12);
             o.setQuantity(0, 2);
         },
         "Y"},
        {"another product", [](PurchaseOrder& o) { o.assignProduct(0, S("P0002")); }, "N"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString no = S("RQ-%1").arg(++n);
        const auto rq = requisition(no, {{"P0001", 1, 24}});
        auto o = orderFrom(no);
        c.edit(*o);
        saveOk(*o);
        EXPECT_EQ(clearOf(S("PoRQDt"), rq[0]), S(c.lineClear)) << c.name;
        EXPECT_EQ(scalar(S("SELECT Clear FROM PoRQHd WHERE PoRQNo = '%1'").arg(no)).asString(), S(c.lineClear))
            << c.name;
    }
    // A product changed on a stored order drops its requisition line, which opens again.
    auto stored = std::make_unique<PurchaseOrder>(dm(), OrderMode{});
    stored->startNew();
    ASSERT_TRUE(stored->open(scalar(S("SELECT PoNo FROM PoHd ORDER BY Id")).asString()));
    const qint64 first = stored->lines().field(0, S("PoRQDt")).asInteger();
    stored->assignProduct(0, S("P0003"));
    EXPECT_TRUE(stored->lines().field(0, S("PoRQDt")).isNull());
    saveOk(*stored);
    EXPECT_EQ(clearOf(S("PoRQDt"), first), S("N"));
}

TEST_P(Fixture, DeleteAsksAReasonRemovesTheLinesAndReopensTheRequisition)
{
    const auto rq = requisition(S("RQ-1"), {{"P0001", 1, 10}});
    auto o = orderFrom(S("RQ-1"));
    saveOk(*o);
    ASSERT_EQ(clearOf(S("PoRQDt"), rq[0]), S("Y"));
    const QString no = o->header().field(S("PoNo")).asString();

    PurchaseOrder d(dm(), OrderMode{});
    d.startNew();
    ASSERT_TRUE(d.open(no));
    // Cancelling the reason cancels the delete.
    EXPECT_EQ(d.remove().outcome, Result::Cancelled);
    EXPECT_EQ(count(S("PoDt")), 1);
    // The reason keeps to its column.
    dialogs().inputs << QString(120, u'ก');
    ASSERT_TRUE(d.remove().done());
    EXPECT_EQ(scalar(S("SELECT DelFlag FROM PoHd")).asString(), S("Y"));
    EXPECT_EQ(scalar(S("SELECT RemarkDel FROM PoHd")).asString(), QString(100, u'ก'));
    EXPECT_EQ(count(S("PoDt")), 0);
    EXPECT_EQ(clearOf(S("PoRQDt"), rq[0]), S("N"));
    EXPECT_EQ(scalar(S("SELECT Clear FROM PoRQHd")).asString(), S("N"));
    EXPECT_EQ(audit().last().section(u'|', 0, 0), S("3"));

    // A deleted order does not hold its requisition: a new order takes it again.
    auto again = orderFrom(S("RQ-1"));
    EXPECT_EQ(again->lines().recordCount(), 1);
    saveOk(*again);
}

TEST_P(Fixture, ARequisitionIsRefusedWhenUsedCancelledTakenTwiceOrGone)
{
    requisition(S("RQ-1"), {{"P0001", 1, 10}});
    requisition(S("RQ-2"), {{"P0002", 1, 5}});
    requisition(S("RQ-X"), {{"P0003", 1, 5}}, S("Y"));
    saveOk(*orderFrom(S("RQ-1")));
    const QString taken = scalar(S("SELECT PoNo FROM PoHd")).asString().trimmed();

    PurchaseOrder o(dm(), OrderMode{});
    o.startNew();
    o.open(QString());
    dialogs().clear();
    EXPECT_FALSE(o.addRequisition(S("RQ-2"))); // no vendor yet
    o.setVendor(idOf(S("Vendor"), S("V001")));
    EXPECT_FALSE(o.addRequisition(S("RQ-1")));
    EXPECT_FALSE(o.addRequisition(S("RQ-X")));
    EXPECT_FALSE(o.addRequisition(S("RQ-9")));
    EXPECT_TRUE(o.addRequisition(S("RQ-2")));
    EXPECT_FALSE(o.addRequisition(S("RQ-2"))); // the same again: told, nothing changes
    const QStringList expected{text::RequisitionVendor, text::requisitionUsed({taken}),
                               text::requisitionCancelled(S("RQ-X")), text::RequisitionGone, text::RequisitionAgain};
    EXPECT_EQ(dialogs().informations, expected);
    EXPECT_EQ(o.header().field(S("porqno")).asString(), S("RQ-2"));

    // Taken by another user between choosing it and saving: refused, focus on the requisition.
    saveOk(*orderFrom(S("RQ-2")));
    dialogs().clear();
    const Result r = o.save();
    EXPECT_EQ(r.outcome, Result::Refused);
    EXPECT_EQ(r.refusal.message, text::RequisitionGone);
    EXPECT_EQ(r.refusal.field, S("porqno"));
    EXPECT_EQ(count(S("PoHd")), 2);
}

TEST_P(Fixture, AutomaticApprovalIsDecidedAtSaveAndAgainWhenAStoredOrderChanges)
{
    config(S("PO_Approved = 'Y', PO_LimitAutoApproved = 120"));
    requisition(S("RQ-1"), {{"P0001", 1, 10}}); // 107 with VAT
    auto o = orderFrom(S("RQ-1"));
    saveOk(*o);
    const QString no = o->header().field(S("PoNo")).asString();
    EXPECT_EQ(scalar(S("SELECT Approved FROM PoHd")).asString(), S("Y"));
    sql(S("UPDATE PoHd SET UserCodeApproved = 'MANEE', approve_name = 'อนุมัติตามวงเงิน'"));

    struct Step {
        double quantity;
        const char* approved;
        const char* approver;
    } steps[] = {{12, "N", ""}, {11, "Y", ""}}; // 128.40 is over the limit, 117.70 within
    for (const Step& s : steps) {
        PurchaseOrder e(dm(), OrderMode{});
        e.startNew();
        ASSERT_TRUE(e.open(no));
        e.setQuantity(0, s.quantity);
        saveOk(e);
        EXPECT_EQ(scalar(S("SELECT Approved FROM PoHd")).asString(), S(s.approved)) << s.quantity;
        EXPECT_EQ(scalar(S("SELECT COALESCE(UserCodeApproved, '') FROM PoHd")).asString(), S(s.approver));
    }
    // A missing limit counts as 0.
    config(S("PO_LimitAutoApproved = NULL"));
    requisition(S("RQ-2"), {{"P0002", 1, 1}});
    saveOk(*orderFrom(S("RQ-2")));
    EXPECT_EQ(scalar(S("SELECT Approved FROM PoHd WHERE PoNo <> '%1'").arg(no)).asString(), S("N"));
}

TEST_P(Fixture, AReSaveKeepsWhatReceiptsWroteAndLeavesOpenOnlyWhatIsLeft)
{
    requisition(S("RQ-1"), {{"P0001", 1, 10}, {"P0002", 1, 5}});
    auto o = orderFrom(S("RQ-1"));
    saveOk(*o);
    const QString no = o->header().field(S("PoNo")).asString();
    // A receipt took 4 of the first line and the whole second line.
    sql(S("UPDATE PoDt SET Received = 4, BackOrder = 6 WHERE PoRecNo = 1"));
    sql(S("UPDATE PoDt SET Received = 5, BackOrder = 0, Clear = 'Y' WHERE PoRecNo = 2"));

    PurchaseOrder e(dm(), OrderMode{});
    e.startNew();
    ASSERT_TRUE(e.open(no));
    e.setQuantity(0, 8);
    e.lines().setField(1, S("MemoLine"), S("ส่งพร้อมใบกำกับ"));
    saveOk(e);
    db::Query dt(company(), S("SELECT Quantity, Received, BackOrder, Clear FROM PoDt ORDER BY PoRecNo"));
    dt.open();
    EXPECT_EQ(dt.field(0, S("Received")).asFloat(), 4.0);
    EXPECT_EQ(dt.field(0, S("BackOrder")).asFloat(), 4.0);
    EXPECT_EQ(dt.field(1, S("Received")).asFloat(), 5.0);
    EXPECT_EQ(dt.field(1, S("BackOrder")).asFloat(), 0.0);
    EXPECT_EQ(dt.field(1, S("Clear")).asString(), S("Y"));
    // Lowered below what came: nothing is left open, never a negative back order.
    PurchaseOrder f(dm(), OrderMode{});
    f.startNew();
    ASSERT_TRUE(f.open(no));
    f.setQuantity(0, 3);
    saveOk(f);
    EXPECT_EQ(scalar(S("SELECT BackOrder FROM PoDt WHERE PoRecNo = 1")).asFloat(), 0.0);
}

TEST_P(Fixture, SaveAndDeleteAreRefusedWhenOthersReceivedPostedOrApprovedTheOrderMeanwhile)
{
    const QString posted = S("ผ่านรายการเข้างบแล้วไม่สามารถแก้ไขได้");
    struct Case {
        const char* change;
        QString message;
    } cases[] = {
        {"Clear = 'P'", text::Received},
        {"Posted = 'Y'", posted},
        {"Approved = 'Y', UserCodeApproved = 'MANEE'", document::kStaleDocumentMessage},
        {"RowVersion = RowVersion + 1", document::kStaleDocumentMessage},
    };
    config(S("PO_LimitAutoApproved = 10")); // saved waiting for approval
    int n = 0;
    for (const Case& c : cases) {
        for (bool del : {false, true}) {
            const QString rqNo = S("RQ-%1").arg(++n);
            requisition(rqNo, {{"P0001", 1, 10}});
            auto o = orderFrom(rqNo);
            saveOk(*o);
            const qint64 id = o->state().id;
            PurchaseOrder e(dm(), OrderMode{});
            e.startNew();
            ASSERT_TRUE(e.open(o->header().field(S("PoNo")).asString()));
            sql(S("UPDATE PoHd SET %1 WHERE Id = %2").arg(S(c.change)).arg(id));
            dialogs().clear();
            dialogs().inputs << S("ยกเลิก");
            e.setQuantity(0, 7);
            const Result r = del ? e.remove() : e.save();
            EXPECT_EQ(r.outcome, Result::Refused) << c.change << (del ? " delete" : " save");
            EXPECT_EQ(r.refusal.message, c.message) << c.change;
            EXPECT_TRUE(dialogs().shownInTransaction.isEmpty());
            EXPECT_EQ(scalar(S("SELECT Quantity FROM PoDt WHERE PoHd = %1").arg(id)).asFloat(), 10.0);
            EXPECT_EQ(scalar(S("SELECT DelFlag FROM PoHd WHERE Id = %1").arg(id)).asString(), S("N"));
            EXPECT_EQ(e.lines().field(0, S("Quantity")).asFloat(), 7.0); // what was typed stays
        }
    }
}

TEST_P(Fixture, CopyTakesTheCommercialContentOnly)
{
    requisition(S("RQ-1"), {{"P0001", 1, 10}, {"P0004", 5, 2}});
    auto o = orderFrom(S("RQ-1"));
    o->header().setField(S("Remark"), S("ส่งก่อนเที่ยง"));
    saveOk(*o);
    const QString no = o->header().field(S("PoNo")).asString();
    sql(S("UPDATE PoHd SET Printed = 'Y', CheckShipCost = 'Y', UserCodeApproved = 'MANEE', approve_name = 'x', "
          "CheckInDate = '2026-12-12', MrTaxNo = 'IV-1', MrTaxDate = '2026-12-12', RemarkDel = 'r'"));

    PurchaseOrder c(dm(), OrderMode{});
    c.startNew();
    c.open(QString());
    ASSERT_TRUE(c.copyFrom(no));
    db::DataSet& hd = c.header();
    EXPECT_EQ(hd.field(S("Remark")).asString(), S("ส่งก่อนเที่ยง"));
    EXPECT_EQ(hd.field(S("Vendor")).asInteger(), idOf(S("Vendor"), S("V001")));
    EXPECT_EQ(hd.field(S("Printed")).asString(), S("N"));
    EXPECT_EQ(hd.field(S("CheckShipCost")).asString(), S("N"));
    for (const char* col :
         {"UserCodeApproved", "approve_name", "CheckInDate", "MrTaxNo", "MrTaxDate", "RemarkDel", "porqhd", "porqno"})
        EXPECT_TRUE(hd.field(S(col)).isNull()) << col;
    ASSERT_EQ(c.lines().recordCount(), 2);
    EXPECT_TRUE(c.lines().field(0, S("PoRQDt")).isNull());
    EXPECT_EQ(c.lines().field(1, S("Fraction")).asFloat(), 5.0);
    EXPECT_DOUBLE_EQ(hd.field(S("Total")).asFloat(), o->header().field(S("Total")).asFloat());
    // Saving the copy asks for its own requisition.
    const Result r = c.save();
    EXPECT_EQ(r.refusal.message, text::NoRequisition);
    EXPECT_EQ(r.refusal.field, S("porqno"));
}

TEST_P(Fixture, TheLinesAreRefusedUntilVendorRequisitionAndVatCodeAreSet)
{
    requisition(S("RQ-1"), {{"P0001", 1, 10}});
    PurchaseOrder o(dm(), OrderMode{});
    o.startNew();
    o.open(QString());
    struct Step {
        std::function<void()> before;
        QString message;
        const char* field;
    } steps[] = {
        {[] {}, text::GridNoVendor, "Vendor"},
        {[&] { o.setVendor(idOf(S("Vendor"), S("V001"))); }, text::GridNoRequisition, "porqno"},
        {[&] {
             o.addRequisition(S("RQ-1"));
             o.header().setField(S("TaxCode"), QVariant());
         },
         text::GridNoTax, "TaxCode"},
    };
    for (const Step& s : steps) {
        s.before();
        const auto r = o.lineEntryRefusal();
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->message, s.message);
        EXPECT_EQ(r->field, S(s.field));
    }
    o.header().setField(S("TaxCode"), idOf(S("Tax"), S("V7")));
    EXPECT_FALSE(o.lineEntryRefusal().has_value());
}

TEST_P(Fixture, AProductComesByBarCodeOrCodeOnlyFromTheVendorWithItsDefaultPrice)
{
    requisition(S("RQ-1"), {{"P0001", 1, 10}});
    auto o = orderFrom(S("RQ-1"));
    db::DataSet& ln = o->lines();
    const qint64 v001 = idOf(S("Vendor"), S("V001"));
    const qint64 pens = unitOf("P0003", 1);
    const double partSource =
        scalar(S("SELECT Price FROM PartSource WHERE ProductUnits = %1 AND Vendor = %2").arg(pens).arg(v001)).asFloat();
    sql(S("UPDATE ProductUnits SET PurcPriceBaht = 3.75 WHERE Id = %1").arg(pens));
    test::insertDemoReceipt(company(), S("MR-1"), false, 1);
    sql(S("UPDATE MrDt SET ProductUnits = %1, Price = 3.5").arg(pens));
    struct Case {
        const char* name;
        std::function<void()> setUp;
        double price;
    } cases[] = {
        {"part source above 0", [] {}, partSource},
        {"standard price",
         [&] { sql(S("UPDATE PartSource SET Price = 0, PriceBaht = 0 WHERE ProductUnits = %1").arg(pens)); }, 3.75},
        {"latest price only", [&] { config(S("PurchaseLastPriceOnly = 'Y'")); }, 3.5},
    };
    for (const Case& c : cases) {
        c.setUp();
        ln.append();
        const int row = ln.recordCount() - 1;
        o->assignProduct(row, S("P0003"));
        EXPECT_EQ(ln.field(row, S("ProductUnits")).asInteger(), pens) << c.name;
        EXPECT_DOUBLE_EQ(ln.field(row, S("Price")).asFloat(), c.price) << c.name;
    }
    // A bar code brings its unit; a product of another vendor or an unknown code is refused without a word.
    ln.append();
    const int row = ln.recordCount() - 1;
    const QString boxCode = scalar(S("SELECT BarCode FROM ProductUnits WHERE Id = %1").arg(unitOf("P0004", 5)))
                                .asString();
    o->assignBarCode(row, boxCode);
    EXPECT_EQ(ln.field(row, S("Fraction")).asFloat(), 5.0);
    EXPECT_EQ(ln.field(row, S("ProductCode")).asString(), S("P0004"));
    dialogs().clear();
    o->assignProduct(row, S("P0008"));
    EXPECT_TRUE(ln.field(row, S("ProductCode")).isNull());
    EXPECT_EQ(ln.field(row, S("Product")).asInteger(), idOf(S("Product"), S("P0004")));
    o->assignBarCode(row, S("000"));
    EXPECT_TRUE(ln.field(row, S("Product")).isNull());
    EXPECT_TRUE(dialogs().informations.isEmpty());
}

TEST_P(Fixture, OrderingBeyondTheRequisitionWarnsWithWhatIsLeftAndKeepsTheQuantity)
{
    const auto rq = requisition(S("RQ-1"), {{"P0001", 1, 10}, {"P0002", 1, 24}});
    // An earlier order without a requisition link of its own already holds 4 of the first line.
    sql(S("INSERT INTO PoHd (PoType, PoNo, Vendor, DelFlag) VALUES ('P', 'OLD-1', %1, 'N')")
            .arg(idOf(S("Vendor"), S("V001"))));
    sql(S("INSERT INTO PoDt (PoHd, Product, ProductUnits, Fraction, Quantity, Price, PoRQDt) "
          "VALUES ((SELECT Id FROM PoHd WHERE PoNo = 'OLD-1'), %1, %2, 1, 4, 10, %3)")
            .arg(idOf(S("Product"), S("P0001")))
            .arg(unitOf("P0001", 1))
            .arg(rq[0]));
    auto o = orderFrom(S("RQ-1"));
    ASSERT_EQ(o->lines().field(0, S("Quantity")).asFloat(), 6.0); // what is still open
    o->lines().setField(1, S("ProductUnits"), unitOf("P0002", 12));
    o->lines().setField(1, S("Fraction"), 12);
    struct Case {
        int row;
        double quantity;
        QString warning;
    } cases[] = {
        {0, 6, {}},
        {0, 7, text::overRequisition(6)},
        {1, 2, {}},
        {1, 2.5, text::overRequisition(2)}, // 24 pieces are 2 boxes
    };
    for (const Case& c : cases) {
        o->setQuantity(c.row, c.quantity - 1); // a change each time
        dialogs().clear();
        o->setQuantity(c.row, c.quantity);
        EXPECT_EQ(dialogs().informations, c.warning.isEmpty() ? QStringList() : QStringList{c.warning}) << c.quantity;
        EXPECT_EQ(o->lines().field(c.row, S("Quantity")).asFloat(), c.quantity);
    }
    saveOk(*o); // a warning, never a refusal
}

TEST_P(Fixture, SaveChecksComeInTheWindowsOrderWithTheFieldToMend)
{
    requisition(S("RQ-1"), {{"P0001", 1, 10}});
    auto o = orderFrom(S("RQ-1"));
    struct Step {
        std::function<void()> mend; // mends the previous refusal
        QString message;
        const char* field;
    } steps[] = {
        {[&] {
             o->header().setField(S("Vendor"), QVariant());
             o->header().setField(S("Rate"), 0.5);
             o->header().setField(S("DeliveryCost"), 1000.0);
             o->header().setField(S("porqhd"), QVariant());
         },
         text::NoVendor, "Vendor"},
        {[&] { o->header().setField(S("Vendor"), idOf(S("Vendor"), S("V001"))); }, text::NoRate, "CurrencyId"},
        {[&] { o->header().setField(S("Rate"), 1.0); }, QString::fromUtf16(arithmetic::kDeliveryCostLimitMessage),
         "DeliveryCost"},
        {[&] { o->header().setField(S("DeliveryCost"), 0.0); }, text::NoRequisition, "porqno"},
        {[&] {
             o->header().setField(S("porqhd"), scalar(S("SELECT Id FROM PoRQHd")).variant());
             o->lines().setField(0, S("Product"), QVariant()); // dropped silently; then nothing is left
         },
         text::Incomplete, ""},
    };
    for (const Step& s : steps) {
        s.mend();
        const Result r = o->save();
        EXPECT_EQ(r.outcome, Result::Refused);
        EXPECT_EQ(r.refusal.message, s.message);
        EXPECT_EQ(r.refusal.field, S(s.field));
    }
    EXPECT_EQ(o->lines().recordCount(), 0);
    EXPECT_EQ(count(S("PoHd")), 0);
}

// The vendor's lead-time date: a Sunday moves to the Monday, and a vendor
// without a lead time gives the order date itself, Sunday or not.
TEST_P(Fixture, LeadTimeDatesSkipSunday)
{
    const qint64 v = idOf(S("Vendor"), S("V001"));
    const QDate thursday(2026, 12, 10), sunday(2026, 12, 13), monday(2026, 12, 14);
    const struct {
        QVariant lead;
        QDate date, expected;
    } cases[] = {{3, thursday, monday}, {0, sunday, monday}, {QVariant(), sunday, sunday}, {1, thursday, thursday.addDays(1)}};
    orders::PurchaseOrder o(dm(), {});
    for (const auto& c : cases) {
        db::Query(company(), S("UPDATE Vendor SET LeadTimeDelivery = :L WHERE Id = :V")).bind(S("L"), c.lead).bind(S("V"), v).exec();
        EXPECT_EQ(o.leadTimeDate(v, c.date), c.expected) << c.lead.toString().toStdString();
    }
}

// The vendor's payment channel is written as words, in any case, and read
// into the order's payment type; anything else leaves the type empty.
TEST_P(Fixture, TheVendorsPaymentChannelGivesThePaymentType)
{
    const qint64 v = idOf(S("Vendor"), S("V001"));
    const struct {
        const char* channel;
        QString paid;
    } cases[] = {{"CASH", S("C")},          {"Cheque", S("Q")}, {" bank transfer ", S("T")},
                 {"BANK TRANSFER", S("T")}, {"Q", QString()},   {"Credit card", QString()}};
    for (const auto& c : cases) {
        db::Query(company(), S("UPDATE Vendor SET PaymentChannel = :C WHERE Id = :V"))
            .bind(S("C"), S(c.channel))
            .bind(S("V"), v)
            .exec();
        EXPECT_EQ(scalar(S("SELECT PaymentChannel FROM Vendor WHERE Id = %1").arg(v)).asString(), S(c.channel));
        PurchaseOrder o(dm(), OrderMode{});
        o.startNew();
        o.open(QString());
        o.setVendor(v);
        EXPECT_EQ(o.headerValue(S("PaidType")).asString(), c.paid) << c.channel;
    }
}

// A company whose payment channel was still declared one letter: the start's
// upgrade declares it as words and turns the letters it held into them.
TEST_P(Fixture, TheUpgradeTurnsAOneLetterPaymentChannelIntoWords)
{
    const qint64 v = idOf(S("Vendor"), S("V001"));
    const auto write = [&](const QString& channel) {
        try {
            db::Query(company(), S("UPDATE Vendor SET PaymentChannel = :C WHERE Id = :V"))
                .bind(S("C"), channel)
                .bind(S("V"), v)
                .exec();
        } catch (const DatabaseError&) {
            return false;
        }
        return true;
    };
    db::Query(company(), S("UPDATE Vendor SET PaymentChannel = NULL")).exec();
    server::runUpgrade(company(), {"old", {schema::resizeText("Vendor", schema::text("PaymentChannel", 1))}});
    ASSERT_FALSE(write(S("Cheque")));
    ASSERT_TRUE(write(S("q")));
    EXPECT_GT(server::runUpgrades(company(), schema::companyUpgrades()), 0);
    EXPECT_EQ(scalar(S("SELECT PaymentChannel FROM Vendor WHERE Id = %1").arg(v)).asString(), S("CHEQUE"));
    EXPECT_TRUE(write(S("Bank Transfer")));
    EXPECT_EQ(server::runUpgrades(company(), schema::companyUpgrades()), 0);
}

MERIDOX_ON_ENGINES(Fixture);

} // namespace
