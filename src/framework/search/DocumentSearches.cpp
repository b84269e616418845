// The searches of documents: orders, requisitions, receipts, cash purchases,
// returns, notes, bills, accrued expenses and service orders. Each lists its
// header table's rows (cancelled ones red, settled ones blue) newest first,
// and hands back the number and, where the window gives one, the id.
#include "framework/search/Fr_Search.h"
#include "framework/search/SearchDeclare.h"

#include "data/Installation.h"
#include "data/OtherDatabases.h"
#include "data/Session.h"
#include "data/U_DM.h"
#include "platform/db/Query.h"
#include "platform/dialogs/Dialogs.h"

namespace meridox::search::declare {

using db::Match;

namespace {

// The code of a vendor given by id, for a vendor field a caller presets.
QString vendorCode(db::Database& db, qint64 id)
{
    // A missing or zero id gives an empty code without querying.
    if (id <= 0)
        return {};
    db::Query q(db, QStringLiteral("SELECT Code FROM Vendor WHERE Id = :Id"));
    // The code stays empty when no vendor has that id.
    return q.bind(QStringLiteral("Id"), id).open().isEmpty() ? QString() : q.field(QStringLiteral("Code")).asString();
}

// Presets the vendor field from the caller's vendor id.
void presetVendor(TFrSearch& w)
{
    // toLongLong gives 0 when the Vendor setting is absent, so the field is left as it is.
    const QString code = vendorCode(w.database(), w.setting(QStringLiteral("Vendor")).toLongLong());
    if (!code.isEmpty())
        w.setFieldText(QStringLiteral("EdVendor"), code);
}

SearchField vendorField(const char* column = "v.Code", Match match = Match::Prefix)
{
    // By default the field matches v.Code by prefix; most searches here pass Match::Equal instead.
    return textField("EdVendor", "รหัสผู้ขาย", "Vendor", {QString::fromLatin1(column)}, match, 100, true);
}

// The document subtypes of a code, for the subtype lists.
QString subtypeChoices()
{
    // Value is the bare code and Text is the code plus its description; COALESCE keeps the text
    // when the description is null. The list follows OrderNo, then code.
    return QStringLiteral("SELECT Code AS Value, Code || ' ' || COALESCE(Description, '') AS Text FROM Misc "
                          "WHERE UPPER(GroupCode) = 'SUBTYPE' ORDER BY OrderNo, Code");
}

SearchField subtypeField(const char* column)
{
    // The first choice has an empty value. The condition is keyed by "*" rather than by each
    // value, because the values come from the query at run time.
    return comboField("CbSubType", "ประเภท", "Subtype", {{S("ทั้งหมด"), QString()}},
                      {{QStringLiteral("*"), QString::fromLatin1(column) + QStringLiteral(" = :Value")}},
                      subtypeChoices());
}

// Settings: PoType (kind; empty: every kind), Vendor (id), ReceiptFilter
// ("N" not cleared, "Y" cleared), CheckIn, BranchCode. An order partly
// received, or checked in today and not fully received, is work in progress.
SearchSpec searchPoNo()
{
    SearchSpec s;
    s.windowClass = QStringLiteral("TFrSearchPoNo");
    s.caption = S("ค้นหาใบสั่งซื้อ");
    // For a row with Clear null, CheckIn 'Y' and CheckInDate today, this gives Outstanding 'Y',
    // WIP 'Y' and Closed 'N'; Expired is 'Y' only if ShipDate is before today and Clear is not
    // 'Y'. :Today is bound together with the kind clause.
    s.select = QStringLiteral(
        "h.Id, h.PoNo, h.PoDate, h.ShipDate, v.Code AS VendorCode, v.Name AS VendorName, h.Total, "
        "CASE WHEN COALESCE(h.Clear, 'N') = 'N' THEN 'Y' ELSE 'N' END AS Outstanding, "
        "CASE WHEN h.Clear = 'P' OR (h.CheckIn = 'Y' AND h.CheckInDate = :Today AND COALESCE(h.Clear, 'N') <> 'Y') "
        "THEN 'Y' ELSE 'N' END AS WIP, "
        "CASE WHEN h.Clear = 'Y' THEN 'Y' ELSE 'N' END AS Closed, "
        "CASE WHEN COALESCE(h.Clear, 'N') <> 'Y' AND h.ShipDate < :Today THEN 'Y' ELSE 'N' END AS Expired, "
        "w.WorkOrderNo, h.Approved, h.SubType, h.Clear, h.DelFlag, h.RemarkDel AS DelRemark");
    // The LEFT JOINs keep orders with no work order, project or requisition; the INNER JOIN drops
    // an order whose vendor row is missing.
    s.from = QStringLiteral(
        "PoHd h INNER JOIN Vendor v ON v.Id = h.Vendor LEFT JOIN WorkOrderHd w ON w.Id = h.WorkOrderHd "
        "LEFT JOIN Project j ON j.Id = h.Project LEFT JOIN PoRQHd r ON r.Id = h.porqhd");
    s.order = QStringLiteral("h.PoNo DESC");
    s.fields = {
        codeField({QStringLiteral("h.PoNo")}, Match::Contains, "เลขใบสั่งซื้อ", "PO No."),
        textField("EdWorkOrder", "เลขใบสั่งผลิต", "Work order", {QStringLiteral("w.WorkOrderNo")}, Match::Contains, 120,
                  true),
        subtypeField("h.SubType"),
        textField("EdProject", "โครงการ", "Project", {QStringLiteral("j.Code")}, Match::Contains, 120, true),
        textField("EdRequisition", "ใบขอซื้อ", "Requisition",
                  {QStringLiteral("r.PoRQNo"), QStringLiteral("h.PurcRequestNo")}, Match::Contains, 120, true),
        textField("EdProduct", "สินค้า", "Product", {}, Match::Equal, 120, true),
        vendorField("v.Code", Match::Equal),
        comboField("CbApproved", "อนุมัติ", "Approval",
                   {{S("ทั้งหมด"), QString()}, {S("ยังไม่อนุมติ"), QStringLiteral("N")}, {S("อนุมัติ"), QStringLiteral("Y")}},
                   {{QStringLiteral("N"), QStringLiteral("COALESCE(h.Approved, 'N') = 'N'")},
                    {QStringLiteral("Y"), QStringLiteral("h.Approved = 'Y'")}}),
        comboField("CbReceive", "การรับของ", "Receiving",
                   {{S("ทั้งหมด"), QString()},
                    {S("รับยังไม่ครบ"), QStringLiteral("P")},
                    {S("รับครบแล้ว"), QStringLiteral("Y")},
                    {S("ยังไม่ได้รับ"), QStringLiteral("N")}},
                   {{QStringLiteral("P"), QStringLiteral("h.Clear = 'P'")},
                    {QStringLiteral("Y"), QStringLiteral("h.Clear = 'Y'")},
                    {QStringLiteral("N"), QStringLiteral("COALESCE(h.Clear, 'N') = 'N'")}}),
        dateField("EdPoDate", "วันที่สั่ง", "Order date", QStringLiteral("h.PoDate = :Value")),
        dateField("EdShipDate", "วันที่ส่ง", "Ship date", QStringLiteral("h.ShipDate = :Value")),
    };
    s.columns = {col("PoNo", "เลขที่ใบสั่งซื้อ", 100),   dateCol("PoDate", "วันที่"),          dateCol("ShipDate", "กำหนดส่ง"),
                 col("VendorCode", "รหัสผู้ขาย", 80), col("VendorName", "ชื่อผู้ขาย", 220),  money("Total", "ยอดรวม", 100),
                 col("Outstanding", "ค้างรับ", 50),  col("WIP", "รับบางส่วน", 60),        col("Closed", "ปิด", 40),
                 col("Expired", "เกินกำหนด", 60),   col("WorkOrderNo", "ใบสั่งผลิต", 90), col("Approved", "อนุมัติ", 50)};
    s.resultColumn = QStringLiteral("PONo");
    s.idColumn = QStringLiteral("Id");
    s.headerTable = QStringLiteral("PoHd");
    s.required = {QStringLiteral("EdVendor"),  QStringLiteral("EdProduct"),   QStringLiteral("EdRequisition"),
                  QStringLiteral("EdProject"), QStringLiteral("EdWorkOrder"), QStringLiteral("Code")};
    s.requiredText = S("กรุณาป้อนข้อวามที่ต้องการค้นหา");
    s.width = 1180;
    s.height = 600;
    // The search opens with the vendor field already filled when the caller passes a vendor id.
    s.onShow = presetVendor;
    s.conditions = [](SearchContext& c) {
        // Without a kind, orders of every kind (check-in takes them all).
        const QString kind = c.setting(QStringLiteral("PoType")).toString().trimmed();
        // :Today is attached to this clause, which is always added, so the CASE columns in the
        // select always have their value.
        c.query.where(kind.isEmpty() ? QStringLiteral("h.PoType IS NOT NULL")
                                     : QStringLiteral("h.PoType = ") + c.query.param(kind),
                      {{QStringLiteral("Today"), TDM::instance().ServerNow().date()}});
        const QString product = c.text(QStringLiteral("EdProduct"));
        // Keeps orders with at least one line whose product code is exactly the typed text.
        if (!product.isEmpty())
            c.query.where(QStringLiteral("EXISTS (SELECT 1 FROM PoDt d INNER JOIN Product p ON p.Id = d.Product "
                                         "WHERE d.PoHd = h.Id AND p.Code = %1)")
                              .arg(c.query.param(product)));
        const QString receipt = c.setting(QStringLiteral("ReceiptFilter")).toString();
        // Only the exact values "N" and "Y" filter; any other value, or none, shows every state.
        if (receipt == u'N')
            c.query.where(QStringLiteral("COALESCE(h.Clear, 'N') <> 'Y'"));
        else if (receipt == u'Y')
            c.query.where(QStringLiteral("h.Clear = 'Y'"));
        if (c.flag(QStringLiteral("CheckIn")))
            c.query.where(QStringLiteral("h.CheckIn = 'Y'"));
        hideImportVendors(c, QStringLiteral("v"));
        const QString branch = c.setting(QStringLiteral("BranchCode")).toString().trimmed();
        // The header's branch is trimmed before the comparison, and so is the setting.
        if (!branch.isEmpty())
            c.query.where(QStringLiteral("TRIM(h.ToBranchCode) = ") + c.query.param(branch));
    };
    return s;
}

// The approval a requisition search asks for, by the company's rule: the
// header's own approval, or an approved line.
void requisitionApproval(SearchContext& c, const QString& value)
{
    // An empty choice means any approval state.
    if (value.isEmpty())
        return;
    TDM& dm = TDM::instance();
    // Lines decide the state only when neither config is Yes; if either is, the header's Approved
    // flag decides.
    const bool byLines = !dm.config(QStringLiteral("PORQ_Approved")).isYes()
        && !dm.config(QStringLiteral("PORQ_ApprovedDT")).isYes();
    const QString p = c.query.param(value);
    // With value "N" and approval by lines, a requisition appears if any of its lines has Approved
    // null or 'N'.
    if (byLines)
        c.query.where(
            QStringLiteral("EXISTS (SELECT 1 FROM PoRQDt a WHERE a.PoRQHd = h.Id AND COALESCE(a.Approved, 'N') = %1)")
                .arg(p));
    else
        c.query.where(QStringLiteral("COALESCE(h.Approved, 'N') = ") + p);
}

// What purchase-order lines still leave open of a requisition line `line`.
QString orderedOf(const QString& line)
{
    // The sum covers only orders that are not deleted, and COALESCE makes it 0 when no order
    // refers to the line. E.g. orders of 4 and 3 give 7.
    return QStringLiteral("COALESCE((SELECT SUM(o.Quantity) FROM PoDt o INNER JOIN PoHd oh ON oh.Id = o.PoHd "
                          "WHERE o.PoRQDt = %1.Id AND COALESCE(oh.DelFlag, 'N') <> 'Y'), 0)")
        .arg(line);
}

// The fields and rules the requisition search and its line search share.
// Settings: PoRQType (kind), Vendor (id), OrderFilter ("N" still to be
// ordered, "Y" fully ordered), Approval ("Y"/"N"), NoPurchaseOrder.
void requisitionRules(SearchSpec& s)
{
    // These fields are appended to those each search declared first, so the shared fields follow
    // the code field.
    const QList<SearchField> more = {
        vendorField("v.Code", Match::Equal),
        textField("EdWorkOrder", "เลขใบสั่งผลิต", "Work order", {QStringLiteral("w.WorkOrderNo")}, Match::Contains, 120,
                  true),
        comboField("CbApproved", "อนุมัติ", "Approval",
                   {{S("ทั้งหมด"), QString()}, {S("ยังไม่อนุมติ"), QStringLiteral("N")}, {S("อนุมัติ"), QStringLiteral("Y")}},
                   {}),
        textField("EdDepartment", "แผนก", "Department", {QStringLiteral("dp.Code")}, Match::Equal, 90, true),
        textField("EdProject", "โครงการ", "Project", {QStringLiteral("j.Code")}, Match::Equal, 120, true),
        textField("EdEmployee", "พนักงาน", "Employee", {QStringLiteral("e.Code")}, Match::Equal, 120, true),
        textField("EdScrCode", "SCR", "SCR", {QStringLiteral("v.SCRCode")}, Match::Equal, 90, true),
        comboField("CbOrderDay", "วันสั่งของ", "Order day",
                   {{S("ทั้งหมด"), QString()},
                    {QStringLiteral("Mon"), QStringLiteral("Mon")},
                    {QStringLiteral("Tue"), QStringLiteral("Tue")},
                    {QStringLiteral("Wed"), QStringLiteral("Wed")},
                    {QStringLiteral("Thu"), QStringLiteral("Thu")},
                    {QStringLiteral("Fri"), QStringLiteral("Fri")},
                    {QStringLiteral("Sat"), QStringLiteral("Sat")}},
                   {{QStringLiteral("Mon"), QStringLiteral("v.OrderDayMon = 'Y'")},
                    {QStringLiteral("Tue"), QStringLiteral("v.OrderDayTue = 'Y'")},
                    {QStringLiteral("Wed"), QStringLiteral("v.OrderDayWed = 'Y'")},
                    {QStringLiteral("Thu"), QStringLiteral("v.OrderDayThu = 'Y'")},
                    {QStringLiteral("Fri"), QStringLiteral("v.OrderDayFri = 'Y'")},
                    {QStringLiteral("Sat"), QStringLiteral("v.OrderDaySat = 'Y'")}}),
        checkField("CbNotApproved", "แสดงเฉพาะยังไม่อนุมัติ", QStringLiteral("COALESCE(h.Approved, 'N') <> 'Y'")),
        checkField("CbNoOrder", "แสดงเฉพาะยังไม่ออก PO",
                   QStringLiteral(
                       "NOT EXISTS (SELECT 1 FROM PoHd x WHERE x.porqhd = h.Id AND COALESCE(x.DelFlag, 'N') <> 'Y')")),
    };
    s.fields += more;
    // The header joins are put in front of the caller's from, so the caller must set from before
    // this call. The line search's from begins with a space, so the join text stays valid.
    s.from = QStringLiteral("PoRQHd h INNER JOIN Vendor v ON v.Id = h.Vendor LEFT JOIN Misc dp ON dp.Id = h.Department "
                            "LEFT JOIN Project j ON j.Id = h.Project LEFT JOIN Employee e ON e.Id = h.employee "
                            "LEFT JOIN WorkOrderHd w ON w.Id = h.workorderhd")
        + s.from;
    // CbApproved starts at the Approval setting; an absent setting gives an empty text, which is
    // the "all" choice.
    s.onShow = [](TFrSearch& w) {
        presetVendor(w);
        w.setFieldText(QStringLiteral("CbApproved"), w.setting(QStringLiteral("Approval")).toString());
    };
    // The caller's conditions are captured here, so the caller must set them before this call;
    // they run after the shared rules.
    const auto lineRules = s.conditions;
    s.conditions = [lineRules](SearchContext& c) {
        // The kind clause is always added, taking the PoRQType setting as a string.
        c.query.where(QStringLiteral("h.PoRQType = ")
                      + c.query.param(c.setting(QStringLiteral("PoRQType")).toString()));
        const QString order = c.setting(QStringLiteral("OrderFilter")).toString();
        // %1 is the comparison. With a line of 10 and 7 ordered, "N" keeps the requisition (10 >
        // 7) if Clear is not 'Y'; "Y" needs Clear 'Y' and a line with 10 <= ordered.
        const QString open = QStringLiteral("EXISTS (SELECT 1 FROM PoRQDt q WHERE q.PoRQHd = h.Id AND q.Quantity %1 ")
            + orderedOf(QStringLiteral("q")) + u')';
        if (order == u'N')
            c.query.where(QStringLiteral("COALESCE(h.Clear, 'N') <> 'Y' AND ") + open.arg(QStringLiteral(">")));
        else if (order == u'Y')
            c.query.where(QStringLiteral("h.Clear = 'Y' AND ") + open.arg(QStringLiteral("<=")));
        // The combo's value, preset from Approval when shown, goes through the company's approval
        // rule.
        requisitionApproval(c, c.text(QStringLiteral("CbApproved")));
        if (c.flag(QStringLiteral("NoPurchaseOrder")))
            c.query.where(QStringLiteral(
                "NOT EXISTS (SELECT 1 FROM PoHd x WHERE x.porqhd = h.Id AND COALESCE(x.DelFlag, 'N') <> 'Y')"));
        hideImportVendors(c, QStringLiteral("v"));
        if (lineRules)
            lineRules(c);
    };
}

SearchSpec searchPoRqNo()
{
    SearchSpec s;
    s.windowClass = QStringLiteral("TFrSearchPoRQNo");
    s.caption = S("ค้นหาใบขอซื้อ");
    // The header id is selected twice so that PrId names the header in both this search and the
    // line search, where Id is the line's.
    s.select = QStringLiteral("h.Id, h.Id AS PrId, h.PoRQNo, h.PoRQDate, v.Code AS VendorCode, v.Name AS VendorName, "
                              "dp.Description AS DepartmentName, j.Code AS ProjectCode, e.Name AS EmployeeName, "
                              "w.WorkOrderNo, h.Total, h.Approved, h.Clear, h.DelFlag, h.RemarkDel AS DelRemark");
    s.order = QStringLiteral("h.PoRQNo DESC");
    // The code field goes first; requisitionRules appends the rest.
    s.fields = {codeField({QStringLiteral("h.PoRQNo")}, Match::Prefix, "เลขใบขอซื้อ", "Requisition")};
    s.columns = {col("PoRQNo", "เลขที่ใบขอซื้อ", 100),   dateCol("PoRQDate", "วันที่"),
                 col("VendorCode", "รหัสผู้ขาย", 80),   col("VendorName", "ชื่อผู้ขาย", 200),
                 col("DepartmentName", "แผนก", 110), col("ProjectCode", "โครงการ", 80),
                 col("EmployeeName", "ผู้ขอซื้อ", 130),  col("WorkOrderNo", "ใบสั่งผลิต", 90),
                 money("Total", "ยอดรวม", 100),      col("Approved", "อนุมัติ", 50)};
    s.resultColumn = QStringLiteral("PORQNo");
    s.idColumn = QStringLiteral("PrId");
    s.headerTable = QStringLiteral("PoRQHd");
    s.width = 1180;
    s.height = 620;
    requisitionRules(s);
    return s;
}

// The requisition lines still to be ordered, each with a tick; the ticked lines are handed back.
SearchSpec searchPoRqNoDetail()
{
    SearchSpec s;
    s.windowClass = QStringLiteral("TFrSearchPoRQNoDetail");
    s.caption = S("ค้นหาใบขอซื้อตามสินค้า");
    s.select = QStringLiteral("d.Id, h.Id AS PrId, h.PoRQNo, h.PoRQDate, v.Code AS VendorCode, p.Code AS ProductCode, "
                              "p.ThaiName AS ProductName, u.UnitName, d.Quantity, d.Quantity - ")
        + orderedOf(QStringLiteral("d")) + QStringLiteral(" AS Remain, 'N' AS Chk");
    // Starts with a space because requisitionRules puts the header joins in front of it.
    s.from = QStringLiteral(" INNER JOIN PoRQDt d ON d.PoRQHd = h.Id LEFT JOIN Product p ON p.Id = d.Product "
                            "LEFT JOIN ProductUnits u ON u.Id = d.ProductUnits");
    s.order = QStringLiteral("h.PoRQNo DESC, d.PoRQRecNo");
    s.fields = {codeField({QStringLiteral("h.PoRQNo")}, Match::Prefix, "เลขใบขอซื้อ", "Requisition"),
                textField("EdProduct", "สินค้า", "Product", {QStringLiteral("p.Code"), QStringLiteral("p.ThaiName")},
                          Match::Contains, 160)};
    SearchColumn tick = col("Chk", "เลือก", 40);
    // Every row starts as 'N' from the select, shown blank; choosing "Y" shows a tick.
    tick.grid.kind = ui::GridColumn::Combo;
    tick.grid.values = {{QStringLiteral("✓"), QStringLiteral("Y")}, {QString(), QStringLiteral("N")}};
    s.columns = {tick,
                 col("PoRQNo", "เลขที่ใบขอซื้อ", 100),
                 dateCol("PoRQDate", "วันที่"),
                 col("VendorCode", "ผู้ขาย", 70),
                 col("ProductCode", "รหัสสินค้า", 100),
                 col("ProductName", "ชื่อสินค้า", 240),
                 col("UnitName", "หน่วย", 60),
                 money("Quantity", "จำนวน", 70, "#,##0.##"),
                 money("Remain", "ยังไม่สั่ง", 70, "#,##0.##")};
    s.resultColumn = QStringLiteral("PoRQNo");
    s.idColumn = QStringLiteral("Id");
    // Ticked rows are read from Chk and handed back.
    s.checkColumn = QStringLiteral("Chk");
    s.pageRows = 0;
    s.width = 1100;
    s.height = 620;
    s.conditions = [](SearchContext& c) {
        // Added after the header rules, so it keeps only lines not cleared that still have a
        // quantity left to order.
        c.query.where(QStringLiteral("COALESCE(d.Clear, 'N') <> 'Y' AND d.Quantity > ")
                      + orderedOf(QStringLiteral("d")));
    };
    requisitionRules(s);
    return s;
}

// A line of a receipt whose quantity later receipts have not fully taken over.
QString openReceiptLine()
{
    // For a line of 10 with 6 passed on in MrDtB, the receipt qualifies; with 10 passed on it does
    // not.
    return QStringLiteral("EXISTS (SELECT 1 FROM MrDt l WHERE l.MrHd = h.Id AND l.Quantity > "
                          "COALESCE((SELECT SUM(b.Quantity) FROM MrDtB b WHERE b.MrDt = l.Id), 0))");
}

// Settings: Kind (MrType), NotCutStock ("Y"/"N"), NotCleared, BeginBalance,
// Purpose ("INV", "STK", "BILL"), NoDirectItem.
SearchSpec searchMrNo()
{
    SearchSpec s;
    s.windowClass = QStringLiteral("TFrSearchMrNo");
    s.caption = S("ค้นหาใบรับสินค้า");
    s.select = QStringLiteral("h.Id, h.MrNo, h.MrDate, h.MrTAXNO, p.PoNo, v.Code AS VendorCode, v.Name AS VendorName, "
                              "h.Total, h.Clear, h.Remark, h.DelFlag");
    s.from = QStringLiteral("MrHd h INNER JOIN Vendor v ON v.Id = h.Vendor LEFT JOIN PoHd p ON p.Id = h.PoHd");
    s.order = QStringLiteral("h.MrNo DESC");
    s.sort = SearchSpec::Sort::Fixed;
    // One code field finds the typed text in either the receipt number or its order's number.
    s.fields = {codeField({QStringLiteral("h.MrNo"), QStringLiteral("p.PoNo")}, Match::Contains, "เลขที่ใบรับ/ใบสั่งซื้อ",
                          "Receipt / PO No."),
                vendorField(), subtypeField("h.SubType"),
                textField("EdProduct", "สินค้า/Barcode", "Product / bar code", {}, Match::Equal, 120, true)};
    s.columns = {col("MrNo", "เลขที่ใบรับ", 100, "h.MrNo DESC"),
                 dateCol("MrDate", "วันที่", 80, "h.MrDate DESC, h.MrNo DESC"),
                 col("MrTAXNO", "เลขที่ใบกำกับ", 100, "h.MrTAXNO DESC"),
                 col("PoNo", "ใบสั่งซื้อ", 100),
                 col("VendorCode", "รหัสผู้ขาย", 80),
                 col("VendorName", "ชื่อผู้ขาย", 200),
                 money("Total", "ยอดรวม", 100),
                 col("Clear", "จ่ายแล้ว", 50),
                 unsorted(col("Remark", "หมายเหตุ", 180))};
    s.resultColumn = QStringLiteral("MrNo");
    s.idColumn = QStringLiteral("Id");
    s.headerTable = QStringLiteral("MrHd");
    s.width = 1100;
    s.height = 600;
    s.conditions = [](SearchContext& c) {
        if (c.flag(QStringLiteral("NotCleared")))
            c.query.where(QStringLiteral("COALESCE(h.Clear, 'N') <> 'Y'"));
        if (c.flag(QStringLiteral("BeginBalance")))
            c.query.where(QStringLiteral("h.BeginBalance = 'Y'"));
        // Trimmed and upper-cased, so " inv" counts as "INV". A known purpose replaces the Kind
        // and NotCutStock settings, which are then ignored.
        const QString purpose = c.setting(QStringLiteral("Purpose")).toString().trimmed().toUpper();
        if (purpose == QLatin1String("INV"))
            c.query.where(QStringLiteral("h.NotCutStock = 'Y' AND h.MrType IN ('A', 'P') AND ") + openReceiptLine());
        else if (purpose == QLatin1String("STK"))
            c.query.where(QStringLiteral("COALESCE(h.NotCutStock, 'N') <> 'Y' AND h.MrType = 'B' AND ")
                          + openReceiptLine());
        else if (purpose == QLatin1String("BILL"))
            c.query.where(QStringLiteral("h.MrType <> 'B'"));
        else {
            // isValid means the caller set Kind at all; an unset kind shows every kind.
            if (c.setting(QStringLiteral("Kind")).isValid())
                c.query.where(QStringLiteral("h.MrType = ")
                              + c.query.param(c.setting(QStringLiteral("Kind")).toString()));
            // A set NotCutStock becomes 'Y' or 'N' by its flag, and a null header flag counts as
            // 'N'.
            if (c.setting(QStringLiteral("NotCutStock")).isValid())
                c.query.where(
                    QStringLiteral("COALESCE(h.NotCutStock, 'N') = ")
                    + c.query.param(c.flag(QStringLiteral("NotCutStock")) ? QStringLiteral("Y") : QStringLiteral("N")));
        }
        const QString product = c.text(QStringLiteral("EdProduct"));
        if (!product.isEmpty()) {
            // One bound value serves both comparisons, so the text may be a product code or a
            // unit's barcode.
            const QString p = c.query.param(product);
            c.query.where(QStringLiteral("EXISTS (SELECT 1 FROM MrDt l LEFT JOIN Product pp ON pp.Id = l.Product "
                                         "LEFT JOIN ProductUnits pu ON pu.Id = l.ProductUnits "
                                         "WHERE l.MrHd = h.Id AND (pp.Code = %1 OR pu.BarCode = %1))")
                              .arg(p));
        }
        // A null or blank ReplenishmentType counts as '' and stays in the list; only vendors whose
        // trimmed, upper-cased value is DIRECT ITEM are left out.
        if (c.flag(QStringLiteral("NoDirectItem")))
            c.query.where(QStringLiteral("COALESCE(UPPER(TRIM(v.ReplenishmentType)), '') <> 'DIRECT ITEM'"));
        hideImportVendors(c, QStringLiteral("v"));
    };
    return s;
}

// The receipts the distribution centre addressed to this branch, read from its database.
SearchSpec searchMrNoDc()
{
    // Starts from the receipt search, with its fields, columns and conditions, and changes only
    // what differs.
    SearchSpec s = searchMrNo();
    s.windowClass = QStringLiteral("TFrSearchMrNo_DC");
    s.caption = S("ค้นหาใบรับสินค้า ที่ DC");
    s.ownRows = false;
    s.database = [](TFrSearch&) { return distributionCentreDatabase(); };
    s.unavailable = QStringLiteral("NORLA");
    // The subtypes are the centre's own; the list keeps only "all".
    s.fields[2].choicesSql.clear();
    const auto rules = s.conditions;
    // The receipt rules run first, then the rows are narrowed to those whose ToBranchCode equals
    // this installation's trimmed BranchCode.
    s.conditions = [rules](SearchContext& c) {
        rules(c);
        c.query.where(QStringLiteral("h.ToBranchCode = ")
                      + c.query.param(TDM::instance().config(QStringLiteral("BranchCode")).asString().trimmed()));
    };
    return s;
}

// A document header of the simpler kind: number, date, vendor, total.
// Settings: Kind, Vendor (id), NotCleared.
SearchSpec documentSearch(const char* windowClass, const char* caption, const char* table, const char* no,
                          const char* date, const char* type, const char* result, bool paid = true)
{
    // The table and column names go into the SQL text as given, not bound.
    const QString t = QString::fromLatin1(table), n = QString::fromLatin1(no), d = QString::fromLatin1(date),
                  k = QString::fromLatin1(type);
    SearchSpec s;
    s.windowClass = QString::fromLatin1(windowClass);
    s.caption = S(caption);
    // A cash purchase is paid when it is made: it has no settled state.
    s.select = QStringLiteral("h.Id, h.%1, h.%2, v.Code AS VendorCode, v.Name AS VendorName, h.Total, h.Reference, "
                              "%3h.DelFlag")
                   .arg(n, d, paid ? QStringLiteral("h.Clear, ") : QString());
    s.from = t + QStringLiteral(" h INNER JOIN Vendor v ON v.Id = h.Vendor");
    s.order = QStringLiteral("h.%1 DESC").arg(n);
    s.sort = SearchSpec::Sort::Fixed;
    s.fields = {codeField({QStringLiteral("h.") + n}, Match::Contains, "เลขที่เอกสาร", "Number"), vendorField()};
    // For the return search this gives a number column sorted by "h.PrNo DESC" and a date column
    // sorted by "h.PrDate DESC, h.PrNo DESC".
    s.columns = {
        col(no, "เลขที่เอกสาร", 110, (QStringLiteral("h.") + n + QStringLiteral(" DESC")).toLatin1().constData()),
        dateCol(date, "วันที่", 80, (QStringLiteral("h.%1 DESC, h.%2 DESC").arg(d, n)).toLatin1().constData()),
        col("VendorCode", "รหัสผู้ขาย", 80),
        col("VendorName", "ชื่อผู้ขาย", 240),
        money("Total", "ยอดรวม", 100),
        unsorted(col("Reference", "อ้างอิง", 150))};
    s.resultColumn = QString::fromLatin1(result);
    s.idColumn = QStringLiteral("Id");
    s.headerTable = t;
    s.width = 900;
    // k and paid are captured by value. Kind filters only when the header has a type column and
    // the caller set Kind; NotCleared is ignored when paid is false, as the select then has no
    // Clear.
    s.conditions = [k, paid](SearchContext& c) {
        if (!k.isEmpty() && c.setting(QStringLiteral("Kind")).isValid())
            c.query.where(
                QStringLiteral("h.%1 = %2").arg(k, c.query.param(c.setting(QStringLiteral("Kind")).toString())));
        // A vendor id of 0 or none leaves every vendor in.
        if (c.setting(QStringLiteral("Vendor")).toLongLong() > 0)
            c.query.where(QStringLiteral("h.Vendor = ")
                          + c.query.param(c.setting(QStringLiteral("Vendor")).toLongLong()));
        if (paid && c.flag(QStringLiteral("NotCleared")))
            c.query.where(QStringLiteral("COALESCE(h.Clear, 'N') <> 'Y'"));
        hideImportVendors(c, QStringLiteral("v"));
    };
    return s;
}

// Vendor credit and debit notes. Settings: Kind, NotCleared.
SearchSpec noteSearch(const char* windowClass, const char* caption, const char* table)
{
    // Every note header has the same CDNo, CDDate and CDType columns, so one call serves both note
    // tables.
    SearchSpec s = documentSearch(windowClass, caption, table, "CDNo", "CDDate", "CDType", "CdNo");
    s.select += QStringLiteral(", h.Posted, h.Imported, h.SubType");
    s.fields << subtypeField("h.SubType")
             << checkField("CbNotCleared", "เฉพาะที่ยังไม่จ่าย", QStringLiteral("COALESCE(h.Clear, 'N') <> 'Y'"));
    // last() is the check field just appended, so the NotCleared setting presets it.
    s.fields.last().preset = QStringLiteral("NotCleared");
    // Index 4 is Total in documentSearch's columns; notes show three decimals.
    s.columns[4] = money("Total", "ยอดรวม", 100, "#,##0.000");
    s.columns << col("Clear", "จ่ายแล้ว", 50) << col("Posted", "ผ่านบัญชี", 55) << col("Imported", "โอนมา", 50);
    return s;
}

SearchSpec searchVBillNo()
{
    SearchSpec s;
    s.windowClass = QStringLiteral("TFrSearchVBillNo");
    s.caption = S("ค้นหาใบวางบิล");
    s.select = QStringLiteral(
        "h.Id, h.BiNo, h.BiDate, v.Code AS VendorCode, v.Name AS VendorName, h.Total, h.Clear, h.DelFlag");
    s.from = QStringLiteral("VBillHd h INNER JOIN Vendor v ON v.Id = h.Vendor");
    s.order = QStringLiteral("h.BiNo DESC");
    s.fields = {codeField({QStringLiteral("h.BiNo")}, Match::Contains, "เลขที่ใบวางบิล", "Bill No."), vendorField()};
    s.columns = {col("BiNo", "เลขที่ใบวางบิล", 110),  dateCol("BiDate", "วันที่"),      col("VendorCode", "รหัสผู้ขาย", 80),
                 col("VendorName", "ชื่อผู้ขาย", 240), money("Total", "ยอดรวม", 100), col("Clear", "จ่ายแล้ว", 50)};
    s.resultColumn = QStringLiteral("BiNo");
    s.idColumn = QStringLiteral("Id");
    s.headerTable = QStringLiteral("VBILLHD");
    s.width = 820;
    // Always applied: only bills with Clear null or 'N' are listed.
    s.conditions = [](SearchContext& c) { c.query.where(QStringLiteral("COALESCE(h.Clear, 'N') = 'N'")); };
    return s;
}

SearchSpec searchAclu()
{
    SearchSpec s;
    s.windowClass = QStringLiteral("TFrSearchAclu");
    s.caption = S("ค้นหาค่าใช้จ่ายค้างจ่าย");
    s.select = QStringLiteral(
        "h.Id, h.AcluNo, h.AcluDate, v.Code AS VendorCode, v.Name AS VendorName, h.Total, h.Clear, h.DelFlag");
    s.from = QStringLiteral("acluhd h INNER JOIN Vendor v ON v.Id = h.Vendor");
    s.order = QStringLiteral("h.AcluNo DESC");
    s.fields = {codeField({QStringLiteral("h.AcluNo")}, Match::Prefix, "เลขที่", "Number"), vendorField()};
    s.columns = {col("AcluNo", "เลขที่", 110), dateCol("AcluDate", "วันที่"), col("VendorCode", "รหัสผู้ขาย", 80),
                 col("VendorName", "ชื่อผู้ขาย", 240), money("Total", "ยอดรวม", 100)};
    s.resultColumn = QStringLiteral("AcluNo");
    s.idColumn = QStringLiteral("Id");
    s.headerTable = QStringLiteral("AcluHd");
    s.width = 760;
    s.conditions = [](SearchContext& c) {
        // Only the vendor narrows this search; it has no kind or settled filter.
        if (c.setting(QStringLiteral("Vendor")).toLongLong() > 0)
            c.query.where(QStringLiteral("h.Vendor = ")
                          + c.query.param(c.setting(QStringLiteral("Vendor")).toLongLong()));
    };
    return s;
}

// Service orders. Settings: Kind (SoType).
SearchSpec searchSoNoService()
{
    SearchSpec s;
    s.windowClass = QStringLiteral("TFrSearchSoNoService");
    s.caption = S("ค้นหาเลขที่ใบบริการ");
    s.select = QStringLiteral("h.Id, h.SoNo, h.SoDate, c.Code AS CustomerCode, c.Name AS CustomerName, h.Approved, "
                              "h.ApproveUser, h.ApproveDate, h.JobStatus, h.Total, h.Clear, h.DelFlag");
    // The LEFT JOIN keeps service orders that have no customer.
    s.from = QStringLiteral("SoHd h LEFT JOIN Customer c ON c.Id = h.Customer");
    s.order = QStringLiteral("h.SoNo DESC");
    s.fields = {codeField({QStringLiteral("h.SoNo")}, Match::Contains, "เลขที่ใบบริการ", "Number"),
                textField("EdCustomer", "รหัสลูกค้า", "Customer", {QStringLiteral("c.Code")}, Match::Prefix, 110, true)};
    s.columns = {col("SoNo", "เลขที่ใบบริการ", 110),    dateCol("SoDate", "วันที่"),    col("CustomerCode", "รหัสลูกค้า", 90),
                 col("CustomerName", "ชื่อลูกค้า", 240), col("Approved", "อนุมัติ", 50), col("JobStatus", "สถานะงาน", 120),
                 money("Total", "ยอดรวม", 100)};
    s.resultColumn = QStringLiteral("SoNo");
    s.idColumn = QStringLiteral("Id");
    s.headerTable = QStringLiteral("SoHd");
    s.width = 900;
    s.conditions = [](SearchContext& c) {
        if (c.setting(QStringLiteral("Kind")).isValid())
            c.query.where(QStringLiteral("h.SoType = ") + c.query.param(c.setting(QStringLiteral("Kind")).toString()));
    };
    // The user learns whether the order was approved, and by whom.
    s.onChoose = [](TFrSearch& w, int row) {
        db::DataSet& q = *w.QSearch;
        // Anything but a yes, null included, counts as not approved.
        if (!q.field(row, QStringLiteral("Approved")).isYes())
            ui::Dialogs::instance().information(S("รายการนี้ยังไม่ได้อนุมัติ"));
        else
            ui::Dialogs::instance().information(
                S("อนุมัติโดย : ") + q.field(row, QStringLiteral("ApproveUser")).asString().trimmed() + S("  วันที่ : ")
                + q.field(row, QStringLiteral("ApproveDate")).asDate().toString(QStringLiteral("dd/MM/yyyy")));
        return true;
    };
    return s;
}

} // namespace

void addDocumentSearches()
{
    // Each spec is copied out of the initializer list, whose elements are const, and the copy is
    // then moved into addSearchSpec.
    for (SearchSpec s :
         {searchPoNo(), searchPoRqNo(), searchPoRqNoDetail(), searchMrNo(), searchMrNoDc(),
          documentSearch("TFrSearchPcNo", "ค้นหาใบซื้อสด", "PcHd", "PcNo", "PcDate", "PcType", "PcNo", false),
          documentSearch("TFrSearchPrNo", "ค้นหาใบส่งคืน", "PrHd", "PrNo", "PrDate", "PrType", "PrNo"),
          noteSearch("TFrSearchVCnNo", "ค้นหาใบลดหนี้", "VCnHd"), noteSearch("TFrSearchVDnNo", "ค้นหาใบเพิ่มหนี้", "VDnHd"),
          searchVBillNo(), searchAclu(), searchSoNoService()})
        addSearchSpec(std::move(s));
}

} // namespace meridox::search::declare
