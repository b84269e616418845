// Check-in of an approved order at its receiving branch, without a window, on
// both engines: the three steps with each refusal, what opening refuses, the
// branch rule, writes refused when another user changed the order, the
// distribution centre's database for a branch it owns, and a goods order
// approved, checked in and then received.
#include "OrderFixture.h"

#include "data/CompanyDatabase.h"
#include "framework/arithmetic/DocumentCalculator.h"
#include "orders/document/OrderApproval.h"
#include "orders/document/OrderCheckIn.h"
#include "receipts/document/GoodsReceipt.h"
#include "server/Installer.h"
#include "server/demo/Demo.h"

using namespace meridox;
using namespace meridox::orders;
using document::Result;

namespace {

const auto S = [](const char* s) { return QString::fromUtf8(s); };

TEST(CheckInBranch, TheDistributionCentreAndBranchDatabases)
{
    const struct {
        const char* database;
        const char* registered; // the branch row's code of the database
        const char* to;         // ToBranchCode of the order
        const char* refusal;    // empty: accepted
    } cases[] = {
        {"NORLA", "DC001", "DC001", ""},
        {" norla ", "", "  DC001 ", ""},
        {"NORLA", "DC001", "HQ", "PO ส่ง HQ\rไม่อนุญาติให้ Check in ที่ NORLA "},
        {"NORLA", "DC001", "", "PO ส่ง \rไม่อนุญาติให้ Check in ที่ NORLA "},
        // A branch database carries its code from the fifth character.
        {"SHOPFR001", "XX", "FR001", ""},
        {"  SHOPFR001  ", "", " FR001 ", ""},
        {"SHOPFR001", "FR001", "FR002", "PO ส่ง FR002\rไม่อนุญาติให้ Check in ที่ FR001"},
        {"SHOPHQ", "", "HQ", ""},
        // A name too short to carry one takes its branch row's code.
        {"DEMO", "HQ", "HQ ", ""},
        {"DEMO", "HQ", "FR01", "PO ส่ง FR01\rไม่อนุญาติให้ Check in ที่ HQ"},
    };
    for (const auto& c : cases) {
        const auto r = branchRefusal(S(c.database), S(c.registered), S(c.to));
        EXPECT_EQ(r.value_or(QString()), S(c.refusal)) << c.database << " / " << c.to;
    }
    EXPECT_EQ(checkInBranch(S(" SHOPFR001"), S("HQ")), S("FR001"));
    EXPECT_EQ(checkInBranch(S("DEMO"), S(" HQ ")), S("HQ"));
}

class OrderCheckIn : public test::OrderTest {
protected:
    // A stored goods order of V001 from a requisition (10 x P0001, 5 x P0004),
    // approved and addressed to `toBranch`; returns its number.
    QString storedOrder(const QString& toBranch = QStringLiteral("HQ"), const QString& kind = QStringLiteral("P"))
    {
        requisition(S("RQ-CI"), {{"P0001", 1, 10}, {"P0004", 1, 5}});
        OrderMode mode;
        mode.DocKind = kind;
        auto o = orderFrom(S("RQ-CI"), mode);
        o->lines().setField(0, S("Price"), 10.0);
        o->lineFieldChanged(0, S("Price"));
        o->lines().setField(1, S("Price"), 20.0);
        o->lineFieldChanged(1, S("Price"));
        saveOk(*o);
        sql(S("UPDATE PoHd SET Approved = 'Y', ToBranchCode = '%1'").arg(toBranch));
        return o->header().field(S("PoNo")).asString();
    }
    // The order window of menu 324 without its widgets.
    std::unique_ptr<PurchaseOrder> checkInWindowOrder()
    {
        OrderMode mode;
        mode.DocKind = S("A");
        mode.RequireProject = true;
        mode.CheckInMode = true;
        auto o = std::make_unique<PurchaseOrder>(dm(), mode);
        o->startNew();
        return o;
    }
    // Opened as the number exit opens it; true when it may be checked in.
    bool openAt(PurchaseOrder& o, meridox::orders::OrderCheckIn& ci, const QString& number)
    {
        return ci.opened(o.open(number));
    }
    QString stored(const char* columns) { return scalar(S("SELECT %1 FROM PoHd").arg(S(columns))).asString(); }
    // Both confirmations given through their steps.
    void confirmBoth(meridox::orders::OrderCheckIn& ci)
    {
        dialogs().answers = {true, true};
        ASSERT_TRUE(ci.confirmPrice().done()) << dialogs().all().join(u'|').toStdString();
        ASSERT_TRUE(ci.confirmShipCost().done()) << dialogs().all().join(u'|').toStdString();
        dialogs().clear();
    }
};

TEST_P(OrderCheckIn, ThreeStepsEachRefusedUntilItsTurn)
{
    const QString no = storedOrder();
    // A foreign-currency order stored at 35; today's purchase rate is 36.10.
    sql(S("UPDATE PoHd SET CurrencyId = (SELECT Id FROM Misc WHERE GroupCode = 'CURRENCY' AND Code = 'USD'), "
          "Rate = 35, CheckPrice = NULL, CheckShipCost = NULL, CheckIn = NULL"));
    const QString backOrders = scalar(S("SELECT SUM(BackOrder) FROM PoDt")).asString();
    const int logged = count(S("UserLog"));
    auto o = checkInWindowOrder();
    meridox::orders::OrderCheckIn ci(*o);
    ASSERT_TRUE(openAt(*o, ci, no)) << dialogs().all().join(u'|').toStdString();
    // NULL flags read "N": every step open; today's rate shown, the date of today.
    EXPECT_TRUE(ci.pricePending() && ci.shipCostPending() && ci.checkInPending());
    EXPECT_DOUBLE_EQ(o->headerValue(S("Rate")).asFloat(), 36.10);
    EXPECT_EQ(o->headerValue(S("CheckInDate")).asDate(), QDate(2026, 12, 11));
    EXPECT_TRUE(scalar(S("SELECT CheckInDate FROM PoHd")).isNull());

    // Out of turn: each step says what comes first, and asks nothing.
    dialogs().clear();
    EXPECT_EQ(ci.checkIn().outcome, Result::Refused);
    EXPECT_EQ(ci.confirmShipCost().outcome, Result::Refused);
    EXPECT_EQ(dialogs().informations, (QStringList{checkin::PriceNotConfirmed, checkin::PriceFirst}));
    EXPECT_TRUE(dialogs().questions.isEmpty());

    // Declining the question writes nothing; accepting confirms the prices.
    dialogs().clear();
    dialogs().answers = {false};
    EXPECT_EQ(ci.confirmPrice().outcome, Result::Cancelled);
    EXPECT_EQ(dialogs().questions, QStringList{checkin::ConfirmPrice});
    EXPECT_TRUE(scalar(S("SELECT CheckPrice FROM PoHd")).isNull());
    EXPECT_TRUE(ci.confirmPrice().done());
    EXPECT_EQ(stored("CheckPrice"), S("Y"));
    EXPECT_FALSE(ci.pricePending());

    dialogs().clear();
    EXPECT_EQ(ci.checkIn().outcome, Result::Refused);
    EXPECT_EQ(dialogs().informations, QStringList{checkin::ShipCostNotConfirmed});
    dialogs().clear();
    EXPECT_TRUE(ci.confirmShipCost().done());
    EXPECT_EQ(dialogs().questions, QStringList{checkin::ConfirmShipCost});
    EXPECT_EQ(stored("CheckShipCost"), S("Y"));

    // The vendor's tax invoice is required, blanks are no number.
    o->header().setField(S("MrTaxNo"), S("   "));
    dialogs().clear();
    Result r = ci.checkIn();
    EXPECT_EQ(r.outcome, Result::Refused);
    EXPECT_EQ(r.refusal.field, S("MrTaxNo"));
    EXPECT_EQ(dialogs().informations, QStringList{checkin::NoTaxInvoice});

    // Corrections: a line discount, a delivery cost, a line without a product.
    o->header().setField(S("MrTaxNo"), S("IV-2612-001"));
    o->header().setField(S("MrTaxDate"), QDate(2026, 12, 10));
    o->lines().setField(0, S("Discount"), S("10%"));
    o->lineFieldChanged(0, S("Discount"));
    o->lines().append();
    o->header().setField(S("DeliveryCost"), 60.0); // above 15 % of 214
    dialogs().clear();
    r = ci.checkIn();
    EXPECT_EQ(r.outcome, Result::Refused);
    EXPECT_EQ(r.refusal.field, S("DeliveryCost"));
    EXPECT_EQ(dialogs().informations, QStringList{QString::fromUtf16(arithmetic::kDeliveryCostLimitMessage)});
    EXPECT_TRUE(dialogs().questions.isEmpty());

    o->header().setField(S("DeliveryCost"), 20.0);
    dialogs().clear();
    dialogs().answers = {false};
    EXPECT_EQ(ci.checkIn().outcome, Result::Cancelled);
    EXPECT_EQ(dialogs().questions, QStringList{checkin::ConfirmCheckIn});
    EXPECT_EQ(stored("COALESCE(CheckIn, 'N') || COALESCE(MrTaxNo, '-')"), S("N-"));

    dialogs().clear();
    ASSERT_TRUE(ci.checkIn().done()) << dialogs().all().join(u'|').toStdString();
    EXPECT_TRUE(dialogs().shownInTransaction.isEmpty());
    EXPECT_EQ(stored("CheckPrice || CheckShipCost || CheckIn || '/' || MrTaxNo"), S("YYY/IV-2612-001"));
    EXPECT_EQ(scalar(S("SELECT CheckInDate FROM PoHd")).asDate(), QDate(2026, 12, 11));
    EXPECT_EQ(scalar(S("SELECT MrTaxDate FROM PoHd")).asDate(), QDate(2026, 12, 10));
    // The stored exchange rate, the corrected discount, the spread delivery cost.
    EXPECT_DOUBLE_EQ(scalar(S("SELECT Rate FROM PoHd")).asFloat(), 35.0);
    EXPECT_DOUBLE_EQ(scalar(S("SELECT DeliveryCost FROM PoHd")).asFloat(), 20.0);
    EXPECT_EQ(count(S("PoDt")), 2);
    EXPECT_EQ(scalar(S("SELECT Discount FROM PoDt WHERE PoRecNo = 1")).asString(), S("10%"));
    EXPECT_DOUBLE_EQ(scalar(S("SELECT Total FROM PoDt WHERE PoRecNo = 1")).asFloat(), 90.0);
    EXPECT_NEAR(scalar(S("SELECT SUM(DeliveryCost) FROM PoDt")).asFloat(), 20.0, 0.001);
    EXPECT_DOUBLE_EQ(scalar(S("SELECT Total FROM PoHd")).asFloat(), 203.3);
    // Outstanding quantities are the receipts' business; no audit row.
    EXPECT_EQ(scalar(S("SELECT SUM(BackOrder) FROM PoDt")).asString(), backOrders);
    EXPECT_EQ(count(S("UserLog")), logged);
    EXPECT_FALSE(ci.checkInPending());
}

TEST_P(OrderCheckIn, ATotalAboveTheApprovedOneIsRefused)
{
    const QString no = storedOrder();
    sql(S("UPDATE PoDt SET Discount = '5', DiscountAmt = 5, ProductAmount = 95, Total = 95 WHERE PoRecNo = 1"));
    sql(S("UPDATE PoHd SET TaxAmt = 195, TaxCal = 13.65, TaxTotal = 13.65, Total = 208.65"));
    auto o = checkInWindowOrder();
    meridox::orders::OrderCheckIn ci(*o);
    ASSERT_TRUE(openAt(*o, ci, no));
    confirmBoth(ci);
    o->header().setField(S("MrTaxNo"), S("IV-1"));
    // Taking the discount away raises the order above what was approved.
    o->lines().setField(0, S("Discount"), QVariant());
    o->lineFieldChanged(0, S("Discount"));
    const Result r = ci.checkIn();
    EXPECT_EQ(r.outcome, Result::Refused);
    EXPECT_EQ(dialogs().informations, QStringList{checkin::aboveApprovedTotal(214, 208.65)});
    EXPECT_TRUE(dialogs().questions.isEmpty());
    EXPECT_EQ(stored("COALESCE(CheckIn, 'N')"), S("N"));
    EXPECT_TRUE(dialogs().informations[0].contains(S("214.00")) && dialogs().informations[0].contains(S("208.65")));
}

TEST_P(OrderCheckIn, OpeningRefusesWhatCannotBeCheckedInHere)
{
    const QString no = storedOrder();
    const struct {
        const char* change;
        const char* message; // empty: opened without a word
        bool ready;
    } cases[] = {
        {"Approved = 'N'", "เอกสารยังไม่อนุมัติ !!", false},
        {"Approved = NULL", "เอกสารยังไม่อนุมัติ !!", false},
        {"DelFlag = 'Y'", "เอกสารถูกยกเลิกแล้ว", false},
        {"ToBranchCode = 'FR01'", "PO ส่ง FR01\rไม่อนุญาติให้ Check in ที่ HQ", false},
        {"ToBranchCode = '  HQ  '", "", true},
        // Every kind of order is checked in here.
        {"PoType = 'S'", "", true},
    };
    for (const auto& c : cases) {
        sql(S("UPDATE PoHd SET Approved = 'Y', DelFlag = 'N', ToBranchCode = 'HQ', PoType = 'P'"));
        sql(S("UPDATE PoHd SET ") + S(c.change));
        auto o = checkInWindowOrder();
        meridox::orders::OrderCheckIn ci(*o);
        dialogs().clear();
        EXPECT_EQ(openAt(*o, ci, no), c.ready) << c.change;
        EXPECT_EQ(dialogs().informations.join(u'|'), S(c.message)) << c.change;
        EXPECT_EQ(ci.checkInPending(), c.ready) << c.change;
    }
    // Received against: opened (the window says so), no step left.
    sql(S("UPDATE PoHd SET PoType = 'P', Clear = 'P'"));
    auto o = checkInWindowOrder();
    meridox::orders::OrderCheckIn ci(*o);
    ASSERT_TRUE(openAt(*o, ci, no));
    EXPECT_FALSE(ci.pricePending() || ci.shipCostPending() || ci.checkInPending());
    // A number without an order: nothing to check in, nothing said, and never saved.
    auto none = checkInWindowOrder();
    meridox::orders::OrderCheckIn nothing(*none);
    dialogs().clear();
    EXPECT_FALSE(openAt(*none, nothing, S("PO-NONE")));
    EXPECT_TRUE(dialogs().informations.isEmpty());
    EXPECT_FALSE(none->actions().save || none->actions().del);
    EXPECT_FALSE(o->actions().save || o->actions().del);
}

TEST_P(OrderCheckIn, AWriteOnAnOrderOthersChangedIsRefused)
{
    const QString no = storedOrder();
    const struct {
        const char* meanwhile;
        const char* message;
    } cases[] = {
        {"UPDATE PoHd SET RowVersion = COALESCE(RowVersion, 0) + 1", nullptr},
        {"UPDATE PoHd SET Approved = 'N', CheckPrice = 'N', CheckShipCost = 'N'", nullptr},
        {"UPDATE PoHd SET Clear = 'P'", "รายการสั่งซื้ออ้างรับสินค้าแล้ว ไม่สามารถแก้ไขได้"},
        {"UPDATE PoHd SET CheckIn = 'Y'", nullptr},
    };
    for (const auto& c : cases) {
        sql(S("UPDATE PoHd SET Approved = 'Y', Clear = 'N', CheckPrice = 'N', CheckShipCost = 'N', CheckIn = 'N'"));
        auto o = checkInWindowOrder();
        meridox::orders::OrderCheckIn ci(*o);
        ASSERT_TRUE(openAt(*o, ci, no));
        confirmBoth(ci);
        o->header().setField(S("MrTaxNo"), S("IV-9"));
        o->lines().setField(0, S("Discount"), S("1"));
        o->lineFieldChanged(0, S("Discount"));
        sql(S(c.meanwhile));
        dialogs().answers = {true};
        EXPECT_EQ(ci.checkIn().outcome, Result::Refused) << c.meanwhile;
        EXPECT_EQ(dialogs().informations.value(0), c.message ? S(c.message) : document::kStaleDocumentMessage)
            << c.meanwhile;
        EXPECT_TRUE(scalar(S("SELECT Discount FROM PoDt WHERE PoRecNo = 1")).asString().isEmpty()) << c.meanwhile;
        EXPECT_TRUE(scalar(S("SELECT MrTaxNo FROM PoHd")).isNull()) << c.meanwhile;
        // The window keeps what was typed.
        EXPECT_EQ(o->headerValue(S("MrTaxNo")).asString(), S("IV-9"));
        dialogs().clear();
    }

    // Two clerks on one order: the second one's step is refused.
    sql(S("UPDATE PoHd SET Approved = 'Y', Clear = 'N', CheckPrice = 'N', CheckShipCost = 'N', CheckIn = 'N'"));
    auto first = checkInWindowOrder(), second = checkInWindowOrder();
    meridox::orders::OrderCheckIn one(*first), two(*second);
    ASSERT_TRUE(openAt(*first, one, no));
    ASSERT_TRUE(openAt(*second, two, no));
    dialogs().answers = {true};
    EXPECT_TRUE(one.confirmPrice().done());
    dialogs().clear();
    dialogs().answers = {true};
    EXPECT_EQ(two.confirmPrice().outcome, Result::Refused);
    EXPECT_EQ(dialogs().informations, QStringList{document::kStaleDocumentMessage});
}

TEST_P(OrderCheckIn, AGoodsOrderApprovedCheckedInAndReceived)
{
    config(S("PO_Approved = 'N'"));
    requisition(S("RQ-P"), {{"P0001", 1, 6}});
    auto order = orderFrom(S("RQ-P"));
    saveOk(*order);
    const QString no = order->header().field(S("PoNo")).asString().trimmed();
    ASSERT_TRUE(order->open(no));
    dialogs().answers = {true, true};
    ASSERT_TRUE(approveOrder(*order, true).done()) << dialogs().all().join(u'|').toStdString();
    sql(S("UPDATE PoHd SET ToBranchCode = 'HQ'"));
    sql(S("UPDATE PoDt SET Warehouse = (SELECT MIN(Id) FROM Warehouse)"));

    // The receipt refuses it until it is checked in.
    receipts::GoodsReceipt early(dm(), {});
    early.startNew();
    early.open(QString());
    dialogs().clear();
    EXPECT_FALSE(early.chooseOrder(no));
    EXPECT_EQ(dialogs().informations, QStringList{receipts::text::OrderNotCheckedIn});

    auto o = checkInWindowOrder();
    meridox::orders::OrderCheckIn ci(*o);
    ASSERT_TRUE(openAt(*o, ci, no)) << dialogs().all().join(u'|').toStdString();
    confirmBoth(ci);
    o->header().setField(S("MrTaxNo"), S("DN-55"));
    dialogs().answers = {true};
    ASSERT_TRUE(ci.checkIn().done()) << dialogs().all().join(u'|').toStdString();

    receipts::GoodsReceipt receipt(dm(), {});
    receipt.startNew();
    receipt.open(QString());
    dialogs().clear();
    ASSERT_TRUE(receipt.chooseOrder(no)) << dialogs().all().join(u'|').toStdString();
    EXPECT_EQ(receipt.headerValue(S("MrTaxNo")).asString().trimmed(), S("DN-55"));
    ASSERT_EQ(receipt.lines().recordCount(), 1);
    EXPECT_TRUE(receipt.setQuantity(0, 6));
    const Result r = receipt.save();
    ASSERT_TRUE(r.done()) << r.error.toStdString() << r.refusal.message.toStdString()
                          << dialogs().all().join(u'|').toStdString();
    EXPECT_DOUBLE_EQ(scalar(S("SELECT Received FROM PoDt")).asFloat(), 6.0);
    EXPECT_EQ(stored("Clear"), S("Y"));
}

TEST_P(OrderCheckIn, ABranchTheCentreOwnsChecksInOnTheCentresDatabase)
{
    // Without the centre's database on the server the branch works on its own.
    EXPECT_FALSE(checksInAtDistributionCentre());
    db::Database::create(m_demo->server(), S("NORLA"));
    db::Database& centre = db::Database::open(S("test-centre"), m_demo->server(), S("NORLA"));
    struct Drop {
        test::DemoServer& demo;
        ~Drop()
        {
            db::Database::close(QStringLiteral("test-centre"));
            TDM::reset();
            try {
                db::Database::drop(demo.server(), QStringLiteral("NORLA"));
            } catch (...) {
            }
        }
    } drop{*m_demo};
    server::installCompanyDatabase(centre);
    server::seedDemoCompany(centre, QDate(2026, 12, 11));
    db::Query(centre,
              S("INSERT INTO PoHd (DelFlag, PoType, PoNo, PoDate, Vendor, Approved, Clear, ToBranchCode, Rate, "
                "CurrencyId, Total) SELECT 'N', 'A', 'PO2670000001', '2026-12-09', Id, 'Y', 'N', ' HQ', 1, "
                "(SELECT MainCurrencyId FROM Config), 0 FROM Vendor WHERE Code = 'V001'"))
        .exec();

    // DEMO is a branch the centre owns (Franchise "N"); the franchise branch and the centre itself are not.
    EXPECT_TRUE(checksInAtDistributionCentre());
    for (const char* db : {"FRANCHISE01", "NORLA"}) {
        Session::current().CompanyDbName = S(db);
        EXPECT_FALSE(checksInAtDistributionCentre()) << db;
    }
    Session::current().CompanyDbName = S("DEMO");

    useCompanyDatabase(checkin::DistributionCentre);
    EXPECT_EQ(companyDatabaseName(), S("NORLA"));
    auto o = checkInWindowOrder();
    meridox::orders::OrderCheckIn ci(*o);
    EXPECT_TRUE(openAt(*o, ci, S("PO2670000001"))) << dialogs().all().join(u'|').toStdString();
    EXPECT_EQ(sessionCheckInBranch(), S("HQ"));
}

MERIDOX_ON_ENGINES(OrderCheckIn);

} // namespace
