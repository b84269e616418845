/*
 * Builds the specs and SELECTs for the two tick lists over PoHd joined to Vendor: one approves
 * orders, the other takes approvals back. Each spec names the tick and number fields and a guarded
 * UPDATE run for each ticked row. That UPDATE's WHERE repeats the list's conditions, so a row that
 * changed after the list was read is left untouched. kNotReceived is shared by the clearing SELECT
 * and its UPDATE, filled with each one's table alias.
 */
#include "orders/OrderApprovalLists.h"

#include "platform/db/TextMatch.h"

namespace meridox::orders {

namespace {

// An order nothing was received against, here or by another program.
const char* const kNotReceived = "NOT EXISTS (SELECT 1 FROM MrHd m WHERE m.PoHd = %1.Id) "
                                 "AND NOT EXISTS (SELECT 1 FROM PoReceivedTemp t WHERE t.PoHd = %1.Id)";

} // namespace

document::TickListSpec approvalList()
{
    document::TickListSpec s;
    s.name = QStringLiteral("QPohd");
    s.tickField = QStringLiteral("approved");
    s.numberField = QStringLiteral("pono");
    // Only an order still unapproved and not deleted is approved; movedVersion is placed into the
    // SET through %1.
    s.guardedSql = QStringLiteral("UPDATE PoHd SET Approved = 'Y', UserCodeApproved = :UserCode, %1 WHERE Id = :Id "
                                  "AND COALESCE(Approved, 'N') = 'N' AND COALESCE(DelFlag, 'N') <> 'Y'")
                       .arg(document::movedVersion());
    s.auditAction = 2;
    s.auditSuffix = QStringLiteral(" Approved");
    return s;
}

QString approvalListSql(bool seeImport)
{
    // COALESCE counts a null Approved as 'N'. Import vendors' orders are dropped unless seeImport
    // is true.
    return QStringLiteral("SELECT h.Id, COALESCE(h.Approved, 'N') AS approved, h.PoDate AS podate, h.PoNo AS pono, "
                          "v.Code AS code, v.Name AS name, h.Total AS total, h.ToBranchCode AS tobranchcode, "
                          "h.UserCodeApproved FROM PoHd h INNER JOIN Vendor v ON v.Id = h.Vendor "
                          "WHERE COALESCE(h.DelFlag, 'N') <> 'Y' AND COALESCE(h.Approved, 'N') = 'N' ")
        + (seeImport ? QString() : QStringLiteral("AND COALESCE(v.VendorImport, 'N') <> 'Y' "))
        + QStringLiteral("ORDER BY h.PoDate DESC, h.PoNo DESC");
}

document::TickListSpec approvalClearingList()
{
    // The tick column is the SELECT's constant 'N' AS Selected, so every row starts unticked.
    document::TickListSpec s;
    s.name = QStringLiteral("QLoadGrid");
    s.tickField = QStringLiteral("Selected");
    s.numberField = QStringLiteral("pono");
    // Still approved, open, and received against by no one since the list was read.
    s.guardedSql = QStringLiteral(
                       "UPDATE PoHd SET Approved = 'N', CheckPrice = 'N', CheckShipCost = 'N', CheckIn = 'N', "
                       "UserCodeApproved = NULL, %1 WHERE Id = :Id AND PoNo = :PoNo AND Approved = 'Y' "
                       "AND COALESCE(Clear, 'N') = 'N' AND COALESCE(DelFlag, 'N') <> 'Y' AND ")
                       .arg(document::movedVersion())
        + QString::fromLatin1(kNotReceived).arg(QStringLiteral("PoHd"));
    s.auditAction = 2;
    s.auditSuffix = QStringLiteral("ยกเลิก Approved");
    return s;
}

QString approvalClearingListSql(const QString& vendorText, QVariantHash& params)
{
    // The vendor text is trimmed and made a contains-pattern. With UPPER on both sides the match
    // ignores case.
    params.insert(QStringLiteral("GetCode"), db::likePattern(vendorText.trimmed(), db::Match::Contains));
    // kNotReceived gets the alias h here, while the UPDATE fills it with PoHd. Rows are grouped by
    // vendor, with the highest order numbers first.
    return QStringLiteral("SELECT 'N' AS Selected, h.Id, h.Approved AS approved, h.PoDate AS podate, h.PoNo AS pono, "
                          "v.Code AS code, v.Name AS name, h.Total AS total, h.ToBranchCode AS tobranchcode, "
                          "h.UserCodeApproved FROM PoHd h INNER JOIN Vendor v ON v.Id = h.Vendor "
                          "WHERE h.Approved = 'Y' AND COALESCE(h.DelFlag, 'N') <> 'Y' AND COALESCE(h.Clear, 'N') = 'N' "
                          "AND UPPER(v.Code) LIKE UPPER(:GetCode) ESCAPE '\\' AND ")
        + QString::fromLatin1(kNotReceived).arg(QStringLiteral("h")) + QStringLiteral(" ORDER BY h.Vendor, h.PoNo DESC");
}

} // namespace meridox::orders
