/*
 * Answers whether typed product codes, units, barcodes, warehouses, lots, serials, project items
 * and vendor part codes exist, through one shared TDmProduct. Each query is built once per name in
 * m_q from its SQL text, and later calls get it back from there. Each check binds its parameters,
 * opens the query and tests for rows. Most queries are then left open, so a caller can read the
 * found row's fields through the matching accessor right after the check. ExistsProduct also sets
 * m_specialName, and ExistsSerialNo may record a new serial before it looks the serial up.
 */
#include "data/Dm_Product.h"

#include "data/Session.h"
#include "data/U_DM.h"
#include "data/units/QuantityTexts.h"
#include "platform/db/StoredProc.h"
#include "platform/dialogs/Dialogs.h"

namespace meridox {

namespace {

// Turns a UTF-8 literal into a QString, for both the SQL texts and the parameter names.
QString S(const char* s) { return QString::fromUtf8(s); }

// A NULL flag reads as "N" everywhere: "not Y" must hold for NULL as well.
// The warehouse permission is bound (:Restrict 0 or 1), so the text never changes.
const char* const kChkProduct = R"(SELECT p.Id, p.Code, p.ThaiName, p.EngName, p.PosName, p.ProductType, p.PriceIE,
       p.PrintFrac, p.UseSerial, p.LotControl, p.TaxCode, p.DefaultWh, p.PriceByVolumn, p.Discount,
       w.flagin, w.flagout, p.BuyingCode, p.VolumnUnit, t.Rate AS TaxRate, w.Code AS WhCode, w.Name AS WhName,
       p.Blocked, p.Negative, COALESCE(p.ProductFree, 'N') AS ProductFree, p.Size_W, p.Size_L, p.Size_H,
       p.CartonsUnits, p.Cartons, p.NetWeight, p.GrossWeight, p.ProductDesc,
       COALESCE(p.CheckSerialPurc, 'N') AS CheckSerialPurc, COALESCE(p.CheckSerialSale, 'N') AS CheckSerialSale,
       COALESCE(p.CheckSerialStock, 'N') AS CheckSerialStock,
       COALESCE(p.CheckSerialOnhand, 'N') AS CheckSerialOnhand,
       COALESCE(p.PerDiscountOver, 0) AS PerDiscountOver, COALESCE(p.CostMoving, 0) AS CostMoving
FROM Product p
JOIN Tax t ON t.Id = p.TaxCode
LEFT JOIN Warehouse w ON w.Id = p.DefaultWh
     AND (:Restrict = 0 OR w.Id IN (SELECT uw.Warehouse FROM UserWarehouse uw WHERE uw.UserName = :UserId))
WHERE p.Code = :Code AND (p.Blocked IS NULL OR p.Blocked <> 'Y')
  AND (p.MasterCode IS NULL OR p.MasterCode <> 'Y'))";

// Read only by ExistsProduct, for a found code, to replace the name with ProductView's name;
// blocked rows are skipped here as well.
const char* const kSpecialName = R"(SELECT ThaiName FROM ProductView
WHERE Code = :Code AND (Blocked IS NULL OR Blocked <> 'Y'))";

// Any asked role matches (a role not asked is 0 and never matches).
const char* const kChkUnit = R"(SELECT u.Id, u.UnitName, u.Fraction, u.VolumnFraction, u.BarCode, u.PurcPrice, u.LabourCost
FROM ProductUnits u
WHERE u.Product = :Product AND u.UnitName = :UnitName
  AND ((:Sale = 1 AND u.SaleFlag LIKE 'Y%') OR (:Purc = 1 AND u.PurcFlag LIKE 'Y%')
       OR (:Stock = 1 AND u.StockUnitFlag LIKE 'Y%') OR (:Small = 1 AND u.SmallUnitFlag LIKE 'Y%'))
ORDER BY u.Id)";

// Every asked role must match (a role not asked is 0 and is not tested).
const char* const kDefaultUnit = R"(SELECT u.Id, u.UnitName, u.Fraction, u.BarCode, u.VolumnFraction, u.PurcPrice
FROM ProductUnits u
WHERE u.Product = :Product
  AND (:Sale = 0 OR u.SaleFlag LIKE 'Y%') AND (:Purc = 0 OR u.PurcFlag LIKE 'Y%')
  AND (:Stock = 0 OR u.StockUnitFlag LIKE 'Y%') AND (:Small = 0 OR u.SmallUnitFlag LIKE 'Y%')
ORDER BY u.Fraction, u.Id)";

// Unlike the role queries, this needs SmallUnitFlag to be exactly 'Y'. When several units carry
// the flag, the first by Id wins.
const char* const kSmallUnit = R"(SELECT u.Id, u.UnitName, u.Fraction, u.BarCode, u.VolumnFraction
FROM ProductUnits u
WHERE u.Product = :Product AND u.SmallUnitFlag = 'Y'
ORDER BY u.Id)";

// Price type 19 is a fixed row of the company's price types.
const char* const kChkBarCode = R"(SELECT u.Id, u.BarCode, u.Fraction, u.UnitName, u.SaleFlag, u.PurcFlag, u.StockUnitFlag,
       u.SmallUnitFlag, p.Id AS ProductId, p.Code, p.ThaiName, p.EngName, p.PosName, p.UseSerial, p.LotControl,
       p.TaxCode, p.DefaultWh, p.ItemClassify, u.PurcPrice, u.LabourCost, u.VolumnFraction, t.Rate AS TaxRate,
       p.BuyingCode, w.Code AS WhCode, w.Name AS WhName,
       (SELECT MIN(pp.Price) FROM ProductPrice pp WHERE pp.ProductUnits = u.Id AND pp.PriceType = 19) AS price,
       COALESCE(p.PerDiscountOver, 0) AS PerDiscountOver
FROM ProductUnits u
JOIN Product p ON p.Id = u.Product
LEFT JOIN Tax t ON t.Id = p.TaxCode
LEFT JOIN Warehouse w ON w.Id = p.DefaultWh
WHERE u.BarCode = :BarCode AND (p.Blocked IS NULL OR p.Blocked <> 'Y')
ORDER BY u.Id)";

// The same user-warehouse restriction as the product's default warehouse, bound by
// bindWarehousePermission.
const char* const kChkWarehouse = R"(SELECT w.Id, w.Code, w.Name, w.IsLocation AS islocation
FROM Warehouse w
WHERE w.Code = :Code
  AND (:Restrict = 0 OR w.Id IN (SELECT uw.Warehouse FROM UserWarehouse uw WHERE uw.UserName = :UserId)))";

// A lot is found by its code alone; ExistsLotNo judges its expiry against the document date.
const char* const kChkLotNo = "SELECT Id, Code, HasExpired, ExpiredDate FROM LotNo WHERE Code = :Code";

// Read by ExistsSerialNo to decide whether an unknown serial is created before the lookup.
const char* const kSerialProduct = "SELECT UseSerial, CheckSerialOnhand FROM Product WHERE Id = :Product";

const char* const kChkSerial = "SELECT Id, Serial, OnHand FROM SerialNo WHERE Product = :Product AND Serial = :Serial";

const char* const kChkProjectItem = "SELECT id, code FROM projectitemhd WHERE project = :Project AND code = :Code";

// The vendor's currency code picks the purchase price column. A code other than LAK, USD or THB,
// or a vendor without a currency, gives a NULL price.
const char* const kPriceStandard = R"(SELECT CASE WHEN m.Code = 'LAK' THEN u.PurcPriceKip
                 WHEN m.Code = 'USD' THEN u.PurcPriceUsd
                 WHEN m.Code = 'THB' THEN u.PurcPriceBaht END AS PurcPrice,
       0 AS LabourCost
FROM ProductUnits u
CROSS JOIN Vendor v
LEFT JOIN Misc m ON m.Id = v.VendorCurrency
WHERE u.Id = :Unit AND v.Id = :Vendor)";

// One CASE shared by the select list and by the filter of the priced variant, so both read the
// same price. Unlike kPriceStandard, it follows the vendor's POCurrencyId and falls back to
// ps.Price for any other currency.
#define MX_PART_SOURCE_PRICE                                                                          \
    "CASE WHEN m.Code = 'LAK' THEN ps.PriceKip WHEN m.Code = 'USD' THEN ps.PriceUsd "                 \
    "WHEN m.Code = 'THB' THEN ps.PriceBaht ELSE ps.Price END"

#define MX_PART_SOURCE                                                                                \
    "SELECT ps.Id, ps.PurchaseCode, ps.PurchaseName, ps.DiscountStr, ps.lastprice, ps.lastdoccode, "  \
    "ps.lastdocno, ps.lastdate, " MX_PART_SOURCE_PRICE " AS Price "                                   \
    "FROM PartSource ps JOIN Vendor v ON v.Id = ps.Vendor LEFT JOIN Misc m ON m.Id = v.POCurrencyId " \
    "WHERE ps.ProductUnits = :Unit AND ps.Vendor = :Vendor"

const char* const kExistsPartSource = MX_PART_SOURCE " ORDER BY ps.Id";
// Keeps only the part sources whose price in the vendor's currency is above zero; a NULL price
// fails the test and drops the row.
const char* const kExistsPartSourcePr = MX_PART_SOURCE " AND " MX_PART_SOURCE_PRICE " > 0 ORDER BY ps.Id";

// One purchase code of a vendor may yield several rows; the LEFT JOIN keeps a part source that has
// no unit, with its unit fields NULL.
const char* const kChkPartSource = R"(SELECT ps.Id, ps.Product, ps.ProductUnits, ps.PurchaseCode, ps.PurchaseName,
       p.Code, p.ThaiName, u.UnitName, u.Fraction, u.BarCode
FROM PartSource ps
JOIN Product p ON p.Id = ps.Product
LEFT JOIN ProductUnits u ON u.Id = ps.ProductUnits
WHERE ps.PurchaseCode = :Code AND ps.Vendor = :Vendor
ORDER BY ps.Id)";

// Turns one role bit into the 0 or 1 the SQL expects. For example, roles Sale|Stock bind Sale=1,
// Purc=0, Stock=1 and Small=0. kChkUnit then accepts a unit with either flag, while kDefaultUnit
// needs both.
int asked(UnitRoles roles, unsigned role) { return (roles & role) ? 1 : 0; }

void bindRoles(db::Query& q, UnitRoles roles)
{
    // All four roles are bound on every call, so no value left from an earlier check lingers on
    // the shared query.
    q.bind(S("Sale"), asked(roles, UnitRole::Sale))
        .bind(S("Purc"), asked(roles, UnitRole::Purchase))
        .bind(S("Stock"), asked(roles, UnitRole::Stock))
        .bind(S("Small"), asked(roles, UnitRole::Small));
}

// The user-warehouse permission as bound values: 1 and the user when it applies.
void bindWarehousePermission(db::Query& q)
{
    // The configuration is read on each call, so a change to CheckUserWarehouseFlag applies to the
    // next check.
    const bool restrict = TDM::instance().config(S("CheckUserWarehouseFlag")).isYes();
    q.bind(S("Restrict"), restrict ? 1 : 0).bind(S("UserId"), Session::current().UserId);
}

} // namespace

TDmProduct& TDmProduct::instance()
{
    // A function-local static: built on first use and shared by every caller.
    static TDmProduct m;
    return m;
}

// The name is the key in m_q. The SQL text is passed on each call, but only the query stored under
// that name is returned.
db::Query& TDmProduct::QChkProduct() { return m_q.get(S("QChkProduct"), S(kChkProduct)); }
db::Query& TDmProduct::QChkUnit() { return m_q.get(S("QChkUnit"), S(kChkUnit)); }
db::Query& TDmProduct::QDefaultUnit() { return m_q.get(S("QDefaultUnit"), S(kDefaultUnit)); }
db::Query& TDmProduct::QSmallUnit() { return m_q.get(S("QSmallUnit"), S(kSmallUnit)); }
db::Query& TDmProduct::QChkBarCode() { return m_q.get(S("QChkBarCode"), S(kChkBarCode)); }
db::Query& TDmProduct::QChkWarehouse() { return m_q.get(S("QChkWarehouse"), S(kChkWarehouse)); }
db::Query& TDmProduct::QChkLotNo() { return m_q.get(S("QChkLotNo"), S(kChkLotNo)); }
db::Query& TDmProduct::QChkSerial() { return m_q.get(S("QChkSerial"), S(kChkSerial)); }
db::Query& TDmProduct::QChkProjectItemCode() { return m_q.get(S("QChkProjectItemCode"), S(kChkProjectItem)); }
db::Query& TDmProduct::QPriceStandard() { return m_q.get(S("QPriceStandard"), S(kPriceStandard)); }
db::Query& TDmProduct::QExistsPartSource() { return m_q.get(S("QExistsPartSource"), S(kExistsPartSource)); }
db::Query& TDmProduct::QExistsPartSource_PR() { return m_q.get(S("QExistsPartSource_PR"), S(kExistsPartSourcePr)); }
db::Query& TDmProduct::QChkPartSource() { return m_q.get(S("QChkPartSource"), S(kChkPartSource)); }

// Only products that are neither blocked nor master codes count. Their default warehouse joins
// only when the user may use it, otherwise the warehouse columns are NULL while the product is
// still found.
bool TDmProduct::ExistsProduct(const QString& code)
{
    db::Query& q = QChkProduct();
    bindWarehousePermission(q);
    q.bind(S("Code"), code).open();
    const bool found = !q.isEmpty();
    // Cleared on every call, so a name from an earlier code never outlives a miss or a change of
    // SearchProductNo.
    m_specialName.clear();
    if (found && TDM::instance().config(S("SearchProductNo")).asInt() == 2) {
        db::Query& v = m_q.get(S("QProductView"), S(kSpecialName));
        v.bind(S("Code"), code).open();
        if (!v.isEmpty())
            m_specialName = v.field(S("ThaiName")).asString().trimmed();
        // Only the name query is closed; QChkProduct stays open for the caller to read.
        v.close();
    }
    return found;
}

// True when the product has a unit of that name carrying any one of the asked roles. Asking no
// role at all matches nothing.
bool TDmProduct::ExistsProductUnit(qint64 productId, const QString& unitName, UnitRoles roles)
{
    db::Query& q = QChkUnit();
    bindRoles(q, roles);
    q.bind(S("Product"), productId).bind(S("UnitName"), unitName).open();
    return !q.isEmpty();
}

// Returns the unit with the smallest Fraction that has every asked role, ties broken by Id. It is
// empty when none qualifies, and with no roles asked any unit qualifies.
QString TDmProduct::GetFirstUnit(qint64 productId, UnitRoles roles)
{
    db::Query& q = QDefaultUnit();
    bindRoles(q, roles);
    q.bind(S("Product"), productId).open();
    return q.isEmpty() ? QString() : q.field(S("UnitName")).asString();
}

// Returns an empty string when the product has no unit flagged exactly 'Y' as small.
QString TDmProduct::GetSmallUnit(qint64 productId)
{
    db::Query& q = QSmallUnit();
    q.bind(S("Product"), productId).open();
    return q.isEmpty() ? QString() : q.field(S("UnitName")).asString();
}

// Several units may share a barcode; units of blocked products are never found, and the open query
// lists the matches by Id.
bool TDmProduct::ExistsBarCode(const QString& barCode)
{
    db::Query& q = QChkBarCode();
    q.bind(S("BarCode"), barCode).open();
    return !q.isEmpty();
}

bool TDmProduct::ExistsWarehouse(const QString& code)
{
    db::Query& q = QChkWarehouse();
    bindWarehousePermission(q);
    q.bind(S("Code"), code).open();
    return !q.isEmpty();
}

// A lot is valid when it does not expire, or when its expiry date is set and falls on or after
// `date`; expiring on the document date itself still passes.
bool TDmProduct::ExistsLotNo(const QString& code, const QDate& date)
{
    db::Query& q = QChkLotNo();
    q.bind(S("Code"), code).open();
    if (q.isEmpty())
        return false;
    // A lot that expires but has no expiry date counts as expired, as an empty
    // date lies before every document date.
    const bool valid = !q.field(S("HasExpired")).isYes()
        || (q.field(S("ExpiredDate")).asDate().isValid() && q.field(S("ExpiredDate")).asDate() >= date);
    // The message appears only for an expired lot; an unknown code returns false silently.
    if (!valid)
        ui::Dialogs::instance().information(S("LotNo หมดอายุแล้ว"));
    return valid;
}

// The product is checked first so that a serial created by the procedure is already there when the
// lookup runs; the result is true only when the serial's OnHand flag is Y.
bool TDmProduct::ExistsSerialNo(const QString& serial, qint64 productId)
{
    db::Database& db = TDM::instance().database();
    db::Query& p = m_q.get(S("QSerialProduct"), S(kSerialProduct));
    p.bind(S("Product"), productId).open();
    // A product whose serials are not checked against the stock records a new serial on first use.
    if (!p.isEmpty() && p.field(S("UseSerial")).isYes() && !p.field(S("CheckSerialOnhand")).isYes()) {
        db::StoredProc proc(db, S("CreateSerialNo"));
        proc.setParam(S("@ProductId"), productId).setParam(S("@SerialCode"), serial);
        proc.exec();
    }
    // Closed here because only the serial lookup is meant to stay open for the caller.
    p.close();
    db::Query& q = QChkSerial();
    // The procedure records the serial trimmed; the lookup reads it the same way.
    q.bind(S("Product"), productId).bind(S("Serial"), serial.trimmed()).open();
    return !q.isEmpty() && q.field(S("OnHand")).isYes();
}

// Looks for the code among the given project's item codes.
bool TDmProduct::ExistsProjectItemCode(const QString& code, qint64 projectId)
{
    db::Query& q = QChkProjectItemCode();
    q.bind(S("Project"), projectId).bind(S("Code"), code).open();
    return !q.isEmpty();
}

// All three queries are opened and left open for the caller. Only the unfiltered part-source query
// decides the result, so a part source counts even when its price is zero or NULL.
bool TDmProduct::ExistsPartSource(qint64 unitId, qint64 vendorId)
{
    db::Query& standard = QPriceStandard();
    standard.bind(S("Unit"), unitId).bind(S("Vendor"), vendorId).open();
    db::Query& source = QExistsPartSource();
    source.bind(S("Unit"), unitId).bind(S("Vendor"), vendorId).open();
    db::Query& priced = QExistsPartSource_PR();
    priced.bind(S("Unit"), unitId).bind(S("Vendor"), vendorId).open();
    return !source.isEmpty();
}

// True when the vendor has any part source under this purchase code.
bool TDmProduct::ExistsVendorPartCode(const QString& purchaseCode, qint64 vendorId)
{
    db::Query& q = QChkPartSource();
    q.bind(S("Code"), purchaseCode).bind(S("Vendor"), vendorId).open();
    return !q.isEmpty();
}

// Hands the work to the free function of the same name in QuantityTexts.
QString TDmProduct::OnHandText(qint64 productId, int balanceYear)
{
    return meridox::OnHandText(productId, balanceYear);
}

} // namespace meridox
