#pragma once
// Vendor bills still unpaid and vendor credit and debit notes still open
// when the company starts using the module, entered as opening balances: a
// header row each (number, dates, vendor, amount, remark) marked
// BeginBalance "Y", with no lines, stock, cost or ledger voucher. On the
// shared document pipeline: one transaction per save and delete, re-checked
// against what others did meanwhile; a delete removes the row.
#include "framework/document/Document.h"

namespace meridox::receipts {

// What is brought forward, as data: its table, columns and payment type.
struct BroughtForwardKind {
    QString table;        // MrHd, VCnHd, VDnHd
    QString number;       // MrNo, CDNo
    QString kind;         // MrType, CDType
    QString date;         // MrDate, CDDate
    QString paymentType;  // the payment lines' PdDocType: M, C, D
    bool bill = false;    // a bill has a due date and no order
};
BroughtForwardKind broughtForwardBill();
BroughtForwardKind broughtForwardCreditNote();
BroughtForwardKind broughtForwardDebitNote();

namespace text {
extern const QString NoBillNumber; // "ท่านยังไม่ได้ป้อนเลขที่บิล"
QString paidByPayment(const QString& paymentNo, const QDate& date);
} // namespace text

class BroughtForward : public document::Document {
public:
    BroughtForward(db::Database& db, BroughtForwardKind kind, const QString& docKind);

    const BroughtForwardKind& broughtForwardKind() const { return m_bf; }
    void startNew() override;
    // The brought-forward document of the trimmed number, or a new one that takes it.
    bool load(const QString& typedNumber) override;
    // What the opened document tells the user: paid (with the payment), posted.
    QStringList openMessages() const;
    // The total as typed becomes its absolute value.
    void totalLeft();
    // A date must pass the year check; false after telling the user (the date becomes the server's).
    bool checkDate(const QString& column);

private:
    static document::DocumentKind kindOf(const BroughtForwardKind& bf, const QString& docKind);
    void defaults();
    // The payment that refers to the document (number and date), if any.
    std::optional<std::pair<QString, QDate>> payment() const;

    BroughtForwardKind m_bf;
};

} // namespace meridox::receipts
