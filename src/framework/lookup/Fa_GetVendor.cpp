/*
 * Entering the vendor field turns the session's vendor rule, narrowed by ActiveOnly and
 * ProductFilter, into the edit's filter. A code the edit found is then read again through
 * kVendorRow into QVendor, with an extra product clause when ProductFilter is set. An empty
 * QVendor makes afterValidate return false, and the base frame then empties the field. makeSearch
 * takes the base search window and gives it the same flags, so the search is built from the
 * settings the field itself uses.
 */
#include "framework/lookup/Fa_GetVendor.h"

#include "data/Installation.h"
#include "framework/search/Fr_Search.h"

namespace meridox::lookup {

namespace {

// The INNER JOIN on Tax leaves out a vendor whose TaxCode matches no Tax row, so such a vendor
// reads as empty and is refused. :Code is bound to the trimmed code the field shows.
const char* const kVendorRow =
    R"(SELECT v.Id, v.Code, v.Name, v.Blocked, v.HeadCode, v.Customer, v.TaxNumber, v.TaxCode,
       v.DueDays, v.ReplenishmentType, v.OpenAccount, v.CreditLimit, v.DirectVendor, t.Rate AS TaxRate, v.POCurrencyId,
       v.VendorCurrency, v.Address1, v.Address2, v.Address3, v.ZipCode, v.Province, v.Price_IE, v.PaymentChannel,
       v.ShipAddr1, v.ShipAddr2, v.ShipAddr3, v.ShipProvince, v.ShipZipCode, v.ShipPhone, v.LeadTimeDelivery
FROM Vendor v INNER JOIN Tax t ON t.Id = v.TaxCode
WHERE v.Code = :Code)";

} // namespace

TFaGetVendor::TFaGetVendor(ui::DataSource* header, QWidget* parent, const QString& column)
    : TFaLookup(*findLookupSpec(QStringLiteral("TFaGetVendor")), header, column, parent)
{
}

void TFaGetVendor::enter()
{
    // The rule is rebuilt on each entry, so ActiveOnly or ProductFilter changed by the window
    // after construction take effect the next time the field is entered.
    VendorRule rule = VendorRule::forSession();
    rule.activeOnly = ActiveOnly;
    rule.productFilter = ProductFilter;
    QVariantHash params;
    // condition() fills params with the values its placeholders need; both are handed to the edit
    // together, so the filter text and its bindings always match.
    const QString condition = rule.condition(QString(), params);
    m_edit->setFilter(condition, params);
}

bool TFaGetVendor::afterValidate(bool found)
{
    // Nothing was found, so there is no row to read; returning true means the base handler leaves
    // the field as the edit left it.
    if (!found)
        return true;
    QString sql = QString::fromUtf8(kVendorRow);
    // With ProductFilter = 42, the appended clause keeps the vendor only if a ProductVendorOther
    // row links it to product 42; with 0 the clause and its binding are both left out.
    if (ProductFilter > 0)
        sql += QStringLiteral(" AND v.Id IN (SELECT o.Vendor FROM ProductVendorOther o WHERE o.Product = :Product)");
    // A new query replaces the previous one on each found code, run on the database of the
    // header's data set.
    QVendor = std::make_unique<db::Query>(m_edit->source()->dataSet().database(), sql);
    QVendor->bind(QStringLiteral("Code"), code());
    if (ProductFilter > 0)
        QVendor->bind(QStringLiteral("Product"), ProductFilter);
    QVendor->open();
    // A vendor without its tax row, or not listed for the product, is not one the window can use.
    return !QVendor->isEmpty();
}

search::TFrSearch* TFaGetVendor::makeSearch()
{
    search::TFrSearch* w = TFaLookup::makeSearch();
    if (!w)
        return nullptr;
    // Blocked vendors are always kept out of the search, whatever the window sets.
    w->setSetting(QStringLiteral("IncludeBlocked"), false);
    w->setSetting(QStringLiteral("ExcludeDirectItem"), ExcludeDirectItem);
    w->setSetting(QStringLiteral("ProductFilter"), ProductFilter);
    w->setSetting(QStringLiteral("ActiveOnly"), ActiveOnly);
    return w;
}

} // namespace meridox::lookup
