#pragma once
// The check-in of an approved order at the branch that receives it (menu
// 324): the refusals when the order is opened (not approved, cancelled,
// addressed to another branch), then three steps, each one transaction that
// re-checks what the user saw: the prices confirmed, the delivery cost
// confirmed, and the check-in itself, which stores the corrected line
// discounts, delivery cost and vendor's tax invoice with CheckIn "Y". Every
// write carries its precondition (approved, not cancelled, nothing received,
// not yet checked in, the version opened); another user's change refuses it.
// The order keeps its stored exchange values; today's rate is only shown.
#include "framework/document/Document.h"

#include <optional>

namespace meridox::orders {

class PurchaseOrder;

namespace checkin {
extern const QString NotApproved;  // "เอกสารยังไม่อนุมัติ !!"
extern const QString Cancelled;    // "เอกสารถูกยกเลิกแล้ว"
extern const QString ConfirmPrice; // "ตรวจสอบราคาเรียบร้อยแล้ว  ?"
extern const QString ConfirmShipCost; // "ตรวจสอบค่าขนส่งเรียบร้อยแล้ว  ?"
extern const QString PriceFirst;        // "ต้องยืนยันตรวจสอบราคาก่อน"
extern const QString PriceNotConfirmed; // "ยังไม่ได้ยืนยันราคา..."
extern const QString ShipCostNotConfirmed; // "ยังไม่ได้ยืนยันค่าขนส่ง..."
extern const QString NoTaxInvoice; // "ยังไม่ได้ป้อนเลขที่ใบกำกับภาษี หรือ เลขใบส่งของของ Vendor..."
extern const QString ConfirmCheckIn; // "Confirm Checkin ?"
// The distribution centre's company database and its own branch code.
extern const QString DistributionCentre; // "NORLA"
extern const QString CentreBranch;       // "DC001"
// A check-in whose corrections would raise the order above its approved total.
QString aboveApprovedTotal(double total, double approved);
} // namespace checkin

// The branch a company database receives for: the five characters from the
// fifth of its trimmed name; a name too short to carry one (the demo's
// "DEMO") takes `registeredCode`, its branch row's code.
QString checkInBranch(const QString& companyDbName, const QString& registeredCode);
// Why an order addressed to `toBranch` cannot be checked in in the company
// database `companyDbName`: the distribution centre takes only its own
// branch, any other database only its branch. Codes compare trimmed.
std::optional<QString> branchRefusal(const QString& companyDbName, const QString& registeredCode,
                                     const QString& toBranch);
// The branch code of this session's company database (checkInBranch with the
// configuration's branch row); empty in the distribution centre.
QString sessionCheckInBranch();
// Whether this session checks orders in on the distribution centre's
// database: a branch it owns (Franchise "N"; NULL reads "N") other than the
// centre itself, on a server that has the centre's database.
bool checksInAtDistributionCentre();

class OrderCheckIn {
public:
    // `order` is an order of a window in check-in mode.
    explicit OrderCheckIn(PurchaseOrder& order);

    // After the number exit: CheckInDate := the server's date; a stored order
    // is refused (the user told) when cancelled, not approved or addressed to
    // another branch; otherwise today's rate of its currency is shown. True
    // when the order may be worked on.
    bool opened(bool found);
    bool ready() const { return m_ready; }
    // A new order on screen: no step is open.
    void reset() { m_ready = false; }

    // The steps still open, as the buttons show them.
    bool pricePending() const;
    bool shipCostPending() const;
    bool checkInPending() const;

    // "Price OK": asks, then CheckPrice "Y".
    document::Result confirmPrice();
    // "ค่าขนส่งOK": needs the prices confirmed; asks, then CheckShipCost "Y".
    document::Result confirmShipCost();
    // "Check In": needs both confirmations and the vendor's tax-invoice
    // number; removes the lines without a product, spreads the delivery cost
    // and recalculates, refuses a delivery cost above the limit or a total
    // above the approved one, asks, then stores the order with CheckIn "Y"
    // and its stored exchange values in one transaction.
    document::Result checkIn();

private:
    bool flag(const char* column) const;
    // The guarded flag write of a step; refuses with what changed when the
    // stored order no longer allows it.
    void guardedWrite(document::WriteContext& ctx, const QString& assignments, const QString& precondition);

    PurchaseOrder& m_order;
    bool m_ready = false;
};

} // namespace meridox::orders
