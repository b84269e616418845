/*
 * Computes a document's money, following the switches of a DocumentPolicy: line totals, discounts,
 * VAT, header sums and the hand-typed VAT indicator. Each public entry point builds a short-lived
 * Run over the DocumentModel. A Run caches packing per product for that one operation and carries
 * both the line step (calculateLine and lineAmounts) and the document step (calculateAll, which
 * recalculates every line before summing into the header). Editing entry points such as
 * FieldChanged and ReCalculatePrice recalculate the current line and then the whole document.
 * taxTotalChange compares the header's TaxTotal with the computed TaxCal, may adjust Total, and
 * can call calculateAll again.
 */
#include "framework/arithmetic/DocumentCalculator.h"

#include "framework/arithmetic/DiscountText.h"
#include "framework/arithmetic/RoundDecimal.h"
#include "platform/os/Errors.h"

#include <cmath>
#include <unordered_map>
#include <utility>

namespace meridox::arithmetic {

namespace {

using LD = long double;

double D(LD v) { return static_cast<double>(v); }

// Money amounts are rounded to two decimals through RoundDecimal.
double Money(LD v) { return RoundDecimal(v, 2, 18); }

QString Caption() { return QString::fromUtf16(kTaxAdjustedCaption); }

// Laotax and excise of a line from their amounts per unit: always the
// Quantity, also in measure mode; not rounded.
void LineTaxAmounts(DocumentLine& line)
{
    // The per-unit amounts are multiplied by Quantity even when the price basis is the measure.
    line.Laotax = D(static_cast<LD>(line.LaotaxUom) * line.Quantity);
    line.ExciseTax = D(static_cast<LD>(line.ExciseTaxUom) * line.Quantity);
}

// The three bill discounts in cascade: each one with a rate applies to what
// the earlier ones left; one with rate 0 keeps its typed amount.
double CascadeDiscounts(DocumentHeader& h, bool round, double x)
{
    // For x = 1000 with rates 10, 0 and 5 and a typed DiscAmt[1] of 20: the first discount is 100,
    // the second keeps its 20, the third is (1000 - 100 - 20) * 5 / 100 = 44, and the function
    // returns 836.
    for (size_t k = 0; k < 3; ++k) {
        if (h.DiscRate[k] == 0)
            continue;
        LD rest = x;
        for (size_t j = 0; j < k; ++j)
            rest -= h.DiscAmt[j];
        const LD amount = rest * h.DiscRate[k] / 100;
        h.DiscAmt[k] = round ? Money(amount) : D(amount);
    }
    return D(static_cast<LD>(x) - h.DiscAmt[0] - h.DiscAmt[1] - h.DiscAmt[2]);
}

// What the line calculation needs of a product's packing, prepared once per
// product and operation.
struct CachedPacking {
    // found stays false when no packing source is set or the source has nothing for the product.
    bool found = false;
    QString headUnitName;
    int pcsCase = 0;
};

} // namespace

// One operation on one document: the model, and the packing read so far.
class DocumentCalculator::Run {
public:
    // Run holds references only, so it must not outlive the calculator or the document it was
    // built over.
    Run(const DocumentCalculator& calc, DocumentModel& doc)
        : c(calc), p(calc.m_policy), doc(doc), h(doc.header)
    {
    }

    void calculateLine(size_t index);
    void lineAmounts(DocumentLine& line, double taxRate, double price) const;
    double calDiscount(double x);
    void calculateAll();
    void taxTotalChange();
    bool taxTotalDiffers() const;
    void reCalculatePrice(double quantity, double total);
    void calculateCurrent();

private:
    double basis(const DocumentLine& line) const;
    void casePacking(DocumentLine& line);
    const CachedPacking& packing(int product);

    const DocumentCalculator& c;
    const DocumentPolicy& p;
    DocumentModel& doc;
    DocumentHeader& h;
    // The cache lives only as long as this Run, so each operation sees the packing as it is now.
    std::unordered_map<int, CachedPacking> m_packing;
};

double DocumentCalculator::Run::basis(const DocumentLine& line) const
{
    // The measure replaces Quantity only when the policy and the options both allow it and the
    // measure is non-zero after rounding to cents. A measure of 0.004 therefore falls back to
    // Quantity.
    if (p.measureBasis && c.m_options.ShowMeasure && RoundDecimal(line.QWeightSize, 2, 15) != 0)
        return line.QWeightSize;
    return line.Quantity;
}

// Total, DiscountAmt, ProductAmount and TaxTotal of a line. Raises
// ConversionError before writing anything when the discount text is malformed
// or takes more than the line's amount (a date typed as "31/02/2025" reads as
// 31 %, 2 % and 2025 off, and would leave the line, and the bill, below zero).
void DocumentCalculator::Run::lineAmounts(DocumentLine& line, double taxRate, double price) const
{
    const LD gross = static_cast<LD>(price) * basis(line);
    const double total = ApplyDiscountText(line.Discount, D(gross));
    // The check applies only when gross is not negative, so return lines with negative amounts are
    // never refused. The -0.005 margin lets rounding residue below half a cent pass. Gross 100
    // with discount "150" gives -50 and throws.
    if (gross >= 0 && total < -0.005)
        throw ConversionError(DiscountTooLargeMessage(line.Discount, D(gross)));
    line.Total = total;
    // With price 3.333, quantity 3 and discount "10%": gross is 9.999 and total 8.9991.
    // RoundedGross gives 10.00 - 8.9991 = 1.0009, and the other rule gives 0.9999.
    line.DiscountAmt = p.discountAmt == DiscountAmtRule::RoundedGross ? D(RoundDecimal(gross, 2, 15) - static_cast<LD>(total))
                                                                      : D(gross - total);
    const LD t = total;
    // The header's rate decides whether the document carries VAT at all; the
    // line's own rate is the one applied (a line's rate alone never puts VAT
    // on a document without it).
    const bool vat = h.TaxRate > 0;
    if (!h.pricesExcludeVat()) {
        if (vat) {
            // When prices include VAT, the total is split: total 110 at rate 10 gives
            // ProductAmount 100 and TaxTotal 10.
            line.ProductAmount = Money(t * 100 / (taxRate + 100.0L));
            line.TaxTotal = Money(t * taxRate / (taxRate + 100.0L));
        } else {
            line.ProductAmount = total;
            line.TaxTotal = 0;
        }
    } else {
        line.ProductAmount = total;
        // When prices exclude VAT, VAT is added on top: total 100 at rate 10 gives TaxTotal 10 and
        // leaves ProductAmount at 100.
        line.TaxTotal = vat ? Money(t * (taxRate / 100.0L)) : 0.0;
    }
}

const CachedPacking& DocumentCalculator::Run::packing(int product)
{
    // The entry is created on the first request, so the source is asked at most once per product
    // per Run, even when it returns nothing.
    auto [it, inserted] = m_packing.try_emplace(product);
    if (inserted && c.m_packing) {
        if (const auto pk = c.m_packing->packing(product)) {
            it->second.found = true;
            it->second.headUnitName = pk->MinOrderPack.trimmed() + QStringLiteral(" x ") + QString::number(pk->MinOrderPcsCase);
            it->second.pcsCase = pk->MinOrderPcsCase;
        }
    }
    return it->second;
}

void DocumentCalculator::Run::casePacking(DocumentLine& line)
{
    const CachedPacking& pk = packing(line.Product);
    if (!pk.found) {
        line.HeadUnitName.clear();
        line.PackQnty.reset();
        line.PcsQnty.reset();
        return;
    }
    line.HeadUnitName = pk.headUnitName;
    const int perCase = pk.pcsCase;
    // A packing with no pieces per case keeps the unit name but gives no case and piece split.
    if (perCase < 1) {
        line.PackQnty.reset();
        line.PcsQnty.reset();
        return;
    }
    const LD cases = static_cast<LD>(line.Quantity) / perCase;
    // Quantity is rounded up to whole cases: 12 per case and 13 ordered gives 24, so PackQnty is 2
    // and PcsQnty 0. This runs after lineAmounts, so the raised Quantity reaches Total on the
    // line's next calculation.
    if (cases != std::trunc(cases))
        line.Quantity = D((std::trunc(cases) + 1) * perCase);
    if (perCase == 1) {
        line.PackQnty = 0;
        line.PcsQnty = static_cast<long long>(std::trunc(line.Quantity));
    } else {
        const long long packs = static_cast<long long>(std::trunc(static_cast<LD>(line.Quantity) / perCase));
        line.PackQnty = packs;
        line.PcsQnty = static_cast<long long>(std::trunc(static_cast<LD>(line.Quantity) - static_cast<LD>(packs) * perCase));
    }
}

void DocumentCalculator::Run::calculateLine(size_t index)
{
    DocumentLine& line = doc.lines[index];
    // A line without a product is left exactly as it is and adds nothing to the sums.
    if (line.Product <= 0)
        return;
    const double price = line.Price.value_or(0.0);
    const double taxRate = p.copyHeaderTax ? h.TaxRate : line.TaxRate;
    lineAmounts(line, taxRate, price); // the only step that can fail: nothing is written before it
    if (p.copyHeaderTax) {
        line.TaxCode = h.TaxCode;
        line.TaxRate = h.TaxRate;
    }
    // The price is written back, so a missing price becomes 0 on every calculated line.
    line.Price = price;
    if (p.laotaxAndExcise)
        LineTaxAmounts(line);
    if (p.casePacking)
        casePacking(line);
}

void DocumentCalculator::Run::calculateCurrent()
{
    if (doc.current())
        calculateLine(static_cast<size_t>(doc.currentLine));
}

double DocumentCalculator::Run::calDiscount(double x)
{
    return CascadeDiscounts(h, p.roundBillDiscounts, x);
}

void DocumentCalculator::Run::calculateAll()
{
    const bool excluded = h.pricesExcludeVat();
    // Under this rule the current line is calculated once more before the loop calculates every
    // line.
    if (p.recalculation == LineRecalculation::CurrentLineThenEveryLine)
        calculateCurrent();

    // The sums are gathered first; the header is written only once every line
    // has been calculated, so a failing line leaves the header as it was.
    double taxable = 0;    // p
    double untaxed = 0;    // q
    FooterSums footer;
    for (size_t i = 0; i < doc.lines.size(); ++i) {
        calculateLine(i);
        DocumentLine& line = doc.lines[i];
        if (p.recNoColumn)
            line.RecNo = static_cast<int>(i) + 1;
        // Depending on the rule, a line is taxable either by its rate or by the VAT it actually
        // carries.
        const bool isTaxable = p.taxable == TaxableRule::LineTaxRate ? line.TaxRate > 0 : line.TaxTotal > 0;
        (isTaxable ? taxable : untaxed) += excluded ? line.ProductAmount : line.Total;
        if (p.footerSums) {
            // Footer quantities are summed without their fractions.
            footer.Quantity += std::trunc(line.Quantity);
            footer.Laotax += line.Laotax;
            footer.DeliveryCost += line.DeliveryCost;
        }
        // The second pass comes after this line's values were added, so the sums use the first
        // pass.
        if (p.recalculation == LineRecalculation::EveryLineTwice)
            calculateLine(i);
    }
    doc.footer = footer;

    const LD rate = h.TaxRate;
    double sumDiscount = 0;
    const auto clearDiscounts = [this] {
        h.DiscRate = {};
        h.DiscAmt = {};
    };
    const auto discountSum = [this] { return D(static_cast<LD>(h.DiscAmt[0]) + h.DiscAmt[1] + h.DiscAmt[2]); };

    // Bill discounts need all lines taxable or all non-taxable.
    if (rate > 0 && taxable != 0 && untaxed != 0 && discountSum() > 0) {
        // A notice goes out only when a sink was given. The discounts are cleared either way.
        if (c.m_notices)
            c.m_notices(QString::fromUtf16(kMixedTaxMessage));
        clearDiscounts();
    }
    // The prepaid amount comes off the taxable sum when there is one, otherwise off the untaxed
    // sum.
    if (p.deposit) {
        if (taxable > 0)
            taxable = D(static_cast<LD>(taxable) - h.PrePaidAmount);
        else
            untaxed = D(static_cast<LD>(untaxed) - h.PrePaidAmount);
    }

    const bool mixed = taxable != 0 && untaxed != 0;
    const LD pSum = taxable;
    const LD qSum = untaxed;
    double total = 0;
    double taxCal = 0;
    double amountProduct = 0;
    if (!excluded) {
        // A mixed document takes no bill discount. VAT is taken from the taxable part only: 1100
        // at rate 10 gives 100.
        if (mixed) {
            clearDiscounts();
            total = D(pSum + qSum);
            taxCal = Money(rate * pSum / (rate + 100));
        } else if (taxable > 0) {
            total = D(calDiscount(taxable) + qSum);
            sumDiscount = discountSum();
            taxCal = D(total - static_cast<LD>(Money(static_cast<LD>(total) * 100 / (rate + 100))));
        } else {
            total = calDiscount(untaxed);
            sumDiscount = discountSum();
        }
        // The product amount is what remains after taking the discounts and the VAT out of both
        // sums.
        amountProduct = D(pSum + qSum - sumDiscount - taxCal);
    } else {
        // Only this branch rounds the total, and only when the policy asks for it.
        const auto totalOf = [this](LD v) { return p.roundExcludedTotal ? Money(v) : D(v); };
        if (mixed) {
            // VAT is added to the taxable part alone: taxable 1000 and untaxed 200 at rate 10 give
            // 1300.
            total = totalOf((rate + 100) * pSum / 100 + qSum);
            clearDiscounts();
        } else if (taxable > 0) {
            total = totalOf(static_cast<LD>(calDiscount(taxable)) * (rate + 100) / 100 + qSum);
        } else {
            // In this branch pSum is zero or negative and still takes its VAT share.
            total = totalOf(static_cast<LD>(calDiscount(untaxed)) + (rate + 100) * pSum / 100);
        }
        sumDiscount = discountSum();
        // VAT is charged on the taxable sum after the bill discounts.
        if (taxable > 0)
            taxCal = Money((pSum - sumDiscount) * rate / 100);
        amountProduct = D(pSum + qSum - sumDiscount);
    }

    // The header is written only here, after every line has been calculated.
    h.TaxAmt = taxable;
    h.NoTaxAmt = untaxed;
    h.TaxCal = taxCal;
    h.Total = total;
    // computedTotal keeps the calculated total, so AdjustComputedTotal can rebuild Total from it
    // however often it runs.
    doc.computedTotal = total;
    doc.SumDiscount = sumDiscount;
    doc.AmountProduct = amountProduct;
    // A hand-typed VAT is kept and checked. Otherwise TaxTotal simply follows the computed VAT.
    if (doc.TaxAdjusted)
        taxTotalChange();
    else
        h.TaxTotal = h.TaxCal;
}

bool DocumentCalculator::Run::taxTotalDiffers() const
{
    // The Indicator rule compares the exact values. The other rules compare the formatted text, so
    // two values that format alike count as equal.
    if (p.handTypedVat == HandTypedVatRule::Indicator)
        return h.TaxTotal != h.TaxCal;
    return FloatText(h.TaxTotal) != FloatText(h.TaxCal);
}

void DocumentCalculator::Run::taxTotalChange()
{
    if (taxTotalDiffers()) {
        doc.taxAdjustedCaption = Caption() + QStringLiteral(" (") + MoneyText(h.TaxCal) + QStringLiteral(")");
        doc.TaxAdjusted = true;
        doc.taxTotalHighlighted = true;
        switch (p.handTypedVat) {
        case HandTypedVatRule::Indicator:
            break;
        case HandTypedVatRule::AdjustComputedTotal:
            // With computedTotal 1100, TaxCal 100 and a typed TaxTotal of 90, Total becomes 1090.
            // The next call starts again from 1100, so the change never builds up.
            h.Total = D(static_cast<LD>(doc.computedTotal) - h.TaxCal + h.TaxTotal);
            break;
        case HandTypedVatRule::AdjustTotalWhileUnsaved:
            // Only an unsaved document (Id 0) has its current Total shifted by the difference.
            if (h.Id == 0)
                h.Total = D(static_cast<LD>(h.Total) - h.TaxCal + h.TaxTotal);
            break;
        }
        return;
    }
    doc.taxAdjustedCaption = Caption();
    doc.TaxAdjusted = false;
    doc.taxTotalHighlighted = false;
    // calculateAll restores Total. TaxAdjusted is now false, so that call sets TaxTotal to TaxCal
    // and does not come back here.
    if (p.handTypedVat == HandTypedVatRule::AdjustComputedTotal)
        calculateAll();
}

void DocumentCalculator::Run::reCalculatePrice(double quantity, double total)
{
    DocumentLine* line = doc.current();
    // A zero quantity returns before any division by it.
    if (!line || quantity == 0)
        return;
    const double price = line->Price.value_or(0.0);
    switch (p.typedTotal) {
    case TypedTotalRule::NotOffered:
        return;
    case TypedTotalRule::PriceFromTotal: {
        // This rule derives a price only for a line without a positive price.
        if (price > 0)
            return;
        if (line->Discount.isEmpty())
            line->Discount = QStringLiteral("0");
        const double newPrice = RoundDecimal(static_cast<LD>(total) / quantity, 6, 15);
        // Nothing is written or recalculated when the discount and the price already match.
        if (line->Discount == u"0" && line->Price && *line->Price == newPrice)
            return;
        line->Discount = QStringLiteral("0");
        line->Price = newPrice;
        break;
    }
    case TypedTotalRule::PriceAndDiscountAmount: {
        // The price is rounded to three decimals and raised by 0.01 when the rounded gross falls
        // short of the typed total. The leftover of price times quantity over the total becomes a
        // plain-amount discount.
        double newPrice = RoundDecimal(static_cast<LD>(total) / quantity, 3, 15);
        if (RoundDecimal(static_cast<LD>(newPrice) * quantity, 2, 15) < total)
            newPrice = RoundDecimal(static_cast<LD>(newPrice) + 0.01L, 3, 15);
        const double remainder = RoundDecimal(static_cast<LD>(newPrice) * quantity - total, 2, 15);
        line->Price = newPrice;
        line->Discount = FloatText(remainder);
        break;
    }
    case TypedTotalRule::DiscountOrPrice: {
        const double gross = RoundDecimal(static_cast<LD>(price) * basis(*line), 2, 15);
        // With price 10 and quantity 5, the gross is 50. A typed 45 becomes discount "5", while a
        // typed 55 becomes price 11.
        if (price > 0 && total < gross) {
            const double difference = RoundDecimal(static_cast<LD>(gross) - total, 2, 15);
            line->Discount = FloatText(difference);
            line->DiscountAmt = difference;
        } else {
            line->Price = RoundDecimal(static_cast<LD>(total) / quantity, 2, 15);
        }
        break;
    }
    }
    // The changed price or discount recalculates the line and the document.
    calculateCurrent();
    // The current line is calculated here and again inside calculateAll.
    calculateAll();
}

// packing may be null and notices may be empty; both are checked before use.
DocumentCalculator::DocumentCalculator(const DocumentPolicy& policy, CalculatorOptions options,
                                       const PackingSource* packing, NoticeSink notices)
    : m_policy(policy), m_options(options), m_packing(packing), m_notices(std::move(notices))
{
}

void DocumentCalculator::CalculateDtRecord(DocumentModel& doc) const
{
    // Only the current line is recalculated; the header sums are left as they are.
    Run(*this, doc).calculateCurrent();
}

// Works on the header alone, with no Run and no line calculation.
double DocumentCalculator::CalDiscount(DocumentHeader& header, double x) const
{
    return CascadeDiscounts(header, m_policy.roundBillDiscounts, x);
}

void DocumentCalculator::CalculateAll(DocumentModel& doc) const
{
    Run(*this, doc).calculateAll();
}

void DocumentCalculator::TaxTotalChange(DocumentModel& doc) const
{
    Run(*this, doc).taxTotalChange();
}

void DocumentCalculator::TaxAdjustedClick(DocumentModel& doc) const
{
    // Sets only the flag; the caption and highlight are left as they are.
    doc.TaxAdjusted = Run(*this, doc).taxTotalDiffers();
}

void DocumentCalculator::ReCalculatePrice(DocumentModel& doc, double quantity, double total) const
{
    Run(*this, doc).reCalculatePrice(quantity, total);
}

void DocumentCalculator::BCalCostClick(DocumentModel& doc) const
{
    if (m_policy.deliverySpread == DeliverySpread::None)
        return;
    const DocumentHeader& h = doc.header;
    // Delivery cost is shared out by each line's share of the net total: net 1000, delivery 50 and
    // a line total of 200 give 10, divided by Quantity for the per-unit value.
    const LD net = static_cast<LD>(h.Total) - h.TaxTotal;
    for (DocumentLine& line : doc.lines) {
        line.DeliveryCost = net > 0 ? D(line.Total / net * h.DeliveryCost) : 0.0;
        line.DeliveryCostUom = line.Quantity > 0 ? D(static_cast<LD>(line.DeliveryCost) / line.Quantity) : 0.0;
    }
    Run(*this, doc).calculateAll();
}

bool DocumentCalculator::DeliveryCostWithinLimit(const DocumentHeader& header) const
{
    if (m_policy.deliverySpread != DeliverySpread::WithinLimit)
        return true;
    // Delivery may be at most 15 % of Total: with Total 1000, up to 150 passes.
    return static_cast<LD>(header.Total) * 15 / 100 >= header.DeliveryCost;
}

void DocumentCalculator::MainCurrencyCloseUp(DocumentHeader& header, const std::optional<PurchaseRate>& chosen) const
{
    // The main currency always has rate 1. Any other currency takes the chosen purchase rate, or
    // zeros when none was chosen.
    if (header.CurrencyId == m_options.MainCurrencyId) {
        header.Rate = 1;
        header.Scrap = 0;
        header.Part = 0;
        return;
    }
    const PurchaseRate r = chosen.value_or(PurchaseRate{});
    header.Rate = r.PurcRate;
    header.Scrap = r.PurcScrap;
    header.Part = r.PurcPart;
}

bool DocumentCalculator::FieldChanged(DocumentModel& doc, QStringView fieldName) const
{
    // Any other field name returns false without a calculation; the match ignores case.
    static const QStringView kFields[] = {u"PRODUCTCODE", u"QUANTITY",        u"PRICE",       u"DISCOUNT",
                                          u"LAOTAXUOM",   u"DELIVERYCOSTUOM", u"EXCISETAXUOM"};
    bool known = false;
    for (QStringView f : kFields)
        known = known || fieldName.compare(f, Qt::CaseInsensitive) == 0;
    if (!known)
        return false;
    Run run(*this, doc); // one packing read per product for both calculations
    run.calculateCurrent();
    run.calculateAll();
    return true;
}

void DocumentCalculator::TaxCodeChange(DocumentModel& doc, int taxCode, std::optional<double> taxRate) const
{
    doc.header.TaxCode = taxCode;
    doc.header.TaxRate = taxRate.value_or(0.0);
    // Lines take the header's tax only under copyHeaderTax. Nothing is recalculated here, which
    // TaxCodeExit does.
    if (!m_policy.copyHeaderTax)
        return;
    for (DocumentLine& line : doc.lines) {
        line.TaxCode = doc.header.TaxCode;
        line.TaxRate = doc.header.TaxRate;
    }
}

bool DocumentCalculator::TaxCodeExit(DocumentModel& doc) const
{
    // A document whose total is zero or negative is not recalculated.
    if (doc.header.Total <= 0)
        return false;
    CalculateAll(doc);
    return true;
}

bool DocumentCalculator::PriceIEChange(DocumentModel& doc) const
{
    return TaxCodeExit(doc);
}

void DocumentCalculator::TotalEnter(DocumentModel& doc) const
{
    // The remembered total lets TotalExit tell whether the user actually changed it.
    if (const DocumentLine* line = doc.current())
        doc.rememberedLineTotal = line->Total;
}

void DocumentCalculator::TotalExit(DocumentModel& doc) const
{
    const DocumentLine* line = doc.current();
    if (!line || m_policy.typedTotal == TypedTotalRule::NotOffered)
        return;
    // PriceAndDiscountAmount recalculates on every exit; the other rules recalculate only when the
    // total changed.
    if (m_policy.typedTotal == TypedTotalRule::PriceAndDiscountAmount || line->Total != doc.rememberedLineTotal)
        ReCalculatePrice(doc, line->Quantity, line->Total);
}

bool DocumentCalculator::LineTotalEditable(const DocumentLine& line) const
{
    switch (m_policy.typedTotal) {
    case TypedTotalRule::NotOffered:
        return false;
    case TypedTotalRule::PriceFromTotal:
        return line.Price.value_or(0.0) == 0;
    default:
        return true;
    }
}

bool DocumentCalculator::DeliveryCostExit(DocumentModel& doc) const
{
    if (m_policy.deliverySpread == DeliverySpread::None)
        return false;
    if (!DeliveryCostWithinLimit(doc.header)) {
        if (m_notices)
            m_notices(QString::fromUtf16(kDeliveryCostLimitMessage));
        return false;
    }
    BCalCostClick(doc);
    return true;
}

void DocumentCalculator::QuantityExit(DocumentModel& doc, const ProductMeasure& product) const
{
    DocumentLine* line = doc.current();
    if (!line || !m_options.ShowMeasure || !m_policy.measureBasis)
        return;
    // Only products of type "P" priced by volume with both sizes set get a measure.
    if (line->ProductType == u"P" && product.PriceByVolumn && product.Size_W > 0 && product.Size_L > 0)
        line->QWeightSize = AreaOfQuantity(line->Quantity, product);
}

void DocumentCalculator::MeasureExit(DocumentModel& doc, double typedMeasure, const ProductMeasure& product) const
{
    DocumentLine* line = doc.current();
    if (!line || !m_options.ShowMeasure || !m_policy.measureBasis)
        return;
    if (!product.PriceByVolumn) {
        line->QWeightSize = 0;
        return;
    }
    line->QWeightSize = typedMeasure;
    if (product.Size_W > 0 && product.Size_L > 0) {
        // A typed measure is turned into whole pieces and then re-measured: with 1 m² pieces, 2.7
        // typed gives Quantity 3 and QWeightSize 3.
        line->Quantity = QuantityOfArea(typedMeasure, product);
        line->QWeightSize = AreaOfQuantity(line->Quantity, product);
    }
}

double DocumentCalculator::AreaOfQuantity(double quantity, const ProductMeasure& product)
{
    // Square metres from centimetres.
    return RoundDecimal(static_cast<LD>(product.Size_L) * product.Size_W * quantity / 10000, 3, 18);
}

double DocumentCalculator::QuantityOfArea(double area, const ProductMeasure& product)
{
    const LD piece = static_cast<LD>(product.Size_L) * product.Size_W;
    // Pieces of 200 x 50 cm cover 1 m² each, so an area of 2.5 gives 2.
    return D(std::nearbyint(static_cast<LD>(area) * 10000 / piece)); // halves to even
}

void DocumentCalculator::ProductTaxes(DocumentLine& line, const ProductTaxPercents& product) const
{
    if (!m_policy.laotaxAndExcise)
        return;
    const LD price = line.Price.value_or(0.0);
    // The per-unit amounts are the product's percentages of the unit price, rounded to cents.
    line.LaotaxUom = RoundDecimal(product.ImprotTax * price / 100, 2, 15);
    line.ExciseTaxUom = RoundDecimal(product.ExciseTax * price / 100, 2, 15);
    LineTaxAmounts(line);
}

void DocumentCalculator::OpenStoredDocument(DocumentModel& doc) const
{
    DocumentHeader& h = doc.header;
    if (h.CurrencyId == 0) {
        h.CurrencyId = m_options.MainCurrencyId;
        h.Rate = 1;
    }
    Run run(*this, doc);
    for (DocumentLine& line : doc.lines) {
        // Any type other than "S" or "M" is stored as "P".
        if (line.ProductType != u"S" && line.ProductType != u"M")
            line.ProductType = QStringLiteral("P");
        if (line.Product > 0)
            run.lineAmounts(line, line.TaxRate, line.Price.value_or(0.0));
    }
    // The stored TaxTotal is measured against the recomputed TaxCal, so a
    // hand-typed VAT survives reopening while the two differ.
    doc.TaxAdjusted = true;
    run.calculateAll();
    run.taxTotalChange();
}

void DocumentCalculator::StartNewDocument(DocumentModel& doc) const
{
    // Everything is reset except the two VAT-adjustment flags, which carry over into the new
    // document.
    const bool adjusted = doc.TaxAdjusted;
    const bool highlighted = doc.taxTotalHighlighted;
    doc = DocumentModel{};
    doc.TaxAdjusted = adjusted;
    doc.taxTotalHighlighted = highlighted;
}

} // namespace meridox::arithmetic
