/*
 * Keeps the registry of search declarations, keyed by the window class upper-cased, and fills it
 * once through registerSearchWindows. That function adds the master and document declarations, two
 * view-only lists declared here and the declarations of the searches with a class of their own. It
 * then registers the sub-window makers for those classes and the line searches, and gives TDM a
 * function that runs the generic code search as a modal dialog. findSearchSpec and
 * searchWindowClasses only read what the registration filled, and addSearchSpec replaces an
 * earlier declaration of the same class.
 */
#include "framework/search/SearchWindows.h"

#include "framework/search/Fr_SearchLines.h"
#include "framework/search/Fr_SearchMasters.h"
#include "framework/search/SearchDeclare.h"
#include "platform/ui/SubWindows.h"

#include <QHash>

namespace meridox::search {

using namespace declare;

namespace {

// A function-local static is built on first use, so registration works whatever order the static
// objects of other files start in.
QHash<QString, SearchSpec>& specs()
{
    static QHash<QString, SearchSpec> s;
    return s;
}

// The lines of one requisition with the orders and receipts made from them. Settings: PrId.
SearchSpec viewPr()
{
    SearchSpec s;
    s.windowClass = QStringLiteral("TFrViewPr");
    s.caption = S("แสดงรายละเอียด PO/รับของ");
    s.select = QStringLiteral("q.Id, q.PoRQRecNo, p.Code AS ProductCode, p.ThaiName AS ProductName, u.UnitName, "
                              "q.Quantity, o.PoNo, od.Quantity AS PoQuantity, m.MrNo, md.Quantity AS MrQuantity");
    // The DelFlag tests sit in the ON clauses of the order and receipt headers, so a cancelled
    // order or receipt only blanks its number and keeps the requisition line. COALESCE counts a
    // null flag as not deleted.
    s.from = QStringLiteral(
        "PoRQDt q LEFT JOIN Product p ON p.Id = q.Product LEFT JOIN ProductUnits u ON u.Id = q.ProductUnits "
        "LEFT JOIN PoDt od ON od.PoRQDt = q.Id LEFT JOIN PoHd o ON o.Id = od.PoHd AND COALESCE(o.DelFlag, 'N') <> 'Y' "
        "LEFT JOIN MrDt md ON md.PoDt = od.Id LEFT JOIN MrHd m ON m.Id = md.MrHd AND COALESCE(m.DelFlag, 'N') <> 'Y'");
    s.order = QStringLiteral("q.PoRQRecNo, o.PoNo, m.MrNo");
    s.columns = {col("ProductCode", "รหัสสินค้า", 100), col("ProductName", "ชื่อสินค้า", 220),
                 col("UnitName", "หน่วย", 60),        money("Quantity", "จำนวนขอซื้อ", 80, "#,##0.##"),
                 col("PoNo", "ใบสั่งซื้อ", 100),         money("PoQuantity", "จำนวนสั่ง", 80, "#,##0.##"),
                 col("MrNo", "ใบรับ", 100),           money("MrQuantity", "จำนวนรับ", 80, "#,##0.##")};
    s.searchWhenShown = true;
    s.viewOnly = true;
    s.pageRows = 0;
    s.width = 900;
    // The requisition comes from the caller's PrId setting. toLongLong gives 0 when the setting is
    // missing or not a number, and the condition then reads q.PoRQHd = 0.
    s.conditions = [](SearchContext& c) {
        c.query.where(QStringLiteral("q.PoRQHd = ") + c.query.param(c.setting(QStringLiteral("PrId")).toLongLong()));
    };
    return s;
}

// The work orders of one product. Settings: ProductCode.
SearchSpec previewDetailMfg()
{
    SearchSpec s;
    s.windowClass = QStringLiteral("TFrPreviewDetailMfg");
    s.caption = S("รายละเอียดการสั่งผลิด");
    // An unset FinishQuantity counts as 0 in Outstanding: Quantity 100 with nothing finished gives
    // 100.
    s.select = QStringLiteral("h.Id, h.WorkOrderNo, h.WorkOrderDate, h.DueDate, h.Quantity, h.FinishQuantity, "
                              "h.Quantity - COALESCE(h.FinishQuantity, 0) AS Outstanding, h.Clear, h.DelFlag");
    s.from = QStringLiteral("WorkOrderHd h INNER JOIN Product p ON p.Id = h.Product");
    s.order = QStringLiteral("h.WorkOrderNo DESC");
    s.columns = {col("WorkOrderNo", "เลขที่สั่งผลิต", 110),
                 dateCol("WorkOrderDate", "วันที่"),
                 dateCol("DueDate", "กำหนดเสร็จ"),
                 money("Quantity", "สั่งผลิต", 80, "#,##0.##"),
                 money("FinishQuantity", "ผลิตแล้ว", 80, "#,##0.##"),
                 money("Outstanding", "คงค้าง", 80, "#,##0.##")};
    s.searchWhenShown = true;
    s.viewOnly = true;
    s.pageRows = 0;
    s.width = 640;
    // The window matches on the product's code through the INNER JOIN, because the caller's
    // setting holds the code, not the id.
    s.conditions = [](SearchContext& c) {
        c.query.where(QStringLiteral("p.Code = ") + c.query.param(c.setting(QStringLiteral("ProductCode")).toString()));
    };
    return s;
}

} // namespace

const SearchSpec* findSearchSpec(const QString& windowClass)
{
    // The class asked for is upper-cased, as it is on insert, so "tfrviewpr" finds "TFrViewPr". A
    // class never added gives nullptr.
    const auto it = specs().constFind(windowClass.toUpper());
    return it == specs().constEnd() ? nullptr : &*it;
}

void addSearchSpec(SearchSpec spec)
{
    // QHash::insert replaces the declaration already held under the same upper-cased class.
    specs().insert(spec.windowClass.toUpper(), std::move(spec));
}

QStringList searchWindowClasses()
{
    // The names keep the case they were declared with (the hash keys are upper-cased) and come
    // back sorted.
    QStringList names;
    for (const SearchSpec& s : specs())
        names << s.windowClass;
    names.sort();
    return names;
}

TFrSearch* makeSimpleSearch(const TDM::SimpleSearchRequest& r, QWidget* parent)
{
    // The table and columns are the calling window's own names, never typed text.
    SearchSpec s;
    s.windowClass = QStringLiteral("TFrSimpleSearch");
    s.caption = r.title;
    // The two columns are renamed Description and Code, so the fixed column list and resultColumn
    // fit any table. For example, descriptionColumn "Name" gives "t.Name AS Description".
    s.select = QStringLiteral("t.Id, t.%1 AS Description, t.%2 AS Code").arg(r.descriptionColumn, r.codeColumn);
    s.from = r.table + QStringLiteral(" t");
    s.order = QStringLiteral("t.") + r.descriptionColumn;
    // The one header field matches the typed text against the description column, not the code.
    s.fields = {codeField({QStringLiteral("t.") + r.descriptionColumn}, db::Match::Contains, "ค้นหา", "Search", false)};
    s.fields[0].width = 240;
    s.columns = {col("Id", "Id", 50), col("Description", "รายละเอียด", 380), col("Code", "รหัส", 120)};
    s.resultColumn = QStringLiteral("Code");
    s.width = 640;
    // The condition is copied into the lambda so the declaration no longer depends on the request
    // after this call. It is ANDed to the query at every search.
    const QString condition = r.condition;
    s.conditions = [condition](SearchContext& c) { c.query.where(condition); };
    return new TFrSearch(s, parent);
}

void registerSearchWindows()
{
    // A second call returns at once, so no declaration or maker is registered twice.
    static bool done = false;
    if (done)
        return;
    done = true;
    addMasterSearches();
    addDocumentSearches();
    addSearchSpec(viewPr());
    addSearchSpec(previewDetailMfg());
    // The windows with a class of their own are made by it; their declarations are listed too.
    addSearchSpec(TFrSearchVendor::declaration());
    addSearchSpec(TFrSearchProductService::declaration());
    // One class gives two declarations, told apart only by the class name passed in.
    addSearchSpec(TF_SearchCustomer::declaration(QStringLiteral("TF_SearchCustomer"), nullptr));
    addSearchSpec(TF_SearchCustomer::declaration(QStringLiteral("TF_SearchCustomerPos"), nullptr));
    ui::registerSubWindow(QStringLiteral("TFrSearchVendor"), [](QWidget* p) { return new TFrSearchVendor(p); });
    ui::registerSubWindow(QStringLiteral("TFrSearchProductService"),
                          [](QWidget* p) { return new TFrSearchProductService(p); });
    ui::registerSubWindow(QStringLiteral("TF_SearchCustomer"), [](QWidget* p) { return new TF_SearchCustomer(p); });
    // The POS variant is the same class built under its own name, matching the declaration added
    // above.
    ui::registerSubWindow(QStringLiteral("TF_SearchCustomerPos"), [](QWidget* p) {
        return new TF_SearchCustomer(p, nullptr, QStringLiteral("TF_SearchCustomerPos"));
    });
    ui::registerSubWindow(QStringLiteral("TFrSearchPoDt"), [](QWidget* p) { return TFrSearchLines::makePoDt(p); });
    ui::registerSubWindow(QStringLiteral("TFrSearchMrDt"),
                          [](QWidget* p) { return TFrSearchLines::makeMrDt(p, false); });
    ui::registerSubWindow(QStringLiteral("TFrSearchMrDt_DC"),
                          [](QWidget* p) { return TFrSearchLines::makeMrDt(p, true); });
    // The window has no parent, so the unique_ptr deletes it on every path. Any result other than
    // Accepted returns false and leaves code untouched.
    TDM::setSimpleSearchWindow([](const TDM::SimpleSearchRequest& r, QString& code) {
        std::unique_ptr<TFrSearch> w(makeSimpleSearch(r, nullptr));
        if (w->exec() != QDialog::Accepted)
            return false;
        code = w->Result();
        return true;
    });
}

} // namespace meridox::search
