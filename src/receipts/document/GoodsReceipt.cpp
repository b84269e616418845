/*
 * Receives goods against purchase orders (credit receipts, MrHd/MrDt) or records cash purchases
 * (PcHd/PcDt), on the shared document pipeline. receiptKind describes the tables and read-only
 * states, and the constructor hangs save and delete steps on that kind. Inside the transaction,
 * readStoredImage and prepareSerials fill m_storedByOrderLine, m_storedSerials, m_stockBefore and
 * m_serials. stampLine, writeSerial, releaseSerials, fulfilOrders and the stock and cost posting
 * then read that state, so the recheck step must run before them. The editing methods
 * (chooseOrder, assignProduct, setQuantity and the rest) change the header and line data sets and
 * keep quantities within what the order still owes.
 */
#include "receipts/document/GoodsReceipt.h"
#include "receipts/document/PurchaseVoucher.h"
#include "receipts/document/StockPosting.h"

#include "data/Dm_Misc.h"
#include "data/Dm_Product.h"
#include "data/Dm_Service.h"
#include "data/Dm_Vendor.h"
#include "data/Session.h"
#include "data/U_DM.h"
#include "framework/arithmetic/RoundDecimal.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"
#include "platform/dialogs/Dialogs.h"
#include "server/procedures/Procedures.h"

#include <QSet>
#include <cmath>

namespace meridox::receipts {

using db::DataSet;
using db::Query;
using db::Value;
using document::Refusal;

#define S QStringLiteral

namespace text {
// User-facing messages, kept verbatim as the texts shown in the dialogs and refusals.
const QString NoVendor = S("ยังไม่ได้ป้อนรหัสเจ้าหนี้");
const QString NoRate = S("ยังไม่ได้กำหนด อัตราแลกเปลี่ยน");
const QString NoProject = S("ยังไม่ได้ป้อนรหัสโครงการ");
const QString NoOrder = S("ท่านยังไม่ได้ป้อนเลขที่ PO");
const QString NoLot = S("ยังไม่กำหนด Lot");
const QString Incomplete = S("บันทึกข้อมูลไม่ครบถ้วน !");
const QString NoJob = S("ไม่ได้ป้อนรหัสงานในรายการซื้อ !!!!!");
const QString Paid = S("เอกสารใบนี้จ่ายเงินแล้ว ไม่สามารถแก้ไขได้");
const QString PartlyPaid = S("เอกสารใบนี้จ่ายเงินบางส่วนแล้ว ไม่สามารถแก้ไขได้");
const QString Deleted = S("เอกสารถูกยกเลิกแล้ว");
const QString OrderNotApproved = S("PO ใบนี้ยังไม่ได้ อนุมัติ");
const QString OrderNotCheckedIn = S("PO ใบนี้ยังไม่ได้ Check IN !!");
const QString OrderAfterReceipt = S("วันที่ใน PO ต้องน้อยกว่าวันที่รับของ");
const QString EnterOrderFirst = S("กรุณาป้อนเลขใบสั่งซื้อ ...");
const QString GridNoVendor = S("ไม่ได้ระบุผู้จำหน่าย");
const QString OverOrder = S("ไม่สามารถรับเกิน Purchase Order ได้");
const QString NegativeQuantity = S("ไม่สามารถป้อนจำนวน ติดลบได้ !!");
const QString SerialSold = S("Serial นี้ถูกขายออกไปเรียบร้อยแล้ว ไม่สมารถแก้ไข หรือ ลบรายการนี้ได้ !");
const QString SerialSoldDelete = S("Serial นี้ถูกขายออกไปเรียบร้อยแล้ว ไม่สามารถแก้ไข หรือ ลบรายการนี้ได้ !");
const QString SerialInStock = S("SerialNo นี้เคยรับเข้ามาแล้ว");
const QString SerialTwice = S("มีการเรียก Serial ซ้ำ ในเอกสารนี้");
const QString DuplicateTaxNo = S("พบเลขที่ใบกำกับซ้ำกับใบอื่นยืนยันใช้เลขที่นี้ ?");
const QString BadDate = S("วันที่ ไม่ถูกต้อง !!");
const QString BadReportYear = S("ป้อนปีที่ยื่นผิดพลาด !!");
const QString BadReportDate = S("ป้อนวันที่รายงานภาษี ไม่ถูกต้อง !!");
const QString ClosedProject = S("ไม่สามารถอ้างโครงการที่ปิดแล้วได้");
const QString KwtVendorOnly = S("User นี้เลือกได้เฉพาะรหัสเจ้าหนี้ที่นำหน้าด้วย Z เท่านั้น");
const QString KwtProductOnly = S("User นี้เลือกได้เฉพาะรหัสสินค้ากลุ่มบัญชี 0 เท่านั้น");
const QString NoLastPrice = S("ไม่พบราคาซื้อล่าสุด จากทุกผู้ขาย");
const QString NoLastPriceVendor = S("ไม่พบราคาซื้อล่าสุด ของผู้ขายรายนี้");
const QString CostDateWarning = S("วันที่บัญทึกนี้ มีผลกระทบกับต้นทุนที่คำนวณไปแล้ว\rเมื่อจัดเก็บเอกสารนี้แล้วกรุณาคำนวนต้นทุนใหม่");
const QString TaxDatesFollow = S("วันที่ใบกำกับ และ วันที่ยื่นภาษีจะถูกกำหนดตามวันที่รับสินค้า\rกรุณาตรวจสอบวันที่รายงานภาษีให้ถูกต้อง");

// The typed order number is trimmed before it goes into the message.
QString orderNotFound(const QString& orderNo)
{
    return S("ไม่พบใบสั่งซื้อเลขที่ ") + orderNo.trimmed();
}

QString orderHasNoOpenLine(const QString& orderNo)
{
    return S("ใบสั่งซื้อเลขที่ ") + orderNo.trimmed() + S(" ไม่มีรายการค้างรับ");
}

QString paidBy(const QString& paymentNo, const QDate& date)
{
    return S("อ้างถึงใบจ่ายเงินเลขที่ ") + paymentNo.trimmed() + S(" ") + S("วันที่ ") + date.toString(S("dd/MM/yyyy"));
}

QString lineIncomplete(const QString& productName)
{
    return S("สินค้า : ") + productName + S("\r ป้อนข้อมูลไม่ครบ");
}

QString noSerial(const QString& productName)
{
    return productName + S(" ยังไม่ได้ป้อน Serial");
}

QString referredBy(const QString& documents)
{
    return S("ใบรับสินค้านี้ถูกอ้างอิงโดยเอกสารอื่นแล้ว ไม่สามารถลบได้\r") + documents;
}

QString currentBalance(double quantity)
{
    return S("คงเหลือปัจจุบัน ") + arithmetic::FloatText(quantity);
}

// `owed` and `asked` arrive already in the line's unit. A blank unit adds nothing; unit "BOX" adds
// " BOX" after both numbers.
QString overOrderMeanwhile(const QString& orderNo, const QString& productCode, double owed, double asked,
                           const QString& unit)
{
    const QString u = unit.trimmed().isEmpty() ? QString() : u' ' + unit.trimmed();
    return OverOrder + S("\rผู้ใช้อื่นรับสินค้า ") + productCode.trimmed() + S(" ตามใบสั่งซื้อ ") + orderNo.trimmed()
        + S(" ไปแล้วในระหว่างนี้\rค้างรับเหลือ ") + arithmetic::FloatText(owed) + u + S(" แต่ใบนี้รับ ")
        + arithmetic::FloatText(asked) + u;
}
} // namespace text

namespace {

// Tolerance for comparing quantities held as doubles: differences below it count as equal, and
// amounts within it of zero as zero.
constexpr double kEpsilon = 1e-9;

// Trimmed and case-blind, so " y" is yes; an empty or null value is no.
bool isYes(const QString& s)
{
    return s.trimmed().compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0;
}

// A configuration value as trimmed text. An unset column reads as empty, which isYes takes as no.
QString configText(const char* column)
{
    return TDM::instance().config(QString::fromLatin1(column)).asString().trimmed();
}

void inform(const QString& t)
{
    ui::Dialogs::instance().information(t);
}

// The header with the number of the order it was received against. A cash
// purchase is found with blanks trimmed on both sides of its number.
QString receiptHeaderSql(const ReceiptNames& n)
{
    // Credit receipts match the number exactly. Cash purchases trim both sides, so "PC001 " finds
    // "PC001".
    const QString match = n.onCredit ? S("h.{No} = :GetNo") : S("TRIM(h.{No}) = TRIM(:GetNo)");
    // Rows brought forward are excluded. When a number repeats, a live row comes before a
    // cancelled one, and the newest id first.
    QString t = S("SELECT h.*, po.PoNo AS PoNo FROM {Hd} h LEFT JOIN PoHd po ON po.Id = h.PoHd WHERE ") + match +
                S(" AND h.{Type} = :GetType AND COALESCE(h.BeginBalance, 'N') <> 'Y' "
                  "ORDER BY CASE WHEN h.DelFlag = 'Y' THEN 1 ELSE 0 END, h.Id DESC");
    return t.replace(S("{Hd}"), n.header).replace(S("{No}"), n.number).replace(S("{Type}"), n.type);
}

// The stored lines with what the grid shows beside them. OldQuantity is what
// the order line owed before this receipt: its back order (which already
// excludes this receipt) plus this line.
QString receiptLineSql(const ReceiptNames& n)
{
    // OldQuantity example: back order 6 base units, order fraction 2, line quantity 4 gives 6 / 2
    // + 4 = 7. A zero or null fraction divides by 1, and a line without an order line gets NULL.
    QString t = S("SELECT d.*, d.Total - d.ProductAmount AS TaxTotal, 'Y' AS OldDt, s.OnHand AS Onhand, "
             "s.Serial AS Serial, s.Serial AS OldSerial, p.Code AS ProductCode, p.ThaiName AS ProductName, "
             "p.LotControl, p.UseSerial, CASE WHEN p.ProductType IN ('S', 'M') THEN p.ProductType ELSE 'P' END "
             "AS ProductType, p.PriceByVolumn, u.UnitName, u.BarCode, w.Code AS WhCode, l.Code AS LotCode, "
             "(SELECT MIN(ps.PurchaseCode) FROM PartSource ps WHERE ps.ProductUnits = d.ProductUnits "
             "  AND ps.Vendor = h.Vendor) AS PurchaseCode, "
             "(SELECT MIN(ps.PurchaseName) FROM PartSource ps WHERE ps.ProductUnits = d.ProductUnits "
             "  AND ps.Vendor = h.Vendor) AS PurchaseName, "
             "pj.Code AS ProjectCode, pi.code AS ProjectItemCode, po.PoNo AS PoNo, "
             "CASE WHEN pd.Id IS NULL THEN NULL ELSE COALESCE(pd.BackOrder, 0) / "
             "  (CASE WHEN COALESCE(pd.Fraction, 0) = 0 THEN 1 ELSE pd.Fraction END) + COALESCE(d.Quantity, 0) END "
             "AS OldQuantity "
             "FROM {Dt} d JOIN {Hd} h ON h.Id = d.{Hd} "
             "LEFT JOIN Product p ON p.Id = d.Product LEFT JOIN ProductUnits u ON u.Id = d.ProductUnits "
             "LEFT JOIN Warehouse w ON w.Id = d.Warehouse LEFT JOIN LotNo l ON l.Id = d.LotNo "
             "LEFT JOIN SerialNo s ON s.Id = d.SerialNo LEFT JOIN Project pj ON pj.Id = d.project "
             "LEFT JOIN projectitemhd pi ON pi.id = d.ProjectItemHd "
             "LEFT JOIN PoDt pd ON pd.Id = d.PoDt AND d.PoDt > 0 LEFT JOIN PoHd po ON po.Id = pd.PoHd "
             "WHERE d.{Hd} = :GetHdId ORDER BY d.{RecNo}, d.Id");
    // {Hd} is replaced everywhere, including the link column d.{Hd}, which carries the header
    // table's name.
    return t.replace(S("{Hd}"), n.header).replace(S("{Dt}"), n.line).replace(S("{RecNo}"), n.recNo);
}

// Open lines of orders with their header and what a receipt line copies.
// `where` picks the order (by number and kind) or one order line (by id).
QString openOrderLinesSql(const QString& where)
{
    // Only live orders and lines not cleared come back. PoDate falls back to the header's, and the
    // product's default warehouse is returned as WareHouseCode for lines without a warehouse.
    return S("SELECT d.Id, d.Product, d.TaxCode, d.TaxRate, d.ProductUnits, d.ShipDate, d.Warehouse, d.LotNo, "
             "d.Quantity, d.Received, d.BackOrder, d.Fraction, d.Price, d.Discount, d.DiscountAmt, d.ProductAmount, "
             "d.Total, d.Clear, COALESCE(d.PoDate, h.PoDate) AS PoDate, d.QWeightSize, d.MemoLine, d.MemoLine2, "
             "d.ProjectItemHd, d.Project AS ProjectIdOnDetail, d.WorkOrderHd, d.ProcessId, d.PrintPackageAs, "
             "d.Laotax, d.LaotaxUom, d.DeliveryCost, d.DeliveryCostUom, d.ExciseTaxUom, d.ExciseTax, "
             "w.Code AS WhCode, p.Code AS ProductCode, p.ThaiName AS ProductName, p.ProductType, p.LotControl, "
             "p.UseSerial, p.DefaultWh, dw.Code AS WareHouseCode, p.PriceByVolumn, u.UnitName, u.BarCode, "
             "pi.code AS ProjectItemCode, pj.Code AS ProjectCode, "
             "(SELECT MIN(ps.PurchaseCode) FROM PartSource ps WHERE ps.ProductUnits = d.ProductUnits "
             "  AND ps.Vendor = h.Vendor) AS PurchaseCode, "
             "(SELECT MIN(ps.PurchaseName) FROM PartSource ps WHERE ps.ProductUnits = d.ProductUnits "
             "  AND ps.Vendor = h.Vendor) AS PurchaseName, "
             "h.SubType, h.Id AS HdId, h.DelFlag, h.PoNo, h.Vendor, h.TaxCode AS HdTaxCode, h.TaxRate AS HdTaxRate, "
             "h.Price_IE, h.CreditDays, h.Reference, h.Remark, h.Project, h.Department, "
             "COALESCE(h.Approved, 'N') AS Approved, h.CanUseTax, COALESCE(h.CheckIn, 'N') AS Checkin, "
             "h.DiscName1, h.DiscName2, h.DiscName3, h.DiscRate1, h.DiscRate2, h.DiscRate3, h.DiscAmt1, h.DiscAmt2, "
             "h.DiscAmt3, h.SoHd, h.MrTaxNo, h.MrTaxDate, COALESCE(h.DeliveryCost, 0) AS DeliveryCostHd, "
             "h.CurrencyId, h.Rate, h.ToBranchCode "
             "FROM PoHd h JOIN PoDt d ON d.PoHd = h.Id "
             "LEFT JOIN Product p ON p.Id = d.Product LEFT JOIN ProductUnits u ON u.Id = d.ProductUnits "
             "LEFT JOIN Warehouse w ON w.Id = d.Warehouse LEFT JOIN Warehouse dw ON dw.Id = p.DefaultWh "
             "LEFT JOIN Project pj ON pj.Id = d.Project LEFT JOIN projectitemhd pi ON pi.id = d.ProjectItemHd "
             "WHERE ") +
        where +
        S(" AND h.DelFlag = 'N' AND COALESCE(h.Clear, 'N') <> 'Y' AND COALESCE(d.Clear, 'N') <> 'Y' "
          "ORDER BY d.PoRecNo, d.Id");
}

// A product's serial whatever trailing blanks it was stored with, found
// through the (Product, Serial) key: every such text lies between the
// serial and the serial followed by "!", the character after the blank.
const QString kSerialMatch = QStringLiteral("Product = :P AND Serial >= :S AND Serial < :Next AND TRIM(Serial) = :S");

// A line's product type as the receipt keeps it: S and M stay, all else is goods.
QString lineType(const QString& productType)
{
    // " s" gives "S", "m" gives "M", and "X" or an empty type gives "P".
    const QString t = productType.trimmed().toUpper();
    return t == u"S" || t == u"M" ? t : S("P");
}

} // namespace

// Picks the table and column names of a receipt kind. The objects are function statics, so
// references to them stay valid for the whole run.
const ReceiptNames& receiptNames(const QString& purchaseKind)
{
    static const ReceiptNames credit{S("MrHd"),   S("MrDt"),      S("MrNo"),      S("MrDate"),         S("MrType"),
                                     S("MrTAXNO"), S("MrTaxDate"), S("MrPrintTaxDate"), S("MrRecNo"), S("MR"),
                                     S("PU"),     true};
    static const ReceiptNames cash{S("PcHd"),    S("PcDt"),      S("PcNo"),      S("PcDate"),         S("PcType"),
                                   S("PcTaxNo"), S("PcTaxDate"), S("PcPrintTaxDate"), S("PcRecNo"), S("PC"),
                                   S("CP"),      false};
    // Only "C", trimmed and in any case, picks the cash purchase; every other value, empty
    // included, picks the receipt on credit.
    return purchaseKind.trimmed().toUpper() == u"C" ? cash : credit;
}

// Replaces each {token} with this receipt kind's name, e.g. "{Dt}" becomes MrDt on credit and PcDt
// for cash.
QString GoodsReceipt::sql(const QString& text) const
{
    QString t = text;
    const ReceiptNames& names = n();
    for (const auto& [token, name] : {std::pair{S("{Hd}"), names.header}, {S("{Dt}"), names.line}, {S("{No}"), names.number},
                                      {S("{Date}"), names.date}, {S("{Type}"), names.type}, {S("{TaxNo}"), names.taxNo},
                                      {S("{RecNo}"), names.recNo}})
        t.replace(token, name);
    return t;
}

// ---------------------------------------------------------------------------
// Numbering.

QString GoodsReceipt::seriesFor(const QString& subType, const QDate& date, const QString& prefix)
{
    // The subtype is taken as typed, or as its code when it comes from a list item.
    QString sub = subType.trimmed();
    // A subtype taken from its list item ("code = description").
    if (const int eq = sub.indexOf(u'='); eq > 0)
        sub = sub.left(eq).trimmed();
    // No subtype means no series code.
    if (sub.isEmpty())
        return {};
    // Per-subtype choice of numbering by month, read from the SUBTYPE group of Misc.
    Query q(TDM::instance().database(),
            S("SELECT COALESCE(AutoRunDocMonth, 'N') AS AutoRunDocMonth FROM Misc "
              "WHERE GroupCode = 'SUBTYPE' AND Code = :Code"));
    q.bind(S("Code"), sub).open();
    // Prefix "MR", subtype "01", month March gives "MR03-01"; an invalid date or a subtype without
    // monthly numbering gives "MR-01".
    if (!q.isEmpty() && q.field(S("AutoRunDocMonth")).isYes() && date.isValid())
        return S("%1%2-%3").arg(prefix).arg(date.month(), 2, 10, QLatin1Char('0')).arg(sub);
    return prefix + S("-") + sub;
}

QList<QPair<QString, QString>> GoodsReceipt::subTypes(const QString& prefix)
{
    // Only subtypes with a DocumentNo row for the server's current year and this prefix are
    // offered.
    const int year = TDM::instance().ServerNow().date().year();
    const bool byMonth = isYes(configText("AUTORunDocMonth"));
    Query q(TDM::instance().database(),
            S("SELECT m.Code, m.Description FROM Misc m WHERE m.GroupCode = 'SUBTYPE' AND EXISTS ("
              "SELECT 1 FROM DocumentNo n WHERE n.DocYear = :Year AND n.Code = :Prefix || m.Code) "
              "ORDER BY m.OrderNo, m.Code"));
    // When AUTORunDocMonth is set the prefix carries the month, e.g. "MR07-". That month comes
    // from the local clock, while the year comes from the server.
    q.bind(S("Year"), year).bind(S("Prefix"), byMonth ? S("%1%2-").arg(prefix).arg(QDate::currentDate().month(), 2, 10, QLatin1Char('0')) : prefix + S("-"));
    q.open();
    QList<QPair<QString, QString>> list;
    for (int r = 0; r < q.recordCount(); ++r) {
        const QString code = q.field(r, S("Code")).asString().trimmed();
        // Each entry pairs the code with "code = description", the form seriesFor strips back to
        // the code.
        list.append({code, code + S(" = ") + q.field(r, S("Description")).asString().trimmed()});
    }
    return list;
}

QString GoodsReceipt::printCode() const
{
    // Prefix "MR" prints as "MR" with prices shown and as "MR-NOPRICE" without.
    return m_mode.ShowPrices ? m_mode.DocPrefix : m_mode.DocPrefix + S("-NOPRICE");
}

// ---------------------------------------------------------------------------
// The kind.

document::DocumentKind GoodsReceipt::receiptKind(const ReceiptMode& mode)
{
    // Builds the kind's column map, SQL, numbering and state rules from the table names of the
    // purchase kind.
    const ReceiptNames& n = receiptNames(mode.PurchaseKind);
    document::DocumentKind k;
    auto& c = k.columns;
    c.headerTable = n.header;
    c.lineTable = n.line;
    c.number = n.number;
    c.kind = n.type;
    c.date = n.date;
    // The line table links to its header through a column named after the header table, e.g.
    // MrDt.MrHd.
    c.lineLink = n.header;
    c.lineNumber = n.recNo;
    c.lineDate = n.date;
    // Only the credit header has a Clear column for the pipeline to read as state.
    if (n.onCredit)
        c.stateColumns << S("Clear");
    c.stateColumns << S("BeginBalance");
    k.kindValue = mode.DocKind;
    k.headerSql = receiptHeaderSql(n);
    k.lineSql = receiptLineSql(n);
    // The lambdas capture a reference to the static names object of receiptNames, so they stay
    // valid after this function returns.
    k.seriesCode = [&n](const document::Document& d) {
        return seriesFor(d.headerValue(S("SubType")).asString(), d.headerValue(n.date).asDate(), n.prefix);
    };
    k.seriesYear = [&n](const document::Document& d) {
        const QDate date = d.headerValue(n.date).asDate();
        // A receipt without a valid date is numbered in the server's current year.
        return date.isValid() ? date.year() : TDM::instance().ServerNow().date().year();
    };
    // The typed number is padded by the framework before lookup.
    k.padTypedNumber = true;

    // Read-only states, in the order the user is told of them.
    using document::DocumentState;
    using document::StateRule;
    // Rules are evaluated in the order they are pushed, and that order decides which message the
    // user sees first.
    k.stateRules.clear();
    StateRule deleted;
    // A cancelled receipt is read-only and cannot be printed.
    deleted.applies = [](const DocumentState& s) { return s.existing && s.deleted(); };
    deleted.message = text::Deleted;
    deleted.blocksPrint = true;
    k.stateRules.push_back(deleted);
    // Paid and partly paid: a receipt on credit only (a cash purchase was paid on the spot).
    if (n.onCredit) {
        // Clear "Y" is fully paid, "P" partly paid; both lock the receipt, each with its own
        // message.
        StateRule paid;
        paid.applies = [](const DocumentState& s) { return s.existing && s.value(S("Clear")).toUpper() == u"Y"; };
        paid.message = text::Paid;
        k.stateRules.push_back(paid);
        StateRule partly;
        partly.applies = [](const DocumentState& s) { return s.existing && s.value(S("Clear")).toUpper() == u"P"; };
        partly.message = text::PartlyPaid;
        k.stateRules.push_back(partly);
    }
    // A bill brought forward is not a receipt of this window: never changed here.
    StateRule broughtForward;
    // No message: the state alone makes the document read-only.
    broughtForward.applies = [](const DocumentState& s) { return s.existing && s.isYes(S("BeginBalance")); };
    k.stateRules.push_back(broughtForward);
    StateRule posted;
    posted.applies = [](const DocumentState& s) { return s.existing && s.isYes(S("Posted")); };
    posted.message = S("ผ่านรายการเข้างบแล้วไม่สามารถแก้ไขได้");
    k.stateRules.push_back(posted);
    StateRule locked;
    // No message here, because CheckPeriodOpen has already told the user when load or dateLeft set
    // the lock.
    locked.applies = [](const DocumentState& s) { return s.periodLocked; };
    k.stateRules.push_back(locked);

    // Values a new header starts with; credit receipts also start unpaid with PaidAmount 0.
    k.newHeaderValues = {{S("Posted"), S("N")}, {S("Imported"), S("N")}, {S("BeginBalance"), S("N")}};
    // These columns hold dates without a time part; the credit receipt adds DueDate.
    k.dateOnlyColumns = {n.date, n.taxDate, n.printTaxDate};
    if (n.onCredit) {
        k.newHeaderValues.push_back({S("Clear"), S("N")});
        k.newHeaderValues.push_back({S("PaidAmount"), 0.0});
        k.dateOnlyColumns << S("DueDate");
    }
    return k;
}

// Builds the kind first, so the base class sees its tables and rules, then keeps the mode for the
// methods below.
GoodsReceipt::GoodsReceipt(db::Database& db, ReceiptMode mode)
    : document::PurchaseDocument(db, receiptKind(mode)), m_mode(std::move(mode))
{
    // The calculator follows the goods receipt policy, with the measure column per mode and the
    // main currency.
    setCalculator(makeCalculator());
    // VAT code and Price_IE recalculate a receipt only once it has a Total;
    // its delivery cost is spread at save.
    m_headerChange.onlyWithTotal = true;
    // Delivery cost is not spread when its field is left; it is spread at save.
    m_headerChange.deliveryCostExit = false;
    document::DocumentKind& k = mutableKind();
    // Every new document goes through defaults().
    k.onNew = [this](document::Document&) { defaults(); };

    // Runs before the transaction; the first refusal stops the save.
    k.saveChecks.push_back([this](document::Document&) { return checkBeforeSave(); });
    // Recalculates cost and totals, then checks the vendor's credit against the increase. Example:
    // opened at 1000, now 1200, so 200 is checked.
    k.savePrepare.push_back([this](document::Document&) -> std::optional<Refusal> {
        binding().run([this](arithmetic::DocumentModel& m) {
            calc().BCalCostClick(m);
            calc().CalculateAll(m);
        });
        // state().total is the total as opened, so a receipt reduced in value checks a negative
        // increase.
        const double increase = headerValue(S("Total")).asFloat() - state().total;
        if (!TDmVendor::instance().CheckVendorCredit(vendor(), increase))
            return Refusal{}; // the credit check told the user itself
        return std::nullopt;
    });
    // Runs inside the transaction after the version check. It captures the stored receipt and
    // loads the serial rows before any line is rewritten, and stampLine, writeSerial and the
    // afterLines steps depend on that.
    k.saveRecheck.push_back([this](document::WriteContext& ctx) {
        readStoredImage(ctx);
        prepareSerials();
    });
    // Null PoHd and PrepaidAmount are written as 0, so a receipt without an order stores 0 rather
    // than NULL.
    k.beforeHeaderWrite.push_back([this](document::WriteContext&) {
        DataSet& hd = header();
        db::UpdateBatch batch(hd);
        for (const char* col : {"PoHd", "PrepaidAmount"})
            if (hd.hasField(QString::fromLatin1(col)) && hd.field(QString::fromLatin1(col)).isNull())
                hd.setField(QString::fromLatin1(col), 0);
    });
    // Each line gets its cost, defaults and project, then its serial row.
    k.stampLine = [this](document::WriteContext& ctx, int row) {
        stampLine(ctx, row);
        writeSerial(ctx, row);
    };
    // Runs after every line's writeSerial has filled `kept`, so only serials no longer on the
    // receipt leave stock.
    k.afterLines.push_back([this](document::WriteContext& ctx) { releaseSerials(ctx); });
    // Moves the order lines by the difference between the stored receipt and the written one.
    k.afterLines.push_back([this](document::WriteContext& ctx) { fulfilOrders(ctx, false); });
    // Stock and moving cost post the difference between the image before (from the recheck) and
    // the image now written. The voucher is made only when AutoGenGL is set.
    k.afterLines.push_back([this](document::WriteContext& ctx) {
        const StockImage after = readStockImage(database(), postingTables(), ctx.headerId);
        postStock(database(), *m_stockBefore, after);
        postMovingCost(database(), *m_stockBefore, after);
        // The same configuration switch that makes the voucher here also deletes it on delete.
        if (isYes(configText("AutoGenGL")))
            makePurchaseVoucher(database(), voucherTables(), ctx.headerId);
        copyToMaster(ctx);
    });

    // A delete is refused when the receipt's date lies in a closed period.
    k.deleteChecks.push_back([this](document::Document&) -> std::optional<Refusal> {
        if (!TDM::instance().CheckPeriodOpen(headerValue(n().date).asDate()))
            return Refusal{}; // told by the period check
        return std::nullopt;
    });
    // Cash purchases run a query that returns no rows, so only credit receipts can be kept by
    // payment requests, vendor credit or debit notes, or bills.
    k.deleteEffects.push_back([this](document::WriteContext& ctx) {
        // Documents that refer to a receipt on credit keep it.
        Query refs(database(), !n().onCredit ? S("SELECT '' AS No WHERE 1 = 0") :
                   S("SELECT 'PR' AS K, PrNo AS No FROM PrHd WHERE TRIM(MrHd) = TRIM(:No) AND DelFlag <> 'Y' "
                     "UNION ALL SELECT 'CN', CDNo FROM VCnHd WHERE TRIM(MrHd) = TRIM(:No) AND DelFlag <> 'Y' "
                     "UNION ALL SELECT 'DN', CDNo FROM VDnHd WHERE TRIM(MrHd) = TRIM(:No) AND DelFlag <> 'Y' "
                     "UNION ALL SELECT 'BI', b.BiNo FROM VBillDt d JOIN VBillHd b ON b.Id = d.VBillHd "
                     "  WHERE d.BillDocType = 'M' AND d.BillDocId = :Id AND b.DelFlag <> 'Y'"));
        // The number is compared trimmed, and bills are found by the receipt's id with document
        // type M.
        refs.bind(S("No"), ctx.number).bind(S("Id"), ctx.headerId).open();
        if (!refs.isEmpty()) {
            QStringList docs;
            // At most five referring numbers are listed in the message.
            for (int r = 0; r < refs.recordCount() && r < 5; ++r)
                docs << refs.field(r, S("No")).asString().trimmed();
            ctx.refuse(text::referredBy(docs.join(S(", "))));
        }
        // A serial of this receipt that has left stock cannot be taken back.
        Query sold(database(), sql(S("SELECT COUNT(*) AS N FROM {Dt} d JOIN SerialNo s ON s.Id = d.SerialNo "
                                     "WHERE d.{Hd} = :Id AND COALESCE(s.OnHand, 'N') = 'N'")));
        // A serial row with OnHand 'N' has left stock.
        if (sold.bind(S("Id"), ctx.headerId).open().field(S("N")).asInt() > 0)
            ctx.refuse(text::SerialSoldDelete);
        // Captures stock, serials and order quantities before the rows go, for afterDelete to
        // reverse.
        readStoredImage(ctx);
    });
    // Takes the receipt's serials out of stock, gives its quantities back to the orders, and
    // reverses stock and cost against an empty image. Its voucher is removed when AutoGenGL is
    // set.
    k.afterDelete.push_back([this](document::WriteContext& ctx) {
        // The receipt's serials leave stock with it.
        Query(database(), sql(S("UPDATE SerialNo SET OnHand = 'N' WHERE Id IN (SELECT SerialNo FROM {Dt} WHERE {Hd} = :Id "
                                "AND SerialNo IS NOT NULL)")))
            .bind(S("Id"), ctx.headerId)
            .exec();
        // With `deleting` true the receipt counts as holding nothing, so each order line gets back
        // all it had.
        fulfilOrders(ctx, true);
        // An empty after image posts the negative of everything the receipt had put in stock.
        postStock(database(), *m_stockBefore, StockImage{});
        postMovingCost(database(), *m_stockBefore, StockImage{});
        if (isYes(configText("AutoGenGL")))
            TDM::instance().DelGL(ctx.headerId, ctx.number);
        copyToMaster(ctx);
    });
}

// Defined here, where SerialStatements and StockImage are complete types for the unique_ptr
// members.
GoodsReceipt::~GoodsReceipt() = default;

// A group that keeps a master database gets every saved or deleted receipt.
void GoodsReceipt::copyToMaster(document::WriteContext& ctx)
{
    // Cash purchases are never copied.
    if (!n().onCredit || !isYes(configText("MasterDatabase")))
        return;
    // The trimmed number is passed to CopyAndUpdateMR for both save and delete.
    db::StoredProc proc(database(), S("CopyAndUpdateMR"));
    proc.setParam(S("@DocNo"), ctx.number.trimmed());
    proc.exec();
}

VoucherTables voucherTablesOf(const ReceiptNames& n)
{
    // The header table name is passed both as the table and as the line table's link column.
    return {n.header, n.line, n.header, n.number, n.date, n.book, n.onCredit};
}

PostingTables postingTablesOf(const ReceiptNames& n)
{
    return {n.header, n.line, n.header, n.date, n.onCredit};
}

VoucherTables GoodsReceipt::voucherTables() const
{
    return voucherTablesOf(n());
}

PostingTables GoodsReceipt::postingTables() const
{
    return postingTablesOf(n());
}

std::unique_ptr<arithmetic::DocumentCalculator> GoodsReceipt::makeCalculator() const
{
    arithmetic::CalculatorOptions o;
    o.ShowMeasure = m_mode.ShowMeasure;
    o.MainCurrencyId = TDM::instance().MainCurrencyId;
    // No parent is passed to the calculator; its messages go through inform.
    return std::make_unique<arithmetic::DocumentCalculator>(arithmetic::PolicyFor(arithmetic::DocumentKind::GoodsReceipt),
                                                            o, nullptr, inform);
}

qint64 GoodsReceipt::vendor() const
{
    return headerValue(S("Vendor")).asInteger();
}

bool GoodsReceipt::kwtCustomerUser() const
{
    // True only for the KWT company database and a user code starting with "CUSTOMER" in any case,
    // e.g. "customer07".
    return TDM::instance().CompanyDbName.trimmed().compare(S("KWT"), Qt::CaseInsensitive) == 0
        && Session::current().UserCode.left(8).compare(S("CUSTOMER"), Qt::CaseInsensitive) == 0;
}

// ---------------------------------------------------------------------------
// New and open.

void GoodsReceipt::defaults()
{
    // Fills only what is blank, so values from a loaded receipt or a remembered date survive.
    DataSet& hd = header();
    TDM& dm = TDM::instance();
    auto empty = [&](const char* col) { return hd.field(QString::fromLatin1(col)).asString().trimmed().isEmpty(); };
    db::UpdateBatch batch(hd);
    // A new receipt is dated with the server's date, not the local clock.
    if (hd.field(n().date).isNull())
        hd.setField(n().date, dm.ServerNow().date());
    if (empty("SubType")) {
        // The first subtype with numbering for this year is taken.
        const auto subs = subTypes();
        if (!subs.isEmpty())
            hd.setField(S("SubType"), subs.first().first);
    }
    if (empty("Price_IE"))
        hd.setField(S("Price_IE"), configText("Purc_IE").isEmpty() ? S("E") : configText("Purc_IE"));
    if (empty("Transfer"))
        hd.setField(S("Transfer"), S("N"));
    if (empty("CanUseTax"))
        hd.setField(S("CanUseTax"), S("Y"));
    // A receipt without currency takes the main currency at rate 1, which checkBeforeSave accepts.
    if (hd.field(S("CurrencyId")).asInteger() <= 0 && dm.MainCurrencyId > 0) {
        hd.setField(S("CurrencyId"), dm.MainCurrencyId);
        hd.setField(S("Rate"), 1.0);
    }
    // A new receipt's tax and tax-report dates start equal to its date.
    if (!state().existing) {
        const QDate date = hd.field(n().date).asDate();
        hd.setField(n().taxDate, date);
        hd.setField(n().printTaxDate, date);
        if (hd.field(S("DeliveryCost")).isNull())
            hd.setField(S("DeliveryCost"), 0.0);
    }
}

void GoodsReceipt::startNew()
{
    // Cleared before the base class starts the new document, so no order quantities of the last
    // receipt remain.
    m_storedByOrderLine.clear();
    document::Document::startNew();
    // Lets the calculator model rebuild from the new data.
    binding().invalidate();
}

bool GoodsReceipt::load(const QString& typedNumber)
{
    // Date and subtype are read before the load replaces the header, so a number not found becomes
    // a new receipt that keeps them.
    const QDate date = headerValue(n().date).asDate();
    const QString subType = headerValue(S("SubType")).asString();
    const bool found = document::Document::load(typedNumber);
    binding().invalidate();
    // A stored receipt dated in a closed period is read-only (the period check tells why).
    if (found)
        setPeriodLocked(!TDM::instance().CheckPeriodOpen(headerValue(n().date).asDate()));
    // Not found: the base class has started a new document numbered as typed.
    if (!found) {
        db::UpdateBatch batch(header());
        if (date.isValid())
            header().setField(n().date, date);
        if (!subType.isEmpty())
            header().setField(S("SubType"), subType);
    }
    // Runs whether found or not; on a stored receipt it only fills blanks.
    defaults();
    // Refreshes the numbering series for the date and subtype now in the header.
    lookUpSeries();
    return found;
}

bool GoodsReceipt::open(const QString& typedNumber)
{
    // A stored receipt's product types are normalised to S, M or P before the calculator reads the
    // lines.
    const bool found = load(typedNumber);
    if (found) {
        db::UpdateBatch batch(lines());
        for (int r = 0; r < lines().recordCount(); ++r)
            lines().setField(r, S("ProductType"), lineType(lines().field(r, S("ProductType")).asString()));
    }
    // Only a stored receipt is opened in the calculator; a new one has nothing to recalculate.
    if (found)
        binding().run([this](arithmetic::DocumentModel& m) { calc().OpenStoredDocument(m); });
    return found;
}

QStringList GoodsReceipt::openMessages() const
{
    // Starts from the state messages that actions gathers, in rule order.
    QStringList messages;
    actions(&messages);
    const auto& s = state();
    const QString clear = s.value(S("Clear")).toUpper();
    if (s.existing && !s.deleted() && (clear == u"Y" || clear == u"P")) {
        // The latest payment that refers to this receipt comes first.
        Query pd(const_cast<GoodsReceipt*>(this)->database(),
                 S("SELECT h.PdNo, h.PdDate FROM PdDt d JOIN PdHd h ON h.Id = d.PdHd "
                   "WHERE d.PdDocType = 'M' AND d.PdDocId = :Id ORDER BY h.PdDate DESC, h.Id DESC"));
        pd.bind(S("Id"), s.id).open();
        if (!pd.isEmpty()) {
            // The payment reference follows the paid or partly-paid message. If that message is
            // absent, indexOf gives -1 and the reference goes first.
            const int at = messages.indexOf(clear == u"Y" ? text::Paid : text::PartlyPaid);
            messages.insert(at + 1, text::paidBy(pd.field(S("PdNo")).asString(), pd.field(S("PdDate")).asDate()));
        }
    }
    return messages;
}

// ---------------------------------------------------------------------------
// Header.

bool GoodsReceipt::setVendor(qint64 vendorId)
{
    // The vendor's tax rate comes from its tax code through a join.
    Query v(database(), S("SELECT v.*, t.Rate AS TaxRateOf FROM Vendor v LEFT JOIN Tax t ON t.Id = v.TaxCode "
                          "WHERE v.Id = :Id"));
    v.bind(S("Id"), vendorId).open();
    if (v.isEmpty())
        return false;
    // A KWT customer user may choose only vendors whose code starts with Z; another code empties
    // the vendor field.
    if (kwtCustomerUser() && !v.field(S("Code")).asString().trimmed().startsWith(u'Z', Qt::CaseInsensitive)) {
        inform(text::KwtVendorOnly);
        header().setField(S("Vendor"), QVariant());
        return false;
    }
    DataSet& hd = header();
    {
        db::UpdateBatch batch(hd);
        // A stored receipt or one taken from an order changes only its vendor.
        hd.setField(S("Vendor"), vendorId);
        // A receipt taken from an order keeps the order's terms.
        if (isNew() && hd.field(S("PoHd")).asInteger() <= 0) {
            // A new receipt without an order takes the vendor's VAT, currency and price basis.
            hd.setField(S("TaxCode"), v.field(S("TaxCode")).variant());
            hd.setField(S("TaxRate"), v.field(S("TaxRateOf")).asFloat());
            if (v.field(S("POCurrencyId")).asInteger() > 0)
                hd.setField(S("CurrencyId"), v.field(S("POCurrencyId")).variant());
            if (!v.field(S("Price_IE")).asString().trimmed().isEmpty())
                hd.setField(S("Price_IE"), v.field(S("Price_IE")).variant());
            // Only a receipt on credit has due terms.
            if (n().onCredit) {
                hd.setField(S("DueDays"), v.field(S("CreditDays")).asInt());
                // Receipt date 1 March with 30 credit days gives a due date of 31 March.
                hd.setField(S("DueDate"), hd.field(n().date).asDate().addDays(v.field(S("CreditDays")).asInt()));
            }
        }
    }
    // The rate is fetched after the batch closes, once the currency taken from the vendor is in
    // the header.
    if (isNew() && hd.field(S("PoHd")).asInteger() <= 0)
        fetchRate();
    return true;
}

void GoodsReceipt::dueDaysChanged()
{
    // Cash purchases have no due date.
    if (!n().onCredit)
        return; // a cash purchase has no due date
    const QDate date = headerValue(n().date).asDate();
    const Value days = headerValue(S("DueDays"));
    // With no days given, the due date is the receipt date; 14 days after 1 March gives 15 March.
    header().setField(S("DueDate"), days.isNull() ? date : date.addDays(days.asInt()));
}

void GoodsReceipt::dateLeft()
{
    // The series may change with the month, so it is refreshed before the date is checked.
    lookUpSeries();
    const QDate date = headerValue(n().date).asDate();
    // An invalid or empty date leaves everything else as it was.
    if (!date.isValid())
        return;
    // The read-only lock follows the period of the new date.
    setPeriodLocked(!TDM::instance().CheckPeriodOpen(date));
    // A stored receipt is told that its tax dates follow the new date; a new one follows silently.
    if (!isNew())
        inform(text::TaxDatesFollow);
    {
        db::UpdateBatch batch(header());
        // Both tax dates always become the receipt date here.
        header().setField(n().taxDate, date);
        header().setField(n().printTaxDate, date);
    }
    const QDate costDate = TDM::instance().config(S("CalculateCostDate")).asDate();
    // A receipt dated before CalculateCostDate affects costs already calculated, so the user is
    // warned.
    if (costDate.isValid() && date < costDate)
        inform(text::CostDateWarning);
}

bool GoodsReceipt::taxNumberLeft()
{
    const QString taxNo = headerValue(n().taxNo).asString().trimmed();
    // A blank tax number needs no check.
    if (taxNo.isEmpty())
        return true;
    // Other receipts and cash purchases; the document itself does not count.
    Query q(database(), S("SELECT 1 AS X FROM MrHd WHERE TRIM(MrTAXNO) = :Tax AND DelFlag <> 'Y' AND Id <> :MrId "
                          "UNION ALL SELECT 1 FROM PcHd WHERE TRIM(PcTaxNo) = :Tax AND DelFlag <> 'Y' AND Id <> :PcId"));
    // The document's own row is excluded only in its own table; -1 matches no id.
    const qint64 own = isNew() ? -1 : state().id;
    // A credit receipt excludes its own MrHd row and a cash purchase its own PcHd row.
    q.bind(S("Tax"), taxNo).bind(S("MrId"), n().onCredit ? own : -1).bind(S("PcId"), n().onCredit ? -1 : own).open();
    // A duplicate is kept only when the user confirms.
    if (q.isEmpty() || TDM::instance().AskConfirm(text::DuplicateTaxNo))
        return true;
    // Declining clears the tax number and returns false.
    header().setField(n().taxNo, QVariant());
    return false;
}

bool GoodsReceipt::checkDueOrTaxDate(const QString& column)
{
    // Used for the due and tax dates. An empty date passes; a date outside the run year is
    // replaced by the server's date.
    const QDate d = headerValue(column).asDate();
    if (!d.isValid() || TDM::instance().CheckRunYear(d))
        return true;
    inform(text::BadDate);
    header().setField(column, TDM::instance().ServerNow().date());
    return false;
}

bool GoodsReceipt::checkReportDate()
{
    // An empty report date passes.
    const QDate d = headerValue(n().printTaxDate).asDate();
    if (!d.isValid())
        return true;
    if (!TDM::instance().CheckRunYear(d)) {
        inform(text::BadReportYear);
        return false;
    }
    const QDate tax = headerValue(n().taxDate).asDate();
    const QDate date = headerValue(n().date).asDate();
    // The report date may not precede the tax date or the receipt date. Example: tax date 10 May
    // with report date 9 May is refused.
    if ((tax.isValid() && d < tax) || (date.isValid() && d < date)) {
        inform(text::BadReportDate);
        return false;
    }
    return true;
}

bool GoodsReceipt::projectChosen(qint64 projectId)
{
    // An unknown project id returns no row and is accepted.
    Query q(database(), S("SELECT Closed FROM Project WHERE Id = :Id"));
    q.bind(S("Id"), projectId).open();
    // A closed project is refused only on a new receipt; a stored receipt keeps its project.
    if (isNew() && !q.isEmpty() && q.field(S("Closed")).isYes()) {
        inform(text::ClosedProject);
        header().setField(S("Project"), QVariant());
        return false;
    }
    // The project is written without any further check.
    header().setField(S("Project"), projectId);
    return true;
}

// ---------------------------------------------------------------------------
// The order.

bool GoodsReceipt::chooseOrder(const QString& typed)
{
    // Returns true only when the header and lines were replaced from the order.
    const QString orderNo = typed.trimmed();
    // A cash purchase refers to no order.
    if (orderNo.isEmpty() || !n().onCredit)
        return false;
    // Failed checks below clear the order number, so the field does not show an order that was not
    // taken.
    DataSet& hd = header();
    // The field looks orders up among the open ones of the window's kind: any
    // other number (a service order in a goods receipt, a cleared or cancelled
    // order) is not found and the field is emptied.
    Query known(database(),
                S("SELECT Id FROM PoHd WHERE TRIM(PoNo) = :No AND PoType = :Type AND DelFlag = 'N' "
                  "AND COALESCE(Clear, 'N') <> 'Y'"));
    // The order must match the window's DocKind as its PoType.
    if (known.bind(S("No"), orderNo).bind(S("Type"), m_mode.DocKind).open().isEmpty()) {
        inform(text::orderNotFound(orderNo));
        hd.setField(S("PoNo"), QVariant());
        return false;
    }
    // Open lines only: a known order with every line cleared stops here.
    Query q(database(), openOrderLinesSql(S("TRIM(h.PoNo) = :No AND h.PoType = :Type")));
    q.bind(S("No"), orderNo).bind(S("Type"), m_mode.DocKind).open();
    // The header is left as it was; only the user is told.
    if (q.isEmpty()) {
        inform(text::orderHasNoOpenLine(orderNo));
        return false;
    }
    // The approval and check-in flags are the order header's, read from the first open line's row.
    if (!isYes(q.field(S("Approved")).asString())) {
        inform(Session::current().LanguageThai ? text::OrderNotApproved : S("PO Not Approve"));
        if (Session::current().LanguageThai)
            hd.setField(S("PoNo"), QVariant());
        return false;
    }
    // An order not checked in cannot be received, and its number is cleared.
    if (!isYes(q.field(S("Checkin")).asString())) {
        inform(text::OrderNotCheckedIn);
        hd.setField(S("PoNo"), QVariant());
        return false;
    }
    // The first open line's PoDate, its own or the header's, must not fall after the receipt date.
    const QDate date = headerValue(n().date).asDate();
    // Example: PoDate 5 June and receipt 4 June is refused, and PoHd is reset to 0.
    if (q.field(S("PoDate")).asDate() > date) {
        inform(text::OrderAfterReceipt);
        db::UpdateBatch batch(hd);
        hd.setField(S("PoHd"), 0);
        hd.setField(S("PoNo"), QVariant());
        return false;
    }
    {
        db::UpdateBatch batch(hd);
        // The receipt now points at the order, and the order's vendor replaces any vendor typed
        // before.
        hd.setField(S("PoHd"), q.field(S("HdId")).variant());
        hd.setField(S("PoNo"), q.field(S("PoNo")).asString().trimmed());
        hd.setField(S("Vendor"), q.field(S("Vendor")).variant());
        // Discounts, currency, branch and other terms come from the order header as they are.
        for (const char* col : {"Price_IE", "Reference", "Remark", "Department", "DiscName1", "DiscName2", "DiscName3",
                                "DiscRate1", "DiscRate2", "DiscRate3", "DiscAmt1", "DiscAmt2", "DiscAmt3", "CanUseTax",
                                "SoHd", "CurrencyId", "ToBranchCode"})
            hd.setField(QString::fromLatin1(col), q.field(QString::fromLatin1(col)).variant());
        // The vendor's invoice date the order knows; else it stays the receipt date.
        if (q.field(S("MrTaxDate")).asDate().isValid())
            hd.setField(n().taxDate, q.field(S("MrTaxDate")).asDate());
        // The order's tax number is taken even when empty, replacing what was typed.
        hd.setField(n().taxNo, q.field(S("MrTaxNo")).variant());
        // The order's delivery cost, 0 when it has none, is spread at save.
        hd.setField(S("DeliveryCost"), q.field(S("DeliveryCostHd")).asFloat());
        hd.setField(S("DueDays"), q.field(S("CreditDays")).asInt());
        // Due date from the order's credit days counted from the receipt date.
        hd.setField(S("DueDate"), date.addDays(q.field(S("CreditDays")).asInt()));
        hd.setField(S("TaxCode"), q.field(S("HdTaxCode")).variant());
        hd.setField(S("TaxRate"), q.field(S("HdTaxRate")).asFloat());
        // A project already on the receipt is kept.
        if (hd.field(S("Project")).isNull() && !q.field(S("Project")).isNull())
            hd.setField(S("Project"), q.field(S("Project")).variant());
    }
    // The rate follows the currency just copied from the order.
    fetchRate();
    DataSet& ln = lines();
    {
        db::UpdateBatch batch(ln);
        // Every existing line is removed, so choosing an order again starts its lines afresh.
        while (ln.recordCount() > 0)
            ln.remove(ln.recordCount() - 1);
        // Each open order line becomes one or more receipt lines in order-line order.
        for (int r = 0; r < q.recordCount(); ++r) {
            q.setRecNo(r);
            appendOrderLine(q, orderNo);
        }
    }
    // Totals follow the new lines.
    calculateAll();
    return true;
}

// One receipt line (or, for a serial product, one line a piece still owed) from an order line.
void GoodsReceipt::appendOrderLine(const db::Query& d, const QString& orderNo)
{
    // Adds the lines after the existing ones, each filled from the current row of `d`.
    const QString type = lineType(d.field(S("ProductType")).asString());
    // A serial goods line is received one piece per line.
    const bool serial = type == u"P" && d.field(S("UseSerial")).isYes();
    // A zero or missing fraction counts as 1.
    const double fraction = d.field(S("Fraction")).asFloat() > 0 ? d.field(S("Fraction")).asFloat() : 1.0;
    // BackOrder is in base units. 24 base units with fraction 12 leaves 2 owed.
    const double owed = d.field(S("BackOrder")).asFloat() / fraction;
    // Serial pieces still owed, counted from the open quantity in base units.
    const int pieces = serial ? static_cast<int>(std::floor(d.field(S("BackOrder")).asFloat() + kEpsilon)) : 1;
    // Serial example: BackOrder 3.9999999995 plus kEpsilon floors to 4 lines. A serial back order
    // below 1 adds no line.
    for (int i = 0; i < pieces; ++i) {
        DataSet& ln = lines();
        ln.append();
        const int row = ln.recNo();
        fillFromOrderLine(row, d, 0, orderNo);
        // OldQuantity shows what the order owes: the whole back order for a plain line and one
        // piece for a serial line.
        ln.setField(row, S("OldQuantity"), serial ? 1.0 : owed);
        // A plain line starts at 0, overriding fillFromOrderLine, so the user enters what arrived;
        // a serial line holds its one piece.
        ln.setField(row, S("Quantity"), serial ? 1.0 : 0.0);
    }
}

void GoodsReceipt::fillFromOrderLine(int row, const db::Query& d, int, const QString& orderNo)
{
    // The int parameter, the piece index, is not used.
    DataSet& ln = lines();
    db::UpdateBatch batch(ln);
    // The order line's product type is normalised to S, M or P.
    const QString type = lineType(d.field(S("ProductType")).asString());
    const bool serial = type == u"P" && d.field(S("UseSerial")).isYes();
    // Copies a field of the order row into a line column, often under the same name.
    auto copy = [&](const char* to, const char* from) { ln.setField(row, QString::fromLatin1(to), d.field(QString::fromLatin1(from)).variant()); };
    // PoDt links the line to its order line, which stillOwed, checkComplete and fulfilOrders
    // depend on.
    ln.setField(row, S("ProductType"), type);
    ln.setField(row, S("PoDt"), d.field(S("Id")).variant());
    ln.setField(row, S("PoNo"), orderNo);
    // Product, unit, price, discount and tax extras are taken from the order line unchanged.
    for (const char* col : {"Product", "ProductCode", "ProductName", "ProductUnits", "UnitName", "BarCode",
                            "PurchaseCode", "PurchaseName", "ProjectCode", "ProjectItemHd", "ProjectItemCode",
                            "MemoLine", "MemoLine2", "PrintPackageAs", "PriceByVolumn", "QWeightSize", "Price",
                            "Discount", "Laotax", "LaotaxUom", "DeliveryCost", "DeliveryCostUom", "ExciseTaxUom",
                            "ExciseTax"})
        copy(col, col);
    // Line columns named in lower case receive the order line's detail project, work order and
    // process.
    copy("project", "ProjectIdOnDetail");
    copy("workorderhd", "WorkOrderHd");
    copy("processid", "ProcessId");
    copy("TaxCode", "TaxCode");
    copy("TaxRate", "TaxRate");
    // A service line has no warehouse, lot or serial.
    if (type == u"S") {
        ln.setField(row, S("Warehouse"), QVariant());
        ln.setField(row, S("WhCode"), QVariant());
        ln.setField(row, S("LotControl"), S("N"));
        ln.setField(row, S("UseSerial"), S("N"));
    } else {
        // The order line's warehouse when it has one, else the product's default warehouse.
        if (!d.field(S("WhCode")).asString().trimmed().isEmpty()) {
            copy("Warehouse", "Warehouse");
            copy("WhCode", "WhCode");
        } else {
            copy("Warehouse", "DefaultWh");
            copy("WhCode", "WareHouseCode");
        }
        copy("LotControl", "LotControl");
        copy("UseSerial", "UseSerial");
    }
    // Zero or missing fraction counts as 1.
    const double fraction = d.field(S("Fraction")).asFloat() > 0 ? d.field(S("Fraction")).asFloat() : 1.0;
    // Serial lines count single pieces, so their fraction is 1.
    ln.setField(row, S("Fraction"), serial ? 1.0 : fraction);
    // Quantity starts as everything owed in the line's unit, e.g. 24 base units / 12 gives 2.
    ln.setField(row, S("Quantity"), serial ? 1.0 : d.field(S("BackOrder")).asFloat() / fraction);
    // OldQuantity records what was owed when the line was filled.
    ln.setField(row, S("OldQuantity"), serial ? 1.0 : d.field(S("BackOrder")).asFloat() / fraction);
}

void GoodsReceipt::pickOrderLine(int row, qint64 orderLineId)
{
    // Looks up one open order line by id; a cleared or cancelled line returns nothing and changes
    // nothing.
    Query q(database(), openOrderLinesSql(S("d.Id = :Id")));
    q.bind(S("Id"), orderLineId).open();
    // An out-of-range row is ignored as well.
    if (q.isEmpty() || row < 0 || row >= lines().recordCount())
        return;
    const QString orderNo = q.field(S("PoNo")).asString().trimmed();
    // The order line's own number is used, not the receipt header's.
    const bool serial = lineType(q.field(S("ProductType")).asString()) == u"P" && q.field(S("UseSerial")).isYes();
    // Same piece count as appendOrderLine: floor of BackOrder plus kEpsilon.
    const int pieces = serial ? static_cast<int>(std::floor(q.field(S("BackOrder")).asFloat() + kEpsilon)) : 1;
    DataSet& ln = lines();
    // The first piece fills the given row; further serial pieces are appended as new rows.
    for (int i = 0; i < pieces; ++i) {
        int at = row;
        if (i > 0) {
            ln.append();
            at = ln.recNo();
        }
        // Sets Quantity and OldQuantity to the full back order; for plain lines the owed check
        // below may lower it.
        fillFromOrderLine(at, q, i, orderNo);
        db::UpdateBatch batch(ln);
        // The receipt's VAT is the header's on a picked line.
        ln.setField(at, S("TaxCode"), headerValue(S("TaxCode")).variant());
        // The picked line takes the header's VAT, not the order line's.
        ln.setField(at, S("TaxRate"), headerValue(S("TaxRate")).asFloat());
        // What other lines of this receipt already take of the order line is not owed twice.
        if (!serial)
            if (const auto owed = stillOwed(at))
                ln.setField(at, S("Quantity"), std::max(0.0, *owed));
    }
    // Totals follow the picked lines.
    calculateAll();
}

std::optional<Refusal> GoodsReceipt::lineEntryRefusal() const
{
    // A cash purchase needs only its vendor.
    if (!n().onCredit)
        return vendor() > 0 ? std::nullopt : std::optional<Refusal>(Refusal{text::GridNoVendor, S("Reference")});
    // The second part of a refusal names the field that takes the focus. A credit receipt needs
    // its order first.
    if (headerValue(S("PoHd")).isNull())
        return Refusal{text::EnterOrderFirst, S("PoNo")};
    // An order with no vendor still stops line entry.
    if (vendor() <= 0)
        return Refusal{text::GridNoVendor, S("PoNo")};
    // No refusal: lines may be entered.
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// Lines.

void GoodsReceipt::clearLineProduct(int row)
{
    // Empties the product fields of a line and leaves the rest as it was.
    DataSet& ln = lines();
    db::UpdateBatch batch(ln);
    ln.setField(row, S("Product"), QVariant());
    ln.setField(row, S("ProductCode"), QVariant());
    ln.setField(row, S("ProductName"), QVariant());
}

void GoodsReceipt::assignBarCode(int row, const QString& barCode)
{
    // ExistsBarCode leaves the match in QChkBarCode, read just after.
    TDmProduct& p = TDmProduct::instance();
    // A blank or unknown bar code empties the line's product.
    if (!barCode.trimmed().isEmpty() && p.ExistsBarCode(barCode.trimmed())) {
        Query& q = p.QChkBarCode();
        // The bar code names both the product code and its unit.
        const QString code = q.field(S("Code")).asString();
        const qint64 unit = q.field(S("Id")).asInteger();
        // The unit id is the bar code's, so assignProduct uses that unit rather than the default
        // one.
        assignProduct(row, code, unit);
    } else {
        // Only the product fields are cleared; unit, price and quantity stay.
        clearLineProduct(row);
    }
}

void GoodsReceipt::assignVendorCode(int row, const QString& purchaseCode)
{
    // The part-source match is read from QChkPartSource after ExistsVendorPartCode succeeds.
    TDmProduct& p = TDmProduct::instance();
    // A vendor part code gives only the product; unit 0 lets assignProduct choose the default
    // unit.
    if (p.ExistsVendorPartCode(purchaseCode.trimmed(), vendor()))
        assignProduct(row, p.QChkPartSource().field(S("Code")).asString(), 0);
    else
        clearLineProduct(row);
}

void GoodsReceipt::assignProduct(int row, const QString& typed, qint64 unitId)
{
    // Fills a line from a typed product code. The window's kind and the line's type choose goods,
    // a service or a sundry item.
    DataSet& ln = lines();
    // Out-of-range rows and blank codes are ignored.
    if (row < 0 || row >= ln.recordCount())
        return;
    // Codes are matched trimmed.
    const QString code = typed.trimmed();
    if (code.isEmpty())
        return;
    // A KWT customer user may type only products of group 0 that are not services; a bar code,
    // which brings a unit, skips the check.
    if (kwtCustomerUser() && unitId == 0) {
        // The group is looked up by its code '0'.
        Query lock(database(), S("SELECT Id FROM Product WHERE Code = :Code AND productgroup = (SELECT id FROM "
                                 "productgroup WHERE code = '0' AND producttype <> 'S')"));
        if (lock.bind(S("Code"), code).open().isEmpty()) {
            inform(text::KwtProductOnly);
            clearLineProduct(row);
            return;
        }
    }
    // Product lookups leave their matched row in the module's queries (QChkProduct and others),
    // read right after.
    TDmProduct& products = TDmProduct::instance();
    const QString kind = m_mode.DocKind;
    // The line's current type, upper-case; empty on a fresh row.
    const QString typedType = ln.field(row, S("ProductType")).asString().trimmed().toUpper();
    // The product before this change, used to tell whether the unit must be reset.
    const qint64 before = ln.field(row, S("Product")).asInteger();
    // Goods when the window is P, or the line is typed P in a window not S or M, or the window is
    // A and the line has no type yet.
    if (kind == u"P" || (kind != u"S" && kind != u"M" && typedType == u"P") || (kind == u"A" && typedType.isEmpty())) {
        // An unknown goods code empties the product fields.
        if (!products.ExistsProduct(code)) {
            clearLineProduct(row);
            return;
        }
        Query& pq = products.QChkProduct();
        const qint64 id = pq.field(S("Id")).asInteger();
        db::UpdateBatch batch(ln);
        // The line becomes goods whatever type it held.
        ln.setField(row, S("ProductType"), S("P"));
        ln.setField(row, S("Product"), id);
        ln.setField(row, S("ProductCode"), pq.field(S("Code")).variant());
        // With SearchProductNo "2" the module's special name is used when there is one; otherwise
        // the Thai name.
        const QString special = configText("SearchProductNo") == u"2" ? products.SpecialName() : QString();
        ln.setField(row, S("ProductName"), special.isEmpty() ? pq.field(S("ThaiName")).variant() : QVariant(special));
        ln.setField(row, S("PriceByVolumn"), pq.field(S("PriceByVolumn")).variant());
        ln.setField(row, S("LotControl"), pq.field(S("LotControl")).variant());
        ln.setField(row, S("UseSerial"), pq.field(S("UseSerial")).variant());
        // Serial products receive single pieces, set at the end.
        const bool serial = pq.field(S("UseSerial")).isYes();
        const qint64 defaultWh = pq.field(S("DefaultWh")).asInteger();
        const QVariant defaultWhCode = pq.field(S("WhCode")).variant();
        // A given unit wins. Otherwise the stock unit is taken when the line has no fraction yet
        // or the product changed.
        if (unitId > 0) {
            Query u(database(), S("SELECT Id, UnitName, Fraction, BarCode FROM ProductUnits WHERE Id = :Id"));
            u.bind(S("Id"), unitId).open();
            ln.setField(row, S("ProductUnits"), unitId);
            ln.setField(row, S("UnitName"), u.field(S("UnitName")).variant());
            ln.setField(row, S("Fraction"), u.field(S("Fraction")).asFloat());
            ln.setField(row, S("BarCode"), u.field(S("BarCode")).variant());
        } else if ((ln.field(row, S("Fraction")).isNull() || id != before)
                   && !products.GetFirstUnit(id, UnitRole::Stock).isEmpty()) {
            // GetFirstUnit leaves the stock unit in QDefaultUnit.
            Query& du = products.QDefaultUnit();
            ln.setField(row, S("ProductUnits"), du.field(S("Id")).variant());
            ln.setField(row, S("UnitName"), du.field(S("UnitName")).variant());
            ln.setField(row, S("Fraction"), du.field(S("Fraction")).asFloat());
            ln.setField(row, S("BarCode"), du.field(S("BarCode")).variant());
        }
        // The header's warehouse overrides the line's.
        const qint64 headerWh = headerValue(S("Warehouse")).asInteger();
        // Otherwise the line keeps its warehouse, and only an empty one is filled.
        if (headerWh > 0) {
            Query w(database(), S("SELECT Code FROM Warehouse WHERE Id = :Id"));
            ln.setField(row, S("Warehouse"), headerWh);
            ln.setField(row, S("WhCode"), w.bind(S("Id"), headerWh).open().field(S("Code")).variant());
        } else if (ln.field(row, S("Warehouse")).asInteger() <= 0) {
            // With Islocation set, the first receiving warehouse (flagin 'Y') by code is used;
            // otherwise the product's default.
            if (isYes(configText("Islocation"))) {
                // No receiving warehouse leaves the line's warehouse empty.
                Query w(database(), S("SELECT Id, Code FROM Warehouse WHERE flagin = 'Y' ORDER BY Code LIMIT 1"));
                w.open();
                ln.setField(row, S("Warehouse"), w.isEmpty() ? QVariant() : w.field(S("Id")).variant());
                ln.setField(row, S("WhCode"), w.isEmpty() ? QVariant() : w.field(S("Code")).variant());
            } else {
                // A product without a default warehouse leaves the line's warehouse empty.
                ln.setField(row, S("Warehouse"), defaultWh > 0 ? QVariant(defaultWh) : QVariant());
                ln.setField(row, S("WhCode"), defaultWhCode);
            }
        }
        // Goods take the header's VAT.
        ln.setField(row, S("TaxCode"), headerValue(S("TaxCode")).variant());
        ln.setField(row, S("TaxRate"), headerValue(S("TaxRate")).asFloat());
        // Serial goods are one piece at fraction 1.
        if (serial) {
            ln.setField(row, S("Quantity"), 1.0);
            ln.setField(row, S("Fraction"), 1.0);
        }
    } else if (const QString other = kind == u"S" || (kind != u"P" && typedType == u"S")                  ? S("S")
                                     : kind == u"M" || (kind != u"P" && kind != u"S" && typedType == u"M") ? S("M")
                                                                                                           : QString();
               !other.isEmpty()) {
        // A service or a sundry item: one piece of its purchase unit, no lot
        // or serial; a service has no warehouse, a sundry item its default one.
        const bool service = other == u"S";
        // putServiceOrSundry fills the service or sundry item; an unknown code empties the
        // product.
        if (!putServiceOrSundry(row, other, code)) {
            clearLineProduct(row);
            return;
        }
        // The product id that putServiceOrSundry just wrote.
        const qint64 id = ln.field(row, S("Product")).asInteger();
        db::UpdateBatch batch(ln);
        // Services and sundry items never carry a serial.
        ln.setField(row, S("UseSerial"), S("N"));
        QVariant warehouse, warehouseCode;
        // A sundry item takes its product's default warehouse; a service stays without one.
        if (!service) {
            Query w(database(), S("SELECT p.DefaultWh, w.Code FROM Product p LEFT JOIN Warehouse w ON w.Id = p.DefaultWh "
                                  "WHERE p.Id = :Id"));
            w.bind(S("Id"), id).open();
            warehouse = w.field(S("DefaultWh")).variant();
            warehouseCode = w.field(S("Code")).variant();
        }
        // A service gets null warehouse fields, which checkComplete requires of type S.
        ln.setField(row, S("Warehouse"), warehouse);
        ln.setField(row, S("WhCode"), warehouseCode);
        // Services and sundry items also take the header's VAT.
        ln.setField(row, S("TaxCode"), headerValue(S("TaxCode")).variant());
        ln.setField(row, S("TaxRate"), headerValue(S("TaxRate")).asFloat());
    } else {
        // Neither goods nor S or M: the line stays as it was.
        return; // kind B takes its lines from orders only
    }
    // A line with a price keeps it, e.g. one filled from an order, and only recalculates; a line
    // without one looks a price up.
    if (ln.field(row, S("Price")).isNull())
        lookupPrice(row);
    else
        lineFieldChanged(row, S("ProductCode"));
}

void GoodsReceipt::lookupPrice(int row)
{
    // Sets the line's VAT rate and a purchase price, then recalculates as after a price change.
    DataSet& ln = lines();
    TDmProduct& products = TDmProduct::instance();
    // The price is looked up per unit, so the unit must be set first.
    const qint64 unit = ln.field(row, S("ProductUnits")).asInteger();
    {
        db::UpdateBatch batch(ln);
        // The rate applies only when the header has one and the line has a tax code; otherwise it
        // is 0.
        const qint64 taxCode = ln.field(row, S("TaxCode")).asInteger();
        // The rate comes from the line's own tax code, not the header's rate.
        ln.setField(row, S("TaxRate"), headerValue(S("TaxRate")).asFloat() > 0 && taxCode > 0
                                           ? TDM::instance().GetTaxRate(static_cast<int>(taxCode))
                                           : 0.0);
        // The vendor's own part source wins: its codes, price and discount text.
        if (products.ExistsPartSource(unit, vendor())) {
            Query& ps = products.QExistsPartSource();
            ln.setField(row, S("PurchaseCode"), ps.field(S("PurchaseCode")).variant());
            ln.setField(row, S("PurchaseName"), ps.field(S("PurchaseName")).variant());
            ln.setField(row, S("Price"), ps.field(S("Price")).asFloat());
            ln.setField(row, S("Discount"), ps.field(S("DiscountStr")).variant());
        } else {
            // Otherwise the standard purchase price for the unit and vendor, or 0 when none is
            // found.
            Query& st = products.QPriceStandard();
            st.bind(S("Unit"), unit).bind(S("Vendor"), vendor()).open();
            // Only the price is set; purchase code, name and discount stay.
            ln.setField(row, S("Price"), st.isEmpty() ? 0.0 : st.field(S("PurcPrice")).asFloat());
        }
    }
    // One recalculation after the batch, as if the price were typed.
    lineFieldChanged(row, S("Price"));
}

void GoodsReceipt::assignUnit(int row, const QString& unitName)
{
    // Sets the line's purchase unit from typed text.
    DataSet& ln = lines();
    const qint64 product = ln.field(row, S("Product")).asInteger();
    const qint64 before = ln.field(row, S("ProductUnits")).asInteger();
    TDmProduct& products = TDmProduct::instance();
    // The unit must belong to the product as a purchase unit.
    if (product > 0 && products.ExistsProductUnit(product, unitName.trimmed(), UnitRole::Purchase)) {
        Query& u = products.QChkUnit();
        {
            db::UpdateBatch batch(ln);
            ln.setField(row, S("UnitName"), u.field(S("UnitName")).variant());
            ln.setField(row, S("ProductUnits"), u.field(S("Id")).variant());
            ln.setField(row, S("Fraction"), u.field(S("Fraction")).asFloat());
        }
        // A new unit on a line without a price looks a price up; otherwise the line recalculates
        // from the unit change.
        if (u.field(S("Id")).asInteger() != before && ln.field(row, S("Price")).asFloat() == 0)
            lookupPrice(row);
        else
            lineFieldChanged(row, S("UnitName"));
        // Known unit handled; the fallback below does not run.
        return;
    }
    // Unknown: the unit the line had comes back.
    Query u(database(), S("SELECT UnitName, Fraction FROM ProductUnits WHERE Id = :Id"));
    // Looks up the unit the line already had by its id.
    u.bind(S("Id"), before).open();
    db::UpdateBatch batch(ln);
    // Only the name is restored; the unit id and fraction never changed.
    ln.setField(row, S("UnitName"), u.isEmpty() ? QVariant() : u.field(S("UnitName")).variant());
}

std::optional<double> GoodsReceipt::stillOwed(int row) const
{
    // What the line's order line still owes in this line's unit, or nothing for a line without an
    // order line.
    const DataSet& ln = lines();
    // Order-line ids are positive; 0 or null means a free line.
    const qint64 orderLine = ln.field(row, S("PoDt")).asInteger();
    // Free lines have no limit.
    if (orderLine <= 0)
        return std::nullopt;
    // Base units: the back order now, plus what this receipt holds of it as stored.
    Query q(const_cast<GoodsReceipt*>(this)->database(),
            sql(S("SELECT COALESCE(pd.BackOrder, 0) + COALESCE((SELECT SUM(d.Quantity * d.Fraction) FROM {Dt} d JOIN {Hd} h "
              "ON h.Id = d.{Hd} WHERE d.PoDt = pd.Id AND h.Id = :Hd AND h.DelFlag <> 'Y'), 0) AS Owed "
              "FROM PoDt pd WHERE pd.Id = :Id")));
    // A new receipt binds -1, so nothing of it counts as stored.
    q.bind(S("Hd"), state().existing ? state().id : -1).bind(S("Id"), orderLine).open();
    // An order line gone from the database gives no limit.
    if (q.isEmpty())
        return std::nullopt;
    // The back order already excludes this receipt as stored, so the stored quantity is added
    // back. Back order 10 plus 4 stored gives 14.
    double owed = q.field(S("Owed")).asFloat();
    // Other rows on the same order line take their share as edited. Two pieces at fraction 3 take
    // 6, leaving 8.
    for (int r = 0; r < ln.recordCount(); ++r)
        if (r != row && ln.field(r, S("PoDt")).asInteger() == orderLine)
            owed -= ln.field(r, S("Quantity")).asFloat() * ln.field(r, S("Fraction")).asFloat();
    // The result is in this line's unit: 8 base units at fraction 2 gives 4. Zero or negative
    // fractions count as 1.
    double fraction = ln.field(row, S("Fraction")).asFloat();
    if (fraction <= 0)
        fraction = 1;
    // The result can be negative when other lines already take more than is owed.
    return owed / fraction;
}

std::optional<double> GoodsReceipt::refusedAgainstOrder(int row, double quantity)
{
    // Returns the quantity to put back when `quantity` is refused, and nothing when it is
    // accepted.
    const DataSet& ln = lines();
    // Lines without an order line accept any quantity.
    if (ln.field(row, S("PoDt")).asInteger() <= 0)
        return std::nullopt;
    // A negative quantity keeps the line's current quantity.
    if (quantity < 0) {
        inform(text::NegativeQuantity);
        // The quantity the line already holds.
        return ln.field(row, S("Quantity")).asFloat();
    }
    // Up to kEpsilon above what is owed is accepted.
    if (const auto owed = stillOwed(row); owed && quantity > *owed + kEpsilon) {
        inform(text::OverOrder);
        // Over the order: the line is cut to what is owed, never below 0. Owed 4 and asked 5 gives
        // 4.
        return std::max(0.0, *owed);
    }
    // Within what is owed.
    return std::nullopt;
}

void GoodsReceipt::putQuantity(int row, double quantity)
{
    // Writes the quantity without checks and, for goods priced by area, the area it covers.
    DataSet& ln = lines();
    {
        db::UpdateBatch batch(ln);
        // The quantity as given, already checked by the caller.
        ln.setField(row, S("Quantity"), quantity);
        // Goods priced by volume with both product sizes set get their area recomputed.
        if (ln.field(row, S("ProductType")).asString() == u"P" && ln.field(row, S("PriceByVolumn")).isYes()) {
            // Product sizes are read fresh from the Product table.
            Query p(database(), S("SELECT Size_W, Size_L FROM Product WHERE Id = :Id"));
            p.bind(S("Id"), ln.field(row, S("Product")).asInteger()).open();
            const double w = p.field(S("Size_W")).asFloat(), l = p.field(S("Size_L")).asFloat();
            // Sizes of zero or less leave the stored area unchanged.
            if (w > 0 && l > 0)
                ln.setField(row, S("QWeightSize"),
                            arithmetic::DocumentCalculator::AreaOfQuantity(quantity, {true, w, l}));
        }
    }
    // One recalculation after the batch.
    lineFieldChanged(row, S("Quantity"));
}

bool GoodsReceipt::setQuantity(int row, double quantity)
{
    // Out-of-range rows return false.
    DataSet& ln = lines();
    if (row < 0 || row >= ln.recordCount())
        return false;
    // An unchanged quantity returns true without recalculation.
    const Value stored = ln.field(row, S("Quantity"));
    // Example: stored 2 and typed 2.0000000001 is the same.
    if (!stored.isNull() && std::abs(stored.asFloat() - quantity) < kEpsilon)
        return true;
    // A refused quantity puts back what refusedAgainstOrder returns, but only when it differs from
    // what is stored, and reports false.
    if (const auto back = refusedAgainstOrder(row, quantity)) {
        // A stored null is always overwritten.
        if (stored.isNull() || std::abs(stored.asFloat() - *back) >= kEpsilon)
            putQuantity(row, *back);
        // False tells the caller the typed value was not kept.
        return false;
    }
    // Accepted: written and recalculated.
    putQuantity(row, quantity);
    return true;
}

bool GoodsReceipt::setMeasure(int row, double measure)
{
    // Out-of-range rows return false.
    DataSet& ln = lines();
    if (row < 0 || row >= ln.recordCount())
        return false;
    // Goods priced by area take an area that decides the quantity; others take a weight or
    // nothing.
    const bool byArea = ln.field(row, S("PriceByVolumn")).isYes();
    // Not priced by area: with MeasureByWeight the value is the weight, otherwise the measure is
    // zeroed.
    if (!byArea) {
        // An area cannot be typed for a product not priced by area; a weight always can.
        {
            db::UpdateBatch batch(ln);
            // The quantity stays; only the measure changes.
            ln.setField(row, S("QWeightSize"), m_mode.MeasureByWeight ? measure : 0.0);
        }
        lineFieldChanged(row, S("Quantity"));
        return true;
    }
    // Sizes come from the Product table, not the line.
    Query p(database(), S("SELECT Size_W, Size_L FROM Product WHERE Id = :Id"));
    p.bind(S("Id"), ln.field(row, S("Product")).asInteger()).open();
    const double w = p.field(S("Size_W")).asFloat(), l = p.field(S("Size_L")).asFloat();
    // Non-goods or a product without both sizes keeps the measure as typed, with no quantity
    // derived.
    if (ln.field(row, S("ProductType")).asString() != u"P" || w <= 0 || l <= 0) {
        {
            db::UpdateBatch batch(ln);
            ln.setField(row, S("QWeightSize"), measure);
        }
        lineFieldChanged(row, S("Quantity"));
        return true;
    }
    // The area snaps to whole pieces (halves to even), which the order must still owe.
    const double pieces = arithmetic::DocumentCalculator::QuantityOfArea(measure, {true, w, l});
    // The pieces for the area must still be owed; a refused count puts back what is owed.
    if (const auto back = refusedAgainstOrder(row, pieces)) {
        putQuantity(row, *back);
        return false;
    }
    putQuantity(row, pieces);
    return true;
}

// Returns true when a lot of that code is valid on the receipt date and set on the line.
bool GoodsReceipt::assignLot(int row, const QString& typed)
{
    // Codes are matched trimmed.
    DataSet& ln = lines();
    const QString code = typed.trimmed();
    // Only in the KWT company database is an unknown lot created.
    if (!code.isEmpty() && TDM::instance().CompanyDbName.trimmed().compare(S("KWT"), Qt::CaseInsensitive) == 0) {
        // A lot typed for the first time is created as one that never expires.
        Query find(database(), S("SELECT Id FROM LotNo WHERE Code = :Code"));
        // A new lot takes its code as its description.
        if (find.bind(S("Code"), code).open().isEmpty())
            Query(database(), S("INSERT INTO LotNo (Code, Description, HasExpired, ExpiredDate) VALUES (:Code, :Code, 'N', NULL)"))
                .bind(S("Code"), code)
                .exec();
    }
    // ExistsLotNo leaves the match in QChkLotNo.
    TDmProduct& products = TDmProduct::instance();
    db::UpdateBatch batch(ln);
    // The lot must be valid on the receipt date.
    if (!code.isEmpty() && products.ExistsLotNo(code, headerValue(n().date).asDate())) {
        ln.setField(row, S("LotCode"), products.QChkLotNo().field(S("Code")).variant());
        ln.setField(row, S("LotNo"), products.QChkLotNo().field(S("Id")).variant());
        return true;
    }
    // An unknown or blank lot clears both lot fields.
    ln.setField(row, S("LotCode"), QVariant());
    ln.setField(row, S("LotNo"), QVariant());
    return false;
}

void GoodsReceipt::assignSerial(int row, const QString& typed)
{
    // Checks a typed serial and may clear or restore it. The serial row itself is written at save.
    DataSet& ln = lines();
    // Serial text is trimmed.
    const QString serial = typed.trimmed();
    // The text is stored first, so each return below leaves it unless cleared.
    ln.setField(row, S("Serial"), serial.isEmpty() ? QVariant() : QVariant(serial));
    const qint64 product = ln.field(row, S("Product")).asInteger();
    // Without a product, a serial flag or text, nothing is checked.
    if (product <= 0 || serial.isEmpty() || !ln.field(row, S("UseSerial")).isYes())
        return;
    // Counts rows of the same product with the same text, this row included. More than one clears
    // this row.
    auto duplicateCheck = [&] {
        int same = 0;
        for (int r = 0; r < ln.recordCount(); ++r)
            if (ln.field(r, S("Product")).asInteger() == product && ln.field(r, S("Serial")).asString().trimmed() == serial)
                ++same;
        // The row itself counts once, so a second row with the text makes 2.
        if (same > 1) {
            inform(text::SerialTwice);
            ln.setField(row, S("Serial"), QVariant());
        }
    };
    // Finds the product's serial row whatever trailing blanks it was stored with.
    Query q(database(), S("SELECT Id, COALESCE(OnHand, 'N') AS OnHand FROM SerialNo WHERE ") + kSerialMatch);
    // Serial "A1" is searched from "A1" up to but not including "A1!".
    q.bind(S("P"), product).bind(S("S"), serial).bind(S("Next"), serial + u'!').open();
    // A serial never received needs only the in-document check.
    if (q.isEmpty()) {
        duplicateCheck();
        return;
    }
    // A serial that has left stock is told but left on the line.
    if (!q.field(S("OnHand")).isYes()) {
        inform(text::SerialSold);
        return;
    }
    // OldDt is set only on lines read from the database.
    const bool stored = !ln.field(row, S("OldDt")).isNull();
    // A stored line showing its own serial is fine apart from duplicates.
    if (stored && q.field(S("Id")).asInteger() == ln.field(row, S("SerialNo")).asInteger()) {
        duplicateCheck();
        return;
    }
    // In stock under another line or receipt: the line's serial is undone.
    inform(text::SerialInStock);
    // A stored line gets its own serial back; a new line is emptied.
    ln.setField(row, S("Serial"), stored ? ln.field(row, S("OldSerial")).variant() : QVariant());
}

bool GoodsReceipt::deleteLine(int row)
{
    // Out-of-range rows return false.
    DataSet& ln = lines();
    if (row < 0 || row >= ln.recordCount())
        return false;
    // A stored line whose serial is known to have left stock cannot be removed; an unknown OnHand,
    // e.g. on a new line, does not block.
    if (!ln.field(row, S("OldDt")).isNull() && ln.field(row, S("SerialNo")).asInteger() > 0
        && !ln.field(row, S("Onhand")).isNull() && !ln.field(row, S("Onhand")).isYes()) {
        inform(text::SerialSoldDelete);
        return false;
    }
    // Totals follow the removal.
    ln.remove(row);
    calculateAll();
    return true;
}

std::optional<double> GoodsReceipt::lastPrice(int row, bool thisVendorOnly) const
{
    // The newest purchase price of the line's product and unit among this kind's live receipts, by
    // date then id.
    Query q(const_cast<GoodsReceipt*>(this)->database(),
            sql(S("SELECT d.Price FROM {Dt} d JOIN {Hd} h ON h.Id = d.{Hd} WHERE d.Product = :P AND d.ProductUnits = :U "
                  "AND h.DelFlag <> 'Y'") +
                (thisVendorOnly ? S(" AND h.Vendor = :V") : QString()) + S(" ORDER BY h.{Date} DESC, d.Id DESC LIMIT 1")));
    q.bind(S("P"), lines().field(row, S("Product")).asInteger());
    q.bind(S("U"), lines().field(row, S("ProductUnits")).asInteger());
    if (thisVendorOnly)
        q.bind(S("V"), vendor());
    q.open();
    // No earlier purchase: the user is told, and no price results.
    if (q.isEmpty()) {
        inform(thisVendorOnly ? text::NoLastPriceVendor : text::NoLastPrice);
        return std::nullopt;
    }
    // The caller decides whether to use the price.
    return q.field(S("Price")).asFloat();
}

// ---------------------------------------------------------------------------
// Save.

std::optional<Refusal> GoodsReceipt::checkBeforeSave()
{
    // Checks run in this order, and the first failure becomes the refusal, so a period error hides
    // all others.
    if (!TDM::instance().CheckPeriodOpen(headerValue(n().date).asDate()))
        return Refusal{}; // told by the period check
    DataSet& ln = lines();
    // Found before the rate and number checks but reported after them.
    int lotMissing = -1; // the first line without its lot
    // The loop runs backwards so the lowest failing row is the one kept.
    for (int r = ln.recordCount() - 1; r >= 0; --r)
        if (ln.field(r, S("Product")).asInteger() > 0 && ln.field(r, S("LotControl")).isYes()
            && ln.field(r, S("LotNo")).asInteger() < 1)
            lotMissing = r;
    // The exchange rate must be at least 1; null or 0.5 is refused.
    const Value rate = headerValue(S("Rate"));
    // A rate below 1 is refused along with a missing one.
    if (rate.isNull() || rate.asFloat() < 1)
        return Refusal{text::NoRate, S("Rate")};
    // A number is required only when numbering is manual.
    if (!autoNumber() && headerValue(n().number).asString().trimmed().isEmpty())
        return Refusal{document::kNumberMissingMessage, n().number};
    // With LockInputProject set, the header must have a project.
    if (isYes(configText("LockInputProject")) && headerValue(S("Project")).isNull())
        return Refusal{text::NoProject, S("Project")};
    // With MrRefPO set, a credit receipt must refer to an order.
    if (n().onCredit && isYes(configText("MrRefPO")) && headerValue(S("PoHd")).isNull())
        return Refusal{text::NoOrder, S("PoNo")};
    // The focus goes to the first line without its lot.
    if (lotMissing >= 0)
        return Refusal{text::NoLot, S("LotCode"), lotMissing};
    // The remaining checks come from checkComplete.
    return checkComplete();
}

std::optional<Refusal> GoodsReceipt::checkComplete()
{
    // No vendor stops before any line is touched.
    if (vendor() <= 0)
        return Refusal{text::NoVendor, S("Vendor")};
    DataSet& ln = lines();
    // Jobs are required only when the configuration and the mode both ask.
    const bool lockProject = isYes(configText("LockInputProject")) && m_mode.RequireProject;
    bool jobMissing = false;
    // Lines that pass every check.
    int counted = 0;
    {
        // The removals are made in one batch.
        db::UpdateBatch batch(ln);
        // Blank rows vanish, and so do order lines nothing was received on.
        for (int r = ln.recordCount() - 1; r >= 0; --r)
            if (ln.field(r, S("Product")).asInteger() <= 0
                || (ln.field(r, S("PoDt")).asInteger() > 0 && std::abs(ln.field(r, S("Quantity")).asFloat()) < kEpsilon))
                ln.remove(r);
    }
    // Each line is checked in order, and the first failing line is refused.
    for (int r = 0; r < ln.recordCount(); ++r) {
        const QString type = ln.field(r, S("ProductType")).asString().trimmed().toUpper();
        const bool hasWarehouse = ln.field(r, S("Warehouse")).asInteger() > 0;
        bool failed = false;
        // A missing job under the lock fails the line.
        if (lockProject && ln.field(r, S("ProjectItemHd")).isNull()) {
            jobMissing = true;
            failed = true;
        }
        // Goods and sundry items need a unit and a warehouse; a service must have no warehouse. A
        // service with a warehouse fails.
        const bool passes = (!failed && ln.field(r, S("ProductUnits")).asInteger() > 0 && hasWarehouse && type != u"S")
                         || (!hasWarehouse && type == u"S");
        // Only a line that passes the other checks is tested for its quantity.
        const bool noQuantity = passes && document::quantityMissing(ln, r);
        // The user is told the product name before the refusal.
        if (!passes || noQuantity) {
            inform(text::lineIncomplete(ln.field(r, S("ProductName")).asString()));
            // Focus on the quantity when only it is missing, else on the product code; the text
            // names a missing job when one was found.
            return Refusal{jobMissing ? text::NoJob : text::Incomplete, noQuantity ? S("Quantity") : S("ProductCode"),
                           r};
        }
        // A serial line needs its serial text.
        if (ln.field(r, S("UseSerial")).isYes() && ln.field(r, S("Serial")).asString().trimmed().isEmpty())
            return Refusal{text::noSerial(ln.field(r, S("ProductName")).asString()), S("Serial"), r};
        ++counted;
    }
    // A receipt left with no lines is refused without a focus field.
    if (counted == 0)
        return Refusal{text::Incomplete, {}};
    return std::nullopt;
}

void GoodsReceipt::stampLine(document::WriteContext& ctx, int row)
{
    // Runs as each line is written: sets its cost share and fills defaults.
    DataSet& hd = header();
    DataSet& ln = lines();
    // Cost spreads the header's net over the lines by their totals.
    const double net = hd.field(S("Total")).asFloat() - hd.field(S("TaxTotal")).asFloat();
    // The gross is the taxed and untaxed amounts together.
    const double gross = hd.field(S("TaxAmt")).asFloat() + hd.field(S("NoTaxAmt")).asFloat();
    // Example: header Total 963, TaxTotal 63, so net 900; TaxAmt plus NoTaxAmt 1000; a line Total
    // 400 gets cost 360. A zero gross gives cost 0.
    const double cost = gross != 0 ? ln.field(row, S("Total")).asFloat() * net / gross : 0.0;
    // Cost is written only when it is null or differs.
    if (std::abs(ln.field(row, S("Cost")).asFloat() - cost) > kEpsilon || ln.field(row, S("Cost")).isNull())
        ln.setField(row, S("Cost"), cost);
    // Free lines store PoDt 0, which the queries read as no order line.
    if (ln.field(row, S("PoDt")).isNull())
        ln.setField(row, S("PoDt"), 0);
    // A null quantity is stored as 0.
    if (ln.field(row, S("Quantity")).isNull())
        ln.setField(row, S("Quantity"), 0.0);
    // A negative quantity on an order line is refused at save, whatever the editor allowed.
    if (ln.field(row, S("PoDt")).asInteger() > 0 && ln.field(row, S("Quantity")).asFloat() < 0)
        ctx.refuse(text::NegativeQuantity, S("Quantity"));
    // A line without a project takes the header's.
    if (ln.field(row, S("project")).asInteger() <= 0 && hd.field(S("Project")).asInteger() > 0)
        ln.setField(row, S("project"), hd.field(S("Project")).variant());
}

// Bound statements of the serial rows, prepared once a save, and the serial
// rows of the receipt's products as they stand, read once: a receipt of
// thousands of pieces looks each up in memory instead of asking the server
// per line (whose plan for a table that grows inside the save cannot be trusted).
struct GoodsReceipt::SerialStatements {
    // `ownLines`: the line table of this document, whose line is left out when
    // counting the documents that share a serial row.
    SerialStatements(db::Database& db, const QString& ownLines)
        : returning(db.dialect().returningIdentity(S("Id"))),
          insert(db, S("INSERT INTO SerialNo (Product, Serial, OnHand) VALUES (:P, :S, 'Y')") + returning),
          inStock(db, S("UPDATE SerialNo SET OnHand = 'Y' WHERE Id = :Id")),
          outOfStock(db, S("UPDATE SerialNo SET OnHand = 'N' WHERE Id = :Id")),
          shared(db, S("SELECT (SELECT COUNT(*) FROM MrDt WHERE SerialNo = :Id%1) + "
                       "(SELECT COUNT(*) FROM PcDt WHERE SerialNo = :Id%2) + "
                       "(SELECT COUNT(*) FROM PrDt WHERE SerialNo = :Id) AS N")
                         .arg(ownLines == u"MrDt" ? S(" AND Id <> :Line") : QString(),
                              ownLines == u"PcDt" ? S(" AND Id <> :Line") : QString())),
          rename(db, S("UPDATE SerialNo SET Serial = :S WHERE Id = :Id")),
          onHand(db, S("SELECT COALESCE(OnHand, 'N') AS OnHand FROM SerialNo WHERE Id = :Id"))
    {
    }
    // The id of a new serial row, from its own INSERT.
    qint64 add(qint64 product, const QString& serial)
    {
        // Returns the id of the new row for product and serial.
        insert.bind(S("P"), product).bind(S("S"), serial);
        // Without a RETURNING clause the driver's last insert id is used.
        if (returning.isEmpty()) {
            insert.exec();
            return insert.lastInsertId();
        }
        // With one, the id is read from the column the dialect returns, New_Id.
        return insert.open().field(S("New_Id")).asInteger();
    }
    // Texts compare as the database compares them: trailing blanks and case ignored.
    static QString keyOf(const QString& serial) { return serial.trimmed().toLower(); }
    // One query reads every serial row of the given products, so writeSerial looks serials up in
    // memory.
    void load(db::Database& db, const QSet<qint64>& products)
    {
        // No serial products, no query.
        if (products.isEmpty())
            return;
        // The ids are integers, so they go straight into the IN list.
        QStringList ids;
        for (qint64 p : products)
            ids << QString::number(p);
        // Every serial row of these products, in or out of stock.
        Query q(db, S("SELECT Id, Product, Serial, COALESCE(OnHand, 'N') AS OnHand FROM SerialNo WHERE Product IN (%1)")
                        .arg(ids.join(u',')));
        q.open();
        // Keyed by product and lowered, trimmed text, so "ab " and "AB" meet.
        for (int r = 0; r < q.recordCount(); ++r)
            known.insert({q.field(r, S("Product")).asInteger(), keyOf(q.field(r, S("Serial")).asString())},
                         {q.field(r, S("Id")).asInteger(), q.field(r, S("OnHand")).isYes()});
    }
    // A serial row as cached: its id and whether it is on hand.
    struct Row {
        qint64 id = 0;
        bool inStock = false;
    };
    // Looks up the cache only; rows added since load are found when writeSerial has inserted them.
    std::optional<Row> find(qint64 product, const QString& serial) const
    {
        // The key is formed with keyOf, like the stored keys.
        const auto it = known.constFind({product, keyOf(serial)});
        return it == known.cend() ? std::nullopt : std::optional<Row>(*it);
    }
    // The dialect's RETURNING suffix, empty when it has none.
    QString returning;
    // Bound once per save and reused for every line.
    Query insert, inStock, outOfStock, shared, rename, onHand;
    // The cache, updated by writeSerial so a second line with the same text sees the row in stock.
    QHash<QPair<qint64, QString>, Row> known;
    // Filled by writeSerial; releaseSerials takes every stored serial not in it out of stock.
    QSet<qint64> kept; // serial rows the receipt holds after the save
};

// What the stored receipt held of each order line, read inside the
// transaction before anything is rewritten (the version check has shown it
// is what the user opened).
// A save's serial statements and the serial rows of its serial products (a
// delete needs neither).
void GoodsReceipt::prepareSerials()
{
    // Fresh statements for each save, with the line table excluded when counting shares.
    m_serials = std::make_unique<SerialStatements>(database(), n().line);
    // Products with any serial line on the receipt as edited.
    QSet<qint64> serialProducts;
    // Products come from the line data set, so new lines count too.
    for (int r = 0; r < lines().recordCount(); ++r)
        if (lines().field(r, S("UseSerial")).isYes())
            serialProducts.insert(lines().field(r, S("Product")).asInteger());
    // Loads the serial rows for those products.
    m_serials->load(database(), serialProducts);
}

void GoodsReceipt::readStoredImage(document::WriteContext& ctx)
{
    // The maps are cleared first, so a save or delete never sees the last one's state.
    m_storedByOrderLine.clear();
    m_storedSerials.clear();
    // Even a new receipt gets an empty image, so the posting steps always have one to compare.
    m_stockBefore = std::make_unique<StockImage>();
    // A new receipt holds nothing stored.
    if (ctx.isNew)
        return;
    *m_stockBefore = readStockImage(database(), postingTables(), state().id);
    // Serials on the stored receipt, unless it is cancelled.
    Query serials(database(), sql(S("SELECT DISTINCT d.SerialNo FROM {Dt} d JOIN {Hd} h ON h.Id = d.{Hd} WHERE d.{Hd} = :Id "
                                    "AND d.SerialNo > 0 AND h.DelFlag <> 'Y'")));
    serials.bind(S("Id"), state().id).open();
    for (int r = 0; r < serials.recordCount(); ++r)
        m_storedSerials.insert(serials.field(r, S("SerialNo")).asInteger());
    // Stored quantities per order line in base units. Qty 3 at fraction 12 plus qty 1 at fraction
    // 1 on one order line gives 37.
    Query q(database(), sql(S("SELECT d.PoDt, SUM(d.Quantity * d.Fraction) AS Base FROM {Dt} d JOIN {Hd} h ON h.Id = d.{Hd} "
                              "WHERE d.{Hd} = :Id AND d.PoDt > 0 AND h.DelFlag <> 'Y' GROUP BY d.PoDt")));
    // Read inside the transaction, before the lines are rewritten.
    q.bind(S("Id"), state().id).open();
    for (int r = 0; r < q.recordCount(); ++r)
        m_storedByOrderLine.insert(q.field(r, S("PoDt")).asInteger(), q.field(r, S("Base")).asFloat());
}

// The serial row of a line, with bound statements inside the save: a new
// serial finds or creates the product's row of that text (one another
// receipt holds in stock is refused); a stored line whose text changed
// renames its own row when no other document shares it, else takes a row of
// the new text.
void GoodsReceipt::writeSerial(document::WriteContext& ctx, int row)
{
    // Runs per line inside the save, after stampLine, and sets the line's SerialNo to the row it
    // uses.
    DataSet& ln = lines();
    if (!ln.field(row, S("UseSerial")).isYes())
        return;
    // Non-serial lines and lines without text are skipped.
    const QString serial = ln.field(row, S("Serial")).asString().trimmed();
    if (serial.isEmpty())
        return;
    // Set by prepareSerials in the recheck step.
    SerialStatements& st = *m_serials;
    const qint64 product = ln.field(row, S("Product")).asInteger();
    // The serial row the line held as loaded.
    const qint64 own = ln.field(row, S("SerialNo")).asInteger();
    // OldDt marks a line read from the database.
    const bool stored = !ln.field(row, S("OldDt")).isNull();
    // Unchanged text on a stored line keeps its row with no statement.
    if (stored && own > 0 && serial == ln.field(row, S("OldSerial")).asString().trimmed()) {
        st.kept.insert(own);
        return;
    }
    // 0 means no row chosen yet.
    qint64 id = 0;
    // A row of this text already exists for the product.
    if (const auto found = st.find(product, serial)) {
        // The row is reused, whether in stock or not.
        id = found->id;
        // Another holder has it in stock, so the save is refused.
        if (found->inStock && id != own)
            ctx.refuse(text::SerialInStock, S("Serial"), row);
    } else if (stored && own > 0) {
        // The line's own row must still be on hand before it is renamed or left.
        if (!st.onHand.bind(S("Id"), own).open().field(S("OnHand")).isYes())
            ctx.refuse(text::SerialSold, S("Serial"), row);
        // Counts other lines using the row, this line excluded. With none, the row is renamed in
        // place.
        if (st.shared.bind(S("Id"), own).bind(S("Line"), ln.field(row, S("Id")).asInteger()).open().field(S("N")).asInt() == 0) {
            // The row keeps its id, so other references need no change.
            st.rename.bind(S("S"), serial).bind(S("Id"), own).exec();
            id = own;
        }
    }
    // No row found or renamed: a new one is inserted, on hand.
    if (id == 0)
        id = st.add(product, serial);
    else
        st.inStock.bind(S("Id"), id).exec();
    // The cache now has this text in stock, so another line with it is refused.
    st.known.insert({product, SerialStatements::keyOf(serial)}, {id, true});
    // SerialNo is written only when the row changes.
    if (id != own)
        ln.setField(row, S("SerialNo"), id);
    // Every serial kept stays in stock after releaseSerials.
    st.kept.insert(id);
}

// Serials the stored receipt held that it no longer holds leave stock; one
// sold meanwhile cannot be taken off the receipt.
void GoodsReceipt::releaseSerials(document::WriteContext& ctx)
{
    // Runs after every line's writeSerial.
    SerialStatements& st = *m_serials;
    // Serials the receipt held when stored.
    for (qint64 id : std::as_const(m_storedSerials)) {
        // Still held by a line: stays in stock.
        if (st.kept.contains(id))
            continue;
        // A serial no longer on hand was sold, so it cannot be dropped from the receipt.
        if (!st.onHand.bind(S("Id"), id).open().field(S("OnHand")).isYes())
            ctx.refuse(text::SerialSoldDelete, S("Serial"));
        // Dropped: out of stock.
        st.outOfStock.bind(S("Id"), id).exec();
    }
}

// Another user's receipt took, since this one was opened, what it counted
// on of an order line: what the line owes now (`owed`) and what this receipt
// asks of it (`asked`), in base units, are told in the unit of the receipt's
// first line on it, which the focus goes to.
void GoodsReceipt::refuseOverOrder(document::WriteContext& ctx, qint64 orderLine, qint64 order, double owed,
                                   double asked)
{
    // Refuses a save that overdraws an order line, with what is owed and asked shown in the unit
    // of the first receipt line on it.
    DataSet& ln = lines();
    int row = 0;
    // Finds the first receipt line on that order line.
    while (row < ln.recordCount() && ln.field(row, S("PoDt")).asInteger() != orderLine)
        ++row;
    // When no line of this receipt is on it, the refusal carries the plain message.
    if (row == ln.recordCount())
        ctx.refuse(text::OverOrder, S("Quantity"));
    // Zero fraction counts as 1.
    double fraction = ln.field(row, S("Fraction")).asFloat();
    if (fraction <= 0)
        fraction = 1;
    // Reads the order number for the message.
    Query no(database(), S("SELECT PoNo FROM PoHd WHERE Id = :Id"));
    no.bind(S("Id"), order).open();
    // Owed 10 and asked 12 base units at fraction 2 show 5 and 6; a negative owed shows 0. The
    // focus goes to that row's quantity.
    ctx.refuse(text::overOrderMeanwhile(no.field(S("PoNo")).asString(), ln.field(row, S("ProductCode")).asString(),
                                        std::max(0.0, owed) / fraction, asked / fraction,
                                        ln.field(row, S("UnitName")).asString()),
               S("Quantity"), row);
}

// The order lines this receipt receives against follow it: Received and
// BackOrder move by what changed (base units), so a line cleared by hand
// stays cleared; a line is clear when nothing is owed any more, and open
// again when a receipt gives back what had cleared it; the order's Clear
// then follows its lines (server::updateOrderClear).
void GoodsReceipt::fulfilOrders(document::WriteContext& ctx, bool deleting)
{
    // Base units per order line as now written.
    QHash<qint64, double> now;
    // A delete leaves `now` empty, so each order line gets back all it had.
    if (!deleting) {
        // Read from the written rows after the lines are saved.
        Query q(database(), sql(S("SELECT PoDt, SUM(Quantity * Fraction) AS Base FROM {Dt} WHERE {Hd} = :Id AND PoDt > 0 "
                                  "GROUP BY PoDt")));
        q.bind(S("Id"), ctx.headerId).open();
        for (int r = 0; r < q.recordCount(); ++r)
            now.insert(q.field(r, S("PoDt")).asInteger(), q.field(r, S("Base")).asFloat());
    }
    // Every order line either in the stored receipt or in the new one.
    QSet<qint64> orderLines(now.keyBegin(), now.keyEnd());
    // Stored order lines from readStoredImage are added.
    for (auto it = m_storedByOrderLine.keyBegin(); it != m_storedByOrderLine.keyEnd(); ++it)
        orderLines.insert(*it);
    // Nothing on any order: no change.
    if (orderLines.isEmpty())
        return;
    // Sorted ids lock PoDt rows in one order for every saver.
    QList<qint64> sorted(orderLines.begin(), orderLines.end());
    // Updating in the same order keeps two savers from waiting on each other's rows.
    std::sort(sorted.begin(), sorted.end()); // one lock order for every saver
    // Received and BackOrder move by the difference, not by absolutes, so a hand-set BackOrder
    // stays consistent.
    Query move(database(), S("UPDATE PoDt SET Received = COALESCE(Received, 0) + :D, "
                             "BackOrder = COALESCE(BackOrder, 0) - :D WHERE Id = :Id"));
    // Reads the row just moved.
    Query read(database(), S("SELECT PoHd, COALESCE(BackOrder, 0) AS BackOrder, COALESCE(Clear, 'N') AS Clear "
                             "FROM PoDt WHERE Id = :Id"));
    // Writes the order line's Clear flag.
    Query clear(database(), S("UPDATE PoDt SET Clear = :C WHERE Id = :Id"));
    // Orders whose lines changed.
    QSet<qint64> orders;
    // Each order line in id order.
    for (qint64 id : sorted) {
        // Stored 24 and now 36 gives a delta of 12: Received rises by 12 and BackOrder falls by
        // 12.
        const double delta = now.value(id) - m_storedByOrderLine.value(id);
        // Unchanged lines are skipped.
        if (std::abs(delta) < kEpsilon)
            continue;
        // The move happens before the read, so the check sees other savers' changes too.
        move.bind(S("D"), delta).bind(S("Id"), id).exec();
        // The order line as it stands after the move.
        read.bind(S("Id"), id).open();
        if (read.isEmpty())
            continue;
        // The back order after the move.
        const double backOrder = read.field(S("BackOrder")).asFloat();
        // Another receipt took what this one counted on.
        if (backOrder < -kEpsilon)
            refuseOverOrder(ctx, id, read.field(S("PoHd")).asInteger(), backOrder + now.value(id), now.value(id));
        // Whether the line was cleared before this save.
        const bool wasClear = isYes(read.field(S("Clear")).asString());
        // BackOrder plus delta is the value before the move; above zero means something was owed.
        const bool owedBefore = backOrder + delta > kEpsilon;
        QString flag;
        // Clear when nothing is owed any more. Reopen only a line that was cleared and owed
        // nothing before, e.g. a receipt cut from 10 to 4 on a line at 0 leaves 6 owed and reopens
        // it. A line cleared by hand while still owed stays cleared.
        if (backOrder <= kEpsilon)
            flag = S("Y");
        else if (wasClear && !owedBefore)
            flag = S("N");
        // The flag is written only when it changes.
        if (!flag.isEmpty() && isYes(flag) != wasClear)
            clear.bind(S("C"), flag).bind(S("Id"), id).exec();
        // Collects the line's order for updateOrderClear.
        orders.insert(read.field(S("PoHd")).asInteger());
    }
    // The order's version moves, so an order window holding it refuses its later save as stale.
    for (qint64 order : orders)
        server::updateOrderClear(database(), order);
}

} // namespace meridox::receipts
