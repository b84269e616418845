/*
 * Approves a stored purchase order or takes its approval back, and builds the chat texts that go
 * with approval. approveOrder turns away new orders and orders changed on screen. An approved
 * order goes through one guarded UPDATE that unapproves it. Otherwise the amount level is checked
 * against the session's rights, the user confirms, and one act sets Approved and queues the chat
 * notice. The notice is sent only when the act reports done, and a send that delivers nothing only
 * shows a message.
 */
#include "orders/document/OrderApproval.h"

#include "data/ChatNotices.h"
#include "data/Installation.h"
#include "data/Session.h"
#include "data/U_DM.h"
#include "orders/document/PurchaseOrder.h"
#include "platform/db/Query.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/text/NumberFormat.h"


namespace meridox::orders {

namespace {

QString S(const char* s)
{
    return QString::fromUtf8(s);
}

QString amountText(double v)
{
    // Up to 15 significant digits, no grouping: 50000 prints "50000", 1500.5 prints "1500.5".
    return QString::number(v, 'g', 15);
}

} // namespace

const QString kSaveBeforeApproval = S("กรุณาบันทึกเอกสารก่อนอนุมัติ");
const QString kReceivedMeanwhile = S("ใบสั่งซื้อนี้มีการรับสินค้าแล้ว ไม่สามารถยกเลิกอนุมัติได้");

int approvalLevel(double amount, double level1, double level2)
{
    // Bounds are inclusive: with levels 10000 and 50000, 10000 is level 1, 10000.01 is level 2 and
    // 50001 is level 3.
    if (amount <= level1)
        return 1;
    return amount <= level2 ? 2 : 3;
}

QString levelRefusal(int level, const QString& poNo, const QString& userCode, double level1, double level2)
{
    const QChar cr(u'\r');
    // Levels 1 and 2 name their own limit; level 3, and any other value, name level2 as the
    // ceiling.
    switch (level) {
    case 1:
        return S("เลขที่  PO ") + poNo + cr + S(" USERCODE :  ") + userCode + cr + S(" ไม่มีสิทธิ์อนุมัติวงเงินต่ำกว่า   ")
            + amountText(level1) + S(" ได้ ");
    case 2:
        return S("เลขที่ PO ") + poNo + cr + S(" USERCODE :  ") + userCode + cr + S(" ไม่มีสิทธิ์อนุมัติวงเงินต่ำกว่า    ")
            + amountText(level2) + S(" ได้");
    default:
        return S("เลขที่ PO ") + poNo + cr + S(" USERCODE :  ") + userCode + cr + S(" ไม่มีสิทธิ์อนุมัติวงเงินสูงกว่า   ")
            + amountText(level2) + S(" ได้ ");
    }
}

// The lines both chat texts of an order begin with: number, vendor, amount.
static QString orderLines(const QString& poNo, const QString& vendorCode, double total)
{
    return S(" ") + poNo.trimmed() + S("\r\n  Vendor Code : ") + vendorCode.trimmed() + S("\r\n  ยอดสั่งซื้อ : ")
        + meridox::formatNumber(total, S("#,##0.00")) + S("\r\n");
}

QString approvedNotice(const QString& poNo, const QString& vendorCode, double total, bool distributionCentre)
{
    // The two notices differ only in the spacing around the closing word.
    return orderLines(poNo, vendorCode, total) + (distributionCentre ? S("  อนุมัติแล้ว  ") : S("  อนุมัติแล้ว "));
}

QString approvalRequest(const QString& poNo, const QString& vendorCode, double total, QDate asked,
                        const QString& userCode, const QString& url)
{
    return orderLines(poNo, vendorCode, total) + S("  วันที่ขออนุมัติ  :  ") + asked.toString(S("dd/MM/yyyy"))
        + S("\r\n  User ที่ ขออนุมัติ  :   ") + userCode + S("\r\n  รออนุมัติ \r\n") + url;
}

document::Result approveOrder(PurchaseOrder& order, bool centralServer)
{
    document::Result refused{document::Result::Refused, {}, {}};
    // A new order gets a default Result and no message.
    if (order.isNew())
        return {};
    ui::Dialogs& dialogs = ui::Dialogs::instance();
    // Approval judges the stored order, so unsaved edits are refused with a message first.
    if (order.changedSinceOpened()) {
        dialogs.information(kSaveBeforeApproval);
        refused.refusal = {kSaveBeforeApproval, {}};
        return refused;
    }
    const Session& s = Session::current();
    db::DataSet& hd = order.header();
    const QString poNo = hd.field(S("PoNo")).asString().trimmed();
    const qint64 id = order.state().id;
    TDM& dm = TDM::instance();

    // An approved order only takes this path, which takes the approval back.
    if (hd.field(S("Approved")).isYes()) {
        if (!dm.AskConfirm(S("Confirm Cancel Approve ?")))
            return {};
        return order.act(
            [&](document::WriteContext& w) {
                // The WHERE re-checks inside the transaction that the order is still approved and
                // has no live receipt; a receipt recorded meanwhile leaves no row touched and the
                // act is refused.
                db::Query q(order.database(), S("UPDATE PoHd SET Approved = 'N', CheckPrice = 'N', CheckShipCost = 'N', "
                                                "CheckIn = 'N', UserCodeApproved = NULL WHERE Id = :Id AND Approved = 'Y' "
                                                "AND NOT EXISTS (SELECT 1 FROM MrHd m WHERE m.PoHd = PoHd.Id "
                                                "AND COALESCE(m.DelFlag, 'N') <> 'Y')"));
                if (q.bind(S("Id"), id).exec() == 0)
                    w.refuse(kReceivedMeanwhile);
            },
            2);
    }

    // As stored: what opening the order recalculated for the screen does not count.
    const double total = hd.oldField(S("Total")).asFloat();
    const double storedRate = hd.hasField(S("Rate")) ? hd.oldField(S("Rate")).asFloat() : 0.0;
    // A zero or missing rate counts as 1, so Total 20000 with rate 0 is judged as 20000.
    const double rate = storedRate != 0 ? storedRate : 1.0;
    if (!centralServer) {
        const double level1 = dm.config(S("PoAmountLevel1")).asFloat();
        const double level2 = dm.config(S("PoAmountLevel2")).asFloat();
        // Example: Total 1000 at rate 35 is 35000; with levels 10000 and 50000 that is level 2,
        // needing Approve_PoLevel2.
        const int level = approvalLevel(total * rate, level1, level2);
        const bool may = level == 1 ? s.Approve_PoLevel1 : level == 2 ? s.Approve_PoLevel2 : s.Approve_PoLevel3;
        if (!may) {
            const QString text = levelRefusal(level, poNo, s.UserCode, level1, level2);
            dialogs.information(text);
            refused.refusal = {text, {}};
            return refused;
        }
    }
    // For the company database compared here the price-check question is skipped and the other
    // notice spacing is used.
    const bool centre = s.CompanyDbName.trimmed().compare(S("NORLA"), Qt::CaseInsensitive) == 0;
    if (!centre && !dm.AskConfirm(S("ตรวจสอบราคาเรียบร้อยแล้ว ?")))
        return {};
    if (!dm.AskConfirm(S("Confirm Approve ?")))
        return {};
    // The approval notice is queued with the approval itself, so it exists exactly when the
    // approval does, and goes out after the commit.
    qint64 notice = 0;
    const document::Result r = order.act(
        [&](document::WriteContext& w) {
            // Only a waiting (Approved null or 'N'), undeleted order is updated; otherwise the act
            // is refused as stale.
            db::Query q(order.database(), S("UPDATE PoHd SET Approved = 'Y', UserCodeApproved = :UserCode WHERE Id = :Id "
                                            "AND COALESCE(Approved, 'N') = 'N' AND COALESCE(DelFlag, 'N') <> 'Y'"));
            if (q.bind(S("UserCode"), s.UserCode).bind(S("Id"), id).exec() == 0)
                w.refuse(document::kStaleDocumentMessage);
            // On a central server the approval stands without a notice, and notice stays 0.
            if (centralServer)
                return;
            const QString vendorCode = db::Query(order.database(), S("SELECT Code FROM Vendor WHERE Id = :Id"))
                                           .bind(S("Id"), hd.field(S("Vendor")).variant())
                                           .open()
                                           .field(S("Code"))
                                           .asString();
            notice = queueChatNotice(order.database(),
                                     {kChatApproved, poNo, dm.config(S("LineTokenPoApproveLevel4")).asString(),
                                      approvedNotice(poNo, vendorCode, total, centre)});
        },
        2);
    // Sent only after the act is done and a notice was queued; if nothing is delivered the
    // approval stays committed and the user is told the notice waits.
    if (r.done() && notice != 0 && sendChatNotices(order.database(), {notice}).delivered == 0)
        dialogs.information(kChatNoticeWaits);
    return r;
}

} // namespace meridox::orders
