// The order approval lists' windows: approval (menu 323) and taking
// approvals back (menu 8005).
#include "data/Session.h"
#include "framework/Fr_TickList.h"
#include "framework/WindowRegistry.h"
#include "orders/Fr_PoClearApprove.h"
#include "orders/OrderApprovalLists.h"

namespace meridox {

namespace {

// Builds the approval list's settings. The grid opens only for a session with the Approve_PO
// right, and the rows come from orders::approvalListSql.
ApproveListWindow approvalWindow()
{
    ApproveListWindow w;
    w.windowClass = QStringLiteral("TFrPoApprove");
    // A lambda, so the right is read from the current session each time it is asked, not once when
    // the settings are built.
    w.mayApprove = [] { return Session::current().Approve_PO; };
    w.shownText = QStringLiteral("โปรแกรมจะแสดงเฉพาะใบ PO ที่ยังไม่อนุมัติเท่านั้น");
    w.refusedText = QStringLiteral("ท่านยังไม่ได้ถูกกำหนดสิทธิ์ให้อนุมัติใบสั่งซื้อ");
    w.sql = &orders::approvalListSql;
    // Built apart so its display format can be set before it joins the list: 1234.5 shows as
    // 1,234.50.
    ui::GridColumn total = listColumn("total", "ยอดเงิน", 15, ui::GridColumn::Number);
    total.displayFormat = QStringLiteral("#,##0.00");
    w.columns = {listColumn("approved", "อนุมัติ", 6, ui::GridColumn::Check), listColumn("podate", "วันที่", 12, ui::GridColumn::Date),
                 listColumn("pono", "เลขที่", 15), total, listColumn("tobranchcode", "ส่งสาขา", 8),
                 listColumn("code", "รหัสผู้จำหน่าย", 10), listColumn("name", "ชื่อผู้จำหน่าย", 42)};
    return w;
}

} // namespace

void registerOrderApprovalWindows()
{
    // Each opening builds fresh settings and a fresh list, so no two windows share them.
    registerWindow(QStringLiteral("TFrPoApprove"), [] { return new TFrApproveList(approvalWindow(), orders::approvalList()); });
    registerWindow(QStringLiteral("TFrPoClearApprove"), [] { return new TFrPoClearApprove; });
}

} // namespace meridox
