/*
 * Loads one order's still-open lines and saves what the user clears of them. load binds the
 * trimmed number and type into the header query, then opens the lines by the header's Id. Goods
 * lines carry the open quantity twice, BackOrder to edit and TmpBkOrder as read, so edits can be
 * told from untouched lines. checkBackOrder screens a typed figure while editing. save asks first,
 * bumps the order's RowVersion, re-reads each line's open figure inside the transaction and sends
 * each line to UpdatePoDt with an audit row. Refused, Error and std::exception end up in the
 * returned Result instead of escaping.
 */
#include "orders/document/BackOrderClearing.h"

#include "data/U_DM.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"
#include "platform/db/Transaction.h"
#include "platform/os/Errors.h"

#include <QRegularExpression>
#include <cmath>

namespace meridox::orders {

using db::DataSet;
using db::Query;

namespace {

QString S(const char* s)
{
    return QString::fromUtf8(s);
}

// Tolerance for comparing quantities, so a typed 2.0000000001 is not taken as above an open 2.
constexpr double kEpsilon = 1e-9;
// Action code given to AddUserLog for each listed line.
constexpr int kAuditClear = 18;

QString figure(double v)
{
    // Two decimals, then trailing zeros and a bare point removed: 2.50 gives "2.5", 10.00 gives
    // "10", 0.00 gives "0".
    return QString::number(v, 'f', 2).remove(QRegularExpression(S("\\.?0+$")));
}

// Lines with something still open, goods: the quantities in smallest units.
QString goodsLineSql()
{
    // BackOrder is selected twice: once to edit, once as TmpBkOrder, the figure read, which
    // checkBackOrder and saveGoods compare against.
    return S(
        "SELECT d.Id, p.Code, p.ThaiName, d.Quantity * d.Fraction AS Quantity, COALESCE(d.Received, 0) AS Received, "
        "COALESCE(d.BackOrder, 0) AS BackOrder, COALESCE(d.BackOrder, 0) AS TmpBkOrder, d.ClearRemark, "
        "u.UnitName FROM PoDt d INNER JOIN Product p ON p.Id = d.Product "
        "LEFT JOIN ProductUnits u ON u.Product = d.Product AND u.SmallUnitFlag = 'Y' "
        "WHERE d.PoHd = :Id AND COALESCE(d.Clear, 'N') <> 'Y' AND COALESCE(d.BackOrder, 0) > 0 "
        "ORDER BY d.PoRecNo, d.Id");
}

// What live receipts received of a service line, as an amount.
const char* const kServiceReceived = "COALESCE((SELECT SUM(m.Total) FROM MrDt m INNER JOIN MrHd r ON r.Id = m.MrHd "
                                     "WHERE m.PoDt = d.Id AND COALESCE(r.DelFlag, 'N') <> 'Y'), 0)";

QString serviceLineSql()
{
    const QString received = S(kServiceReceived);
    // The receipts subquery goes in three times through %1: shown, subtracted for BackOrder, and
    // in the WHERE. Only service products are listed, each starting unticked. Example: Total 1000
    // with 400 received gives BackOrder 600.
    return S("SELECT 'N' AS Clear, d.Id, p.Code, p.ThaiName, COALESCE(d.Total, 0) AS Total, %1 AS Received, "
             "COALESCE(d.Total, 0) - %1 AS BackOrder, d.ClearRemark, u.UnitName "
             "FROM PoDt d INNER JOIN Product p ON p.Id = d.Product "
             "LEFT JOIN ProductUnits u ON u.Product = d.Product AND u.SmallUnitFlag = 'Y' "
             "WHERE d.PoHd = :Id AND p.ProductType = 'S' AND COALESCE(d.Clear, 'N') <> 'Y' "
             "AND COALESCE(d.Total, 0) - %1 > 0 ORDER BY d.PoRecNo, d.Id")
        .arg(received);
}

} // namespace

namespace text {
const QString ClearNotFound = S("ไม่พบเลขที่เอกสาร :");
const QString ClearNoLines = S("ไม่พบ รายการ สินค้าขาดรับ !");
const QString ClearAboveOpen = S("จำนวน สินค้าขาดรับ น้อยกว่า จำนวนที่กำหนด !");
const QString ClearBelowZero = S("จำนวน สินค้าขาดรับ ต้องไม่น้อยกว่า 0 !");
const QString ClearSaveQuestion = S("ต้องการ บันทึกข้อมูล ?");
} // namespace text

BackOrderClearing::BackOrderClearing(db::Database& db, ClearingKind kind)
    : m_db(db), m_kind(kind), m_header(db), m_lines(db)
{
    m_header.setName(S("QHd"));
    m_lines.setName(S("QDt"));
    m_header.setSql(S("SELECT h.Id, h.PoNo, h.PoDate, v.Name, COALESCE(h.RowVersion, 0) AS RowVersion FROM PoHd h "
                      "LEFT JOIN Vendor v ON v.Id = h.Vendor "
                      "WHERE TRIM(h.PoNo) = :GetDocNo AND h.PoType = :GetDocType ORDER BY h.Id"));
    // The line query is fixed per object by its kind.
    m_lines.setSql(m_kind == ClearingKind::Goods ? goodsLineSql() : serviceLineSql());
}

void BackOrderClearing::close()
{
    m_lines.close();
    m_header.close();
}

BackOrderClearing::Loaded BackOrderClearing::load(const QString& number, const QString& poType)
{
    // Any previous order is closed first, so a failed load leaves nothing open and isLoaded false.
    close();
    if (number.trimmed().isEmpty())
        return Loaded::Nothing;
    m_header.bind(S("GetDocNo"), number.trimmed()).bind(S("GetDocType"), poType);
    m_header.open();
    if (m_header.isEmpty()) {
        // Closed so isLoaded stays false for a number that was not found.
        m_header.close();
        return Loaded::NotFound;
    }
    m_lines.bind(S("Id"), m_header.field(S("Id")).asInteger());
    m_lines.open();
    // NoLines still leaves the header open, so isLoaded is true.
    return m_lines.isEmpty() ? Loaded::NoLines : Loaded::Lines;
}

QString BackOrderClearing::checkBackOrder(int row)
{
    // Services and rows outside the lines return empty without a check.
    if (m_kind != ClearingKind::Goods || row < 0 || row >= m_lines.recordCount())
        return {};
    const double typed = m_lines.field(row, S("BackOrder")).asFloat();
    const double open = m_lines.field(row, S("TmpBkOrder")).asFloat();
    QString message;
    // Example: read 5, typed 7 gives the above-open message with "7 > 5" and puts 5 back; typed -1
    // gives the below-zero message; typed 3 stands.
    if (typed > open + kEpsilon)
        message = text::ClearAboveOpen + S("\r%1 > %2").arg(figure(typed), figure(open));
    else if (typed < -kEpsilon)
        message = text::ClearBelowZero + S("\r%1").arg(figure(typed));
    if (!message.isEmpty())
        m_lines.setField(row, S("BackOrder"), open);
    return message;
}

document::Result BackOrderClearing::save()
{
    document::Result result;
    // With nothing loaded or no lines open a default Result comes back and nothing is written.
    if (!isLoaded() || !m_lines.isOpen())
        return result;
    // Declining the question also writes nothing.
    if (!TDM::instance().AskConfirm(text::ClearSaveQuestion))
        return result;
    const qint64 orderId = m_header.field(S("Id")).asInteger();
    const QString poNo = m_header.field(S("PoNo")).asString().trimmed();
    try {
        db::Transaction t(m_db);
        // Takes the order and moves its version: an order window that read
        // it before this clearing is refused as stale when it saves. The
        // clearing itself does not need the version it read: each line is
        // checked below against what is open now, which another user's
        // receipt (moving the version too) may have lowered meanwhile.
        const int touched = Query(m_db,
                                  S("UPDATE PoHd SET RowVersion = COALESCE(RowVersion, 0) + 1 "
                                    "WHERE Id = :Id AND COALESCE(DelFlag, 'N') <> 'Y'"))
                                .bind(S("Id"), orderId)
                                .exec();
        // No row touched means the order is gone or marked deleted, refused as stale with no field
        // and row -1.
        if (touched == 0)
            throw document::Refused({document::kStaleDocumentMessage, {}, -1});
        if (m_kind == ClearingKind::Goods)
            saveGoods(orderId, poNo);
        else
            saveServices(orderId, poNo);
        // Reached only when every line went through; any throw skips the commit.
        t.commit();
        result.outcome = document::Result::Done;
    } catch (const document::Refused& r) {
        result.outcome = document::Result::Refused;
        result.refusal = r.refusal();
    } catch (const Error& e) {
        result.outcome = document::Result::Failed;
        result.error = e.message();
    } catch (const std::exception& e) {
        result.outcome = document::Result::Failed;
        result.error = QString::fromLocal8Bit(e.what());
    }
    return result;
}

// The quantity cleared is what is open now less the outstanding quantity
// typed; an untouched line clears nothing but keeps its remark.
void BackOrderClearing::saveGoods(qint64 orderId, const QString& poNo)
{
    // One query, rebound for each line; binding Hd too makes a line no longer on this order count
    // as missing.
    Query now(m_db, S("SELECT COALESCE(BackOrder, 0) AS BackOrder FROM PoDt WHERE Id = :Id AND PoHd = :Hd"));
    for (int row = 0; row < m_lines.recordCount(); ++row) {
        const qint64 id = m_lines.field(row, S("Id")).asInteger();
        now.bind(S("Id"), id).bind(S("Hd"), orderId).open();
        if (now.isEmpty())
            throw document::Refused({document::kStaleDocumentMessage, {}, -1});
        const double open = now.field(S("BackOrder")).asFloat();
        const double typed = m_lines.field(row, S("BackOrder")).asFloat();
        double quantity = 0;
        // Example: read 10, typed 4, and another receipt has lowered the open figure to 8: 8 - 4 =
        // 4 is cleared, leaving 4 outstanding. Typed 9 would be above 8 and refused on this row's
        // BackOrder.
        if (std::abs(typed - m_lines.field(row, S("TmpBkOrder")).asFloat()) > kEpsilon) {
            const QString code = m_lines.field(row, S("Code")).asString().trimmed();
            if (typed < -kEpsilon)
                throw document::Refused(
                    {text::ClearBelowZero + S("\r%1 : %2").arg(code, figure(typed)), S("BackOrder"), row});
            if (typed > open + kEpsilon)
                throw document::Refused(
                    {text::ClearAboveOpen + S("\r%1 : %2 > %3").arg(code, figure(typed), figure(open)), S("BackOrder"),
                     row});
            quantity = open - typed;
        }
        // Every listed line reaches clearLine, even with 0, so its remark is written.
        clearLine(id, quantity, m_lines.field(row, S("ClearRemark")).variant());
        TDM::instance().AddUserLog(kAuditClear, orderId,
                                   S("No.") + poNo + S(" Prod.") + m_lines.field(row, S("Code")).asString().trimmed());
    }
}

// A ticked line is closed whatever is still open of it.
void BackOrderClearing::saveServices(qint64 orderId, const QString& poNo)
{
    Query now(m_db,
              S("SELECT COALESCE(BackOrder, 0) AS BackOrder, COALESCE(Clear, 'N') AS Clear FROM PoDt "
                "WHERE Id = :Id AND PoHd = :Hd"));
    for (int row = 0; row < m_lines.recordCount(); ++row) {
        const qint64 id = m_lines.field(row, S("Id")).asInteger();
        // Only ticked lines are cleared; the tick is trimmed and upper-cased, so "y" counts.
        if (m_lines.field(row, S("Clear")).asString().trimmed().toUpper() == S("Y")) {
            now.bind(S("Id"), id).bind(S("Hd"), orderId).open();
            if (now.isEmpty())
                throw document::Refused({document::kStaleDocumentMessage, {}, -1});
            // A line already cleared in the database is skipped, not refused; a negative stored
            // BackOrder is cleared as 0.
            if (now.field(S("Clear")).asString().trimmed().toUpper() != S("Y"))
                clearLine(id, std::max(0.0, now.field(S("BackOrder")).asFloat()),
                          m_lines.field(row, S("ClearRemark")).variant());
        }
        // The audit row is written for every listed line, ticked or not.
        TDM::instance().AddUserLog(kAuditClear, orderId,
                                   S("No.") + poNo + S(" Prod.") + m_lines.field(row, S("Code")).asString().trimmed());
    }
}

void BackOrderClearing::clearLine(qint64 lineId, double quantity, const QVariant& remark)
{
    // UpdatePoDt receives the line id, the quantity to clear and the remark.
    db::StoredProc sp(m_db, S("UpdatePoDt"));
    sp.setParam(S("@PoDtId"), lineId).setParam(S("@Qnty"), quantity).setParam(S("@Remark"), remark);
    sp.exec();
}

} // namespace meridox::orders
