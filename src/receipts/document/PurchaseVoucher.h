#pragma once
// The ledger voucher of a purchase (goods receipt or cash purchase), made
// inside the document's save when the company generates vouchers
// (Config.AutoGenGL "Y"), and removed with the document. A saved document
// has at most one voucher: a save replaces it, never adds a second.
//
// Debit: inventory for goods lines, expense for service and sundry lines
// (each at its cost share), delivery cost, Laotax and excise tax taken into
// the lines, input VAT. Credit: the vendor (a receipt on credit) or cash (a
// cash purchase) for the document total, and the delivery cost, Laotax and
// excise tax accrued. All in the main currency, in satang, balanced by
// construction: the goods and expense amounts share what is left of the
// total after VAT.
#include "platform/db/Database.h"

#include <QString>
#include <vector>

namespace meridox::receipts {

struct VoucherTables {
    QString header;    // MrHd
    QString line;      // MrDt
    QString link;      // MrHd
    QString number;    // MrNo
    QString date;      // MrDate
    QString book;      // journal of the voucher ("PU" receipts, "CP" cash purchases)
    bool onCredit;     // the vendor is owed (else cash was paid)
};

// The account of a role (INVENTORY, EXPENSE, INPUTVAT, PAYABLE, CASH,
// DELIVERY, LAOTAX, EXCISE) in the company's map.
struct Account {
    QString code, name;
};
Account purchaseAccount(db::Database& db, const QString& role);

// A line of a voucher, in satang.
struct VoucherLine {
    QString code, name;
    qint64 debit = 0, credit = 0;
};
// The lines the voucher of document `id` has as the document stands (none
// when there is no such document).
std::vector<VoucherLine> purchaseVoucherLines(db::Database& db, const VoucherTables& tables, qint64 id);

// Replaces the voucher of document `id` by one for the document as stored
// (the one it had is removed with TDM::DelGL, as a delete removes it).
void makePurchaseVoucher(db::Database& db, const VoucherTables& tables, qint64 id);

} // namespace meridox::receipts
