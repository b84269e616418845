/*
 * Drives the document calculator through the binding: each entry point may move the line cursor to
 * the edited row, then runs one calculator step on the model, whose changes are written back to
 * the data sets. Header edits are dispatched by column name to the matching step, with a full
 * recalculation otherwise, and a currency change fetches the purchase rate first. Helpers fill a
 * line from a service or sundry code, or from a warehouse code, inside one update batch.
 */
#include "framework/document/PurchaseDocument.h"

#include "data/Dm_Misc.h"
#include "data/Dm_Product.h"
#include "data/Dm_Service.h"
#include "data/U_DM.h"
#include "platform/db/DataSet.h"
#include "platform/db/Query.h"

namespace meridox::document {

#define S QStringLiteral

PurchaseDocument::~PurchaseDocument() = default;

void PurchaseDocument::setCalculator(std::unique_ptr<arithmetic::DocumentCalculator> calculator)
{
    m_calc = std::move(calculator);
}

// A row outside the lines, such as -1 from header-level steps, leaves the cursor where it is, so
// the model's currentLine follows whatever record is current.
void PurchaseDocument::run(int row, const std::function<void(arithmetic::DocumentModel&)>& f)
{
    if (row >= 0 && row < lines().recordCount())
        lines().setRecNo(row);
    binding().run(f);
}

void PurchaseDocument::calculateAll()
{
    run(-1, [this](arithmetic::DocumentModel& m) { m_calc->CalculateAll(m); });
}

void PurchaseDocument::lineFieldChanged(int row, const QString& field)
{
    run(row, [&](arithmetic::DocumentModel& m) { m_calc->FieldChanged(m, field); });
}

// Two separate runs: setting Total between them marks the row dirty, so TotalExit sees the typed
// total read into the model.
void PurchaseDocument::setLineTotal(int row, double total)
{
    run(row, [this](arithmetic::DocumentModel& m) { m_calc->TotalEnter(m); });
    lines().setField(row, S("Total"), total);
    run(row, [this](arithmetic::DocumentModel& m) { m_calc->TotalExit(m); });
}

// Every record is scanned without stopping, so a later duplicate Id wins; no match leaves rate
// empty for the calculator, and the main currency with a rate of 0 or less uses 1.
void PurchaseDocument::fetchRate()
{
    db::DataSet& cur = TDM::instance().QMiscCurrency();
    const qint64 id = headerValue(S("CurrencyId")).asInteger();
    std::optional<arithmetic::PurchaseRate> rate;
    for (int r = 0; r < cur.recordCount(); ++r)
        if (cur.field(r, S("Id")).asInteger() == id) {
            rate = arithmetic::PurchaseRate{cur.field(r, S("PurcRate")).asFloat(), cur.field(r, S("PurcScrap")).asFloat(),
                                            cur.field(r, S("PurcPart")).asFloat()};
            if (id == TDM::instance().MainCurrencyId && rate->PurcRate <= 0)
                rate->PurcRate = 1;
        }
    binding().run([&](arithmetic::DocumentModel& m) { m_calc->MainCurrencyCloseUp(m.header, rate); });
}

// Columns compare upper-cased; withTotal gates only the PRICE_IE step. DELIVERYCOST without the
// deliveryCostExit flag falls through to a full recalculation.
void PurchaseDocument::headerChanged(const QString& column)
{
    const QString c = column.toUpper();
    const bool withTotal = !m_headerChange.onlyWithTotal || headerValue(S("Total")).asFloat() > 0;
    if (c == u"TAXCODE" || c == u"TAXRATE") {
        const qint64 code = headerValue(S("TaxCode")).asInteger();
        // The rate is looked up only for a positive code, otherwise it stays empty; TaxCodeExit is
        // then gated on the model total after TaxCodeChange.
        std::optional<double> rate;
        if (code > 0)
            rate = TDM::instance().GetTaxRate(static_cast<int>(code));
        run(-1, [&](arithmetic::DocumentModel& m) {
            m_calc->TaxCodeChange(m, static_cast<int>(code), rate);
            if (!m_headerChange.onlyWithTotal || m.header.Total > 0)
                m_calc->TaxCodeExit(m);
        });
    } else if (c == u"PRICE_IE") {
        if (withTotal)
            run(-1, [this](arithmetic::DocumentModel& m) { m_calc->PriceIEChange(m); });
    } else if (c == u"TAXTOTAL") {
        run(-1, [this](arithmetic::DocumentModel& m) { m_calc->TaxTotalChange(m); });
    } else if (c == u"DELIVERYCOST" && m_headerChange.deliveryCostExit) {
        run(-1, [this](arithmetic::DocumentModel& m) { m_calc->DeliveryCostExit(m); });
    } else if (c == u"CURRENCYID") {
        fetchRate();
        calculateAll();
    } else {
        calculateAll();
    }
}

// Setting the value first means the calculation step reads the new price from the data set.
void PurchaseDocument::setPrice(int row, double price)
{
    lines().setField(row, QStringLiteral("Price"), price);
    lineFieldChanged(row, QStringLiteral("Price"));
}

// "S" selects the service lookup and any other type the sundry one; a blank or unknown code
// returns false and leaves the line untouched. The unit columns are set only when the product has
// a first purchase unit.
bool PurchaseDocument::putServiceOrSundry(int row, const QString& type, const QString& code)
{
    const bool service = type == u"S";
    if (code.trimmed().isEmpty()
        || !(service ? TDmService::instance().ExistsService(code.trimmed()) : TDmMisc::instance().ExistsMisc(code.trimmed())))
        return false;
    db::Query& found = service ? TDmService::instance().QChkService() : TDmMisc::instance().QChkMisc();
    const qint64 id = found.field(QStringLiteral("Id")).asInteger();
    db::DataSet& ln = lines();
    db::UpdateBatch batch(ln);
    ln.setField(row, QStringLiteral("ProductType"), service ? QStringLiteral("S") : QStringLiteral("M"));
    ln.setField(row, QStringLiteral("Product"), id);
    ln.setField(row, QStringLiteral("ProductCode"), found.field(QStringLiteral("Code")).variant());
    ln.setField(row, QStringLiteral("ProductName"), found.field(QStringLiteral("ThaiName")).variant());
    TDmProduct& products = TDmProduct::instance();
    if (!products.GetFirstUnit(id, UnitRole::Purchase).isEmpty()) {
        db::Query& du = products.QDefaultUnit();
        ln.setField(row, QStringLiteral("ProductUnits"), du.field(QStringLiteral("Id")).variant());
        ln.setField(row, QStringLiteral("UnitName"), du.field(QStringLiteral("UnitName")).variant());
        ln.setField(row, QStringLiteral("BarCode"), du.field(QStringLiteral("BarCode")).variant());
    }
    ln.setField(row, QStringLiteral("Fraction"), 1.0);
    ln.setField(row, QStringLiteral("LotControl"), QStringLiteral("N"));
    return true;
}

// Both warehouse columns are cleared unless the code names an existing warehouse, and a location
// warehouse is accepted only when m_locationWarehouses is set.
void PurchaseDocument::assignWarehouse(int row, const QString& code)
{
    db::DataSet& ln = lines();
    TDmProduct& products = TDmProduct::instance();
    db::UpdateBatch batch(ln);
    if (!code.trimmed().isEmpty() && products.ExistsWarehouse(code.trimmed())
        && (m_locationWarehouses || !products.QChkWarehouse().field(QStringLiteral("islocation")).isYes())) {
        ln.setField(row, QStringLiteral("WhCode"), products.QChkWarehouse().field(QStringLiteral("Code")).variant());
        ln.setField(row, QStringLiteral("Warehouse"), products.QChkWarehouse().field(QStringLiteral("Id")).variant());
    } else {
        ln.setField(row, QStringLiteral("WhCode"), QVariant());
        ln.setField(row, QStringLiteral("Warehouse"), QVariant());
    }
}

// A NULL quantity, 0 or a negative one such as -1 all count as missing.
bool quantityMissing(const db::DataSet& lines, int row)
{
    const db::Value q = lines.field(row, QStringLiteral("Quantity"));
    return q.isNull() || q.asFloat() <= 0;
}

} // namespace meridox::document
