#pragma once
// Stored documents of the demo company for printing: a purchase order, a
// requisition, a goods receipt or cash purchase and its ledger voucher, with
// Thai lines, units, line and bill discounts and VAT, their sums worked out
// as the document arithmetic works them out (prices exclude VAT).
#include <QDate>
#include <QString>

namespace meridox::db {
class Database;
} // namespace meridox::db

namespace meridox::test {

struct DemoDocument {
    qint64 id = 0;
    QString number;
    int lines = 0;
    double net = 0; // lines less the bill discount, before VAT
    double vat = 0;
    double total = 0;
};

// A purchase order of kind `kind` ("P", "S", "M" or "A") to the vendor V001.
DemoDocument insertDemoOrder(db::Database& company, const QString& number, int lines = 8, const QString& kind = "P",
                             QDate date = QDate(2026, 12, 11));
// An approved requisition (kind "A").
DemoDocument insertDemoRequisition(db::Database& company, const QString& number, int lines = 5,
                                   QDate date = QDate(2026, 12, 11));
// A goods receipt on credit (`cash` false: MrHd) or a cash purchase (PcHd).
DemoDocument insertDemoReceipt(db::Database& company, const QString& number, bool cash, int lines = 6,
                               const QString& kind = "P", QDate date = QDate(2026, 12, 11));
// The ledger voucher of a receipt: stock and input VAT to the vendor's account.
void insertDemoVoucher(db::Database& company, const DemoDocument& receipt, QDate date = QDate(2026, 12, 11));

} // namespace meridox::test
