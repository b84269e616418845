#include "framework/document/PurchaseDocument.h"

#include "data/U_DM.h"
#include "platform/db/DataSet.h"

namespace meridox::document {

#define S QStringLiteral

PurchaseDocument::~PurchaseDocument() = default;

void PurchaseDocument::setCalculator(std::unique_ptr<arithmetic::DocumentCalculator> calculator)
{
    m_calc = std::move(calculator);
}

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

void PurchaseDocument::setLineTotal(int row, double total)
{
    run(row, [this](arithmetic::DocumentModel& m) { m_calc->TotalEnter(m); });
    lines().setField(row, S("Total"), total);
    run(row, [this](arithmetic::DocumentModel& m) { m_calc->TotalExit(m); });
}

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

} // namespace meridox::document
