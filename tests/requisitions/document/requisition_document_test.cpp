// The requisition without a window, on both engines: numbering, save, load,
// modify, delete, copy, approval in both modes, the save checks in their
// order, the product rules of a line, the case rule and the import.
#include "requisitions/RequisitionFixture.h"

#include "platform/sheet/SheetFiles.h"
#include "server/demo/Demo.h"

#include <QElapsedTimer>

using namespace meridox;
using namespace meridox::requisitions;
using db::Query;

namespace {

// Converts a UTF-8 literal to a QString, so Thai and ASCII literals reach fields, queries and
// expected messages in the same form.
QString S(const char* s)
{
    return QString::fromUtf8(s);
}

// Runs on the engine fixture from RequisitionFixture.h and adds a reader of the audit log that the
// save, modify and delete tests compare against.
class RequisitionDocumentTest : public test::RequisitionTest {
protected:
    // Returns each UserLog row as "function|remark", oldest first, so a whole list or its last()
    // can be compared. In these tests a first save gives "1|RQ2600000001", a modification "2|…"
    // and a delete "3|…".
    QStringList audit()
    {
        // Ordering by Id makes last() the newest entry, which the modify and delete tests rely on.
        Query q(company(), S("SELECT FunctionListId, Remark FROM UserLog ORDER BY Id"));
        q.open();
        QStringList rows;
        for (int r = 0; r < q.recordCount(); ++r)
            rows << QString::number(q.field(r, S("FunctionListId")).asInt()) + u'|'
                    + q.field(r, S("Remark")).asString().trimmed();
        return rows;
    }
};

// Goes from new requisition through save to a second load. It checks that the stored lines, totals
// and numbering read back as they were typed, then modifies the document.
TEST_P(RequisitionDocumentTest, ANewRequisitionTakesTheServersNumberAndOpensAgainAsSaved)
{
    auto d = newRequisition();
    // The vendor's defaults: tax, credit days, currency, the wanted date 7 days on, the default warehouse.
    EXPECT_DOUBLE_EQ(d->headerValue(S("TaxRate")).asFloat(), 7.0);
    EXPECT_EQ(d->headerValue(S("CreditDays")).asInt(), 30);
    EXPECT_EQ(d->headerValue(S("ShipDate")).asDate(), QDate(2026, 12, 18));
    EXPECT_EQ(d->headerValue(S("ToBranchCode")).asString(), S("HQ"));
    EXPECT_EQ(d->headerValue(S("SubType")).asString(), S("01"));
    // With auto numbering the number is drawn at save. In an empty company the first number of the
    // series is RQ2600000001.
    ASSERT_TRUE(d->autoNumber());
    // The pens' row is kept so its warehouse, unit and price can be checked after the paper line
    // is added.
    const int pens = addLine(*d, S("P0001"), 3);
    addLine(*d, S("P0004"), 2);
    EXPECT_EQ(d->lines().field(pens, S("WhCode")).asString(), S("WA999999"));
    EXPECT_EQ(d->lines().field(pens, S("UnitName")).asString(), S("ด้าม"));
    EXPECT_GT(d->lines().field(pens, S("Price")).asFloat(), 0.0);
    // The total is taken before the save so the reloaded document can be compared with it. An
    // equal value shows that the stored total and the recomputed one agree.
    const double total = d->headerValue(S("Total")).asFloat();
    EXPECT_GT(total, 0.0);

    const document::Result r = d->save();
    // On failure both the error text and the refusal message are printed, since either may explain
    // it.
    ASSERT_TRUE(r.done()) << r.error.toStdString() << r.refusal.message.toStdString();
    EXPECT_EQ(d->header().field(S("PoRQNo")).asString(), S("RQ2600000001"));
    EXPECT_EQ(d->savedApproval(), S("Y")); // the demo saves requisitions approved
    // Exactly one audit entry is expected: the save of the new document, remarked with its number.
    EXPECT_EQ(audit(), QStringList{S("1|RQ2600000001")});

    // A second object loads from the database, so the checks see what was stored rather than the
    // first object's memory.
    PurchaseRequisition again(TDM::instance().database());
    ASSERT_TRUE(again.load(S("RQ2600000001")));
    db::DataSet& dt = again.lines();
    ASSERT_EQ(dt.recordCount(), 2);
    // Line numbers run from 1 in line order.
    EXPECT_EQ(dt.field(0, S("PoRQRecNo")).asInt(), 1);
    EXPECT_EQ(dt.field(1, S("PoRQRecNo")).asInt(), 2);
    EXPECT_EQ(dt.field(0, S("ProductCode")).asString(), S("P0001"));
    // The paper line's BackOrder equals its quantity, 2.
    EXPECT_EQ(dt.field(1, S("BackOrder")).asFloat(), 2.0);
    EXPECT_EQ(dt.field(0, S("Approved")).asString(), S("Y"));
    EXPECT_EQ(dt.field(0, S("PoRQDate")).asDate(), QDate(2026, 12, 11));
    EXPECT_DOUBLE_EQ(again.headerValue(S("Total")).asFloat(), total);
    // A fresh load has no pending changes, so the values recomputed on load match the stored ones.
    EXPECT_FALSE(again.header().hasPendingChanges());
    EXPECT_TRUE(again.actions().print);

    // Modify: the first line goes, the second takes a box of 5 reams; numbers close up.
    again.deleteLine(0);
    // After deleteLine(0) the paper line is row 0. Its quantity is set before the unit changes to
    // a box of 5.
    dt.setField(0, S("Quantity"), 4.0);
    ASSERT_TRUE(again.changeUnit(0, S("กล่อง")));
    ASSERT_TRUE(again.save().done());
    // One line remains and its PoRQRecNo closes up from 2 to 1.
    EXPECT_EQ(scalar(S("SELECT COUNT(*) FROM PoRQDt")).asInt(), 1);
    EXPECT_EQ(scalar(S("SELECT PoRQRecNo FROM PoRQDt")).asInt(), 1);
    // BackOrder is quantity times the unit's size: 4 boxes × 5 reams = 20.
    EXPECT_DOUBLE_EQ(scalar(S("SELECT BackOrder FROM PoRQDt")).asFloat(), 20.0);
    // The modification is audited with function 2 and the same number.
    EXPECT_EQ(audit().last(), S("2|RQ2600000001"));
}

// Checks that the vendor's lead time sets the wanted date, that the date check refuses years too
// far ahead, and that changing vendor reprices lines.
TEST_P(RequisitionDocumentTest, TheVendorGivesTheWantedDateAndItsOwnPrices)
{
    // Friday 11 December and two days' lead time: Sunday, so Monday.
    sql(S("UPDATE Vendor SET LeadTimeDelivery = 2 WHERE Code = 'V006'"));
    auto d = newRequisition(S("V006"));
    EXPECT_EQ(d->headerValue(S("ShipDate")).asDate(), QDate(2026, 12, 14));
    // A year beyond the run year and the next is refused and the server's date put back.
    d->header().setField(S("ShipDate"), QDate(2028, 1, 5));
    // The recorded dialogs are cleared so only this check's message is compared.
    dialogs().clear();
    EXPECT_FALSE(d->checkShipDate());
    EXPECT_EQ(dialogs().informations, QStringList{text::kBadShipDate});
    // The refused date is replaced by the server date, 11 December, not by the vendor's date.
    EXPECT_EQ(d->headerValue(S("ShipDate")).asDate(), QDate(2026, 12, 11));
    // The last day of the next year is still accepted.
    d->header().setField(S("ShipDate"), QDate(2027, 12, 31));
    EXPECT_TRUE(d->checkShipDate());

    // Paper is sold by V001 and V006 at their own prices: a new vendor reprices the line.
    auto p = newRequisition(S("V001"));
    addLine(*p, S("P0004"), 2);
    const double before = p->lines().field(0, S("Price")).asFloat();
    // Like newRequisition, setting the vendor field is followed by vendorChanged(). That call
    // reprices the existing line.
    p->header().setField(S("Vendor"), vendorId(S("V006")));
    p->vendorChanged();
    const double after = p->lines().field(0, S("Price")).asFloat();
    EXPECT_NE(after, before);
    // PurchaseCode shows V006's own code for the product.
    EXPECT_EQ(p->lines().field(0, S("PurchaseCode")).asString(), S("V006-P0004"));
    // Total plus DiscountAmt is quantity × price, here 2 × the new price, so the total follows the
    // new price.
    EXPECT_DOUBLE_EQ(p->lines().field(0, S("Total")).asFloat() + p->lines().field(0, S("DiscountAmt")).asFloat(),
                     2 * after);
}

// Typed numbers are used once auto numbering is off. A duplicate is refused before any row is
// written.
TEST_P(RequisitionDocumentTest, TypedNumbersArePaddedAndANumberInUseIsRefusedBeforeAnythingIsWritten)
{
    // AutoRun 'N' on the PORQ-01 series turns auto numbering off, so the number must be typed.
    sql(S("UPDATE DocumentNo SET AutoRun = 'N' WHERE Code = 'PORQ-01'"));
    auto d = newRequisition();
    ASSERT_FALSE(d->autoNumber());
    d->header().setField(S("PoRQNo"), S("RQ-7"));
    addLine(*d, S("P0001"), 1);
    ASSERT_TRUE(d->save().done());
    // The stored number is compared trimmed, since typed numbers are padded when stored.
    EXPECT_EQ(scalar(S("SELECT PoRQNo FROM PoRQHd")).asString().trimmed(), S("RQ-7"));

    auto twin = newRequisition();
    twin->header().setField(S("PoRQNo"), S("RQ-7"));
    addLine(*twin, S("P0002"), 1);
    dialogs().clear();
    // The twin's save finds RQ-7 in use and is refused with the number-in-use message.
    const document::Result r = twin->save();
    EXPECT_EQ(r.outcome, document::Result::Refused);
    EXPECT_EQ(dialogs().informations.value(0), document::numberInUseMessage(S("RQ-7")));
    // Still one header and one line: only the first document's rows exist.
    EXPECT_EQ(scalar(S("SELECT COUNT(*) FROM PoRQHd")).asInt(), 1);
    EXPECT_EQ(scalar(S("SELECT COUNT(*) FROM PoRQDt")).asInt(), 1);
    EXPECT_EQ(twin->lines().recordCount(), 1); // what was typed stays
}

// A cancelled number is not kept: the document starts again from an empty
// number, which stays empty rather than the series' length in blanks.
TEST_P(RequisitionDocumentTest, AnEmptyTypedNumberStaysEmpty)
{
    // Auto numbering is turned off as before, so load() here looks up a typed number.
    sql(S("UPDATE DocumentNo SET AutoRun = 'N' WHERE Code = 'PORQ-01'"));
    auto d = newRequisition();
    ASSERT_FALSE(d->autoNumber());
    // Both an empty number and one of blanks only are looked up and not found.
    for (const QString& typed : {S(""), S("   ")}) {
        EXPECT_FALSE(d->load(typed));
        // On failure the length of the number is printed, which shows how many blanks were left in
        // it.
        EXPECT_TRUE(d->headerValue(S("PoRQNo")).isNull()) << d->headerValue(S("PoRQNo")).asString().size();
    }
}

// A line without a discount stores a discount amount of 0 (price x quantity -
// total), never NULL.
TEST_P(RequisitionDocumentTest, ALineWithoutDiscountStoresADiscountAmountOfZero)
{
    // The vendor's price of the pens to the satang and without a discount: 3 x 10 = 30.
    sql(S("UPDATE PartSource SET Price = 10, PriceBaht = 10, PriceUsd = 10, PriceKip = 10, DiscountStr = NULL "
          "WHERE Product = (SELECT Id FROM Product WHERE Code = 'P0001')"));
    // The first line has no discount. The second takes a discount so both cases are stored.
    auto d = newRequisition();
    addLine(*d, S("P0001"), 3);
    const int second = addLine(*d, S("P0002"), 2);
    // The discount is set as the text "10". recalculate() then brings the line totals up to date
    // before the save.
    d->lines().setField(second, S("Discount"), S("10"));
    d->recalculate();
    ASSERT_TRUE(d->save().done());
    // The query works out price × quantity − total in SQL so it can be compared with the stored
    // DiscountAmt.
    Query q(company(), S("SELECT DiscountAmt, Price * Quantity - Total AS Worked FROM PoRQDt ORDER BY PoRQRecNo"));
    q.open();
    ASSERT_EQ(q.recordCount(), 2);
    for (int r = 0; r < 2; ++r) {
        EXPECT_FALSE(q.field(r, S("DiscountAmt")).isNull()) << r;
        // A tolerance of 0.005, half a satang, allows for amounts rounded to two decimals.
        EXPECT_NEAR(q.field(r, S("DiscountAmt")).asFloat(), q.field(r, S("Worked")).asFloat(), 0.005) << r;
    }
    // Pens: 3 × 10 − 30 = 0, stored as a number rather than NULL.
    EXPECT_DOUBLE_EQ(q.field(0, S("DiscountAmt")).asFloat(), 0.0);
    EXPECT_GT(q.field(1, S("DiscountAmt")).asFloat(), 0.0);
}

// Each case holds one fault. The save must refuse with that fault's single message, ask no
// question and write nothing.
TEST_P(RequisitionDocumentTest, SaveChecksRefuseInTheirOrderAndKeepWhatWasTyped)
{
    // Each case has a name for the trace, a fill that adds one fault to a new requisition, and the
    // one message expected.
    struct Case {
        const char* name;
        std::function<void(PurchaseRequisition&)> fill;
        QString message;
    };
    const QString incomplete = text::kIncomplete;
    const Case cases[] = {
        {"no destination branch",
         [&](PurchaseRequisition& d) {
             addLine(d, S("P0001"), 1);
             // A branch of blanks only counts as no branch.
             d.header().setField(S("ToBranchCode"), S("  "));
         },
         text::kNoBranch},
        {"a line without a quantity", [&](PurchaseRequisition& d) { addLine(d, S("P0001"), 0); }, incomplete},
        {"a line without a unit",
         [&](PurchaseRequisition& d) {
             const int r = addLine(d, S("P0001"), 2);
             // Clearing ProductUnits after the bar code was taken leaves a product line without a
             // unit.
             d.lines().setField(r, S("ProductUnits"), QVariant());
         },
         incomplete},
        {"only lines without a product",
         [&](PurchaseRequisition& d) {
             // Two empty lines give a requisition with no product at all.
             d.appendLine();
             d.appendLine();
         },
         incomplete},
        {"three lines of one product",
         [&](PurchaseRequisition& d) {
             // Three unpriced lines of one product are refused for the count alone. Two priced
             // lines (321) get the priced-duplicate message instead.
             for (int i = 0; i < 3; ++i) {
                 const int r = addLine(d, S("P0001"), 1);
                 d.lines().setField(r, S("Price"), 0.0);
             }
         },
         text::duplicateProduct(S("P0001"))},
        {"two priced lines of one product",
         [&](PurchaseRequisition& d) {
             addLine(d, S("P0001"), 1);
             addLine(d, S("P0001"), 2);
         },
         text::duplicatePricedProduct(S("P0001"))},
    };
    // Each case gets a fresh requisition. The header count at the end confirms nothing was
    // written.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = newRequisition();
        c.fill(*d);
        const int lines = d->lines().recordCount();
        dialogs().clear();
        const document::Result r = d->save();
        EXPECT_EQ(r.outcome, document::Result::Refused);
        EXPECT_EQ(dialogs().informations, QStringList{c.message});
        // No question was asked, so the checks run before the save confirmation.
        EXPECT_TRUE(dialogs().questions.isEmpty()); // refused before the save question
        // The case of only empty lines is left out of the line count check, since empty lines may
        // be dropped at save.
        if (QString::fromUtf8(c.name) != u"only lines without a product")
            EXPECT_EQ(d->lines().recordCount(), lines);
        EXPECT_EQ(scalar(S("SELECT COUNT(*) FROM PoRQHd")).asInt(), 0);
    }

    // Two lines of one product, one of them priced, and an empty line: saved without the empty line.
    auto d = newRequisition();
    // One priced and one unpriced line of P0001 is accepted, unlike the two refused duplicate
    // cases above.
    addLine(*d, S("P0001"), 1);
    const int unpriced = addLine(*d, S("P0001"), 2);
    d->lines().setField(unpriced, S("Price"), 0.0);
    d->appendLine();
    ASSERT_TRUE(d->save().done());
    // Two lines are stored: the empty third line is not saved.
    EXPECT_EQ(scalar(S("SELECT COUNT(*) FROM PoRQDt")).asInt(), 2);
}

// Types one bar code into a line that already holds a product, once per case. Checks whether it is
// taken, what is shown, and that a refusal leaves the line empty.
TEST_P(RequisitionDocumentTest, AProductIsTakenOnlyWhenItsBarcodeAndVendorAllowIt)
{
    // Product P0007 has no standard purchase price.
    sql(S(
        "UPDATE ProductUnits SET PurcPriceBaht = NULL WHERE Product = (SELECT Id FROM Product WHERE Code = 'P0007')"));
    // An empty message means no dialog. It means taken except for the product V001 does not sell,
    // which is refused without a message.
    struct Case {
        const char* name;
        QString vendor;
        QString barcode;
        QString message; // empty: taken
    };
    // Cases are built after P0007's price is cleared, so barcode() reads the current data.
    const Case cases[] = {
        {"the smallest unit's bar code", S("V001"), barcode(S("P0001")), QString()},
        {"an unknown bar code", S("V001"), S("8859999999999"), text::kCodeNotFound},
        {"a large unit's bar code", S("V001"), barcode(S("P0004"), false), text::kNotSmallUnit},
        {"an inactive product", S("V005"), barcode(S("P0022")), text::kInactive},
        {"no standard purchase price", S("V001"), barcode(S("P0007")), text::kNoStandardPrice},
        {"a product the vendor does not sell", S("V001"), barcode(S("P0008")), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = newRequisition(c.vendor);
        // A line that had a product before: a refusal empties it whole.
        const int row = addLine(*d, c.vendor == u"V005" ? S("P0019") : S("P0002"), 1);
        // The line must hold a product first, so a refusal can be seen clearing it.
        ASSERT_GT(d->lines().field(row, S("Product")).asInteger(), 0);
        dialogs().clear();
        const bool taken = d->enterBarcode(row, c.barcode);
        db::DataSet& dt = d->lines();
        // P0008 has no PartSource link to V001. The bar code is known but not taken, and no dialog
        // appears.
        const bool linked = QString::fromUtf8(c.name) != u"a product the vendor does not sell";
        // Taken means no message and a linked product. For example, P0001 under V001 is taken,
        // while P0008 gives false with no information.
        EXPECT_EQ(taken, c.message.isEmpty() && linked);
        EXPECT_EQ(dialogs().informations, c.message.isEmpty() ? QStringList() : QStringList{c.message});
        // A refusal empties the product, its name, unit and bar code, not just the typed value.
        if (!taken) {
            EXPECT_TRUE(dt.field(row, S("Product")).isNull());
            EXPECT_TRUE(dt.field(row, S("ProductName")).isNull());
            EXPECT_TRUE(dt.field(row, S("ProductUnits")).isNull());
            EXPECT_TRUE(dt.field(row, S("BarCode")).isNull());
        } else {
            // The only case taken is P0001's smallest-unit bar code.
            EXPECT_EQ(dt.field(row, S("ProductCode")).asString(), S("P0001"));
        }
    }
}

TEST_P(RequisitionDocumentTest, OwnCodeVendorCodeUnitAndAreaOfALine)
{
    auto d = newRequisition();
    d->appendLine();
    // The product is taken by its own code on an empty line. Its unit starts as the first purchase
    // unit.
    ASSERT_TRUE(d->assignProduct(0, S("P0003")));
    db::DataSet& dt = d->lines();
    EXPECT_EQ(dt.field(0, S("UnitName")).asString(), S("แท่ง")); // the first purchase unit
    d->lineEntered(0);
    // A unit that is not one of the product's units is refused and the unit stays as it was.
    EXPECT_FALSE(d->changeUnit(0, S("ลัง"))); // not a unit of pencils: the unit stays
    EXPECT_EQ(dt.field(0, S("UnitName")).asString(), S("แท่ง"));
    ASSERT_TRUE(d->changeUnit(0, S("โหล")));
    // The new unit's Fraction is 12, so each unit counts as 12 of the smallest unit.
    EXPECT_DOUBLE_EQ(dt.field(0, S("Fraction")).asFloat(), 12.0);
    EXPECT_EQ(dt.field(0, S("PurchaseCode")).asString(), S("V001-P0003"));

    d->appendLine();
    // V001's own code for P0005 finds the product.
    ASSERT_TRUE(d->enterVendorCode(1, S("V001-P0005")));
    EXPECT_EQ(dt.field(1, S("ProductCode")).asString(), S("P0005"));
    // Another vendor's code is refused and the line's product is cleared.
    EXPECT_FALSE(d->enterVendorCode(1, S("V002-P0008"))); // another vendor's code
    EXPECT_TRUE(dt.field(1, S("Product")).isNull());

    // Plywood 122 x 244 cm, 3 sheets: 8.93 square metres; the total is still by quantity.
    auto ply = newRequisition(S("V005"));
    addLine(*ply, S("P0021"), 3);
    // quantityLeft() works out the area: 1.22 m × 2.44 m = 2.9768 m² a sheet, × 3 = 8.9304, stored
    // as 8.93.
    ply->quantityLeft(0);
    EXPECT_DOUBLE_EQ(ply->lines().field(0, S("QWeightSize")).asFloat(), 8.93);
    // The line total is still 3 × price, not area × price.
    EXPECT_NEAR(ply->lines().field(0, S("Total")).asFloat() + ply->lines().field(0, S("DiscountAmt")).asFloat(),
                3 * ply->lines().field(0, S("Price")).asFloat(), 1e-9);
}

TEST_P(RequisitionDocumentTest, QuantitiesRiseToWholeCases)
{
    auto d = newRequisition(S("V006"));
    // Water comes in cases of 12, so 13 rises to 24, two whole cases.
    const int row = addLine(*d, S("P0012"), 13); // water, cases of 12
    db::DataSet& dt = d->lines();
    EXPECT_DOUBLE_EQ(dt.field(row, S("Quantity")).asFloat(), 24.0);
    EXPECT_EQ(dt.field(row, S("PackQnty")).asInteger(), 2);
    // No loose pieces remain once the quantity is whole cases.
    EXPECT_EQ(dt.field(row, S("PcsQnty")).asInteger(), 0);
    EXPECT_EQ(dt.field(row, S("HeadUnitName")).asString(), S("1 x 12"));
    // Setting the field directly also runs the case rule. 36 is already 3 whole cases, so it
    // stays.
    dt.setField(row, S("Quantity"), 36.0);
    EXPECT_DOUBLE_EQ(dt.field(row, S("Quantity")).asFloat(), 36.0);
    EXPECT_EQ(dt.field(row, S("PackQnty")).asInteger(), 3);
}

TEST_P(RequisitionDocumentTest, ARequisitionAnOrderRefersToCannotBeChangedOrDeleted)
{
    // A stored V001 requisition with two lines.
    const QString number = storedRequisition();
    {
        PurchaseRequisition d(TDM::instance().database());
        ASSERT_TRUE(d.load(number));
        // An order takes up a line after the requisition was opened: the delete re-checks and refuses.
        referFromOrder(number);
        ASSERT_TRUE(d.actions().del);
        dialogs().clear();
        const document::Result r = d.remove();
        EXPECT_EQ(r.outcome, document::Result::Refused);
        EXPECT_EQ(dialogs().informations, QStringList{text::kReferredByOrder});
        // The refused delete leaves the header unflagged and both lines in place.
        EXPECT_EQ(scalar(S("SELECT DelFlag FROM PoRQHd")).asString(), S("N"));
        EXPECT_EQ(scalar(S("SELECT COUNT(*) FROM PoRQDt")).asInt(), 2);
    }
    // A new load sees the order's reference from the start.
    PurchaseRequisition d(TDM::instance().database());
    ASSERT_TRUE(d.load(number));
    EXPECT_TRUE(d.referredByOrder());
    QStringList messages;
    const document::DocumentActions a = d.actions(&messages);
    EXPECT_FALSE(a.save);
    EXPECT_FALSE(a.del);
    // Only the first line, the one the order refers to, is locked.
    EXPECT_TRUE(d.lineLocked(0));
    EXPECT_FALSE(d.lineLocked(1));
    EXPECT_EQ(messages, QStringList{text::kReferredByOrder});
}

TEST_P(RequisitionDocumentTest, DeleteFlagsTheHeaderRemovesTheLinesAndAudits)
{
    const QString number = storedRequisition();
    PurchaseRequisition d(TDM::instance().database());
    ASSERT_TRUE(d.load(number));
    // The delete flags the header and removes the lines.
    ASSERT_TRUE(d.remove().done());
    EXPECT_EQ(scalar(S("SELECT DelFlag FROM PoRQHd")).asString(), S("Y"));
    EXPECT_EQ(scalar(S("SELECT COUNT(*) FROM PoRQDt")).asInt(), 0);
    // The delete is audited with function 3 and the number.
    EXPECT_EQ(audit().last(), S("3|") + number);
}

TEST_P(RequisitionDocumentTest, CopyTakesVendorAndLinesButNotApprovalOrClearing)
{
    const QString number = storedRequisition();
    // The source is marked cleared, posted and partly received, so the copy can be seen resetting
    // these.
    sql(S("UPDATE PoRQHd SET Clear = 'Y', Posted = 'Y', Remark = 'เร่งด่วน'"));
    sql(S("UPDATE PoRQDt SET Clear = 'Y', Received = 5, BackOrder = 1"));
    // With this setting requisitions are saved unapproved (checked at 501), so Approved 'N' on the
    // copy is expected.
    setConfig(S("PORQ_Approved = 'N', PORQ_ApprovedDT = 'Y'"));
    // An empty vendor skips the fixture's vendor step, so the vendor checked at 483 comes only
    // from the copy.
    auto d = newRequisition(QString());
    ASSERT_TRUE(d->copyFrom(number));
    EXPECT_EQ(d->headerValue(S("Vendor")).asInteger(), vendorId(S("V001")));
    EXPECT_EQ(d->headerValue(S("Remark")).asString(), S("เร่งด่วน"));
    EXPECT_EQ(d->headerValue(S("Approved")).asString(), S("N"));
    EXPECT_EQ(d->headerValue(S("Clear")).asString(), S("N"));
    EXPECT_EQ(d->headerValue(S("Posted")).asString(), S("N"));
    // The copy takes today's date, 11 December, not the source's.
    EXPECT_EQ(d->headerValue(S("PoRQDate")).asDate(), QDate(2026, 12, 11));
    ASSERT_EQ(d->lines().recordCount(), 2);
    ASSERT_TRUE(d->save().done());
    // Only the copy matches: the source header has Clear 'Y'.
    EXPECT_EQ(scalar(S("SELECT COUNT(*) FROM PoRQHd WHERE Clear = 'N' AND Posted = 'N' AND Approved = 'N'")).asInt(),
              1);
    // Two rows match, the copy's two lines, since the source lines have Clear 'Y' and Received 5.
    EXPECT_EQ(scalar(S("SELECT COUNT(*) FROM PoRQDt WHERE Clear = 'N' AND Received = 0 AND Approved = 'N'")).asInt(),
              2);
}

TEST_P(RequisitionDocumentTest, WholeDocumentApprovalAndItsCancellation)
{
    // PORQ_ApprovedDT 'Y' gives approval of the whole document. The line-mode test uses 'N'.
    setConfig(S("PORQ_Approved = 'N', PORQ_ApprovedDT = 'Y'"));
    const QString number = storedRequisition();
    EXPECT_EQ(scalar(S("SELECT Approved FROM PoRQHd")).asString(), S("N"));
    PurchaseRequisition d(TDM::instance().database());
    ASSERT_TRUE(d.load(number));
    document::DocumentActions a = d.actions();
    EXPECT_TRUE(a.approve);
    EXPECT_TRUE(a.save);
    // Printing is offered only once a line is approved.
    EXPECT_FALSE(a.print); // no approved line yet
    // Approving the document approves both lines as well.
    ASSERT_TRUE(d.toggleApproval().done());
    EXPECT_EQ(scalar(S("SELECT COUNT(*) FROM PoRQDt WHERE Approved = 'Y'")).asInt(), 2);

    // Reloaded so the actions reflect the stored approval.
    ASSERT_TRUE(d.load(number));
    EXPECT_TRUE(d.approved());
    a = d.actions();
    EXPECT_FALSE(a.save); // approved: read-only, but the approval can be cancelled
    EXPECT_FALSE(a.del);
    EXPECT_TRUE(a.approve);
    EXPECT_TRUE(a.print);
    // A second toggle cancels the approval of header and lines.
    ASSERT_TRUE(d.toggleApproval().done());
    EXPECT_EQ(scalar(S("SELECT Approved FROM PoRQHd")).asString(), S("N"));
    EXPECT_EQ(scalar(S("SELECT COUNT(*) FROM PoRQDt WHERE Approved = 'N'")).asInt(), 2);

    // Another user approved meanwhile: the stale window's approval is refused.
    ASSERT_TRUE(d.load(number));
    // Raising RowVersion stands for another user's change after the load. The stale document's
    // toggle is refused and changes nothing.
    sql(S("UPDATE PoRQHd SET RowVersion = RowVersion + 1"));
    EXPECT_EQ(d.toggleApproval().outcome, document::Result::Refused);
    EXPECT_EQ(scalar(S("SELECT Approved FROM PoRQHd")).asString(), S("N"));

    // A user without the right is never offered it; a cleared one is closed with its message.
    sql(S("UPDATE PoRQHd SET Clear = 'Y'"));
    ASSERT_TRUE(d.load(number));
    QStringList messages;
    // The cleared document offers no approval and reports kApprovedReadOnly.
    a = d.actions(&messages);
    EXPECT_FALSE(a.approve);
    EXPECT_TRUE(messages.contains(text::kApprovedReadOnly));
    // Without the right, approve stays off even on an uncleared document.
    Session::current().Approved_PORQ = false;
    sql(S("UPDATE PoRQHd SET Clear = 'N'"));
    ASSERT_TRUE(d.load(number));
    EXPECT_FALSE(d.actions().approve);
}

TEST_P(RequisitionDocumentTest, LineApprovalApprovesTheHeaderWhenNoLineIsLeft)
{
    setConfig(S("PORQ_Approved = 'N', PORQ_ApprovedDT = 'N'"));
    const QString number = storedRequisition();
    EXPECT_EQ(scalar(S("SELECT COUNT(*) FROM PoRQDt WHERE Approved = 'N'")).asInt(), 2);
    // Lines whose Approved is NULL count as unapproved.
    sql(S("UPDATE PoRQDt SET Approved = NULL")); // read as "N"
    PurchaseRequisition d(TDM::instance().database());
    ASSERT_TRUE(d.load(number));
    EXPECT_EQ(d.approvalMode(), ApprovalMode::Lines);
    // In line mode the whole-document approval is not offered.
    EXPECT_FALSE(d.actions().approve);
    // Approving one line and saving leaves the header at 'N' while a line is still unapproved.
    d.lines().setField(0, S("Approved"), S("Y"));
    ASSERT_TRUE(d.save().done());
    EXPECT_EQ(scalar(S("SELECT Approved FROM PoRQHd")).asString(), S("N"));
    // COALESCE counts NULL as 'N': one line is still unapproved.
    EXPECT_EQ(scalar(S("SELECT COUNT(*) FROM PoRQDt WHERE COALESCE(Approved, 'N') = 'N'")).asInt(), 1);
    ASSERT_TRUE(d.load(number));
    // Once the last line is approved, the save sets the header to 'Y'.
    d.lines().setField(1, S("Approved"), S("Y"));
    ASSERT_TRUE(d.save().done());
    EXPECT_EQ(scalar(S("SELECT Approved FROM PoRQHd")).asString(), S("Y"));
}

TEST_P(RequisitionDocumentTest, ASeriesNumberedByMonthDrawsFromTheMonthsSeries)
{
    // A December series for subtype 02: prefix RM2612, last number 0, length 10.
    sql(S("INSERT INTO DocumentNo (Code, Description, Prefix, LastNo, DocumentLength, AutoRun, DocYear, DocType) "
          "VALUES ('PORQ12-02', 'monthly', 'RM2612', 0, 10, 'Y', 2026, 'PORQ12')"));
    auto d = newRequisition();
    d->header().setField(S("SubType"), S("02"));
    // seriesChanged() picks the series from the subtype just set.
    d->seriesChanged();
    EXPECT_EQ(d->seriesCode(), S("PORQ12-02"));
    EXPECT_EQ(d->numberLength(), 10);
    addLine(*d, S("P0001"), 1);
    ASSERT_TRUE(d->save().done());
    // The prefix RM2612 has 6 characters, and LastNo 0 + 1 fills the other 4 as 0001, giving
    // RM26120001.
    EXPECT_EQ(d->header().field(S("PoRQNo")).asString(), S("RM26120001"));
}

TEST_P(RequisitionDocumentTest, TheDemosRequisitionsOpenInTheirStates)
{
    // Seeds demo requisitions dated 11 December 2026.
    server::seedDemoRequisitions(company(), QDate(2026, 12, 11));
    struct Case {
        int no;
        bool save, del, print, ordered;
    };
    // Expected actions for numbers 1 to 5 and whether an order refers to each.
    const Case cases[] = {{1, true, true, false, false},
                          {2, true, true, true, false},
                          {3, false, false, true, true},
                          {4, false, false, true, false},
                          {5, false, false, false, false}};
    PurchaseRequisition d(TDM::instance().database());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.no);
        // 90000000 + 1 padded to 8 digits gives RQ2690000001, and so on up to RQ2690000005.
        ASSERT_TRUE(d.load(S("RQ26%1").arg(90000000 + c.no, 8, 10, QLatin1Char('0'))));
        const document::DocumentActions a = d.actions();
        EXPECT_EQ(a.save, c.save);
        EXPECT_EQ(a.del, c.del);
        EXPECT_EQ(a.print, c.print);
        EXPECT_EQ(d.referredByOrder(), c.ordered);
        EXPECT_EQ(d.lines().recordCount(), 3);
    }
    // The totals stored are the ones the arithmetic gives.
    EXPECT_FALSE(d.header().hasPendingChanges());
    auto next = newRequisition();
    addLine(*next, S("P0001"), 1);
    ASSERT_TRUE(next->save().done());
    // The seeded numbers leave the auto series untouched: the next new number is still
    // RQ2600000001.
    EXPECT_EQ(next->header().field(S("PoRQNo")).asString(), S("RQ2600000001"));
}

// ---- import

using sheet::test::SheetFiles;

// Builds one inline-string cell at `ref` with the value in UTF-8.
QByteArray cell(const char* ref, const QString& value)
{
    return QByteArray("<c r=\"") + ref + "\" t=\"inlineStr\"><is><t>" + value.toUtf8() + "</t></is></c>";
}

// A workbook whose table starts at B3, with `rows` of (bar code, quantity).
QString writeWorkbook(const SheetFiles& files, const QList<std::pair<QString, QString>>& rows,
                      const QString& firstHeading = S("BarCode"))
{
    // Headings go in row 3, columns B to E, so data rows start at sheet row 4.
    QByteArray xml = "<row r=\"3\">" + cell("B3", firstHeading) + cell("C3", S("ThaiName")) + cell("D3", S("UOM"))
        + cell("E3", S("Order_Qty")) + "</row>";
    int r = 4;
    for (const auto& [bar, qty] : rows) {
        const QByteArray n = QByteArray::number(r++);
        xml += "<row r=\"" + n + "\">" + cell(("B" + n).constData(), bar) + cell(("C" + n).constData(), S("สินค้า"))
            + cell(("D" + n).constData(), S("ชิ้น"));
        // A quantity that parses as a number is written as a numeric cell, any other as a text
        // cell. An empty quantity becomes an empty text cell.
        bool number = false;
        qty.toDouble(&number);
        if (qty.startsWith(u'=')) // a formula saved without its result, as some writers do
            xml += "<c r=\"E" + n + "\"><f>" + qty.mid(1).toUtf8() + "</f></c>";
        else
            xml += number ? "<c r=\"E" + n + "\"><v>" + qty.toUtf8() + "</v></c>" : cell(("E" + n).constData(), qty);
        xml += "</row>";
    }
    // Returns the path of the written workbook.
    return files.writePackage(S("lines.xlsx"), sheet::test::workbook(sheet::test::sheetXml(xml)));
}

TEST_P(RequisitionDocumentTest, ImportReplacesTheLinesWithTheRowsFoundAndLogsTheRest)
{
    SheetFiles files;
    auto d = newRequisition();
    // The existing line must be gone after an accepted import.
    addLine(*d, S("P0005"), 1); // replaced by the import
    // Two good rows, then an unknown bar code, a word quantity, a blank quantity and a large
    // unit's bar code.
    const QString file = writeWorkbook(files,
                                       {{barcode(S("P0001")), S("12")},
                                        {barcode(S("P0004")), S("3")},
                                        {S("8859999999999"), S("2")},
                                        {barcode(S("P0002")), S("abc")},
                                        {barcode(S("P0003")), QString()},
                                        {barcode(S("P0006"), false), S("1")}});
    const auto out = d->importFile(file);
    EXPECT_TRUE(out.accepted);
    // Only the two good rows become lines.
    EXPECT_EQ(out.lines, 2);
    db::DataSet& dt = d->lines();
    ASSERT_EQ(dt.recordCount(), 2);
    EXPECT_EQ(dt.field(0, S("ProductCode")).asString(), S("P0001"));
    EXPECT_DOUBLE_EQ(dt.field(0, S("Quantity")).asFloat(), 12.0);
    EXPECT_DOUBLE_EQ(dt.field(1, S("Quantity")).asFloat(), 3.0);
    EXPECT_GT(d->headerValue(S("Total")).asFloat(), 0.0);
    const QString log = d->importLog.join(u'\n');
    // An unknown bar code is logged twice: as not found, and as not found for vendor V001.
    EXPECT_TRUE(log.contains(S(" ไม่พบรหัส  สินค้า : 8859999999999"))) << log.toStdString();
    EXPECT_TRUE(log.contains(S("ไม่พบสินค้า :8859999999999  ใน ผู้ขาย  : V001"))) << log.toStdString();
    // Rows start at sheet row 4, so the fourth data row ("abc") is row 7 and the fifth (blank) is
    // row 8.
    EXPECT_TRUE(log.contains(S("แถว 7"))) << log.toStdString(); // "abc"
    EXPECT_TRUE(log.contains(S("แถว 8"))) << log.toStdString(); // blank
    EXPECT_TRUE(log.contains(S(" สินค้า : ") + barcode(S("P0006"), false) + text::kNotSmallUnit)) << log.toStdString();
    // Import problems go only to importLog; no dialog is shown.
    EXPECT_TRUE(dialogs().informations.isEmpty()) << dialogs().informations.join(u'|').toStdString();
    // Import mode is off again once the import finishes.
    EXPECT_FALSE(d->importMode());
    ASSERT_TRUE(d->save().done());
}

// A quantity beyond what a quantity may be, as a number cell or as text, is
// logged with the column and the value, and its row is skipped.
TEST_P(RequisitionDocumentTest, ImportRefusesQuantitiesBeyondTheRange)
{
    SheetFiles files;
    auto d = newRequisition();
    // 1e308 and the 21-digit value go in as numbers. "1,000,000,000" does not parse with its
    // commas, so it goes in as text.
    const QString file = writeWorkbook(files,
                                       {{barcode(S("P0001")), S("1e308")},
                                        {barcode(S("P0004")), S("999999999999999999999")},
                                        {barcode(S("P0004")), S("1,000,000,000")},
                                        {barcode(S("P0001")), S("5")}});
    const auto out = d->importFile(file);
    EXPECT_TRUE(out.accepted);
    EXPECT_EQ(out.lines, 1);
    ASSERT_EQ(d->lines().recordCount(), 1);
    EXPECT_DOUBLE_EQ(d->lines().field(0, S("Quantity")).asFloat(), 5.0);
    int refused = 0;
    // Counts log lines that name the column with a quoted value and carry the range message.
    for (const QString& line : d->importLog)
        if (line.contains(S("Order_Qty \"")) && line.contains(S(" เกินขอบเขตที่รับได้")))
            ++refused;
    EXPECT_EQ(refused, 3) << d->importLog.join(u'\n').toStdString();
    // The text value is logged as written, commas included.
    EXPECT_TRUE(d->importLog.join(u'\n').contains(S("Order_Qty \"1,000,000,000\"")));
}

// A quantity that is a formula the file keeps no result of is named by its
// cell, with what mends it, instead of an empty quantity.
TEST_P(RequisitionDocumentTest, AFormulaSavedWithoutItsResultIsNamedByItsCell)
{
    SheetFiles files;
    auto d = newRequisition();
    // The quantity "=2*6" is written as a formula in E4 with no stored result.
    const auto out = d->importFile(
        writeWorkbook(files, {{barcode(S("P0001")), S("=2*6")}, {barcode(S("P0004")), S("3")}}));
    EXPECT_TRUE(out.accepted);
    // Only the second row becomes a line.
    ASSERT_EQ(d->lines().recordCount(), 1);
    const QString log = d->importLog.join(u'\n');
    // The log names cell E4 in the formula message.
    EXPECT_TRUE(log.contains(text::kImportFormulaWithoutValue.arg(S("E4")))) << log.toStdString();
}

TEST_P(RequisitionDocumentTest, AFileWithOtherHeadingsOrNoFileKeepsTheLines)
{
    SheetFiles files;
    auto d = newRequisition();
    addLine(*d, S("P0005"), 1);
    // A heading in lower case with a blank after it is still the heading.
    EXPECT_TRUE(d->importFile(writeWorkbook(files, {}, S("barcode "))).accepted);
    EXPECT_EQ(d->lines().recordCount(), 0); // an accepted sheet replaces the lines, found or not

    addLine(*d, S("P0005"), 1);
    dialogs().clear();
    // A first heading of "Code" is refused as bad format and the existing line stays.
    EXPECT_FALSE(d->importFile(writeWorkbook(files, {{barcode(S("P0001")), S("1")}}, S("Code"))).accepted);
    EXPECT_EQ(dialogs().informations, QStringList{text::kImportBadFormat});
    EXPECT_EQ(d->lines().recordCount(), 1);
    EXPECT_EQ(d->lines().field(0, S("ProductCode")).asString(), S("P0005"));

    dialogs().clear();
    // A missing file gives one message and leaves the lines as they were.
    EXPECT_FALSE(d->importFile(files.path(S("missing.xlsx"))).accepted);
    EXPECT_EQ(dialogs().informations.size(), 1);
    EXPECT_EQ(d->lines().recordCount(), 1);

    // Delimited text reads the same.
    const QString csv = files.write(
        S("lines.csv"), ("BarCode,ThaiName,UOM,Order_Qty\r\n" + barcode(S("P0001")) + ",ปากกา,ด้าม,7\r\n").toUtf8());
    // The delimited file imports one line, quantity 7, replacing the earlier line.
    EXPECT_EQ(d->importFile(csv).lines, 1);
    EXPECT_DOUBLE_EQ(d->lines().field(0, S("Quantity")).asFloat(), 7.0);
}

TEST_P(RequisitionDocumentTest, ALegacyWorkbookImportsFromWhereItsTableStarts)
{
    // The workbook's bar codes, one kept as text and one as a number, given to pens and paper.
    sql(S("UPDATE ProductUnits SET BarCode = '8850999123450' WHERE BarCode = '") + barcode(S("P0001")) + u'\'');
    sql(S("UPDATE ProductUnits SET BarCode = '8850999000017' WHERE BarCode = '") + barcode(S("P0004")) + u'\'');
    auto d = newRequisition();
    const auto out = d->importFile(S(MERIDOX_SHEET_DATA "/requisition_lines.xls"));
    EXPECT_TRUE(out.accepted);
    ASSERT_EQ(d->lines().recordCount(), 2);
    EXPECT_DOUBLE_EQ(d->lines().field(0, S("Quantity")).asFloat(), 12.0);
    EXPECT_EQ(d->lines().field(1, S("ProductCode")).asString(), S("P0004"));
    // A fractional quantity, 2.5, is kept as it is.
    EXPECT_DOUBLE_EQ(d->lines().field(1, S("Quantity")).asFloat(), 2.5);
    // The third row's quantity is a word: logged with its row in the sheet, and skipped.
    EXPECT_TRUE(d->importLog.join(u'\n').contains(S("แถว 6 สินค้า : X-1"))) << d->importLog.join(u'\n').toStdString();
}

TEST_P(RequisitionDocumentTest, FiveThousandRowsImportAndSave)
{
    SheetFiles files;
    QList<std::pair<QString, QString>> rows;
    // Seven bar codes are cycled through the rows.
    const QStringList products{S("P0001"), S("P0002"), S("P0003"), S("P0004"), S("P0005"), S("P0006"), S("P0007")};
    QStringList bars;
    for (const QString& p : products)
        bars << barcode(p);
    for (int i = 0; i < 5000; ++i)
        rows.append({bars[i % bars.size()], QString::number(1 + i % 9)});
    auto d = newRequisition();
    QElapsedTimer t;
    t.start();
    const auto out = d->importFile(writeWorkbook(files, rows));
    // Only the import is timed. The time is printed, not asserted.
    const qint64 importMs = t.elapsed();
    EXPECT_EQ(out.lines, 5000);
    EXPECT_EQ(d->lines().recordCount(), 5000);
    // The save refuses a product on more than two lines: that is the rule, not a failure of the import.
    dialogs().clear();
    // 5,000 rows over seven products puts each on hundreds of lines, so the save is refused,
    // naming the first, P0001.
    EXPECT_EQ(d->save().outcome, document::Result::Refused);
    EXPECT_EQ(dialogs().informations.value(0), text::duplicateProduct(S("P0001")));
    std::cout << "import of 5,000 rows: " << importMs << " ms\n";
}

// Instantiates the parameterized suite; a TEST_P case runs only when its suite is instantiated.
MERIDOX_ON_ENGINES(RequisitionDocumentTest);

} // namespace
