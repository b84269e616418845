/*
 * Builds the spec and the SELECT of each bulk list, one pair for approval and one for clearing.
 * Each spec holds a guarded header UPDATE, the line UPDATE that follows it and audit values. The
 * guarded UPDATE repeats the list's own conditions, so a requisition approved, cleared or deleted
 * since the list was loaded is not acted on again. The clearing SELECT returns its bound values
 * through the caller's hash.
 */
#include "requisitions/RequisitionLists.h"

namespace meridox::requisitions {

document::TickListSpec approvalList()
{
    document::TickListSpec s;
    s.name = QStringLiteral("QPohd");
    s.tickField = QStringLiteral("Approved");
    s.numberField = QStringLiteral("PoRQNo");
    // Still unapproved and live: what the approver saw. The version moves, so
    // a window holding the requisition cannot save its header back unapproved.
    s.guardedSql = QStringLiteral(
                       "UPDATE PoRQHd SET Approved = 'Y', %1 WHERE Id = :Id AND COALESCE(Approved, 'N') = 'N' "
                       "AND COALESCE(DelFlag, 'N') <> 'Y'")
                       .arg(document::movedVersion());
    // The lines too, as in the requisition's own window, so it can be ordered.
    s.followingSql = {QStringLiteral("UPDATE PoRQDt SET Approved = 'Y' WHERE PoRQHd = :Id")};
    // The audit action and suffix go to the tick list as they stand; the suffix is appended to
    // each approval's entry.
    s.auditAction = 2;
    s.auditSuffix = QStringLiteral(" Approved");
    return s;
}

QString approvalListSql(bool seeImport)
{
    // Approved is aliased so the list's tick field exists and reads "N" where the column is NULL.
    // Rows are newest first, and within one date the highest number comes first.
    return QStringLiteral("SELECT h.Id, COALESCE(h.Approved, 'N') AS Approved, h.PoRQDate, h.PoRQNo, h.ToBranchCode, "
                          "v.Code, v.Name, h.Total "
                          "FROM PoRQHd h INNER JOIN Vendor v ON v.Id = h.Vendor "
                          "WHERE COALESCE(h.DelFlag, 'N') <> 'Y' AND COALESCE(h.Approved, 'N') = 'N' ")
        + (seeImport ? QString() : QStringLiteral("AND COALESCE(v.VendorImport, 'N') <> 'Y' "))
        + QStringLiteral("ORDER BY h.PoRQDate DESC, h.PoRQNo DESC");
}

document::TickListSpec clearingList()
{
    document::TickListSpec s;
    s.name = QStringLiteral("QPoRqHd");
    s.tickField = QStringLiteral("ClearTemp");
    s.numberField = QStringLiteral("PoRqNo");
    // Acts only while Clear is not "Y" and the row is not deleted, so a requisition cleared since
    // loading is skipped. The version moves as in approval.
    s.guardedSql = QStringLiteral("UPDATE PoRQHd SET Clear = 'Y', %1 WHERE Id = :Id AND COALESCE(Clear, 'N') <> 'Y' "
                                  "AND COALESCE(DelFlag, 'N') <> 'Y'")
                       .arg(document::movedVersion());
    // Every line of the requisition is marked cleared with the same remark, whatever it still has
    // open.
    s.followingSql = {QStringLiteral("UPDATE PoRQDt SET Clear = 'Y', ClearRemark = 'Clear Data' WHERE PoRQHd = :Id")};
    s.auditAction = 17;
    return s;
}

QString clearingListSql(const ClearingRange& range, QVariantHash& params)
{
    // ClearTemp is a literal built from range.ticked, so all rows start alike. The end bound is
    // the next day, exclusive: an end day D gives PoRqDate < D+1, so a date carrying a time on D
    // still falls inside. The number bounds are trimmed and compared as text, and a blank bound
    // adds no condition.
    QString sql = QStringLiteral("SELECT h.Id, '%1' AS ClearTemp, COALESCE(h.Clear, 'N') AS Clear, h.PoRqDate, h.PoRqNo, "
                                 "e.Code AS EmpCode, e.Name AS EmpName, h.Total, v.Code, v.Name, v.ScrCode, h.ToBranchCode "
                                 "FROM PoRQHd h INNER JOIN Vendor v ON v.Id = h.Vendor LEFT JOIN Employee e ON e.Id = h.employee "
                                 "WHERE COALESCE(h.DelFlag, 'N') <> 'Y' AND COALESCE(h.Clear, 'N') <> 'Y' "
                                 "AND h.PoRqDate >= :BeginDate AND h.PoRqDate < :EndDate ")
                      .arg(range.ticked ? QStringLiteral("Y") : QStringLiteral("N"));
    params.insert(QStringLiteral("BeginDate"), range.begin);
    params.insert(QStringLiteral("EndDate"), range.end.addDays(1));
    if (!range.beginNo.trimmed().isEmpty()) {
        sql += QStringLiteral("AND h.PoRqNo >= :BeginNo ");
        params.insert(QStringLiteral("BeginNo"), range.beginNo.trimmed());
    }
    if (!range.endNo.trimmed().isEmpty()) {
        sql += QStringLiteral("AND h.PoRqNo <= :EndNo ");
        params.insert(QStringLiteral("EndNo"), range.endNo.trimmed());
    }
    return sql + QStringLiteral("ORDER BY h.PoRqDate, h.PoRqNo");
}

} // namespace meridox::requisitions
