// The requisition lists' windows: approval (menu 325) and clearing (menu 8002).
#include "data/Session.h"
#include "framework/Fr_TickList.h"
#include "framework/WindowRegistry.h"
#include "requisitions/Fr_PoRqClearBackOrder.h"
#include "requisitions/RequisitionLists.h"

namespace meridox {

namespace {

// Describes the approval list for TFrApproveList. mayApprove reads the current session's right
// each time it is called, not when the description is built. The column field names match
// approvalListSql's aliases, and Approved is the check column, matching approvalList's tickField.
ApproveListWindow approvalWindow()
{
    ApproveListWindow w;
    w.windowClass = QStringLiteral("TFrPorqApprove");
    w.mayApprove = [] { return Session::current().Approved_PORQ; };
    w.shownText = QStringLiteral("โปรแกรมจะแสดงเฉพาะใบ ใบขอซื้อ ที่ยังไม่อนุมัติเท่านั้น");
    w.refusedText = QStringLiteral("ท่านยังไม่ได้ถูกกำหนดสิทธิ์ให้อนุมัติใบขอซื้อซื้อ");
    w.sql = &requisitions::approvalListSql;
    ui::GridColumn total = listColumn("Total", "ยอดเงิน", 15, ui::GridColumn::Number);
    total.displayFormat = QStringLiteral("#,##0.00");
    w.columns = {listColumn("Approved", "อนุมัติ", 6, ui::GridColumn::Check), listColumn("PoRQDate", "วันที่", 12, ui::GridColumn::Date),
                 listColumn("PoRQNo", "เลขที่", 13), total, listColumn("ToBranchCode", "ส่งสาขา", 10),
                 listColumn("Code", "รหัสผู่จำหน่าย", 10), listColumn("Name", "ชื่อผู้จำหน่าย", 49)};
    w.selectAllButton = true;
    return w;
}

} // namespace

// Registers factories under the window class names. Each call builds a new window; the approval
// one gets a fresh description and spec each time.
void registerRequisitionListWindows()
{
    registerWindow(QStringLiteral("TFrPorqApprove"),
                   [] { return new TFrApproveList(approvalWindow(), requisitions::approvalList()); });
    registerWindow(QStringLiteral("TFrPoRqClearBackOrder"), [] { return new TFrPoRqClearBackOrder; });
}

} // namespace meridox
