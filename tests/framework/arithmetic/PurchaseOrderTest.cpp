// The purchase order's arithmetic, the reference for every other document.
#include "ArithmeticTestSupport.h"

#include "platform/os/Errors.h"

#include <gtest/gtest.h>

using namespace meridox::arithmetic;
using namespace meridox::arithmetic::testing;

namespace {

// Builds a purchase-order calculator. Tests that pass no packing source get a null pointer.
Calc Order(CalculatorOptions options = {}, const PackingSource* packing = nullptr)
{
    return Calc(DocumentKind::PurchaseOrder, options, packing);
}

// --- The line -------------------------------------------------------------

struct VatCase {
    // The header Price_IE text. Only "E" excludes VAT.
    const char* priceIE;
    double taxRate;
    double quantity;
    double price;
    // ProductAmount is the line's amount without VAT, and lineTax is its VAT.
    double productAmount;
    double lineTax;
    // header after CalculateAll
    double taxAmt;
    double noTaxAmt;
    double taxCal;
    double total;
    double amountProduct;
};

// Runs LineAndDocument once for each VatCase listed below.
class VatSplit : public ::testing::TestWithParam<VatCase> {};

TEST_P(VatSplit, LineAndDocument)
{
    const VatCase& c = GetParam();
    Calc po = Order();
    DocumentModel m = Document(c.priceIE, c.taxRate);
    m.lines = {Line(1, c.quantity, c.price)};
    m.currentLine = 0;
    po->CalculateAll(m);
    const DocumentLine& l = m.lines[0];
    // With no discount, the line total is exactly quantity times price.
    EXPECT_DOUBLE_EQ(l.Total, c.quantity * c.price);
    // In "E" mode ProductAmount is the Total unchanged, so near-equality suffices. In "I" mode it
    // is rounded to 2 decimals and must match exactly.
    if (c.priceIE[0] == 'E')
        EXPECT_DOUBLE_EQ(l.ProductAmount, c.productAmount); // the Total as it is
    else
        EXPECT_EQ(l.ProductAmount, c.productAmount);        // rounded
    EXPECT_EQ(l.TaxTotal, c.lineTax);
    EXPECT_EQ(l.TaxRate, c.taxRate);
    // Price x Quantity in extended precision less the stored double Total:
    // no discount, at most the residue of storing the product.
    EXPECT_NEAR(l.DiscountAmt, 0.0, kHair);
    EXPECT_NEAR(m.header.TaxAmt, c.taxAmt, kHair);
    EXPECT_NEAR(m.header.NoTaxAmt, c.noTaxAmt, kHair);
    EXPECT_NEAR(m.header.TaxCal, c.taxCal, kHair);
    // With nothing typed by hand, TaxTotal mirrors TaxCal.
    EXPECT_NEAR(m.header.TaxTotal, c.taxCal, kHair);
    EXPECT_NEAR(m.header.Total, c.total, kHair);
    EXPECT_NEAR(m.AmountProduct, c.amountProduct, kHair);
    // A single line raises neither the mixed-tax nor the delivery notice.
    EXPECT_TRUE(po.notices.isEmpty());
}

// Field order: mode, rate, quantity, price, ProductAmount, line VAT, TaxAmt, NoTaxAmt, TaxCal,
// Total, AmountProduct.
INSTANTIATE_TEST_SUITE_P(
    Lines, VatSplit,
    ::testing::Values(
        // VAT included at 7 %: 100 = 93.46 + 6.54; 107 = 100 + 7.
        VatCase{"I", 7, 1, 100, 93.46, 6.54, 100, 0, 6.54, 100, 93.46},
        VatCase{"I", 7, 1, 107, 100.00, 7.00, 107, 0, 7.00, 107, 100},
        // Rounded separately: 10 x 9.99 = 99.90 -> 93.364... = 93.36 and 6.535... = 6.54.
        VatCase{"I", 7, 10, 9.99, 93.36, 6.54, 99.9, 0, 6.54, 99.9, 93.36},
        // VAT included at 0 %: untaxed.
        VatCase{"I", 0, 1, 100, 100, 0, 0, 100, 0, 100, 100},
        // VAT excluded at 7 %: 2 x 50 = 100 + 7.
        VatCase{"E", 7, 2, 50, 100, 7, 100, 0, 7, 107, 100},
        // 3 x 33.335 = 100.005; 7.00035 -> 7.00; total 107.00535 -> 107.01.
        VatCase{"E", 7, 3, 33.335, 100.005, 7.0, 100.005, 0, 7.0, 107.01, 100.005},
        // VAT excluded at 0 %.
        VatCase{"E", 0, 4, 25, 100, 0, 0, 100, 0, 100, 100},
        // Any value other than "E" includes VAT.
        VatCase{"", 7, 1, 107, 100, 7, 107, 0, 7, 107, 100},
        VatCase{"e", 7, 1, 107, 100, 7, 107, 0, 7, 107, 100}));

TEST(PurchaseOrderLine, DiscountTextAndUnroundedDiscountAmt)
{
    Calc po = Order();
    DocumentModel m = Document("E", 0);
    m.lines = {Line(1, 3, 10.125, "10%")};
    m.currentLine = 0;
    po->CalculateDtRecord(m);
    // 3 x 10.125 = 30.375; less 10 % = 27.3375; DiscountAmt 3.0375 as it is.
    EXPECT_DOUBLE_EQ(m.lines[0].Total, 27.3375);
    // The discount amount is left unrounded rather than becoming 3.04.
    EXPECT_DOUBLE_EQ(m.lines[0].DiscountAmt, 3.0375);
    EXPECT_DOUBLE_EQ(m.lines[0].ProductAmount, 27.3375);
}

TEST(PurchaseOrderLine, CopiesTheHeaderTaxAndFillsAnEmptyPrice)
{
    Calc po = Order();
    DocumentModel m = Document("I", 7);
    // The header's code 4 and rate 7 must overwrite the line's own 9 and 10.
    m.header.TaxCode = 4;
    DocumentLine l = Line(1, 2, std::nullopt);
    l.TaxCode = 9;
    l.TaxRate = 10;
    m.lines = {l};
    m.currentLine = 0;
    po->CalculateDtRecord(m);
    EXPECT_EQ(m.lines[0].TaxCode, 4);
    EXPECT_EQ(m.lines[0].TaxRate, 7);
    // An empty price is filled with 0, so the total becomes 0 rather than staying unset.
    ASSERT_TRUE(m.lines[0].Price.has_value());
    EXPECT_EQ(*m.lines[0].Price, 0.0);
    EXPECT_EQ(m.lines[0].Total, 0.0);
}

TEST(PurchaseOrderLine, LineWithoutProductIsNeverCalculated)
{
    Calc po = Order();
    DocumentModel m = Document("I", 7);
    // Product 0 marks a line without a product. Its typed Total of 55 survives and no tax is
    // copied onto it, but renumbering still gives it RecNo 1.
    DocumentLine l = Line(0, 2, 10);
    l.Total = 55;
    m.lines = {l};
    m.currentLine = 0;
    po->CalculateAll(m);
    EXPECT_EQ(m.lines[0].Total, 55.0);
    EXPECT_EQ(m.lines[0].TaxRate, 0.0);
    EXPECT_EQ(m.lines[0].RecNo, 1);
}

TEST(PurchaseOrderLine, LaotaxAndExciseFollowTheQuantity)
{
    Calc po = Order({.ShowMeasure = true});
    DocumentModel m = Document("E", 0);
    DocumentLine l = Line(1, 10, 100);
    l.QWeightSize = 3.6;
    l.LaotaxUom = 2;
    l.ExciseTaxUom = 0.5;
    m.lines = {l};
    m.currentLine = 0;
    po->CalculateDtRecord(m);
    // Laotax 2 x 10 = 20 and excise 0.5 x 10 = 5 follow the quantity. The amount follows the
    // measure: 3.6 x 100 = 360.
    EXPECT_EQ(m.lines[0].Laotax, 20.0);
    EXPECT_EQ(m.lines[0].ExciseTax, 5.0);
    EXPECT_DOUBLE_EQ(m.lines[0].Total, 360.0); // the measure is the basis of the amount
}

TEST(PurchaseOrderLine, MalformedDiscountKeepsTheEarlierValues)
{
    Calc po = Order();
    DocumentModel m = Document("E", 7);
    // 10 x 100 less 10 % is 900, plus a 50 line. 950 x 1.07 = 1016.5.
    m.lines = {Line(1, 10, 100, "10%"), Line(2, 1, 50)};
    m.currentLine = 0;
    po->CalculateAll(m);
    ASSERT_DOUBLE_EQ(m.lines[0].Total, 900);
    ASSERT_DOUBLE_EQ(m.header.Total, 1016.5); // (900 + 50) x 1.07

    // Not a discount text; and a date, read as 31 %, 2 % and 2025 off, which
    // takes more than the line's 2,000 and would put the bill below zero.
    const std::pair<const char*, const char*> refused[] = {
        {"10+5", "'10+5' is not a valid floating point value"},
        {"31/02/2025", "The discount '31/02/2025' is more than the amount of its line (2000.00)"},
    };
    for (const auto& [text, message] : refused) {
        m.lines[0].Discount = QString::fromUtf8(text);
        // Quantity 20 makes the gross 2000, the figure in the second message. It would move every
        // total if a value were written before the throw.
        m.lines[0].Quantity = 20;
        try {
            po->FieldChanged(m, u"Discount");
            ADD_FAILURE() << "no error for " << text;
        } catch (const meridox::ConversionError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(message));
        }
        // After each refused text, the line's total, discount amount and VAT, and the header
        // total, all keep their earlier values.
        EXPECT_DOUBLE_EQ(m.lines[0].Total, 900);
        EXPECT_DOUBLE_EQ(m.lines[0].DiscountAmt, 100);
        EXPECT_EQ(m.lines[0].TaxTotal, 63.0);
        EXPECT_DOUBLE_EQ(m.header.Total, 1016.5);
    }
    m.lines[0].Discount = QStringLiteral("10+5");

    // In the document calculation the header is not touched either.
    m.currentLine = 1;
    m.lines[1].Quantity = 2;
    EXPECT_THROW(po->CalculateAll(m), meridox::ConversionError);
    EXPECT_DOUBLE_EQ(m.header.Total, 1016.5);
    EXPECT_EQ(m.header.TaxCal, 66.5);
}

// --- Bill discounts ---------------------------------------------------------

struct CascadeCase {
    const char* priceIE;
    double lineAmount;
    // Per-step bill discount rates. A zero rate lets the typed amount of that step stand.
    std::array<double, 3> rates;
    std::array<double, 3> typed;
    // The step amounts expected after the cascade, each taken from what the previous steps left.
    std::array<double, 3> amounts;
    double sumDiscount;
    double total;
    double taxCal;
    double amountProduct;
};

class BillDiscounts : public ::testing::TestWithParam<CascadeCase> {};

TEST_P(BillDiscounts, Cascade)
{
    const CascadeCase& c = GetParam();
    Calc po = Order();
    DocumentModel m = Document(c.priceIE, 7);
    m.lines = {Line(1, 1, c.lineAmount)};
    m.header.DiscRate = c.rates;
    m.header.DiscAmt = c.typed;
    // One 1 x lineAmount line at 7 %, so TaxAmt equals the amount before bill discounts.
    po->CalculateAll(m);
    for (size_t k = 0; k < 3; ++k)
        EXPECT_NEAR(m.header.DiscAmt[k], c.amounts[k], kHair) << "DiscAmt" << k + 1;
    EXPECT_NEAR(m.SumDiscount, c.sumDiscount, kHair);
    EXPECT_NEAR(m.header.Total, c.total, kHair);
    EXPECT_NEAR(m.header.TaxCal, c.taxCal, kHair);
    EXPECT_NEAR(m.AmountProduct, c.amountProduct, kHair);
    EXPECT_NEAR(m.header.TaxAmt, c.lineAmount, kHair);
    // The rates come back unchanged, since no mixed-tax clearing happens with a single line.
    EXPECT_EQ(m.header.DiscRate, c.rates);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, BillDiscounts,
    ::testing::Values(
        // 1000 excluded, 10 % and 5 %: 100 + 45; 855 x 1.07 = 914.85; VAT 59.85.
        CascadeCase{"E", 1000, {10, 5, 0}, {0, 0, 0}, {100, 45, 0}, 145, 914.85, 59.85, 855},
        // 10 %, a typed 50, then 5 % of 850 = 42.50; 807.5 x 1.07 = 864.025 -> 864.03; 56.525 -> 56.53.
        CascadeCase{"E", 1000, {10, 0, 5}, {0, 50, 0}, {100, 50, 42.5}, 192.5, 864.03, 56.53, 807.5},
        // Typed amounts only: 980 x 1.07 = 1048.60; 68.60.
        CascadeCase{"E", 1000, {0, 0, 0}, {20, 0, 0}, {20, 0, 0}, 20, 1048.6, 68.6, 980},
        // 3.3333 % of 1000 = 33.333 -> 33.33; 966.67 x 1.07 = 1034.3369 -> 1034.34.
        CascadeCase{"E", 1000, {3.3333, 0, 0}, {0, 0, 0}, {33.33, 0, 0}, 33.33, 1034.34, 67.67, 966.67},
        // 1070 included: 107 + 48.15 (5 % of 963); 914.85 of which 855 net, VAT 59.85.
        CascadeCase{"I", 1070, {10, 5, 0}, {0, 0, 0}, {107, 48.15, 0}, 155.15, 914.85, 59.85, 855},
        // Included, three rates: 107, 48.15, 1 % of 914.85 = 9.1485 -> 9.15; 905.70; net 846.449.. -> 846.45.
        CascadeCase{"I", 1070, {10, 5, 1}, {0, 0, 0}, {107, 48.15, 9.15}, 164.3, 905.7, 59.25, 846.45}));

TEST(BillDiscounts, CalDiscountReturnsWhatRemains)
{
    Calc po = Order();
    DocumentHeader h;
    h.DiscRate = {10, 0, 5};
    h.DiscAmt = {0, 50, 0};
    // CalDiscount fills DiscAmt in the header it is given and returns the remainder. The steps are
    // 10 % = 100, the typed 50, then 5 % of 850 = 42.5, leaving 807.5.
    EXPECT_DOUBLE_EQ(po->CalDiscount(h, 1000), 807.5);
    EXPECT_EQ(h.DiscAmt[0], 100.0);
    EXPECT_EQ(h.DiscAmt[1], 50.0);
    EXPECT_EQ(h.DiscAmt[2], 42.5);
}

TEST(BillDiscounts, UntaxedOrderExcludedIsRounded)
{
    // The only line has TaxRate 0: Total = CalDiscount(q), rounded in "E" mode.
    Calc po = Order();
    DocumentModel m = Document("E", 0);
    m.lines = {Line(1, 1, 100.05)};
    // A typed 0.001 off 100.05 leaves 100.049.
    m.header.DiscAmt = {0.001, 0, 0};
    po->CalculateAll(m);
    EXPECT_EQ(m.header.Total, 100.05); // 100.049 -> 100.05
    EXPECT_EQ(m.header.TaxCal, 0.0);
    EXPECT_DOUBLE_EQ(m.header.NoTaxAmt, 100.05);
    // AmountProduct keeps 100.049 while the "E" total is rounded.
    EXPECT_DOUBLE_EQ(m.AmountProduct, 100.049);

    // The same model recalculated with VAT included keeps 100.049 as the total.
    m.header.Price_IE = QStringLiteral("I");
    po->CalculateAll(m);
    EXPECT_DOUBLE_EQ(m.header.Total, 100.049); // not rounded with VAT included
    EXPECT_EQ(m.header.TaxCal, 0.0);
}

// --- The mixed-tax warning ----------------------------------------------------

TEST(MixedTax, TaxedAndUntaxedPositiveLinesClearTheDiscounts)
{
    // 0.05 excluded at 7 % gives VAT 0.0035 -> 0.00: that line is untaxed.
    Calc po = Order();
    DocumentModel m = Document("E", 7);
    // 100 at 7 % is taxed. 0.05 at 7 % gives VAT 0.0035, which rounds to 0.00, so that line counts
    // as untaxed. Both lines are positive.
    m.lines = {Line(1, 1, 100), Line(2, 1, 0.05)};
    m.header.DiscRate = {10, 0, 0};
    m.header.DiscAmt = {10, 0, 0};
    // Discounts combined with a mixed order raise exactly one notice and zero every bill rate and
    // amount. The totals are then undiscounted: 107 + 0.05.
    po->CalculateAll(m);
    ASSERT_EQ(po.notices.size(), 1);
    EXPECT_EQ(po.notices[0], kMixedTax);
    EXPECT_EQ(m.header.DiscRate, (std::array<double, 3>{0, 0, 0}));
    EXPECT_EQ(m.header.DiscAmt, (std::array<double, 3>{0, 0, 0}));
    EXPECT_EQ(m.SumDiscount, 0.0);
    EXPECT_EQ(m.header.Total, 107.05);
    EXPECT_EQ(m.header.TaxCal, 7.0);
    EXPECT_DOUBLE_EQ(m.header.TaxAmt, 100);
    EXPECT_DOUBLE_EQ(m.header.NoTaxAmt, 0.05);
    EXPECT_DOUBLE_EQ(m.AmountProduct, 100.05);
}

TEST(MixedTax, NegativeLineIsUntaxedAndMakesTheOrderMixed)
{
    Calc po = Order();
    DocumentModel m = Document("I", 7);
    // The -50 line, included at 7 %, carries VAT -3.27 on the line. It still counts as untaxed in
    // the header, so the order is mixed.
    m.lines = {Line(1, 1, 200), Line(2, 1, -50)};
    m.header.DiscRate = {10, 0, 0};
    m.header.DiscAmt = {20, 0, 0};
    po->CalculateAll(m);
    EXPECT_EQ(m.lines[1].TaxTotal, -3.27);
    EXPECT_EQ(po.notices, QStringList{kMixedTax});
    EXPECT_EQ(m.header.DiscRate, (std::array<double, 3>{0, 0, 0}));
    EXPECT_EQ(m.header.DiscAmt, (std::array<double, 3>{0, 0, 0}));
    EXPECT_DOUBLE_EQ(m.header.Total, 150);
    // Only the 200 is taxed. AmountProduct is 200 - 13.08 - 50 = 136.92.
    EXPECT_EQ(m.header.TaxCal, 13.08); // 7 x 200 / 107 = 13.084
    EXPECT_DOUBLE_EQ(m.header.TaxAmt, 200);
    EXPECT_DOUBLE_EQ(m.header.NoTaxAmt, -50);
    EXPECT_NEAR(m.AmountProduct, 136.92, kHair);
}

TEST(MixedTax, ZeroLineAddsNothing)
{
    Calc po = Order();
    DocumentModel m = Document("I", 7);
    // A zero-amount line is neither taxed nor untaxed, so the 10 % discount survives. 180 / 1.07 =
    // 168.22 net and 11.78 VAT.
    m.lines = {Line(1, 1, 200), Line(2, 3, 0)};
    m.header.DiscRate = {10, 0, 0};
    po->CalculateAll(m);
    EXPECT_TRUE(po.notices.isEmpty());
    EXPECT_EQ(m.header.DiscAmt[0], 20.0);
    EXPECT_DOUBLE_EQ(m.header.Total, 180);
    EXPECT_NEAR(m.header.TaxCal, 11.78, kHair); // 180 - 168.22
    EXPECT_DOUBLE_EQ(m.SumDiscount, 20);
    EXPECT_NEAR(m.AmountProduct, 168.22, kHair);
    EXPECT_DOUBLE_EQ(m.header.NoTaxAmt, 0);
}

TEST(MixedTax, NoWarningWithoutDiscounts)
{
    Calc po = Order();
    DocumentModel m = Document("E", 7);
    // The same mixed lines as above, but with no discount there is nothing to clear and no notice
    // is raised.
    m.lines = {Line(1, 1, 100), Line(2, 1, 0.05)};
    po->CalculateAll(m);
    EXPECT_TRUE(po.notices.isEmpty());
    EXPECT_EQ(m.header.Total, 107.05);
}

// --- Hand-typed VAT -------------------------------------------------------------

TEST(HandTypedVat, KeptWhileItDiffersAndClearedWhenTypedBack)
{
    Calc po = Order();
    DocumentModel m = Document("E", 7);
    m.lines = {Line(1, 1, 1000)};
    m.currentLine = 0;
    po->CalculateAll(m);
    ASSERT_EQ(m.header.TaxTotal, 70.0);
    EXPECT_EQ(m.taxAdjustedCaption, kCaption);

    // A hand-typed 71 against the computed 70 sets the flag and the highlight. The caption shows
    // the computed figure.
    m.header.TaxTotal = 71;
    po->TaxTotalChange(m);
    EXPECT_TRUE(m.TaxAdjusted);
    EXPECT_TRUE(m.taxTotalHighlighted);
    EXPECT_EQ(m.taxAdjustedCaption, kCaption + QStringLiteral(" (70.00)"));
    EXPECT_EQ(m.header.Total, 1070.0); // the order keeps the computed VAT in its Total

    // A new quantity recomputes TaxCal to 140 but keeps the typed 71. The caption follows the new
    // computed figure, and Total = 2000 + 140 uses the computed VAT.
    m.lines[0].Quantity = 2;
    po->FieldChanged(m, u"QUANTITY");
    EXPECT_EQ(m.header.TaxCal, 140.0);
    EXPECT_EQ(m.header.TaxTotal, 71.0);
    EXPECT_TRUE(m.TaxAdjusted);
    EXPECT_EQ(m.taxAdjustedCaption, kCaption + QStringLiteral(" (140.00)"));
    EXPECT_EQ(m.header.Total, 2140.0);

    // Typing the computed 140 clears the flag, the highlight and the caption.
    m.header.TaxTotal = 140;
    po->TaxTotalChange(m);
    EXPECT_FALSE(m.TaxAdjusted);
    EXPECT_FALSE(m.taxTotalHighlighted);
    EXPECT_EQ(m.taxAdjustedCaption, kCaption);

    // Once cleared, TaxTotal follows the computed VAT again: 3000 x 7 % = 210.
    m.lines[0].Quantity = 3;
    po->FieldChanged(m, u"QUANTITY");
    EXPECT_EQ(m.header.TaxTotal, 210.0);
}

TEST(HandTypedVat, CaptionGroupsThousands)
{
    Calc po = Order();
    DocumentModel m = Document("E", 7);
    m.lines = {Line(1, 1, 17635.71)};
    po->CalculateAll(m);
    // 17635.71 x 7 % = 1234.4997, which rounds to 1234.50.
    ASSERT_EQ(m.header.TaxCal, 1234.5); // 1234.4997 -> 1234.50
    m.header.TaxTotal = 1234;
    po->TaxTotalChange(m);
    // The bracketed figure uses a thousands separator and two decimals.
    EXPECT_EQ(m.taxAdjustedCaption, kCaption + QStringLiteral(" (1,234.50)"));
}

TEST(HandTypedVat, TheBoxIsAnIndicator)
{
    Calc po = Order();
    DocumentModel m = Document("E", 7);
    m.lines = {Line(1, 1, 1000)};
    po->CalculateAll(m);
    // The box is set as if clicked. TaxAdjustedClick resets it from the typed-versus-computed
    // comparison rather than keeping the click.
    m.TaxAdjusted = true; // clicked
    po->TaxAdjustedClick(m);
    EXPECT_FALSE(m.TaxAdjusted);
    m.header.TaxTotal = 69;
    // 69 differs from the computed 70, so the same click now leaves the box set.
    po->TaxAdjustedClick(m);
    EXPECT_TRUE(m.TaxAdjusted);
}

TEST(HandTypedVat, NewDocumentResetsOnlyTheCaption)
{
    Calc po = Order();
    DocumentModel m = Document("E", 7);
    m.lines = {Line(1, 1, 1000)};
    po->CalculateAll(m);
    m.header.TaxTotal = 71;
    po->TaxTotalChange(m);
    // Starting a new document empties the lines and resets the caption but leaves TaxAdjusted set.
    po->StartNewDocument(m);
    EXPECT_EQ(m.taxAdjustedCaption, kCaption);
    EXPECT_TRUE(m.TaxAdjusted);
    EXPECT_TRUE(m.lines.empty());
}

// --- Case packing -----------------------------------------------------------------

TEST(CasePacking, RoundsUpToWholeCasesOfTwelve)
{
    CountingPacking packing;
    // The case name " 1 " is trimmed to "1" in the unit name.
    packing.products[7] = {QStringLiteral(" 1 "), 12};
    Calc po = Order({}, &packing);
    DocumentModel m = Document("E", 0);
    m.lines = {Line(7, 13, 10)};
    m.currentLine = 0;
    // The mixed-case "Quantity" triggers the same calculation as "QUANTITY" does elsewhere.
    po->FieldChanged(m, u"Quantity");
    const DocumentLine& l = m.lines[0];
    // 13 rounds up to two cases of 12, which is 24: 2 packs and 0 loose pieces. The document pass
    // then follows 24, giving a total of 240.
    EXPECT_EQ(l.Quantity, 24.0);
    EXPECT_EQ(l.PackQnty, 2);
    EXPECT_EQ(l.PcsQnty, 0);
    EXPECT_EQ(l.HeadUnitName, QStringLiteral("1 x 12"));
    EXPECT_EQ(l.Total, 240.0);
    EXPECT_EQ(m.header.Total, 240.0);
}

TEST(CasePacking, OnePieceACaseRoundsToAWholeNumber)
{
    CountingPacking packing;
    // With a case of 1, 2.5 rounds up to 3 whole pieces. These count as pieces, not packs.
    packing.products[7] = {QStringLiteral("6"), 1};
    Calc po = Order({}, &packing);
    DocumentModel m = Document("E", 0);
    m.lines = {Line(7, 2.5, 10)};
    m.currentLine = 0;
    po->FieldChanged(m, u"QUANTITY");
    EXPECT_EQ(m.lines[0].Quantity, 3.0);
    EXPECT_EQ(m.lines[0].PackQnty, 0);
    EXPECT_EQ(m.lines[0].PcsQnty, 3);
    EXPECT_EQ(m.lines[0].HeadUnitName, QStringLiteral("6 x 1"));
    EXPECT_EQ(m.lines[0].Total, 30.0);
}

TEST(CasePacking, WholeCasesStayAndNoPackingLeavesTheLineEmpty)
{
    CountingPacking packing;
    packing.products[7] = {QStringLiteral("2"), 12};
    // Product 8 has a case size of 0, so its quantity is left alone. The unit name is still
    // written, but both counts stay empty.
    packing.products[8] = {QStringLiteral("x"), 0};
    Calc po = Order({}, &packing);
    DocumentModel m = Document("E", 0);
    // Product 9 has no packing entry. Its old name and pack count are cleared.
    DocumentLine unknown = Line(9, 5, 1);
    unknown.HeadUnitName = QStringLiteral("old");
    unknown.PackQnty = 4;
    m.lines = {Line(7, 36, 1), Line(8, 5, 1), unknown};
    po->CalculateAll(m);
    // 36 is already three whole cases, so the quantity stays.
    EXPECT_EQ(m.lines[0].Quantity, 36.0);
    EXPECT_EQ(m.lines[0].PackQnty, 3);
    EXPECT_EQ(m.lines[0].PcsQnty, 0);
    EXPECT_EQ(m.lines[1].Quantity, 5.0);
    EXPECT_EQ(m.lines[1].HeadUnitName, QStringLiteral("x x 0"));
    EXPECT_FALSE(m.lines[1].PackQnty.has_value());
    EXPECT_FALSE(m.lines[1].PcsQnty.has_value());
    EXPECT_EQ(m.lines[2].HeadUnitName, QString());
    EXPECT_FALSE(m.lines[2].PackQnty.has_value());
}

TEST(CasePacking, OneLineCalculationRoundsTheQuantityAfterTheAmounts)
{
    CountingPacking packing;
    packing.products[7] = {QStringLiteral("1"), 12};
    Calc po = Order({}, &packing);
    DocumentModel m = Document("E", 0);
    m.lines = {Line(7, 13, 10)};
    m.currentLine = 0;
    // CalculateDtRecord alone computes the amounts from 13 and only then rounds the quantity to
    // 24.
    po->CalculateDtRecord(m);
    EXPECT_EQ(m.lines[0].Quantity, 24.0);
    EXPECT_EQ(m.lines[0].Total, 130.0); // the next calculation follows 24
}

TEST(CasePacking, ReadsEachProductOncePerCalculation)
{
    CountingPacking packing;
    packing.products[7] = {QStringLiteral("1"), 12};
    Calc po = Order({}, &packing);
    DocumentModel m = Document("E", 0);
    m.lines = {Line(7, 12, 1), Line(7, 24, 1), Line(8, 1, 1), Line(7, 1, 1), Line(8, 2, 1)};
    m.currentLine = 3;
    po->FieldChanged(m, u"PRICE"); // the line, then the document: one operation
    // The line pass and the document pass together form one operation, and each distinct product
    // is read once in it: 2 lookups.
    EXPECT_EQ(packing.lookups, 2);
    po->CalculateAll(m);
    // A separate CalculateAll reads both products again, bringing the count to 4.
    EXPECT_EQ(packing.lookups, 4);
}

// --- Measure ------------------------------------------------------------------------

TEST(Measure, RoundTripAtSixtyBySixty)
{
    Calc po = Order({.ShowMeasure = true});
    const ProductMeasure tile{true, 60, 60};
    DocumentModel m = Document("E", 0);
    m.lines = {Line(1, 10, 100)};
    m.currentLine = 0;
    // QuantityExit sets the area from the quantity: 10 x 0.6 x 0.6 = 3.6.
    po->QuantityExit(m, tile);
    EXPECT_EQ(m.lines[0].QWeightSize, 3.6);
    po->MeasureExit(m, 3.7, tile); // 3.7 x 10000 / 3600 = 10.28 -> 10
    EXPECT_EQ(m.lines[0].Quantity, 10.0);
    EXPECT_EQ(m.lines[0].QWeightSize, 3.6);
    po->CalculateDtRecord(m);
    EXPECT_DOUBLE_EQ(m.lines[0].Total, 360);
}

TEST(Measure, HalvesGoToTheEvenQuantity)
{
    Calc po = Order({.ShowMeasure = true});
    const ProductMeasure square{true, 100, 100};
    DocumentModel m = Document("E", 0);
    m.lines = {Line(1, 1, 1)};
    m.currentLine = 0;
    // 2.5 pieces rounds to the even 2, and 3.5 to the even 4. The area follows the whole pieces.
    po->MeasureExit(m, 2.5, square);
    EXPECT_EQ(m.lines[0].Quantity, 2.0);
    EXPECT_EQ(m.lines[0].QWeightSize, 2.0);
    po->MeasureExit(m, 3.5, square);
    EXPECT_EQ(m.lines[0].Quantity, 4.0);
    EXPECT_EQ(m.lines[0].QWeightSize, 4.0);
}

TEST(Measure, OnlyForAreaPricedGoods)
{
    Calc po = Order({.ShowMeasure = true});
    DocumentModel m = Document("E", 0);
    m.lines = {Line(1, 10, 1)};
    m.currentLine = 0;
    // A product not priced by area gets no measure from the typed 3.7.
    po->MeasureExit(m, 3.7, ProductMeasure{false, 60, 60});
    EXPECT_EQ(m.lines[0].QWeightSize, 0.0);
    po->MeasureExit(m, 3.7, ProductMeasure{true, 0, 60}); // no sizes: the typed measure stays
    EXPECT_EQ(m.lines[0].QWeightSize, 3.7);
    EXPECT_EQ(m.lines[0].Quantity, 10.0);
    // A line of type "S" gets no measure on QuantityExit, even with area-priced sizes.
    m.lines[0].ProductType = QStringLiteral("S");
    m.lines[0].QWeightSize = 0;
    po->QuantityExit(m, ProductMeasure{true, 60, 60});
    EXPECT_EQ(m.lines[0].QWeightSize, 0.0);
}

TEST(Measure, WithoutShowMeasureTheQuantityIsTheBasis)
{
    Calc po = Order();
    DocumentModel m = Document("E", 0);
    DocumentLine l = Line(1, 10, 100);
    l.QWeightSize = 3.6;
    m.lines = {l};
    m.currentLine = 0;
    po->CalculateDtRecord(m);
    // Without ShowMeasure, the 3.6 measure is ignored and the total is 10 x 100.
    EXPECT_EQ(m.lines[0].Total, 1000.0);
    // A measure that rounds to 0.00 is no basis either.
    Calc shown = Order({.ShowMeasure = true});
    // With ShowMeasure on, a measure of 0.004 rounds to 0.00 and is ignored too, so the total
    // stays 1000.
    m.lines[0].QWeightSize = 0.004;
    shown->CalculateDtRecord(m);
    EXPECT_EQ(m.lines[0].Total, 1000.0);
}

// The measure rule every document with a measure keeps (order, receipt, cash
// purchase, requisition): square metres rounded to 3 decimals at 18
// significant digits. The last two areas are ones where 15 digits would
// already round the text of the area up (…x4999… to …x5000…) and give one
// thousandth more.
struct AreaCase {
    // The sizes are such that sizeW x sizeL / 10000 is the area of one piece in square metres.
    double sizeW, sizeL, quantity, area;
};

class AreaOfQuantity : public ::testing::TestWithParam<AreaCase> {};

TEST_P(AreaOfQuantity, SquareMetresToThreeDecimals)
{
    const AreaCase& c = GetParam();
    // Compared exactly, since the result is rounded to 3 decimals.
    EXPECT_EQ(DocumentCalculator::AreaOfQuantity(c.quantity, ProductMeasure{true, c.sizeW, c.sizeL}), c.area);
}

INSTANTIATE_TEST_SUITE_P(Measure, AreaOfQuantity,
                         ::testing::Values(AreaCase{60, 60, 10, 3.6},       // 3.6 exactly
                                           AreaCase{122, 244, 1, 2.977},    // 2.9768 up
                                           AreaCase{33.3, 33.3, 7, 0.776},  // 0.776223 down
                                           AreaCase{10, 10, 0.05, 0.001},   // a half, away from zero
                                           AreaCase{10, 10, -0.05, -0.001}, // a returned half
                                           AreaCase{60, 60, 0, 0},
                                           AreaCase{479.8, 349.7, 768260.33, 12890337.382}, // 15 digits: .383
                                           AreaCase{461.8, 412.2, 627438.51, 11943540.503}  // 15 digits: .504
                                           ));

struct TypedAreaCase {
    // typed is the entered area. quantity and area are the whole pieces and their area expected
    // back.
    double sizeW, sizeL, typed, quantity, area;
};

class QuantityOfArea : public ::testing::TestWithParam<TypedAreaCase> {};

// A typed area becomes whole pieces, and the area follows them; the order's
// measure exit and the receipt's measure editor give the same.
TEST_P(QuantityOfArea, WholePiecesAndTheirArea)
{
    const TypedAreaCase& c = GetParam();
    const ProductMeasure sizes{true, c.sizeW, c.sizeL};
    // The static conversion and the calculator's MeasureExit must give the same quantity.
    EXPECT_EQ(DocumentCalculator::QuantityOfArea(c.typed, sizes), c.quantity);
    Calc po = Order({.ShowMeasure = true});
    DocumentModel m = Document("E", 0);
    m.lines = {Line(1, 1, 1)};
    m.currentLine = 0;
    po->MeasureExit(m, c.typed, sizes);
    EXPECT_EQ(m.lines[0].Quantity, c.quantity);
    // The stored area is pieces x piece area, not the typed value. For example, 3 sheets x 2.9768
    // = 8.9304, which rounds to 8.93.
    EXPECT_EQ(m.lines[0].QWeightSize, c.area);
}

INSTANTIATE_TEST_SUITE_P(Measure, QuantityOfArea,
                         ::testing::Values(TypedAreaCase{60, 60, 3.7, 10, 3.6},  // 10.28 pieces
                                           TypedAreaCase{122, 244, 10, 3, 8.93}, // 3.36 sheets: 8.9304
                                           TypedAreaCase{100, 100, 2.5, 2, 2},   // a half: to the even number
                                           TypedAreaCase{100, 100, 3.5, 4, 4},
                                           TypedAreaCase{60, 60, 0.1, 0, 0}, // under half a tile
                                           // 0.9 / 0.36 is 2.5 in decimals, but the double nearest
                                           // 0.9 lies above it and the division is in extended precision
                                           TypedAreaCase{60, 60, 0.9, 3, 1.08}));

// --- Laotax and excise from the product -------------------------------------------------

// A requisition line taken onto an order: the product's percents of the price
// per unit, rounded to satang, then the line amounts by the quantity.
TEST(ProductTaxes, PercentsOfThePricePerUnitThenTheQuantity)
{
    Calc po = Order();
    DocumentLine l = Line(1, 3, 123.45);
    // Laotax 7 % of 123.45 and excise 2.5 % of it, each rounded per unit and then multiplied by
    // the quantity 3.
    po->ProductTaxes(l, {7, 2.5});
    EXPECT_EQ(l.LaotaxUom, 8.64);    // 8.6415
    EXPECT_EQ(l.ExciseTaxUom, 3.09); // 3.08625
    EXPECT_DOUBLE_EQ(l.Laotax, 25.92);
    EXPECT_DOUBLE_EQ(l.ExciseTax, 9.27);
    DocumentLine half = Line(1, 2, 10.5);
    po->ProductTaxes(half, {5, 0});
    EXPECT_EQ(half.LaotaxUom, 0.53); // 0.525: a half goes up
    EXPECT_DOUBLE_EQ(half.Laotax, 1.06);
    EXPECT_EQ(half.ExciseTaxUom, 0.0);
    EXPECT_EQ(half.ExciseTax, 0.0);
    DocumentLine unpriced = Line(1, 2, std::nullopt);
    // A line without a price gets zero per-unit taxes.
    po->ProductTaxes(unpriced, {7, 7});
    EXPECT_EQ(unpriced.LaotaxUom, 0.0);
    EXPECT_EQ(unpriced.Laotax, 0.0);
    // The document calculation keeps the per-unit figures and follows a new quantity.
    DocumentModel m = Document("E", 0);
    m.lines = {l};
    // A new quantity of 5 reuses the stored 8.64 and 3.09 per unit: 43.2 and 15.45.
    m.lines[0].Quantity = 5;
    m.currentLine = 0;
    po->CalculateAll(m);
    EXPECT_EQ(m.lines[0].LaotaxUom, 8.64);
    EXPECT_DOUBLE_EQ(m.lines[0].Laotax, 43.2);
    EXPECT_DOUBLE_EQ(m.lines[0].ExciseTax, 15.45);
}

TEST(ProductTaxes, OnlyTheKindsWithLaotaxAndExcise)
{
    for (DocumentKind k : {DocumentKind::Requisition, DocumentKind::PurchaseOrder, DocumentKind::GoodsReceipt,
                           DocumentKind::CashPurchase, DocumentKind::GoodsReturn, DocumentKind::VendorCreditNote,
                           DocumentKind::VendorDebitNote}) {
        // Only the order, the receipt and the cash purchase carry Laotax and excise.
        const bool taxed = k == DocumentKind::PurchaseOrder || k == DocumentKind::GoodsReceipt
            || k == DocumentKind::CashPurchase;
        EXPECT_EQ(PolicyFor(k).laotaxAndExcise, taxed) << PolicyFor(k).window;
        Calc c(k);
        DocumentLine l = Line(1, 3, 100);
        c->ProductTaxes(l, {7, 2});
        // 7 % of 100 is 7 per unit. Excise is 2 % x 3 units = 6.
        EXPECT_EQ(l.LaotaxUom, taxed ? 7.0 : 0.0) << PolicyFor(k).window;
        EXPECT_EQ(l.ExciseTax, taxed ? 6.0 : 0.0) << PolicyFor(k).window;
    }
}

// --- Typed line total -----------------------------------------------------------------

TEST(TypedTotal, PriceZeroTakesThePriceFromTheTotal)
{
    Calc po = Order();
    DocumentModel m = Document("E", 0);
    m.lines = {Line(1, 3, 0, "")};
    m.currentLine = 0;
    po->CalculateAll(m);
    EXPECT_TRUE(po->LineTotalEditable(m.lines[0]));
    po->TotalEnter(m);
    m.lines[0].Total = 100;
    po->TotalExit(m);
    // 100 / 3 is stored to 6 decimals. The discount text becomes "0" and the total becomes
    // 33.333333 x 3.
    EXPECT_EQ(*m.lines[0].Price, 33.333333);
    EXPECT_EQ(m.lines[0].Discount, QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(m.lines[0].Total, 99.999999);
    EXPECT_DOUBLE_EQ(m.header.Total, 100.0); // 99.999999 rounded in "E" mode
}

TEST(TypedTotal, EmptyPriceCountsAsZero)
{
    Calc po = Order();
    DocumentModel m = Document("E", 0);
    m.lines = {Line(1, 4, std::nullopt, "5%")};
    m.currentLine = 0;
    // Quantity 4 and a typed total of 50 give price 12.5. The "5%" discount is replaced by "0".
    po->ReCalculatePrice(m, 4, 50);
    EXPECT_EQ(*m.lines[0].Price, 12.5);
    EXPECT_EQ(m.lines[0].Discount, QStringLiteral("0"));
    EXPECT_EQ(m.lines[0].Total, 50.0);
}

TEST(TypedTotal, PricedLineDoesNotKeepTheTypedTotal)
{
    Calc po = Order();
    DocumentModel m = Document("E", 0);
    m.lines = {Line(1, 3, 5)};
    m.currentLine = 0;
    po->CalculateAll(m);
    EXPECT_FALSE(po->LineTotalEditable(m.lines[0]));
    po->TotalEnter(m);
    m.lines[0].Total = 12;
    // The typed 12 stays in Total but the price stays 5.
    po->TotalExit(m);
    EXPECT_EQ(*m.lines[0].Price, 5.0);
    EXPECT_EQ(m.lines[0].Discount, QString());
    EXPECT_EQ(m.lines[0].Total, 12.0);
    // The next document calculation restores 3 x 5 = 15.
    po->CalculateAll(m);
    EXPECT_EQ(m.lines[0].Total, 15.0);
}

TEST(TypedTotal, NothingForZeroQuantityOrAnUnchangedTotal)
{
    Calc po = Order();
    DocumentModel m = Document("E", 0);
    m.lines = {Line(1, 0, 0)};
    m.currentLine = 0;
    // A zero quantity changes neither the price nor the discount.
    po->ReCalculatePrice(m, 0, 100);
    EXPECT_EQ(*m.lines[0].Price, 0.0);
    EXPECT_EQ(m.lines[0].Discount, QString());
    m.lines[0].Quantity = 2;
    po->TotalEnter(m);
    // With the total unchanged between enter and exit, the discount stays empty.
    po->TotalExit(m); // Total not changed
    EXPECT_EQ(m.lines[0].Discount, QString());
}

// --- Delivery cost ----------------------------------------------------------------------

TEST(DeliveryCost, SpreadsOverTheVatFreeTotal)
{
    Calc po = Order();
    DocumentModel m = Document("I", 7);
    // The lines are 642 and 428, included at 7 %: 1070 in all, of which 1000 is VAT-free.
    m.lines = {Line(1, 2, 321), Line(2, 4, 107)};
    m.currentLine = 0;
    po->CalculateAll(m);
    ASSERT_DOUBLE_EQ(m.header.Total, 1070);
    ASSERT_NEAR(m.header.TaxTotal, 70, kHair);
    m.header.DeliveryCost = 100;
    EXPECT_TRUE(po->DeliveryCostExit(m));
    // The shares use the line totals with VAT against 1000: 64.2 and 42.8.
    EXPECT_NEAR(m.lines[0].DeliveryCost, 64.2, kHair);
    EXPECT_NEAR(m.lines[0].DeliveryCostUom, 32.1, kHair);
    EXPECT_NEAR(m.lines[1].DeliveryCost, 42.8, kHair);
    EXPECT_NEAR(m.lines[1].DeliveryCostUom, 10.7, kHair);
    // The shares use totals with VAT against the VAT-free 1000, so they add up to 107 rather than
    // the 100 typed.
    EXPECT_NEAR(m.footer.DeliveryCost, 107, kHair);
    EXPECT_TRUE(po.notices.isEmpty());
}

TEST(DeliveryCost, LimitIsFifteenPercentOfTheTotal)
{
    Calc po = Order();
    DocumentModel m = Document("E", 7);
    m.lines = {Line(1, 2, 500)};
    m.currentLine = 0;
    po->CalculateAll(m);
    ASSERT_EQ(m.header.Total, 1070.0);
    // The limit is 15 % of 1070 = 160.5. It is inclusive; one satang more fails.
    m.header.DeliveryCost = 160.5;
    EXPECT_TRUE(po->DeliveryCostWithinLimit(m.header));
    m.header.DeliveryCost = 160.51;
    EXPECT_FALSE(po->DeliveryCostWithinLimit(m.header));
    EXPECT_FALSE(po->DeliveryCostExit(m));
    EXPECT_EQ(po.notices, QStringList{kDeliveryLimit});
    EXPECT_EQ(m.lines[0].DeliveryCost, 0.0);
}

TEST(DeliveryCost, NothingToShareWithoutAVatFreeTotal)
{
    Calc po = Order();
    DocumentModel m = Document("E", 7);
    m.lines = {Line(1, 0, 0)};
    m.lines[0].DeliveryCost = 9;
    m.lines[0].DeliveryCostUom = 9;
    // With no VAT-free total to divide by, the button zeroes the old shares.
    po->BCalCostClick(m);
    EXPECT_EQ(m.lines[0].DeliveryCost, 0.0);
    EXPECT_EQ(m.lines[0].DeliveryCostUom, 0.0);
}

// --- Document walk, VAT code, currency, opening ----------------------------------------

TEST(PurchaseOrderDocument, RenumbersAndSumsTheFooter)
{
    Calc po = Order();
    DocumentModel m = Document("E", 7);
    DocumentLine a = Line(1, 2.7, 10);
    a.LaotaxUom = 1.5;
    DocumentLine b = Line(2, 3, 10);
    b.RecNo = 9;
    m.lines = {a, b};
    po->CalculateAll(m);
    EXPECT_EQ(m.lines[0].RecNo, 1);
    EXPECT_EQ(m.lines[1].RecNo, 2);
    EXPECT_EQ(m.footer.Quantity, 5.0); // 2 + 3
    // Laotax uses the unrounded quantity: 1.5 x 2.7 = 4.05.
    EXPECT_DOUBLE_EQ(m.footer.Laotax, 4.05);
    EXPECT_EQ(m.footer.DeliveryCost, 0.0);
}

TEST(PurchaseOrderDocument, VatCodeChangeReachesEveryLine)
{
    Calc po = Order();
    DocumentModel m = Document("E", 7);
    m.lines = {Line(1, 1, 100), Line(2, 1, 200)};
    po->CalculateAll(m);
    ASSERT_EQ(m.header.Total, 321.0);
    // The new code and rate reach every line. TaxCodeExit then recalculates: 300 x 1.10 = 330.
    po->TaxCodeChange(m, 5, 10.0);
    EXPECT_EQ(m.lines[1].TaxCode, 5);
    EXPECT_EQ(m.lines[1].TaxRate, 10.0);
    EXPECT_TRUE(po->TaxCodeExit(m));
    EXPECT_EQ(m.header.Total, 330.0);
    EXPECT_EQ(m.header.TaxCal, 30.0);

    // An unknown code gives rate 0. Switching to included VAT then leaves 300 untaxed.
    po->TaxCodeChange(m, 77, std::nullopt); // not found: rate 0
    EXPECT_EQ(m.lines[0].TaxRate, 0.0);
    m.header.Price_IE = QStringLiteral("I");
    EXPECT_TRUE(po->PriceIEChange(m));
    EXPECT_EQ(m.header.Total, 300.0);
    EXPECT_DOUBLE_EQ(m.header.NoTaxAmt, 300);

    DocumentModel empty = Document("E", 7);
    // With no lines there is nothing to recalculate, and the exit reports false.
    EXPECT_FALSE(po->TaxCodeExit(empty));
}

TEST(PurchaseOrderDocument, OtherFieldsDoNotCalculate)
{
    Calc po = Order();
    DocumentModel m = Document("E", 7);
    m.lines = {Line(1, 1, 100)};
    m.currentLine = 0;
    // A field outside the calculation returns false and leaves the header total at 0.
    EXPECT_FALSE(po->FieldChanged(m, u"MEMOLINE"));
    EXPECT_EQ(m.header.Total, 0.0);
    // ExciseTaxUom triggers a full calculation: 100 x 1.07.
    EXPECT_TRUE(po->FieldChanged(m, u"ExciseTaxUom"));
    EXPECT_EQ(m.header.Total, 107.0);
}

TEST(Currency, MainCurrencyAndOthers)
{
    Calc po = Order({.MainCurrencyId = 1});
    DocumentHeader h;
    h.CurrencyId = 1;
    h.Rate = 30;
    h.Scrap = 2;
    // In the main currency (id 1), rate, scrap and part become 1, 0 and 0, whatever purchase rate
    // is offered.
    po->MainCurrencyCloseUp(h, PurchaseRate{35.5, 0.2, 0.1});
    EXPECT_EQ(h.Rate, 1.0);
    EXPECT_EQ(h.Scrap, 0.0);
    EXPECT_EQ(h.Part, 0.0);
    h.CurrencyId = 2;
    // Any other currency takes the offered rate. With no rate found, the rate becomes 0.
    po->MainCurrencyCloseUp(h, PurchaseRate{35.5, 0.2, 0.1});
    EXPECT_EQ(h.Rate, 35.5);
    EXPECT_EQ(h.Scrap, 0.2);
    EXPECT_EQ(h.Part, 0.1);
    po->MainCurrencyCloseUp(h, std::nullopt);
    EXPECT_EQ(h.Rate, 0.0);
}

TEST(OpenStoredOrder, RecalculatesEveryLineThenTheDocument)
{
    Calc po = Order({.MainCurrencyId = 3});
    DocumentModel m = Document("I", 7);
    DocumentLine a = TaxedLine(1, 1, 107, 7);
    // An empty product type becomes "P", and "S" is kept.
    a.ProductType = QString();
    // The stored Total of 1 is recomputed to 107.
    a.Total = 1;
    DocumentLine b = TaxedLine(2, 2, 107, 7);
    b.ProductType = QStringLiteral("S");
    m.lines = {a, b};
    // The stored 21 equals the recomputed 321 - 300, so no hand-typed VAT is flagged.
    m.header.TaxTotal = 21; // as stored, the computed value
    po->OpenStoredDocument(m);
    EXPECT_EQ(m.lines[0].ProductType, QStringLiteral("P"));
    EXPECT_EQ(m.lines[1].ProductType, QStringLiteral("S"));
    EXPECT_EQ(m.lines[0].Total, 107.0);
    EXPECT_EQ(m.lines[0].ProductAmount, 100.0);
    EXPECT_EQ(m.lines[1].TaxTotal, 14.0);
    EXPECT_EQ(m.header.Total, 321.0);
    EXPECT_EQ(m.header.TaxCal, 21.0); // 321 - 300
    EXPECT_EQ(m.header.TaxTotal, 21.0);
    EXPECT_FALSE(m.TaxAdjusted);
    EXPECT_EQ(m.taxAdjustedCaption, kCaption);
    // This header gets the main currency 3 at rate 1. The header in HandTypedVatSurvivesReopening,
    // set to currency 2, keeps its rate of 35.
    EXPECT_EQ(m.header.CurrencyId, 3);
    EXPECT_EQ(m.header.Rate, 1.0);
}

TEST(OpenStoredOrder, NumbersCompareExactlyOnTheOrder)
{
    // With VAT included TaxCal is Total less a rounded amount and is not
    // rounded itself: 207 - 193.46 is not the double nearest 13.54, so the
    // order (which compares numbers) takes a typed 13.54 as an adjustment.
    Calc po = Order();
    DocumentModel m = Document("I", 7);
    m.lines = {Line(1, 1, 100), Line(2, 1, 107)};
    po->CalculateAll(m);
    EXPECT_NEAR(m.header.TaxCal, 13.54, kHair);
    m.header.TaxTotal = 13.54;
    // The order compares doubles, so the typed 13.54 counts as a change.
    po->TaxTotalChange(m);
    EXPECT_TRUE(m.TaxAdjusted);
    EXPECT_EQ(m.taxAdjustedCaption, kCaption + QStringLiteral(" (13.54)"));
}

TEST(OpenStoredOrder, HandTypedVatSurvivesReopening)
{
    Calc po = Order();
    DocumentModel m = Document("E", 7);
    m.header.CurrencyId = 2;
    m.header.Rate = 35;
    m.lines = {TaxedLine(1, 1, 1000, 7)};
    // 71 differs from the recomputed 70, so reopening flags it, keeps it and shows 70.00 in the
    // caption.
    m.header.TaxTotal = 71; // typed by hand before saving
    po->OpenStoredDocument(m);
    EXPECT_EQ(m.header.TaxCal, 70.0);
    EXPECT_EQ(m.header.TaxTotal, 71.0);
    EXPECT_TRUE(m.TaxAdjusted);
    EXPECT_EQ(m.taxAdjustedCaption, kCaption + QStringLiteral(" (70.00)"));
    EXPECT_EQ(m.header.Total, 1070.0);
    EXPECT_EQ(m.header.CurrencyId, 2);
    EXPECT_EQ(m.header.Rate, 35.0);
}

} // namespace
