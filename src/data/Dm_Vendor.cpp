/*
 * Checks whether a purchase amount keeps a vendor within its credit limit. It reads the limit and
 * the vendor's balance for the server's current year in one query. A missing vendor or a limit of
 * zero or less passes. Over the limit, the clerk is shown what credit is left, and the result then
 * depends on a setting.
 */
#include "data/Dm_Vendor.h"

#include "data/U_DM.h"
#include "platform/text/NumberFormat.h"
#include "platform/dialogs/Dialogs.h"

#include <cmath>

namespace meridox {

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }

// The balance adds the open balance and the cheques due and returned, each NULL read as 0.
const char* const kVendorCredit = R"(SELECT v.CreditLimit,
       (SELECT SUM(COALESCE(b.Balance, 0) + COALESCE(b.ChqDue, 0) + COALESCE(b.ChqRtd, 0))
        FROM VendorBalance b WHERE b.Vendor = v.Id AND b.BalanceYear = :Year) AS Balance
FROM Vendor v
WHERE v.Id = :Vendor)";

// Money compared in whole satang, so 90000 + 10000 is not over a limit of 100000
// by a binary residue.
long long satang(double amount) { return std::llround(amount * 100.0); }

} // namespace

TDmVendor& TDmVendor::instance()
{
    static TDmVendor m;
    return m;
}

bool TDmVendor::CheckVendorCredit(qint64 vendorId, double amount)
{
    TDM& dm = TDM::instance();
    db::Query& q = m_q.get(S("QVendorCredit"), S(kVendorCredit));
    // The year comes from the server's clock, so every client checks the same balance year.
    q.bind(S("Vendor"), vendorId).bind(S("Year"), dm.ServerNow().date().year()).open();
    const double limit = q.isEmpty() ? 0.0 : q.field(S("CreditLimit")).asFloat();
    const double balance = q.isEmpty() ? 0.0 : q.field(S("Balance")).asFloat();
    q.close();
    if (satang(limit) <= 0)
        return true;
    // For example, a limit of 100000, a balance of 90000 and an amount of 15000 give 9000000 +
    // 1500000 > 10000000 satang, so the message shows 10000 left.
    if (satang(balance) + satang(amount) <= satang(limit))
        return true;
    const double left = double(satang(limit) - satang(balance)) / 100.0;
    ui::Dialogs::instance().information(S("ยอดเกินวงเงินเครดิต\n\nบริษัทมีเครดิตคงเหลือ ") + formatNumber(left, QString()));
    // Over the limit, the purchase may go on only while the purcunlockcredit setting is blank.
    return dm.config(S("purcunlockcredit")).asString().trimmed().isEmpty();
}

} // namespace meridox
