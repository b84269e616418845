/*
 * Checks in an approved purchase order at the branch that receives it: free functions decide which
 * branch a company database checks in for and whether an order's ToBranchCode fits it, and
 * OrderCheckIn wraps one PurchaseOrder. opened() sets m_ready only after the cancelled, approval
 * and branch checks pass, and every pending predicate and step needs m_ready. Each step asks the
 * user, then runs guardedWrite inside the order's act(): an UPDATE that matches only while the
 * stored header still allows the step. Only after act reports done is the flag mirrored into the
 * on-screen header. confirmPrice must come before confirmShipCost, and both before checkIn, which
 * closes every step once it succeeds.
 */
#include "orders/document/OrderCheckIn.h"

#include "data/Installation.h"
#include "data/Session.h"
#include "data/U_DM.h"
#include "framework/arithmetic/DocumentCalculator.h"
#include "orders/document/PurchaseOrder.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/text/NumberFormat.h"

namespace meridox::orders {

// S is shorthand for QStringLiteral, so each literal below is built as a constant QString at
// compile time.
#define S QStringLiteral

namespace checkin {
const QString NotApproved = S("เอกสารยังไม่อนุมัติ !!");
const QString Cancelled = S("เอกสารถูกยกเลิกแล้ว");
const QString ConfirmPrice = S("ตรวจสอบราคาเรียบร้อยแล้ว  ?");
const QString ConfirmShipCost = S("ตรวจสอบค่าขนส่งเรียบร้อยแล้ว  ?");
const QString PriceFirst = S("ต้องยืนยันตรวจสอบราคาก่อน");
const QString PriceNotConfirmed = S("ยังไม่ได้ยืนยันราคา...");
const QString ShipCostNotConfirmed = S("ยังไม่ได้ยืนยันค่าขนส่ง...");
const QString NoTaxInvoice = S("ยังไม่ได้ป้อนเลขที่ใบกำกับภาษี หรือ เลขใบส่งของของ Vendor...");
const QString ConfirmCheckIn = S("Confirm Checkin ?");
// The distribution centre's company database name and its own branch code; both are compared
// through sameCode, trimmed and case-insensitive.
const QString DistributionCentre = S("NORLA");
const QString CentreBranch = S("DC001");

// Refusal text for a check-in whose recalculated total exceeds the approved one; both amounts use
// the same picture, so 1234.5 reads "1,234.50".
QString aboveApprovedTotal(double total, double approved)
{
    const QString picture = S("#,##0.00");
    return S("ยอดรวม ") + formatNumber(total, picture) + S(" สูงกว่ายอดที่อนุมัติ ") + formatNumber(approved, picture)
        + S(" ไม่สามารถ Check In ได้");
}
} // namespace checkin

namespace {

// Codes match after trimming and ignoring case, so " dc001" equals "DC001".
bool sameCode(const QString& a, const QString& b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

bool isCentre(const QString& companyDbName)
{
    return sameCode(companyDbName, checkin::DistributionCentre);
}

void inform(const QString& text)
{
    ui::Dialogs::instance().information(text);
}

// The configuration's branch row of this company database: its code.
QString registeredBranchCode()
{
    const Session& s = Session::current();
    // Without a configuration database there is no branch row to read, and the code is empty.
    if (!s.configDatabase)
        return {};
    db::Query q(s.configDatabase(), S("SELECT BranchCode FROM Branch WHERE ServerName = :Db"));
    q.bind(S("Db"), s.CompanyDbName.trimmed()).open();
    // A database with no Branch row also yields an empty code, which checkInBranch then returns
    // unchanged.
    return q.isEmpty() ? QString() : q.field(S("BranchCode")).asString().trimmed();
}

// Cents decide: what the arithmetic rounds differently is no raise.
constexpr double kCent = 0.005;

} // namespace

// Takes up to five characters from index 4 of the trimmed name: "ABCDB0123X" gives "B0123". A name
// of four characters or fewer gives an empty piece, so the registered code is used instead.
QString checkInBranch(const QString& companyDbName, const QString& registeredCode)
{
    const QString fromName = companyDbName.trimmed().mid(4, 5).trimmed();
    return fromName.isEmpty() ? registeredCode.trimmed() : fromName;
}

std::optional<QString> branchRefusal(const QString& companyDbName, const QString& registeredCode,
                                     const QString& toBranch)
{
    const QString to = toBranch.trimmed();
    // In the centre's database only CentreBranch is accepted, whatever the registered code. The
    // refusal joins the addressed branch and the text with '\r' as its line break.
    if (isCentre(companyDbName)) {
        if (sameCode(to, checkin::CentreBranch))
            return std::nullopt;
        return S("PO ส่ง ") + to + u'\r' + S("ไม่อนุญาติให้ Check in ที่ NORLA ");
    }
    // Every other database accepts only the branch derived from its own name or branch row.
    const QString here = checkInBranch(companyDbName, registeredCode);
    if (sameCode(to, here))
        return std::nullopt;
    return S("PO ส่ง ") + to + u'\r' + S("ไม่อนุญาติให้ Check in ที่ ") + here;
}

QString sessionCheckInBranch()
{
    // Empty at the centre, because there the accepted branch is the fixed CentreBranch and not one
    // derived from the name.
    const QString db = Session::current().CompanyDbName;
    return isCentre(db) ? QString() : checkInBranch(db, registeredBranchCode());
}

bool checksInAtDistributionCentre()
{
    // False on the centre's own installation and on a franchise branch. Otherwise the answer is
    // whether the server hosts a database named DistributionCentre.
    if (isInstallation(checkin::DistributionCentre) || branchIsFranchise())
        return false;
    return db::Database::exists(TDM::instance().server(), checkin::DistributionCentre);
}

OrderCheckIn::OrderCheckIn(PurchaseOrder& order) : m_order(order) {}

bool OrderCheckIn::flag(const char* column) const
{
    // Reads a header column by its Latin-1 name and tests it as a yes flag.
    return m_order.headerValue(QString::fromLatin1(column)).isYes();
}

bool OrderCheckIn::opened(bool found)
{
    // Cleared first, so a missing or refused order leaves every step closed.
    m_ready = false;
    db::DataSet& hd = m_order.header();
    // Stamped before any check, so even a refused or missing order shows the server's date.
    hd.setField(S("CheckInDate"), TDM::instance().ServerNow().date());
    if (!found)
        return false; // a number without an order: nothing to check in
    if (m_order.state().deleted()) {
        inform(checkin::Cancelled);
        return false;
    }
    if (!flag("Approved")) {
        inform(checkin::NotApproved);
        return false;
    }
    // Compares the session's company database with the order's ToBranchCode. The first refusal
    // found is shown and ends the open.
    if (const auto refusal = branchRefusal(Session::current().CompanyDbName, registeredBranchCode(),
                                           m_order.headerValue(S("ToBranchCode")).asString())) {
        inform(*refusal);
        return false;
    }
    // Today's rate, for the eye only: the check-in stores the order's own.
    m_order.fetchRate();
    m_ready = true;
    return true;
}

// Steps are open only on an order nothing was received against.
static bool nothingReceived(const PurchaseOrder& o)
{
    // An empty Clear or "N" (any case) means nothing was received against the order; any other
    // value closes all three steps.
    const QString clear = o.headerValue(S("Clear")).asString().trimmed();
    return clear.isEmpty() || clear.compare(QLatin1String("N"), Qt::CaseInsensitive) == 0;
}

bool OrderCheckIn::pricePending() const
{
    // Each step stays open while the order is ready, nothing was received, it is not yet checked
    // in and its own flag is unset.
    return m_ready && nothingReceived(m_order) && !flag("CheckIn") && !flag("CheckPrice");
}

bool OrderCheckIn::shipCostPending() const
{
    return m_ready && nothingReceived(m_order) && !flag("CheckIn") && !flag("CheckShipCost");
}

bool OrderCheckIn::checkInPending() const
{
    // Ignores the two confirmations; checkIn tests those itself so it can name the missing one.
    return m_ready && nothingReceived(m_order) && !flag("CheckIn");
}

// The fixed WHERE conditions restate what opened() and nothingReceived demanded, and
// `precondition` (which must begin with " AND") adds the step's own. If another user changed the
// order since it was opened, no row matches.
void OrderCheckIn::guardedWrite(document::WriteContext& ctx, const QString& assignments, const QString& precondition)
{
    db::Database& db = m_order.database();
    const qint64 id = m_order.state().id;
    const int written = db::Query(db,
                                  S("UPDATE PoHd SET ") + assignments
                                      + S(" WHERE Id = :Id AND Approved = 'Y' AND COALESCE(DelFlag, 'N') <> 'Y' "
                                          "AND COALESCE(Clear, 'N') = 'N' AND COALESCE(CheckIn, 'N') <> 'Y'")
                                      + precondition)
                            .bind(S("Id"), id)
                            .exec();
    // A row written means the step took effect and nothing is refused.
    if (written > 0)
        return;
    // What changed since the order was opened, in the words the user knows.
    db::Query now(db, S("SELECT DelFlag, Approved, Clear FROM PoHd WHERE Id = :Id"));
    now.bind(S("Id"), id).open();
    // Each reason found is passed to ctx.refuse in turn: cancelled, not approved, then received
    // (Clear neither empty nor "N"). The stale-document message is passed last; it covers a row
    // that is gone or flags set by someone else.
    if (!now.isEmpty() && now.field(S("DelFlag")).isYes())
        ctx.refuse(checkin::Cancelled);
    if (!now.isEmpty() && !now.field(S("Approved")).isYes())
        ctx.refuse(checkin::NotApproved);
    const QString clear = now.isEmpty() ? QString() : now.field(S("Clear")).asString().trimmed();
    if (!clear.isEmpty() && clear.compare(QLatin1String("N"), Qt::CaseInsensitive) != 0)
        ctx.refuse(text::Received);
    ctx.refuse(document::kStaleDocumentMessage);
}

document::Result OrderCheckIn::confirmPrice()
{
    // A closed step returns a default Result with no message, and the user is not asked.
    if (!pricePending())
        return {};
    if (!TDM::instance().AskConfirm(checkin::ConfirmPrice))
        return {};
    const document::Result r = m_order.act(
        [this](document::WriteContext& w) { guardedWrite(w, S("CheckPrice = 'Y'"), QString()); });
    // The on-screen flag changes only after act reports done, so a refused write leaves the header
    // as stored.
    if (r.done())
        m_order.header().setField(S("CheckPrice"), S("Y"));
    return r;
}

document::Result OrderCheckIn::confirmShipCost()
{
    if (!shipCostPending())
        return {};
    // Checked before asking, so the user is not asked to confirm a cost that cannot be stored yet.
    if (!flag("CheckPrice")) {
        inform(checkin::PriceFirst);
        return {document::Result::Refused, {checkin::PriceFirst, {}}, {}};
    }
    if (!TDM::instance().AskConfirm(checkin::ConfirmShipCost))
        return {};
    const document::Result r = m_order.act(
        [this](document::WriteContext& w) { guardedWrite(w, S("CheckShipCost = 'Y'"), S(" AND CheckPrice = 'Y'")); });
    if (r.done())
        m_order.header().setField(S("CheckShipCost"), S("Y"));
    return r;
}

document::Result OrderCheckIn::checkIn()
{
    // Shows the message and returns a Refused Result that names the field to focus, if there is
    // one.
    const auto refuse = [](const QString& message, const QString& field = {}) {
        inform(message);
        return document::Result{document::Result::Refused, {message, field}, {}};
    };
    if (!m_ready)
        return {};
    // The confirmations and the tax-invoice number are tested before checkInPending, so each gets
    // its own message. A received or already checked-in order then returns silently.
    if (!flag("CheckPrice"))
        return refuse(checkin::PriceNotConfirmed);
    if (!flag("CheckShipCost"))
        return refuse(checkin::ShipCostNotConfirmed);
    if (m_order.headerValue(S("MrTaxNo")).asString().trimmed().isEmpty())
        return refuse(checkin::NoTaxInvoice, S("MrTaxNo"));
    if (!checkInPending())
        return {};

    // Lines without a product are removed before the cost is spread, so the limit and total checks
    // see the recalculated header.
    m_order.dropLinesWithoutProduct();
    m_order.spreadDeliveryCost();
    if (!m_order.deliveryCostWithinLimit())
        return refuse(QString::fromUtf16(arithmetic::kDeliveryCostLimitMessage), S("DeliveryCost"));
    db::DataSet& hd = m_order.header();
    // oldField holds the stored, approved total. With kCent, an approved 1000.00 lets 1000.004
    // through but refuses 1000.006.
    const double approved = hd.oldField(S("Total")).asFloat();
    const double total = hd.field(S("Total")).asFloat();
    if (total > approved + kCent)
        return refuse(checkin::aboveApprovedTotal(total, approved));
    if (!TDM::instance().AskConfirm(checkin::ConfirmCheckIn))
        return {};

    // One act covers the guarded flag write and then the header and line updates. If any part is
    // refused, nothing is committed below.
    const document::Result r = m_order.act([&](document::WriteContext& w) {
        guardedWrite(w, S("CheckIn = 'Y'"), S(" AND CheckPrice = 'Y' AND CheckShipCost = 'Y'"));
        {
            // Groups the header edits so they are applied as one batch.
            db::UpdateBatch batch(hd);
            hd.setField(S("CheckIn"), S("Y"));
            // The order keeps the exchange values it was stored with.
            for (const char* column : {"Rate", "Scrap", "Part"}) {
                const QString c = QString::fromLatin1(column);
                // Columns that this header does not have are skipped.
                if (hd.hasField(c))
                    hd.setField(c, hd.oldField(c).variant());
            }
        }
        hd.applyUpdates();
        m_order.lines().applyUpdates();
    });
    // Pending updates are committed only after act succeeded. m_ready is then cleared, so no step
    // remains open on the checked-in order.
    if (r.done()) {
        hd.commitUpdates();
        m_order.lines().commitUpdates();
        m_ready = false;
    }
    return r;
}

} // namespace meridox::orders
