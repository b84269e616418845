// The searches of the masters: codes, warehouses, lots, units, bar codes,
// projects, people, budgets, work orders and the small code lists.
// Settings a caller gives are named in each window's comment.
#include "framework/search/Fr_Search.h"
#include "framework/search/SearchDeclare.h"

#include "data/Session.h"
#include "data/U_DM.h"
#include "platform/db/Query.h"

namespace meridox::search::declare {

using db::Match;

// Adds a clause only when the session's user may not see imported vendors. The clause leaves out
// vendors flagged VendorImport 'Y' under the given alias; with alias "v" it reads
// COALESCE(v.VendorImport, 'N') <> 'Y', so a vendor whose flag is null stays in.
void hideImportVendors(SearchContext& ctx, const QString& vendorAlias)
{
    if (!Session::current().UserSeeImport)
        ctx.query.where(QStringLiteral("COALESCE(%1.VendorImport, 'N') <> 'Y'").arg(vendorAlias));
}

namespace {

// Settings: Group (the Misc group), Title.
SearchSpec searchMisc()
{
    SearchSpec s;
    s.windowClass = QStringLiteral("TFrSearchMisc");
    s.caption = S("ค้นหา");
    s.select = QStringLiteral("m.Id, m.GroupCode, m.Code, m.Description");
    s.from = QStringLiteral("Misc m");
    s.order = QStringLiteral("m.Description");
    // The single field searches the description anywhere, not the code, and is widened to 220 just
    // below.
    s.fields = {codeField({QStringLiteral("m.Description")}, Match::Contains, "รายละเอียด", "Description", false)};
    s.fields[0].width = 220;
    s.columns = {col("Code", "รหัส", 100), col("Description", "รายละเอียด", 380)};
    s.resultColumn = QStringLiteral("Description");
    s.searchWhenShown = true;
    // Every row must belong to the Misc group given by the Group setting, which is passed through
    // param rather than written into the text.
    s.conditions = [](SearchContext& c) {
        c.query.where(QStringLiteral("m.GroupCode = ") + c.query.param(c.setting(QStringLiteral("Group"))));
    };
    // A non-empty Title replaces the caption when the window is shown; otherwise the caption above
    // stays.
    s.onShow = [](TFrSearch& w) {
        if (!w.setting(QStringLiteral("Title")).toString().isEmpty())
            w.setCaption(w.setting(QStringLiteral("Title")).toString());
    };
    return s;
}

// Settings: Group, Title.
SearchSpec searchMiscCode()
{
    // Copied from searchMisc, so the Group condition, the Title hook and searchWhenShown carry
    // over. Only the class, the columns, the order and the field change, and the field now matches
    // description or code.
    SearchSpec s = searchMisc();
    s.windowClass = QStringLiteral("TF_SearchMisc");
    s.select = QStringLiteral("m.id, m.code, m.groupcode, m.description");
    s.order = QStringLiteral("m.code");
    s.fields = {codeField({QStringLiteral("m.Description"), QStringLiteral("m.Code")}, Match::Contains, "ค้นหา",
                          "Search", false)};
    s.fields[0].width = 220;
    s.columns = {col("code", "รหัส", 100), col("description", "รายละเอียด", 380)};
    s.resultColumn = QStringLiteral("code");
    return s;
}

// Settings: NotBlockedOnly, LocationFilter (1 not locations, 2 locations), IncludeDummy.
SearchSpec searchWarehouse()
{
    SearchSpec s;
    s.windowClass = QStringLiteral("TF_SearchWareHouse");
    s.caption = S("ค้นหาตำแหน่งเก็บ");
    s.select = QStringLiteral("w.Id, w.code, w.name, w.Blocked");
    s.from = QStringLiteral("Warehouse w");
    s.order = QStringLiteral("w.code");
    s.sort = SearchSpec::Sort::Fixed;
    // The one field matches the warehouse code or its name anywhere.
    s.fields = {codeField({QStringLiteral("w.code"), QStringLiteral("w.name")}, Match::Contains, "ค้นหา", "Search")};
    s.columns = {col("code", "รหัส", 100, "w.code"), col("name", "ชื่อคลังสินค้า", 300, "w.name")};
    s.resultColumn = QStringLiteral("code");
    s.searchWhenShown = true;
    s.width = 560;
    s.conditions = [](SearchContext& c) {
        // The user's warehouse list applies only together with NotBlockedOnly and only when
        // Config.CheckUserWarehouseFlag is yes; then only the warehouses listed for the session's
        // user id remain.
        if (c.flag(QStringLiteral("NotBlockedOnly"))) {
            c.query.where(QStringLiteral("COALESCE(w.Blocked, 'N') <> 'Y'"));
            if (TDM::instance().config(QStringLiteral("CheckUserWarehouseFlag")).isYes())
                c.query.where(QStringLiteral("w.Id IN (SELECT uw.Warehouse FROM UserWarehouse uw WHERE uw.UserName = ")
                              + c.query.param(Session::current().UserId) + u')');
        }
        // LocationFilter 1 keeps the warehouses that are not locations, a null flag counting as
        // not one, and 2 keeps locations only; 0 or any other value keeps both.
        const int location = c.setting(QStringLiteral("LocationFilter")).toInt();
        if (location == 1)
            c.query.where(QStringLiteral("COALESCE(w.IsLocation, 'N') = 'N'"));
        else if (location == 2)
            c.query.where(QStringLiteral("w.IsLocation = 'Y'"));
        // Warehouses whose group is a Misc row coded DUMMY are left out unless IncludeDummy is
        // set; a null group is compared as 0.
        if (!c.flag(QStringLiteral("IncludeDummy")))
            c.query.where(
                QStringLiteral("COALESCE(w.WareGroup, 0) NOT IN (SELECT d.Id FROM Misc d WHERE d.Code = 'DUMMY')"));
    };
    return s;
}

// Settings: Product (id), Location ("Y" locations, "N" not), PositiveOnly.
SearchSpec searchWarehouseOnHand()
{
    SearchSpec s;
    s.windowClass = QStringLiteral("TF_SearchWareHouseOnHand");
    s.caption = S("ค้นหาคลังสินค้า");
    s.select = QStringLiteral(
        "k.Warehouse AS Id, k.Code, k.Name, k.Onhand, k.WaitPO AS BackOrderPo, k.WaitSO AS BackOrderSo");
    s.from = QStringLiteral("view_currentstock k");
    s.order = QStringLiteral("k.Code, k.Name");
    s.sort = SearchSpec::Sort::Fixed;
    // The field matches the warehouse's code or name anywhere, within the stock rows of the one
    // product.
    s.fields = {codeField({QStringLiteral("k.Code"), QStringLiteral("k.Name")}, Match::Contains, "ค้นหา", "Search")};
    s.columns = {col("Code", "รหัส", 90, "k.Code"), col("Name", "ชื่อคลังสินค้า", 220, "k.Name"),
                 money("Onhand", "คงเหลือ", 90), money("BackOrderPo", "ค้างรับ", 90), money("BackOrderSo", "ค้างส่ง", 90)};
    s.resultColumn = QStringLiteral("Code");
    s.searchWhenShown = true;
    s.width = 640;
    s.conditions = [](SearchContext& c) {
        // The Product setting is always applied; an absent setting converts to 0.
        c.query.where(QStringLiteral("k.Product = ")
                      + c.query.param(c.setting(QStringLiteral("Product")).toLongLong()));
        const QString location = c.setting(QStringLiteral("Location")).toString();
        // Location "Y" keeps locations, "N" keeps the rest (null counts as N), and any other value
        // keeps both.
        if (location == u'Y')
            c.query.where(QStringLiteral("k.IsLocation = 'Y'"));
        else if (location == u'N')
            c.query.where(QStringLiteral("COALESCE(k.IsLocation, 'N') = 'N'"));
        if (c.flag(QStringLiteral("PositiveOnly")))
            c.query.where(QStringLiteral("k.Onhand > 0"));
        // Unlike the plain warehouse search, the user's warehouse list here depends only on the
        // configuration flag, and dummy warehouses are always left out.
        if (TDM::instance().config(QStringLiteral("CheckUserWarehouseFlag")).isYes())
            c.query.where(
                QStringLiteral("k.Warehouse IN (SELECT uw.Warehouse FROM UserWarehouse uw WHERE uw.UserName = ")
                + c.query.param(Session::current().UserId) + u')');
        c.query.where(
            QStringLiteral("COALESCE(k.WareGroup, 0) NOT IN (SELECT d.Id FROM Misc d WHERE d.Code = 'DUMMY')"));
    };
    return s;
}

// Settings: ValidOnDate (only lots not expired on that date).
SearchSpec searchLot()
{
    SearchSpec s;
    s.windowClass = QStringLiteral("TFrSearchLotNo");
    s.caption = S("ค้นหา Lot No.");
    s.select = QStringLiteral("l.Id, l.Code, l.Description, l.ExpiredDate, l.HasExpired");
    s.from = QStringLiteral("LotNo l");
    s.order = QStringLiteral("l.Code");
    s.sort = SearchSpec::Sort::Fixed;
    // Both the lot code and the description match anywhere in the text.
    s.fields = {codeField({QStringLiteral("l.Code")}, Match::Contains),
                textField("EdDescription", "รายละเอียด", "Description", {QStringLiteral("l.Description")},
                          Match::Contains, 220)};
    s.columns = {col("Code", "Lot No.", 120, "l.Code"), col("Description", "รายละเอียด", 260, "l.Description"),
                 dateCol("ExpiredDate", "วันหมดอายุ", 90, "l.ExpiredDate"), unsorted(col("HasExpired", "มีวันหมดอายุ", 80))};
    s.resultColumn = QStringLiteral("Code");
    s.width = 640;
    s.conditions = [](SearchContext& c) {
        // Without a valid ValidOnDate no lot is left out. With one, a lot without an expiry
        // (HasExpired null or N) always passes, and a lot with an expiry passes when it expires on
        // that date or later.
        const QDate d = c.setting(QStringLiteral("ValidOnDate")).toDate();
        if (d.isValid())
            c.query.where(
                QStringLiteral("(COALESCE(l.HasExpired, 'N') = 'N' OR l.ExpiredDate >= %1)").arg(c.query.param(d)));
    };
    return s;
}

// Settings: Product (id), Roles (unit roles, the bits of UnitRole; 0: every unit).
SearchSpec searchUnit()
{
    SearchSpec s;
    s.windowClass = QStringLiteral("TFrSearchUnit");
    s.caption = S("ค้นหาหน่วยนับ");
    s.select = QStringLiteral("u.Id, u.UnitName, u.Fraction, u.Barcode");
    s.from = QStringLiteral("ProductUnits u");
    // Ordered by Fraction, so the product's smallest unit comes first.
    s.order = QStringLiteral("u.Fraction, u.UnitName");
    s.sort = SearchSpec::Sort::Fixed;
    s.fields = {codeField({QStringLiteral("u.UnitName")}, Match::Prefix, "หน่วยนับ", "Unit", false)};
    s.columns = {col("UnitName", "หน่วยนับ", 140, "u.UnitName"), money("Fraction", "อัตราส่วน", 90, "#,##0.####"),
                 col("Barcode", "Barcode", 160, "u.Barcode")};
    s.resultColumn = QStringLiteral("UNITNAME");
    s.searchWhenShown = true;
    s.width = 520;
    s.conditions = [](SearchContext& c) {
        // The Product setting is always applied; an absent setting converts to 0.
        c.query.where(QStringLiteral("u.Product = ")
                      + c.query.param(c.setting(QStringLiteral("Product")).toLongLong()));
        // A unit with any of the asked roles, as the unit field accepts it.
        const unsigned roles = c.setting(QStringLiteral("Roles")).toUInt();
        QStringList any;
        // Roles 5 sets bits 1 and 4 and gives (u.SaleFlag = 'Y' OR u.StockUnitFlag = 'Y'). Roles
        // 0, or no setting, adds nothing, so every unit of the product is listed; bits above 8 are
        // ignored.
        const std::pair<unsigned, const char*> flags[] = {
            {1, "SaleFlag"}, {2, "PurcFlag"}, {4, "StockUnitFlag"}, {8, "SmallUnitFlag"}};
        for (const auto& [bit, column] : flags)
            if (roles & bit)
                any << QStringLiteral("u.%1 = 'Y'").arg(QLatin1String(column));
        if (!any.isEmpty())
            c.query.where(u'(' + any.join(QStringLiteral(" OR ")) + u')');
    };
    return s;
}

// Settings: BlockedToo, Vendor (id: only its products), ActiveBuyingOnly,
// SmallUnitOnly, PricedOnly, WithComponents, ServicesOnly, NoConsignment, Year.
SearchSpec searchBarCode()
{
    SearchSpec s;
    s.windowClass = QStringLiteral("TFrSearchBarCode");
    s.caption = S("ค้นหา Barcode สินค้า");
    // Each row is one unit with its bar code, joined to its product. OnHand has no COALESCE here,
    // so a product without a balance row for the year shows it empty, and SaleOrder is always 0.
    s.select = QStringLiteral(
        "u.Id, u.BarCode, u.UnitName, p.Id AS ProductId, p.Code, p.ThaiName, "
        "(SELECT SUM(o.quantity) FROM ProductOnHand o WHERE o.product = p.Id AND o.balanceyear = :Year) AS OnHand, "
        "0 AS SaleOrder, "
        "(SELECT MIN(su.UnitName) FROM ProductUnits su WHERE su.Product = p.Id AND su.SmallUnitFlag = 'Y') AS "
        "SmallUnit");
    s.from = QStringLiteral("ProductUnits u INNER JOIN Product p ON p.Id = u.Product");
    s.order = QStringLiteral("u.BarCode");
    s.sort = SearchSpec::Sort::Fixed;
    // The bar code and the product code match at their start, and the name is looked up through
    // the product's ThaiName index.
    s.fields = {codeField({QStringLiteral("u.BarCode")}, Match::Prefix, "Barcode", "Barcode"),
                textField("EdProductCode", "รหัสสินค้า", "Product", {QStringLiteral("p.Code")}, Match::Prefix, 120, true),
                indexedField("EdName", "ชื่อสินค้า", "Name", "p.ThaiName", "p.Id", "Product", "ThaiName")};
    s.columns = {col("BarCode", "Barcode", 130, "u.BarCode"), col("UnitName", "หน่วย", 70),
                 col("Code", "รหัสสินค้า", 110, "p.Code"),       col("ThaiName", "ชื่อสินค้า", 260, "p.ThaiName"),
                 money("OnHand", "คงเหลือ", 80, "#,##0.##"),   unsorted(col("SmallUnit", "หน่วยเล็ก", 60)),
                 money("SaleOrder", "ค้างส่ง", 70, "#,##0.##")};
    s.resultColumn = QStringLiteral("BarCode");
    // ResultId gives the product's id, while Result gives the bar code of the chosen unit.
    s.idColumn = QStringLiteral("ProductId");
    s.width = 900;
    s.conditions = [](SearchContext& c) {
        const QVariant year = c.setting(QStringLiteral("Year")).isValid()
            ? c.setting(QStringLiteral("Year"))
            : QVariant(TDM::instance().ServerNow().date().year());
        // Rows without a bar code are never listed, and this same where binds :Year for the OnHand
        // column.
        c.query.where(QStringLiteral("u.BarCode IS NOT NULL"), {{QStringLiteral("Year"), year}});
        if (!c.flag(QStringLiteral("BlockedToo")))
            c.query.where(QStringLiteral("COALESCE(p.Blocked, 'N') <> 'Y'"));
        // A Vendor id above 0 keeps only the products listed for that vendor in
        // ProductVendorOther; 0 or no setting keeps them all.
        if (c.setting(QStringLiteral("Vendor")).toLongLong() > 0)
            c.query.where(QStringLiteral("p.Id IN (SELECT o.Product FROM ProductVendorOther o WHERE o.Vendor = %1)")
                              .arg(c.query.param(c.setting(QStringLiteral("Vendor")).toLongLong())));
        if (c.flag(QStringLiteral("ActiveBuyingOnly")))
            c.query.where(QStringLiteral("UPPER(TRIM(p.BuyingCode)) = 'ACTIVE'"));
        if (c.flag(QStringLiteral("SmallUnitOnly")))
            c.query.where(QStringLiteral("u.SmallUnitFlag = 'Y'"));
        if (c.flag(QStringLiteral("PricedOnly")))
            c.query.where(QStringLiteral("(COALESCE(u.PurcPrice, 0) > 0 OR p.ItemClassify = 'PM')"));
        if (c.flag(QStringLiteral("WithComponents")))
            c.query.where(QStringLiteral("p.ItemClassify IN ('FG', 'PM')"));
        if (c.flag(QStringLiteral("ServicesOnly")))
            c.query.where(QStringLiteral("p.ProductType = 'S'"));
    };
    return s;
}

// Settings: ClosedToo, BlockedToo.
SearchSpec searchProject()
{
    SearchSpec s;
    s.windowClass = QStringLiteral("TFrSearchProject");
    s.caption = S("ค้นหา หน่วยงานโครงการ");
    s.select = QStringLiteral(
        "j.Id, j.Code, j.Description, c.Code AS CustomerCode, c.Name AS CustomerName, j.InputDate, "
        "j.Closed, j.Blocked");
    s.from = QStringLiteral("Project j LEFT JOIN Customer c ON c.Id = j.Customer");
    // Newest projects first, with Id breaking ties between projects entered on the same date.
    s.order = QStringLiteral("j.InputDate DESC, j.Id DESC");
    s.fields = {
        codeField({QStringLiteral("j.Code")}, Match::Contains),
        textField("EdDescription", "ชื่อโครงการ", "Description", {QStringLiteral("j.Description")}, Match::Contains, 220),
        textField("EdCustomer", "ชื่อลูกค้า", "Customer", {QStringLiteral("c.Name")}, Match::Contains, 220),
        checkField("CbClosed", "แสดงโครงการที่ปิดแล้ว", {}, QStringLiteral("COALESCE(j.Closed, 'N') <> 'Y'")),
        checkField("CbBlocked", "แสดงโครงการที่ระงับ", {}, QStringLiteral("COALESCE(j.Blocked, 'N') <> 'Y'"))};
    // fields[3] and fields[4] are the two checks, tied to the ClosedToo and BlockedToo settings.
    s.fields[3].preset = QStringLiteral("ClosedToo");
    s.fields[4].preset = QStringLiteral("BlockedToo");
    s.columns = {col("Code", "รหัสโครงการ", 100), col("Description", "ชื่อโครงการ", 260),
                 col("CustomerCode", "รหัสลูกค้า", 90), col("CustomerName", "ชื่อลูกค้า", 220),
                 dateCol("InputDate", "วันที่", 80)};
    s.resultColumn = QStringLiteral("CODE");
    s.width = 860;
    return s;
}

// Settings: PId (the project).
SearchSpec searchProjectItem()
{
    SearchSpec s;
    s.windowClass = QStringLiteral("TFrSearchProjectItemHd");
    s.caption = S("ค้นหารหัสงาน");
    s.select = QStringLiteral("i.id, i.code, i.description");
    s.from = QStringLiteral("projectitemhd i");
    s.order = QStringLiteral("i.code");
    s.fields = {codeField({QStringLiteral("i.code")}, Match::Prefix)};
    s.columns = {col("code", "รหัสงาน", 110), col("description", "รายละเอียด", 320)};
    s.resultColumn = QStringLiteral("code");
    s.searchWhenShown = true;
    s.width = 560;
    s.conditions = [](SearchContext& c) {
        // The PId setting is always applied; an absent setting converts to 0.
        c.query.where(QStringLiteral("i.project = ") + c.query.param(c.setting(QStringLiteral("PId")).toLongLong()));
    };
    return s;
}

// Settings: WithMenuRightOnly (only employees whose user's group may open menu 2080015000).
SearchSpec searchEmployee()
{
    SearchSpec s;
    s.windowClass = QStringLiteral("TFrSearchEmployee");
    s.caption = S("ค้นหารายชื่อพนักงาน");
    s.select = QStringLiteral("e.Id, e.code, e.Name, e.EmpPosition");
    s.from = QStringLiteral("Employee e");
    s.order = QStringLiteral("e.code");
    s.fields = {
        codeField({QStringLiteral("e.code"), QStringLiteral("e.Name")}, Match::Contains, "ค้นหา", "Search", false)};
    s.fields[0].width = 220;
    s.columns = {col("code", "รหัสพนักงาน", 110), col("Name", "ชื่อพนักงาน", 260), col("EmpPosition", "ตำแหน่ง", 160)};
    s.resultColumn = QStringLiteral("CODE");
    s.width = 640;
    s.conditions = [](SearchContext& c) {
        // Only employees with Status 'Y' are listed, whether or not the flag is set.
        c.query.where(QStringLiteral("e.Status = 'Y'"));
        if (!c.flag(QStringLiteral("WithMenuRightOnly")))
            return;
        // The users whose group may open the menu, read from the configuration database.
        QStringList codes;
        const Session& session = Session::current();
        if (session.configDatabase) {
            // Rights rows are looked up under the user's GroupId, so each user takes the right of
            // the group they belong to.
            db::Query q(session.configDatabase(),
                        QStringLiteral("SELECT u.Code FROM UserName u JOIN UserRight r ON r.UserName = u.GroupId "
                                       "WHERE r.Menu = 2080015000 AND COALESCE(r.AccessRight, 'N') = 'Y'"));
            q.open();
            for (int r = 0; r < q.recordCount(); ++r)
                codes << c.query.param(q.field(r, QStringLiteral("Code")).asString());
        }
        // With no matching user, or with no configuration database, "1 = 0" lists no employee at
        // all instead of every one; users A1 and B2 give e.UserCode IN with their two params.
        c.query.where(codes.isEmpty() ? QStringLiteral("1 = 0")
                                      : QStringLiteral("e.UserCode IN (%1)").arg(codes.join(QStringLiteral(", "))));
    };
    return s;
}

// A short list of codes with a description searched anywhere.
SearchSpec codeList(const char* windowClass, const char* caption, const char* table, const char* order,
                    const char* result)
{
    SearchSpec s;
    s.windowClass = QString::fromLatin1(windowClass);
    s.caption = S(caption);
    s.select = QStringLiteral("t.Id, t.Code, t.Description");
    // The table always gets alias t, so `order` is SQL text over t, such as "t.Code".
    s.from = QString::fromLatin1(table) + QStringLiteral(" t");
    s.order = QString::fromLatin1(order);
    s.fields = {codeField({QStringLiteral("t.Description")}, Match::Contains, "รายละเอียด", "Description", false)};
    s.fields[0].width = 220;
    s.columns = {col("Code", "รหัส", 110), col("Description", "รายละเอียด", 360)};
    // `result` names the column that Result reads, in the case the caller writes it.
    s.resultColumn = QString::fromLatin1(result);
    s.searchWhenShown = true;
    s.width = 600;
    return s;
}

SearchSpec searchBudget()
{
    SearchSpec s;
    s.windowClass = QStringLiteral("TFrSearchBudget");
    s.caption = S("ค้นหารหัสงบประมาณ");
    s.select = QStringLiteral("b.Id, b.BudgetNo, b.BudgetYear, b.BudgetDesc, d.Code AS DepartmentCode, "
                              "d.Description AS DepartmentName");
    s.from = QStringLiteral("Budget b LEFT JOIN Misc d ON d.Id = b.Department");
    // Newest budget year first, then by number within a year.
    s.order = QStringLiteral("b.BudgetYear DESC, b.BudgetNo");
    // The budget number and the department code both match at their start.
    s.fields = {codeField({QStringLiteral("b.BudgetNo")}, Match::Prefix, "รหัสงบประมาณ", "Budget No."),
                textField("EdDepartment", "แผนก", "Department", {QStringLiteral("d.Code")}, Match::Prefix, 100, true)};
    s.columns = {col("BudgetNo", "รหัสงบประมาณ", 110), col("BudgetYear", "ปี", 50), col("BudgetDesc", "รายละเอียด", 260),
                 col("DepartmentCode", "แผนก", 70), col("DepartmentName", "ชื่อแผนก", 160)};
    s.resultColumn = QStringLiteral("BudgetNo");
    s.searchWhenShown = true;
    s.width = 720;
    return s;
}

// Settings: WorkOrder (the work order's number).
SearchSpec searchProcess()
{
    SearchSpec s;
    s.windowClass = QStringLiteral("TFrSearchProcess");
    s.caption = S("ค้นหารหัส Process");
    s.select = QStringLiteral("m.Id, m.Code, m.Description");
    s.from = QStringLiteral("Misc m");
    s.order = QStringLiteral("m.Code");
    s.fields = {codeField({QStringLiteral("m.Code")}, Match::Prefix)};
    s.columns = {col("Code", "รหัส", 100), col("Description", "รายละเอียด", 300)};
    s.resultColumn = QStringLiteral("Code");
    s.searchWhenShown = true;
    s.width = 520;
    s.conditions = [](SearchContext& c) {
        // Keeps only the PROCESS rows that are used on the lines of the work order whose number is
        // the WorkOrder setting, compared as text.
        c.query.where(QStringLiteral("m.GroupCode = 'PROCESS' AND m.Id IN (SELECT d.ProcessId FROM WorkOrderDt d "
                                     "JOIN WorkOrderHd h ON h.Id = d.WorkOrderHd WHERE h.WorkOrderNo = %1)")
                          .arg(c.query.param(c.setting(QStringLiteral("WorkOrder")).toString())));
    };
    return s;
}

SearchSpec searchWorkOrder()
{
    SearchSpec s;
    s.windowClass = QStringLiteral("TFrSearchWorkorder");
    s.caption = S("ค้นหาสั่งผลิต");
    s.select = QStringLiteral(
        "h.Id, h.WorkOrderNo, h.WorkOrderDate, h.BomNo, p.Code AS ProductCode, p.ThaiName AS ProductName, "
        "u.UnitName, h.Quantity, w.Code AS WhCode, c.Code AS CustomerCode, c.Name AS CustomerName, h.DueDate, "
        "h.Approved, h.Clear, h.DelFlag");
    s.from = QStringLiteral(
        "WorkOrderHd h LEFT JOIN Product p ON p.Id = h.Product "
        "LEFT JOIN ProductUnits u ON u.Id = h.ProductUnits LEFT JOIN Warehouse w ON w.Id = h.Warehouse "
        "LEFT JOIN Customer c ON c.Id = h.Customer");
    // Newest work order numbers first.
    s.order = QStringLiteral("h.WorkOrderNo DESC");
    s.fields = {codeField({QStringLiteral("h.WorkOrderNo")}, Match::Contains, "เลขที่สั่งผลิต", "Number"),
                textField("EdProduct", "สินค้าสำเร็จรูป", "Finished good",
                          {QStringLiteral("p.Code"), QStringLiteral("p.ThaiName")}, Match::Contains, 200),
                comboField("CbApproved", "อนุมัติ", "Approved", allYesNo("ยังไม่อนุมัติ", "อนุมัติ"),
                           {{QStringLiteral("N"), QStringLiteral("COALESCE(h.Approved, 'N') = 'N'")},
                            {QStringLiteral("Y"), QStringLiteral("h.Approved = 'Y'")}}),
                comboField("CbClear", "ปิดงาน", "Cleared", allYesNo("ยังไม่ปิด", "ปิดแล้ว"),
                           {{QStringLiteral("N"), QStringLiteral("COALESCE(h.Clear, 'N') <> 'Y'")},
                            {QStringLiteral("Y"), QStringLiteral("h.Clear = 'Y'")}})};
    s.columns = {col("WorkOrderNo", "เลขที่สั่งผลิต", 100),
                 dateCol("WorkOrderDate", "วันที่"),
                 col("BomNo", "สูตรการผลิต", 90),
                 col("ProductCode", "รหัสสินค้า", 90),
                 col("ProductName", "ชื่อสินค้า", 200),
                 col("UnitName", "หน่วย", 60),
                 money("Quantity", "จำนวน", 70, "#,##0.##"),
                 col("WhCode", "คลัง", 60),
                 col("CustomerCode", "ลูกค้า", 80),
                 dateCol("DueDate", "กำหนดเสร็จ"),
                 col("Approved", "อนุมัติ", 50),
                 col("Clear", "ปิด", 40)};
    s.resultColumn = QStringLiteral("WorkOrderNo");
    s.width = 1060;
    return s;
}

SearchSpec searchProdMemo()
{
    SearchSpec s;
    s.windowClass = QStringLiteral("TFrSearchProdMemo");
    s.caption = S("ค้นหาคำอธิบายสินค้า");
    s.select = QStringLiteral("m.Id, m.Code, m.Description");
    s.from = QStringLiteral("ProdMemo m");
    s.order = QStringLiteral("m.Code");
    s.fields = {codeField({QStringLiteral("m.Code")}, Match::Contains)};
    s.columns = {col("Code", "รหัส", 100), col("Description", "คำอธิบาย", 420)};
    // The result is the description, not the code that the field searches.
    s.resultColumn = QStringLiteral("Description");
    s.searchWhenShown = true;
    s.width = 620;
    return s;
}

SearchSpec searchPaidChq()
{
    SearchSpec s;
    s.windowClass = QStringLiteral("TFrSearchPaidChq");
    s.caption = S("ค้นหาเช็ค");
    s.select = QStringLiteral(
        "q.Id, q.ChqNo, q.ChqDueDate, b.Description AS BankName, q.Amount, q.ChqCut, q.ChqReturn, "
        "h.PdNo, v.Code AS VendorCode, v.Name AS VendorName");
    // The joins are left joins, so a cheque without a bank, payment or vendor is still listed.
    s.from = QStringLiteral("PaidChq q LEFT JOIN Misc b ON b.Id = q.Bank LEFT JOIN PdHd h ON h.Id = q.PdHd "
                            "LEFT JOIN Vendor v ON v.Id = q.Vendor");
    s.order = QStringLiteral("q.ChqNo");
    s.fields = {codeField({QStringLiteral("q.ChqNo")}, Match::Contains, "เลขที่เช็ค", "Cheque No."),
                comboField("CbCut", "ตัดเช็ค", "Cashed", allYesNo("ยังไม่ตัด", "ตัดแล้ว"),
                           {{QStringLiteral("N"), QStringLiteral("COALESCE(q.ChqCut, 'N') <> 'Y'")},
                            {QStringLiteral("Y"), QStringLiteral("q.ChqCut = 'Y'")}}),
                comboField("CbReturn", "เช็คคืน", "Returned", allYesNo("ไม่คืน", "คืนแล้ว"),
                           {{QStringLiteral("N"), QStringLiteral("COALESCE(q.ChqReturn, 'N') <> 'Y'")},
                            {QStringLiteral("Y"), QStringLiteral("q.ChqReturn = 'Y'")}})};
    s.columns = {col("ChqNo", "เลขที่เช็ค", 100),     dateCol("ChqDueDate", "วันที่เช็ค"), col("BankName", "ธนาคาร", 140),
                 money("Amount", "จำนวนเงิน", 100), col("ChqCut", "ตัด", 40),         col("ChqReturn", "คืน", 40),
                 col("PdNo", "ใบจ่าย", 100),        col("VendorCode", "เจ้าหนี้", 80),  col("VendorName", "ชื่อเจ้าหนี้", 200)};
    s.resultColumn = QStringLiteral("ChqNo");
    s.width = 960;
    // Void cheques are never listed, whatever the two combos say.
    s.conditions = [](SearchContext& c) { c.query.where(QStringLiteral("COALESCE(q.ChqVoid, 'N') <> 'Y'")); };
    return s;
}

// Settings: Vendor (id), NotCleared.
SearchSpec searchPrePaid()
{
    SearchSpec s;
    s.windowClass = QStringLiteral("TFrSearchPrePaid");
    s.caption = S("ค้นหาใบจ่ายเงินมัดจำ");
    s.select = QStringLiteral("d.Id, d.PrNo, d.PrDate, v.Code AS VendorCode, v.Name AS VendorName, d.Total, "
                              "d.Total - COALESCE(d.PaidAmount, 0) AS Balance, d.Clear, d.DelFlag");
    s.from = QStringLiteral("PrePaid d LEFT JOIN Vendor v ON v.Id = d.Vendor");
    s.order = QStringLiteral("d.PrNo DESC");
    s.fields = {codeField({QStringLiteral("d.PrNo")}, Match::Contains, "เลขที่", "Number")};
    s.columns = {col("PrNo", "เลขที่ใบมัดจำ", 110),    dateCol("PrDate", "วันที่"),       col("VendorCode", "เจ้าหนี้", 80),
                 col("VendorName", "ชื่อเจ้าหนี้", 220), money("Total", "ยอดมัดจำ", 100), money("Balance", "คงเหลือ", 100)};
    s.resultColumn = QStringLiteral("PrNo");
    // ResultId gives the prepayment's Id, and Result gives its number.
    s.idColumn = QStringLiteral("Id");
    s.searchWhenShown = true;
    s.width = 760;
    s.conditions = [](SearchContext& c) {
        // A Vendor id above 0 keeps only that vendor's prepayments; 0 or no setting keeps all.
        if (c.setting(QStringLiteral("Vendor")).toLongLong() > 0)
            c.query.where(QStringLiteral("d.Vendor = ")
                          + c.query.param(c.setting(QStringLiteral("Vendor")).toLongLong()));
        if (c.flag(QStringLiteral("NotCleared")))
            c.query.where(QStringLiteral("COALESCE(d.Clear, 'N') <> 'Y'"));
    };
    return s;
}

SearchSpec searchSalesman()
{
    SearchSpec s;
    s.windowClass = QStringLiteral("TF_SearchSalesman");
    s.caption = S("ค้นหาพนักงานขาย");
    s.select = QStringLiteral("m.Id, m.Code, m.Name, m.Surname, d.Description AS DepartmentName, m.Status");
    s.from = QStringLiteral("Salesman m LEFT JOIN Misc d ON d.Id = m.Department");
    s.order = QStringLiteral("m.Code");
    s.sort = SearchSpec::Sort::Fixed;
    s.fields = {codeField({QStringLiteral("m.Code")}, Match::Prefix),
                textField("EdName", "ชื่อ", "Name", {QStringLiteral("m.Name")}, Match::Contains, 160),
                textField("EdSurname", "นามสกุล", "Surname", {QStringLiteral("m.Surname")}, Match::Contains, 160)};
    s.columns = {col("Code", "รหัส", 90, "m.Code"), col("Name", "ชื่อ", 160, "m.Name"), col("Surname", "นามสกุล", 160),
                 col("DepartmentName", "แผนก", 160)};
    s.resultColumn = QStringLiteral("Code");
    s.searchWhenShown = true;
    s.width = 660;
    // A salesman whose status was never set is not active: the field refuses him too.
    s.conditions = [](SearchContext& c) { c.query.where(QStringLiteral("m.Status = 'Y'")); };
    return s;
}

// The codes of one attribute group. Settings: Group (id); ExactMatch on the description.
SearchSpec searchAttrCode(const char* windowClass, const char* codeTable, const char* groupColumn)
{
    SearchSpec s;
    s.windowClass = QString::fromLatin1(windowClass);
    s.caption = S("ค้นหารหัสคุณสมบัติ");
    s.select = QStringLiteral("a.Id, a.Code, a.Description");
    s.from = QString::fromLatin1(codeTable) + QStringLiteral(" a");
    s.order = QStringLiteral("a.Code");
    // EdDescription has no columns of its own, because conditions matches it on a.Description,
    // exactly or anywhere.
    s.fields = {textField("EdDescription", "รายละเอียด", "Description", {}, Match::Contains, 220),
                checkField("CbExact", "ตรงทุกตัวอักษร", {})};
    s.columns = {col("Code", "รหัส", 100), col("Description", "รายละเอียด", 300)};
    s.resultColumn = QStringLiteral("Code");
    s.searchWhenShown = true;
    s.width = 560;
    // The group column's name goes into the SQL text, as in a.VenAttrGroup; only the Group id goes
    // through param.
    const QString group = QString::fromLatin1(groupColumn);
    s.conditions = [group](SearchContext& c) {
        c.query.where(
            QStringLiteral("a.%1 = %2").arg(group, c.query.param(c.setting(QStringLiteral("Group")).toLongLong())));
        // The match is exact when the CbExact check reads 'Y' or the ExactMatch setting is on:
        // "Red" then finds only "Red", and otherwise also "Dark Red".
        const bool exact = c.text(QStringLiteral("CbExact")) == u'Y' || c.flag(QStringLiteral("ExactMatch"));
        c.query.match({QStringLiteral("a.Description")}, exact ? Match::Equal : Match::Contains,
                      c.text(QStringLiteral("EdDescription")));
    };
    return s;
}

} // namespace

void addMasterSearches()
{
    // Each spec is built, copied into s and moved into addSearchSpec. The two codeList calls and
    // the three searchAttrCode calls give five windows from two builders.
    for (SearchSpec s : {searchMisc(),
                         searchMiscCode(),
                         searchWarehouse(),
                         searchWarehouseOnHand(),
                         searchLot(),
                         searchUnit(),
                         searchBarCode(),
                         searchProject(),
                         searchProjectItem(),
                         searchEmployee(),
                         codeList("TFrSearchPrettyCash", "ค้นหารหัสเงินสดย่อย/เงินทดรงจ่าย", "PrettyCash", "t.Code", "CODE"),
                         codeList("TFrSearchVCnDnCode", "ค้นหารหัสลดหนี้/เพิ่มหนี้เจ้าหนี้", "VCnDnCode", "t.Code", "Code"),
                         searchBudget(),
                         searchProcess(),
                         searchWorkOrder(),
                         searchProdMemo(),
                         searchPaidChq(),
                         searchPrePaid(),
                         searchSalesman(),
                         searchAttrCode("TFrSearchVenAttrCode", "VenAttrCode", "VenAttrGroup"),
                         searchAttrCode("TFrSearchCusAttrCode", "CusAttrCode", "CusAttrGroup"),
                         searchAttrCode("TFrSearchProdAttrCode", "ProdAttrCode", "ProdAttrGroup")})
        addSearchSpec(std::move(s));
}

} // namespace meridox::search::declare
