// Where each document differs from the purchase order: every scenario runs the
// same input through the order and through the other document.
#include "ArithmeticTestSupport.h"

#include <gtest/gtest.h>

using namespace meridox::arithmetic;
using namespace meridox::arithmetic::testing;

namespace {

// The purchase order is the reference kind: every scenario below runs one copy of a model through
// it and a second copy through the other kind. Each difference is then asserted as a pair of
// expectations.
constexpr DocumentKind kOrder = DocumentKind::PurchaseOrder;

// --- The table as data ----------------------------------------------------------

TEST(DocumentPolicies, OnePolicyPerKind)
{
    // The loop covers all seven kinds. Each policy must report its own kind, so a table entry
    // filed under the wrong kind fails here.
    for (DocumentKind k : {DocumentKind::Requisition, DocumentKind::PurchaseOrder, DocumentKind::GoodsReceipt,
                           DocumentKind::CashPurchase, DocumentKind::GoodsReturn, DocumentKind::VendorCreditNote,
                           DocumentKind::VendorDebitNote})
        EXPECT_EQ(PolicyFor(k).kind, k);
    // The window names are checked as exact strings. The loops below also stream them into failure
    // messages, so a wrong name would mislabel which kind failed.
    EXPECT_STREQ(PolicyFor(DocumentKind::Requisition).window, "TFrPoRQTran");
    EXPECT_STREQ(PolicyFor(DocumentKind::PurchaseOrder).window, "TFrPoTran");
    EXPECT_STREQ(PolicyFor(DocumentKind::GoodsReceipt).window, "TFrMrTran");
    EXPECT_STREQ(PolicyFor(DocumentKind::CashPurchase).window, "TFrPcTran");
    EXPECT_STREQ(PolicyFor(DocumentKind::GoodsReturn).window, "TFrPrTran");
    EXPECT_STREQ(PolicyFor(DocumentKind::VendorCreditNote).window, "TFrVCnTran");
    EXPECT_STREQ(PolicyFor(DocumentKind::VendorDebitNote).window, "TFrVDnTran");
}

TEST(DocumentPolicies, LinesRecalculatedAndRenumbered)
{
    // The order and the goods return recalculate every line once. The requisition and both notes
    // do the current line first, then every line. The receipt and the cash purchase go over every
    // line twice.
    EXPECT_EQ(PolicyFor(kOrder).recalculation, LineRecalculation::EveryLine);
    EXPECT_EQ(PolicyFor(DocumentKind::Requisition).recalculation, LineRecalculation::CurrentLineThenEveryLine);
    EXPECT_EQ(PolicyFor(DocumentKind::GoodsReceipt).recalculation, LineRecalculation::EveryLineTwice);
    EXPECT_EQ(PolicyFor(DocumentKind::CashPurchase).recalculation, LineRecalculation::EveryLineTwice);
    EXPECT_EQ(PolicyFor(DocumentKind::GoodsReturn).recalculation, LineRecalculation::EveryLine);
    EXPECT_EQ(PolicyFor(DocumentKind::VendorCreditNote).recalculation, LineRecalculation::CurrentLineThenEveryLine);
    EXPECT_EQ(PolicyFor(DocumentKind::VendorDebitNote).recalculation, LineRecalculation::CurrentLineThenEveryLine);
    // recNoColumn names the column a kind renumbers. A null entry means RecNo is kept as stored,
    // as LinesAreNotRenumbered and the goods-return and note tests confirm.
    EXPECT_STREQ(PolicyFor(kOrder).recNoColumn, "PoRecNo");
    EXPECT_STREQ(PolicyFor(DocumentKind::Requisition).recNoColumn, "PoRQRecNo");
    EXPECT_EQ(PolicyFor(DocumentKind::GoodsReceipt).recNoColumn, nullptr);
    EXPECT_EQ(PolicyFor(DocumentKind::GoodsReturn).recNoColumn, nullptr);
    EXPECT_EQ(PolicyFor(DocumentKind::VendorDebitNote).recNoColumn, nullptr);
}

TEST(DocumentPolicies, EveryKindCalculatesThroughTheOneCalculator)
{
    for (DocumentKind k : {DocumentKind::Requisition, DocumentKind::PurchaseOrder, DocumentKind::GoodsReceipt,
                           DocumentKind::CashPurchase, DocumentKind::GoodsReturn, DocumentKind::VendorCreditNote,
                           DocumentKind::VendorDebitNote}) {
        // A fresh calculator per kind, so nothing one kind leaves behind reaches the next
        // iteration.
        Calc c(k);
        DocumentModel m = Document("E", 7);
        // The line is 4 x 250 = 1000 at rate 7, and the header also carries 7. Kinds that copy the
        // header tax and kinds that keep the line's own rate must therefore agree.
        m.lines = {TaxedLine(1, 4, 250, 7)};
        m.currentLine = 0;
        m.header.DiscRate = {10, 0, 0};
        // A QUANTITY change runs the line calculation and then the document one. Line TaxTotal is
        // 7 % of the undiscounted 1000 = 70.
        c->FieldChanged(m, u"QUANTITY");
        EXPECT_EQ(m.lines[0].TaxTotal, 70.0) << PolicyFor(k).window;
        // A 10 % bill discount of 1000 is 100, leaving 900. VAT on 900 is 63 in both TaxCal and
        // TaxTotal, although the line still shows 70.
        EXPECT_EQ(m.header.DiscAmt[0], 100.0) << PolicyFor(k).window;
        EXPECT_DOUBLE_EQ(m.header.Total, 963) << PolicyFor(k).window; // 900 x 1.07
        EXPECT_EQ(m.header.TaxCal, 63.0) << PolicyFor(k).window;
        EXPECT_EQ(m.header.TaxTotal, 63.0) << PolicyFor(k).window;
    }
}

// --- Requisition (TFrPoRQTran) -----------------------------------------------------

TEST(RequisitionDiffers, NoLaotaxNoExciseNoFooter)
{
    DocumentModel m = Document("E", 0);
    // The line is 10 x 1 with 2.5 Laotax and 1 excise per unit. The order gives 25 and 10; the
    // requisition gives nothing, and its footer sums stay at zero.
    DocumentLine l = Line(1, 10, 1);
    l.LaotaxUom = 2.5;
    l.ExciseTaxUom = 1;
    m.lines = {l};
    DocumentModel rq = m;
    Calc(kOrder)->CalculateAll(m);
    Calc(DocumentKind::Requisition)->CalculateAll(rq);
    EXPECT_EQ(m.lines[0].Laotax, 25.0);
    EXPECT_EQ(m.lines[0].ExciseTax, 10.0);
    EXPECT_EQ(m.footer.Quantity, 10.0);
    EXPECT_EQ(m.footer.Laotax, 25.0);
    EXPECT_EQ(rq.lines[0].Laotax, 0.0);
    EXPECT_EQ(rq.lines[0].ExciseTax, 0.0);
    EXPECT_EQ(rq.footer.Quantity, 0.0);
    EXPECT_EQ(rq.footer.Laotax, 0.0);
}

TEST(RequisitionDiffers, CurrentLineFirstSoItsAmountsFollowTheRoundedQuantity)
{
    CountingPacking packing;
    // Product 7 packs in cases of 12. A quantity of 13 rounds up to two cases, 24.
    packing.products[7] = {QStringLiteral("1"), 12};
    DocumentModel m = Document("E", 0);
    m.lines = {Line(7, 13, 10), Line(8, 2, 5)};
    m.currentLine = 0;
    DocumentModel rq = m;
    // The order rounds the quantity after its amounts, so the line keeps 13 x 10 = 130 and the
    // header is 130 + 2 x 5 = 140.
    Calc(kOrder, {}, &packing)->CalculateAll(m);
    // The requisition rounds the current line first and then walks every line. Its amounts follow
    // 24: 240 on the line and 250 in all.
    Calc(DocumentKind::Requisition, {}, &packing)->CalculateAll(rq);
    EXPECT_EQ(m.lines[0].Quantity, 24.0);
    EXPECT_EQ(m.lines[0].Total, 130.0);
    EXPECT_EQ(m.header.Total, 140.0);
    EXPECT_EQ(rq.lines[0].Quantity, 24.0);
    EXPECT_EQ(rq.lines[0].Total, 240.0);
    EXPECT_EQ(rq.header.Total, 250.0);
    // Both renumber their lines (PoRecNo, PoRQRecNo).
    EXPECT_EQ(rq.lines[1].RecNo, 2);
    EXPECT_EQ(m.lines[1].RecNo, 2);
}

TEST(RequisitionDiffers, TypedTotalGivesPriceAndDiscountAmount)
{
    DocumentModel m = Document("E", 0);
    m.lines = {Line(1, 300, 0)};
    m.currentLine = 0;
    DocumentModel rq = m;
    Calc po(kOrder);
    Calc req(DocumentKind::Requisition);
    // Both calculators get the same sequence. TotalEnter records the total before typing, so
    // TotalExit can tell whether it changed.
    for (auto [calc, doc] : {std::pair{&po, &m}, std::pair{&req, &rq}}) {
        (*calc)->TotalEnter(*doc);
        // Quantity 300 with price 0 makes the line editable. The typed 100 has to be turned back
        // into a price.
        doc->lines[0].Total = 100;
        (*calc)->TotalExit(*doc);
    }
    // Order: 100 / 300 to 6 decimals.
    EXPECT_EQ(*m.lines[0].Price, 0.333333);
    // The order's discount text becomes "0". Its total is 0.333333 x 300, which falls short of the
    // typed 100.
    EXPECT_EQ(m.lines[0].Discount, QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(m.lines[0].Total, 99.9999);
    // Requisition: 0.333 x 300 = 99.90 is below 100, so 0.343; 102.90 - 100 = 2.90 as discount.
    EXPECT_EQ(*rq.lines[0].Price, 0.343);
    EXPECT_EQ(rq.lines[0].Discount, QStringLiteral("2.9"));
    EXPECT_DOUBLE_EQ(rq.lines[0].Total, 100);
    EXPECT_NEAR(rq.lines[0].DiscountAmt, 2.9, kHair);
}

TEST(RequisitionDiffers, TypedTotalOnAPricedLineAndOnEveryExit)
{
    DocumentModel m = Document("E", 0);
    // The line is priced at 3 x 5 = 15. Only the requisition lets a priced line's total be typed.
    m.lines = {Line(1, 3, 5)};
    m.currentLine = 0;
    DocumentModel rq = m;
    Calc po(kOrder);
    Calc req(DocumentKind::Requisition);
    po->CalculateAll(m);
    req->CalculateAll(rq);
    EXPECT_FALSE(po->LineTotalEditable(m.lines[0]));
    EXPECT_TRUE(req->LineTotalEditable(rq.lines[0]));

    // Leaving the total unchanged: only the requisition derives the price again.
    po->TotalEnter(m);
    po->TotalExit(m);
    req->TotalEnter(rq);
    req->TotalExit(rq);
    // The order leaves the discount empty on an unchanged exit. The requisition writes "0" and
    // derives 15 / 3 = 5 again.
    EXPECT_EQ(m.lines[0].Discount, QString());
    EXPECT_EQ(rq.lines[0].Discount, QStringLiteral("0"));
    EXPECT_EQ(*rq.lines[0].Price, 5.0);

    // Typing 12 on the priced line.
    for (auto [calc, doc] : {std::pair{&po, &m}, std::pair{&req, &rq}}) {
        (*calc)->TotalEnter(*doc);
        doc->lines[0].Total = 12;
        (*calc)->TotalExit(*doc);
    }
    // On the order, a typed total does not change the price of a priced line. The requisition
    // takes 12 / 3 = 4 with no discount, so the line total stays at 12.
    EXPECT_EQ(*m.lines[0].Price, 5.0);
    EXPECT_EQ(*rq.lines[0].Price, 4.0);
    EXPECT_EQ(rq.lines[0].Discount, QStringLiteral("0"));
    EXPECT_EQ(rq.lines[0].Total, 12.0);
}

TEST(RequisitionDiffers, NoDeliverySpread)
{
    DocumentModel m = Document("E", 7);
    // The line is 2 x 500 = 1000, which is 1070 with 7 % VAT. The 15 % limit is 160.5, so a
    // delivery cost of 100 passes on the order.
    m.lines = {Line(1, 2, 500)};
    Calc po(kOrder);
    Calc req(DocumentKind::Requisition);
    po->CalculateAll(m);
    m.header.DeliveryCost = 100;
    // The copy is taken after the delivery cost is typed, so both models enter the exit with the
    // same header.
    DocumentModel rq = m;
    EXPECT_TRUE(po->DeliveryCostExit(m));
    EXPECT_FALSE(req->DeliveryCostExit(rq));
    // Neither the field exit nor the button spreads anything on a requisition, so the line's share
    // stays at zero.
    req->BCalCostClick(rq);
    EXPECT_DOUBLE_EQ(m.lines[0].DeliveryCost, 100);
    EXPECT_EQ(rq.lines[0].DeliveryCost, 0.0);
}

// --- Receipt and cash purchase (TFrMrTran, TFrPcTran) ----------------------------------

class ReceiptDiffers : public ::testing::TestWithParam<DocumentKind> {
protected:
    // gtest builds a fresh fixture for every test, so po and mr start with no notices. mr is the
    // receipt-like kind under test.
    Calc po{kOrder};
    Calc mr{GetParam()};
};

// Each ReceiptDiffers test runs once for the goods receipt and once for the cash purchase.
INSTANTIATE_TEST_SUITE_P(Kinds, ReceiptDiffers,
                         ::testing::Values(DocumentKind::GoodsReceipt, DocumentKind::CashPurchase));

TEST_P(ReceiptDiffers, LineKeepsItsOwnTaxCode)
{
    DocumentModel m = Document("I", 7);
    // The header is 7 % included and the line is at rate 0. The order overwrites the line with the
    // header's rate and code, splitting 100 into 93.46 net and 6.54 VAT.
    m.lines = {TaxedLine(1, 1, 100, 0)};
    DocumentModel r = m;
    po->CalculateAll(m);
    mr->CalculateAll(r);
    EXPECT_EQ(m.lines[0].TaxRate, 7.0);
    EXPECT_EQ(m.lines[0].TaxCode, 1);
    EXPECT_EQ(m.lines[0].ProductAmount, 93.46);
    EXPECT_EQ(m.lines[0].TaxTotal, 6.54);
    EXPECT_EQ(m.header.TaxAmt, 100.0);
    EXPECT_NEAR(m.header.TaxCal, 6.54, kHair);

    // The receipt keeps the line's rate 0 and code 2. The 100 is untaxed: it goes to NoTaxAmt and
    // no VAT is computed.
    EXPECT_EQ(r.lines[0].TaxRate, 0.0);
    EXPECT_EQ(r.lines[0].TaxCode, 2);
    EXPECT_EQ(r.lines[0].ProductAmount, 100.0);
    EXPECT_EQ(r.lines[0].TaxTotal, 0.0);
    EXPECT_EQ(r.header.TaxAmt, 0.0);
    EXPECT_EQ(r.header.NoTaxAmt, 100.0);
    EXPECT_EQ(r.header.Total, 100.0);
    EXPECT_EQ(r.header.TaxCal, 0.0);
}

// The header's rate decides whether a line carries VAT; the line's own rate is applied.
TEST_P(ReceiptDiffers, TheHeaderRateDecidesTheVatBranchAndTheLineRateIsApplied)
{
    // Each case gives the mode, the header rate, the line rate, and the expected net amount and
    // VAT of a 1 x 100 line.
    struct Case {
        const char* ie;
        double headerRate, lineRate;
        double productAmount, taxTotal;
    } cases[] = {
        {"I", 7, 7, 93.46, 6.54},  {"I", 7, 0, 100, 0},   {"I", 0, 7, 100, 0}, // a line's rate alone adds no VAT
        {"I", 7, 10, 90.91, 9.09}, {"E", 7, 7, 100, 7},   {"E", 0, 7, 100, 0},
        {"E", 7, 0, 100, 0},       {"E", 7, 10, 100, 10},
    };
    for (const Case& c : cases) {
        DocumentModel m = Document(c.ie, c.headerRate);
        m.lines = {TaxedLine(1, 1, 100, c.lineRate)};
        // Included at 10 %: 100 / 1.10 gives 90.91 net and 9.09 VAT. Excluded at 10 % gives 100
        // plus 10. A header rate of 0 suppresses VAT whatever the line says.
        mr->CalculateAll(m);
        EXPECT_DOUBLE_EQ(m.lines[0].ProductAmount, c.productAmount) << c.ie << " " << c.headerRate << "/" << c.lineRate;
        EXPECT_DOUBLE_EQ(m.lines[0].TaxTotal, c.taxTotal) << c.ie << " " << c.headerRate << "/" << c.lineRate;
    }
}

TEST_P(ReceiptDiffers, DiscountAmtFromTheRoundedGross)
{
    DocumentModel m = Document("E", 0);
    // 3 x 10.125 = 30.375 sits on a half cent. Rounding that gross to 30.38 therefore shows up as
    // a 0.005 larger discount amount on the receipt.
    m.lines = {Line(1, 3, 10.125, "10%")};
    m.currentLine = 0;
    DocumentModel r = m;
    po->CalculateDtRecord(m);
    mr->CalculateDtRecord(r);
    EXPECT_DOUBLE_EQ(m.lines[0].DiscountAmt, 3.0375); // 30.375 - 27.3375
    EXPECT_DOUBLE_EQ(r.lines[0].DiscountAmt, 3.0425); // 30.38 - 27.3375
    EXPECT_DOUBLE_EQ(r.lines[0].Total, 27.3375);
}

TEST_P(ReceiptDiffers, NoCasePacking)
{
    CountingPacking packing;
    // Both calculators share one counting source, so the lookup count shows which of them asked
    // for packing.
    packing.products[7] = {QStringLiteral("1"), 12};
    Calc order(kOrder, {}, &packing);
    Calc receipt(GetParam(), {}, &packing);
    DocumentModel m = Document("E", 0);
    m.lines = {Line(7, 13, 10)};
    m.currentLine = 0;
    DocumentModel r = m;
    order->FieldChanged(m, u"QUANTITY");
    receipt->FieldChanged(r, u"QUANTITY");
    EXPECT_EQ(m.lines[0].Quantity, 24.0);
    // The receipt leaves 13 as typed, with no case name, and totals 13 x 10 = 130.
    EXPECT_EQ(r.lines[0].Quantity, 13.0);
    EXPECT_EQ(r.lines[0].HeadUnitName, QString());
    EXPECT_EQ(r.lines[0].Total, 130.0);
    EXPECT_EQ(packing.lookups, 1); // the order's only
}

TEST_P(ReceiptDiffers, BillDiscountsFromARateAreNotRounded)
{
    DocumentModel m = Document("E", 0);
    m.lines = {Line(1, 1, 1000)};
    // 3.3333 % of 1000 is 33.333. The header rate is 0, so no VAT is involved and the only
    // difference is rounding.
    m.header.DiscRate = {3.3333, 0, 0};
    DocumentModel r = m;
    po->CalculateAll(m);
    mr->CalculateAll(r);
    // The order rounds the discount to 33.33 and the total to 966.67.
    EXPECT_EQ(m.header.DiscAmt[0], 33.33);
    EXPECT_EQ(m.header.Total, 966.67);
    EXPECT_DOUBLE_EQ(r.header.DiscAmt[0], 33.333);
    EXPECT_DOUBLE_EQ(r.header.Total, 966.667); // and not rounded in "E" mode either
    EXPECT_DOUBLE_EQ(r.SumDiscount, 33.333);
}

TEST_P(ReceiptDiffers, LinesAreNotRenumbered)
{
    DocumentModel m = Document("E", 7);
    DocumentLine a = TaxedLine(1, 1, 10, 7);
    // RecNo values 7 and 3 are deliberately out of order. The order rewrites them to 1 and 2,
    // while the receipt keeps them.
    a.RecNo = 7;
    DocumentLine b = TaxedLine(2, 1, 10, 7);
    b.RecNo = 3;
    m.lines = {a, b};
    DocumentModel r = m;
    po->CalculateAll(m);
    mr->CalculateAll(r);
    EXPECT_EQ(m.lines[0].RecNo, 1);
    EXPECT_EQ(m.lines[1].RecNo, 2);
    EXPECT_EQ(r.lines[0].RecNo, 7);
    EXPECT_EQ(r.lines[1].RecNo, 3);
}

TEST_P(ReceiptDiffers, TaxableByItsOwnRate)
{
    DocumentModel m = Document("I", 7);
    // The lines are 200 and -100, both at rate 7, included.
    m.lines = {TaxedLine(1, 1, 200, 7), TaxedLine(2, 1, -100, 7)};
    DocumentModel r = m;
    po->CalculateAll(m);
    mr->CalculateAll(r);
    // Order: the negative line (VAT -6.54) is untaxed; the order is mixed.
    EXPECT_EQ(m.header.TaxAmt, 200.0);
    EXPECT_EQ(m.header.NoTaxAmt, -100.0);
    EXPECT_EQ(m.header.Total, 100.0);
    EXPECT_EQ(m.header.TaxCal, 13.08);
    // Receipt: both lines have rate 7; 100 of which 93.46 net.
    EXPECT_EQ(r.header.TaxAmt, 100.0);
    EXPECT_EQ(r.header.NoTaxAmt, 0.0);
    EXPECT_EQ(r.header.Total, 100.0);
    EXPECT_NEAR(r.header.TaxCal, 6.54, kHair);
    EXPECT_NEAR(r.AmountProduct, 93.46, kHair);
}

TEST_P(ReceiptDiffers, DepositComesOffTheTaxableSum)
{
    DocumentModel m = Document("I", 7);
    m.lines = {TaxedLine(1, 1, 1070, 7)};
    // A deposit of 100 against a taxed 1070 line, included at 7 %.
    m.header.PrePaidAmount = 100;
    DocumentModel r = m;
    po->CalculateAll(m);
    mr->CalculateAll(r);
    EXPECT_EQ(m.header.Total, 1070.0);
    EXPECT_EQ(m.header.TaxCal, 70.0);
    EXPECT_EQ(m.header.TaxAmt, 1070.0);
    // The receipt takes the deposit off the taxable sum: 970 / 1.07 = 906.54 net. The order
    // ignores it, keeping 1070 and VAT 70.
    EXPECT_EQ(r.header.TaxAmt, 970.0);
    EXPECT_EQ(r.header.Total, 970.0);
    EXPECT_NEAR(r.header.TaxCal, 63.46, kHair); // 970 - 906.54
    EXPECT_NEAR(r.AmountProduct, 906.54, kHair);
}

TEST_P(ReceiptDiffers, DepositComesOffTheUntaxedSumWhenNothingIsTaxed)
{
    DocumentModel m = Document("E", 7);
    // The only line is at rate 0, so nothing is taxed. The 100 deposit comes off the untaxed 500
    // instead, leaving 400. Only the receipt-like calculator runs here.
    m.lines = {TaxedLine(1, 1, 500, 0)};
    m.header.PrePaidAmount = 100;
    DocumentModel r = m;
    mr->CalculateAll(r);
    EXPECT_EQ(r.header.NoTaxAmt, 400.0);
    EXPECT_EQ(r.header.TaxAmt, 0.0);
    EXPECT_EQ(r.header.Total, 400.0);
    EXPECT_EQ(r.AmountProduct, 400.0);
}

TEST_P(ReceiptDiffers, ExcludedTotalIsNotRounded)
{
    DocumentModel m = Document("E", 7);
    // 100.01 excluded at 7 % gives 107.0107 and VAT 7.0007. Both kinds round the VAT to 7.00, but
    // only the order rounds the total to 107.01.
    m.lines = {TaxedLine(1, 1, 100.01, 7)};
    DocumentModel r = m;
    po->CalculateAll(m);
    mr->CalculateAll(r);
    EXPECT_EQ(m.header.Total, 107.01);
    EXPECT_DOUBLE_EQ(r.header.Total, 107.0107);
    EXPECT_EQ(m.header.TaxCal, 7.0);
    EXPECT_EQ(r.header.TaxCal, 7.0);
}

TEST_P(ReceiptDiffers, HandTypedVatMovesTheTotal)
{
    DocumentModel m = Document("E", 7);
    m.lines = {TaxedLine(1, 1, 1000, 7)};
    m.currentLine = 0;
    DocumentModel r = m;
    po->CalculateAll(m);
    mr->CalculateAll(r);
    // The computed VAT on 1000 is 70; 71 is typed by hand on both models.
    m.header.TaxTotal = 71;
    r.header.TaxTotal = 71;
    po->TaxTotalChange(m);
    mr->TaxTotalChange(r);
    EXPECT_EQ(m.header.Total, 1070.0);
    // The receipt adds the typed VAT to the net, giving 1071. The order keeps the computed 70 in
    // its total. The caption shows the computed figure in brackets.
    EXPECT_EQ(r.header.Total, 1071.0);
    EXPECT_TRUE(r.TaxAdjusted);
    EXPECT_EQ(r.taxAdjustedCaption, kCaption + QStringLiteral(" (70.00)"));

    // Recalculating keeps the typed VAT; a second typed value starts again
    // from the computed total.
    mr->CalculateAll(r);
    EXPECT_EQ(r.header.Total, 1071.0);
    EXPECT_EQ(r.header.TaxTotal, 71.0);
    // A second typed value of 72 gives 1072, which is 1000 + 72, not 1071 + 1.
    r.header.TaxTotal = 72;
    mr->TaxTotalChange(r);
    EXPECT_EQ(r.header.Total, 1072.0);

    // Typed back: cleared and calculated again.
    r.header.TaxTotal = 70;
    mr->TaxTotalChange(r);
    EXPECT_FALSE(r.TaxAdjusted);
    EXPECT_EQ(r.taxAdjustedCaption, kCaption);
    EXPECT_EQ(r.header.Total, 1070.0);
    EXPECT_EQ(r.header.TaxTotal, 70.0);
}

TEST_P(ReceiptDiffers, HandTypedVatComparedAsText)
{
    DocumentModel m = Document("E", 7);
    m.lines = {TaxedLine(1, 1, 1000, 7)};
    DocumentModel r = m;
    po->CalculateAll(m);
    mr->CalculateAll(r);
    // This value differs from 70.0 by one unit in the last place. The order compares doubles, so
    // it flags an adjustment. The receipt compares the two as formatted text, which reads "70" for
    // both, so it sees none.
    m.header.TaxTotal = 70.00000000000001;
    r.header.TaxTotal = 70.00000000000001;
    po->TaxTotalChange(m);
    mr->TaxTotalChange(r);
    EXPECT_TRUE(m.TaxAdjusted);  // a different number
    EXPECT_FALSE(r.TaxAdjusted); // the same text "70"
    EXPECT_EQ(r.header.TaxTotal, 70.0);
}

TEST_P(ReceiptDiffers, TypedTotalBelowTheGrossBecomesADiscount)
{
    DocumentModel m = Document("E", 0);
    // The line is 3 x 10 = 30, untaxed, and editable on the receipt.
    m.lines = {TaxedLine(1, 3, 10, 0)};
    m.currentLine = 0;
    DocumentModel r = m;
    po->CalculateAll(m);
    mr->CalculateAll(r);
    EXPECT_TRUE(mr->LineTotalEditable(r.lines[0]));
    for (auto [calc, doc] : {std::pair{&po, &m}, std::pair{&mr, &r}}) {
        (*calc)->TotalEnter(*doc);
        doc->lines[0].Total = 25;
        (*calc)->TotalExit(*doc);
    }
    EXPECT_EQ(m.lines[0].Discount, QString());
    EXPECT_EQ(*m.lines[0].Price, 10.0);
    // A typed 25 is below the gross of 30, so the receipt keeps the price and books the 5 as the
    // line discount. The order keeps price 10 with no discount.
    EXPECT_EQ(r.lines[0].Discount, QStringLiteral("5"));
    EXPECT_EQ(r.lines[0].DiscountAmt, 5.0);
    EXPECT_EQ(r.lines[0].Total, 25.0);
    EXPECT_EQ(r.header.Total, 25.0);
}

TEST_P(ReceiptDiffers, TypedTotalAboveTheGrossGivesThePrice)
{
    DocumentModel r = Document("E", 0);
    r.lines = {TaxedLine(1, 3, 10, 0)};
    r.currentLine = 0;
    mr->CalculateAll(r);
    mr->TotalEnter(r);
    // The typed 40 is above the gross of 30. The receipt divides 40 by 3 and rounds the price to 2
    // decimals, so the total becomes 13.33 x 3 = 39.99.
    r.lines[0].Total = 40;
    mr->TotalExit(r);
    EXPECT_EQ(*r.lines[0].Price, 13.33); // 40 / 3 to 2 decimals
    EXPECT_DOUBLE_EQ(r.lines[0].Total, 39.99);
}

TEST_P(ReceiptDiffers, DeliverySpreadWithoutTheLimit)
{
    DocumentModel m = Document("E", 7);
    m.lines = {TaxedLine(1, 2, 500, 7)};
    DocumentModel r = m;
    po->CalculateAll(m);
    mr->CalculateAll(r);
    // 15 % of 1070 is 160.5, so 200 is over the order's limit. The order refuses with one notice
    // and spreads nothing.
    m.header.DeliveryCost = 200; // above 15 % of 1070
    r.header.DeliveryCost = 200;
    EXPECT_FALSE(po->DeliveryCostExit(m));
    EXPECT_EQ(po.notices, QStringList{kDeliveryLimit});
    EXPECT_EQ(m.lines[0].DeliveryCost, 0.0);
    // The receipt's limit check accepts the same 200. It puts all of it on the single line: 200 /
    // 2 = 100 per unit, and 200 in the footer.
    EXPECT_TRUE(mr->DeliveryCostWithinLimit(r.header));
    EXPECT_TRUE(mr->DeliveryCostExit(r));
    EXPECT_TRUE(mr.notices.isEmpty());
    EXPECT_DOUBLE_EQ(r.lines[0].DeliveryCost, 200);
    EXPECT_DOUBLE_EQ(r.lines[0].DeliveryCostUom, 100);
    EXPECT_DOUBLE_EQ(r.footer.DeliveryCost, 200);
}

// --- Goods return (TFrPrTran) -----------------------------------------------------------

TEST(GoodsReturnDiffers, NoMeasureBasis)
{
    // ShowMeasure is on for both calculators, so the order bases the amount on the measure: 3.6 x
    // 100 = 360.
    const CalculatorOptions shown{.ShowMeasure = true};
    DocumentModel m = Document("E", 0);
    DocumentLine l = TaxedLine(1, 10, 100, 0);
    l.QWeightSize = 3.6;
    m.lines = {l};
    m.currentLine = 0;
    DocumentModel pr = m;
    Calc(kOrder, shown)->CalculateAll(m);
    Calc ret(DocumentKind::GoodsReturn, shown);
    ret->CalculateAll(pr);
    EXPECT_DOUBLE_EQ(m.lines[0].Total, 360);
    // The goods return ignores the measure and uses 10 x 100 = 1000.
    EXPECT_EQ(pr.lines[0].Total, 1000.0);
    // A typed area of 3.7 with 60 x 60 tiles would reset the order's quantity and measure. On the
    // return, both stay as they were.
    ret->MeasureExit(pr, 3.7, ProductMeasure{true, 60, 60});
    EXPECT_EQ(pr.lines[0].QWeightSize, 3.6);
    EXPECT_EQ(pr.lines[0].Quantity, 10.0);
}

TEST(GoodsReturnDiffers, LineKeepsItsTaxNoLaotaxNoPackingNoRenumbering)
{
    CountingPacking packing;
    packing.products[7] = {QStringLiteral("1"), 12};
    DocumentModel m = Document("I", 7);
    // The header is 7 % included and the line is at rate 0. The line has Laotax 1 per unit and
    // RecNo 4, and product 7 packs in twelves.
    DocumentLine l = TaxedLine(7, 13, 10, 0);
    l.LaotaxUom = 1;
    l.RecNo = 4;
    m.lines = {l};
    m.currentLine = 0;
    DocumentModel pr = m;
    // FieldChanged runs the line and then the document, so the order's Laotax follows the rounded
    // 24: 1 x 24 = 24.
    Calc(kOrder, {}, &packing)->FieldChanged(m, u"QUANTITY");
    Calc(DocumentKind::GoodsReturn, {}, &packing)->FieldChanged(pr, u"QUANTITY");
    EXPECT_EQ(m.lines[0].TaxRate, 7.0);
    EXPECT_EQ(m.lines[0].Quantity, 24.0);
    EXPECT_EQ(m.lines[0].Laotax, 24.0);
    EXPECT_EQ(m.lines[0].RecNo, 1);
    EXPECT_EQ(m.footer.Quantity, 24.0);
    // The return keeps rate 0, quantity 13, no Laotax and RecNo 4. Its untaxed header total is 13
    // x 10 = 130.
    EXPECT_EQ(pr.lines[0].TaxRate, 0.0);
    EXPECT_EQ(pr.lines[0].TaxTotal, 0.0);
    EXPECT_EQ(pr.lines[0].Quantity, 13.0);
    EXPECT_EQ(pr.lines[0].Laotax, 0.0);
    EXPECT_EQ(pr.lines[0].RecNo, 4);
    EXPECT_EQ(pr.footer.Quantity, 0.0);
    EXPECT_EQ(pr.header.Total, 130.0);
}

TEST(GoodsReturnDiffers, HandTypedVatMovesTheTotalUntilSaved)
{
    Calc po(kOrder);
    Calc ret(DocumentKind::GoodsReturn);
    DocumentModel m = Document("E", 7);
    m.lines = {TaxedLine(1, 1, 1000, 7)};
    DocumentModel fresh = m;
    DocumentModel saved = m;
    // A non-zero Id makes this copy count as saved; the fresh copy keeps the Id that Document gave
    // it.
    saved.header.Id = 12;
    po->CalculateAll(m);
    ret->CalculateAll(fresh);
    ret->CalculateAll(saved);
    for (DocumentModel* d : {&m, &fresh, &saved})
        d->header.TaxTotal = 71;
    po->TaxTotalChange(m);
    ret->TaxTotalChange(fresh);
    ret->TaxTotalChange(saved);
    EXPECT_EQ(m.header.Total, 1070.0);
    // Only the unsaved return moves its total to 1000 + 71. Both returns still flag the typed VAT.
    EXPECT_EQ(fresh.header.Total, 1071.0);
    EXPECT_EQ(saved.header.Total, 1070.0);
    EXPECT_TRUE(fresh.TaxAdjusted);
    EXPECT_TRUE(saved.TaxAdjusted);
    // A recalculation starts from the computed total again.
    ret->CalculateAll(fresh);
    EXPECT_EQ(fresh.header.Total, 1071.0);
    // Typed back: the box clears, nothing else.
    fresh.header.TaxTotal = 70;
    ret->TaxTotalChange(fresh);
    EXPECT_FALSE(fresh.TaxAdjusted);
    // Typing the computed 70 back clears the flag but keeps the earlier 1071. This differs from
    // the receipt and the notes, which recalculate to 1070.
    EXPECT_EQ(fresh.header.Total, 1071.0);
}

TEST(GoodsReturnDiffers, TypedTotalNotOfferedAndNoDeliverySpread)
{
    Calc po(kOrder);
    Calc ret(DocumentKind::GoodsReturn);
    DocumentModel m = Document("E", 0);
    // Quantity 3 with price 0: the order would take 100 / 3 = 33.333333 as the price.
    m.lines = {TaxedLine(1, 3, 0, 0)};
    m.currentLine = 0;
    DocumentModel pr = m;
    EXPECT_FALSE(ret->LineTotalEditable(pr.lines[0]));
    for (auto [calc, doc] : {std::pair{&po, &m}, std::pair{&ret, &pr}}) {
        (*calc)->TotalEnter(*doc);
        doc->lines[0].Total = 100;
        (*calc)->TotalExit(*doc);
    }
    // The return offers no typed total, so the price stays 0 and the discount stays empty. The
    // typed 100 is simply left in Total.
    EXPECT_EQ(*m.lines[0].Price, 33.333333);
    EXPECT_EQ(*pr.lines[0].Price, 0.0);
    EXPECT_EQ(pr.lines[0].Discount, QString());
    EXPECT_EQ(pr.lines[0].Total, 100.0);

    pr.header.Total = 1000;
    // 10 is well within 15 % of 1000, yet the return still refuses to spread it.
    pr.header.DeliveryCost = 10;
    EXPECT_FALSE(ret->DeliveryCostExit(pr));
    EXPECT_EQ(pr.lines[0].DeliveryCost, 0.0);
}

// --- Vendor credit and debit notes (TFrVCnTran, TFrVDnTran) ---------------------------------

class NoteDiffers : public ::testing::TestWithParam<DocumentKind> {
protected:
    // A fresh fixture per test, as in ReceiptDiffers; vn is the note kind under test.
    Calc po{kOrder};
    Calc vn{GetParam()};
};

// Each NoteDiffers test runs once for the credit note and once for the debit note.
INSTANTIATE_TEST_SUITE_P(Kinds, NoteDiffers,
                         ::testing::Values(DocumentKind::VendorCreditNote, DocumentKind::VendorDebitNote));

TEST_P(NoteDiffers, LineKeepsItsTaxNoMeasureNoLaotaxNoFooter)
{
    const CalculatorOptions shown{.ShowMeasure = true};
    DocumentModel m = Document("E", 7);
    // The line is 10 x 100 with measure 3.6, Laotax 2 per unit, rate 0 and RecNo 5. The header is
    // 7 % excluded.
    DocumentLine l = TaxedLine(1, 10, 100, 0);
    l.QWeightSize = 3.6;
    l.LaotaxUom = 2;
    l.RecNo = 5;
    m.lines = {l};
    m.currentLine = 0;
    DocumentModel n = m;
    Calc(kOrder, shown)->CalculateAll(m);
    Calc(GetParam(), shown)->CalculateAll(n);
    // The order uses the measure, giving 360. It copies the header's 7 % (25.2 VAT) and takes
    // Laotax 2 x 10 = 20, for a header total of 385.2.
    EXPECT_DOUBLE_EQ(m.lines[0].Total, 360);
    EXPECT_NEAR(m.lines[0].TaxTotal, 25.2, kHair);
    EXPECT_EQ(m.lines[0].Laotax, 20.0);
    EXPECT_NEAR(m.header.Total, 385.2, kHair);
    // The note uses the quantity, giving 1000. It keeps rate 0 and adds no Laotax. It neither
    // renumbers the line nor fills the footer.
    EXPECT_EQ(n.lines[0].Total, 1000.0);
    EXPECT_EQ(n.lines[0].TaxTotal, 0.0);
    EXPECT_EQ(n.lines[0].Laotax, 0.0);
    EXPECT_EQ(n.lines[0].RecNo, 5);
    EXPECT_EQ(n.header.NoTaxAmt, 1000.0);
    EXPECT_EQ(n.header.Total, 1000.0);
    EXPECT_EQ(n.footer.Quantity, 0.0);
}

TEST_P(NoteDiffers, HandTypedVatAsTheReceipt)
{
    DocumentModel m = Document("E", 7);
    m.lines = {TaxedLine(1, 1, 1000, 7)};
    DocumentModel n = m;
    po->CalculateAll(m);
    vn->CalculateAll(n);
    m.header.TaxTotal = 71;
    n.header.TaxTotal = 71;
    po->TaxTotalChange(m);
    vn->TaxTotalChange(n);
    EXPECT_EQ(m.header.Total, 1070.0);
    // Like the receipt, the note adds the typed VAT to the net, giving 1071.
    EXPECT_EQ(n.header.Total, 1071.0);
    // Typed back to 70, the note recalculates to 1070, unlike the goods return.
    n.header.TaxTotal = 70;
    vn->TaxTotalChange(n);
    EXPECT_FALSE(n.TaxAdjusted);
    EXPECT_EQ(n.header.Total, 1070.0);
}

TEST_P(NoteDiffers, TypedTotalNotOfferedAndNoDeliverySpread)
{
    DocumentModel n = Document("E", 0);
    n.lines = {TaxedLine(1, 3, 0, 0)};
    n.currentLine = 0;
    vn->TotalEnter(n);
    n.lines[0].Total = 100;
    // The line is priced at 0, but the note offers no typed total, so TotalExit derives no price.
    vn->TotalExit(n);
    EXPECT_EQ(*n.lines[0].Price, 0.0);
    EXPECT_FALSE(vn->LineTotalEditable(n.lines[0]));
    n.header.Total = 1000;
    n.header.DeliveryCost = 10;
    // As on the goods return, a cost well within the limit is still not spread.
    EXPECT_FALSE(vn->DeliveryCostExit(n));
    EXPECT_EQ(n.lines[0].DeliveryCost, 0.0);
}

} // namespace
