/*
 * Builds the ledger voucher of a purchase document in satang and writes it into glhd and gldt.
 * draft reads the header and the summed lines and splits the amount left after VAT between goods
 * and expense. It then maps each non-zero role to an account through PurchaseAccountMap.
 * purchaseVoucherLines returns that draft for comparison. makePurchaseVoucher removes the old
 * voucher, then writes the header and its lines.
 */
#include "receipts/document/PurchaseVoucher.h"

#include "data/U_DM.h"
#include "platform/db/Query.h"
#include "platform/os/Errors.h"

#include <cmath>
#include <vector>

namespace meridox::receipts {

using db::Query;

#define S QStringLiteral

namespace {

qint64 satang(double money)
{
    // Rounds half away from zero to whole satang: 0.125 becomes 12.5, then 13.
    return std::llround(money * 100);
}

} // namespace

Account purchaseAccount(db::Database& db, const QString& role)
{
    Query q(db, S("SELECT AccountCode, AccountName FROM PurchaseAccountMap WHERE Role = :R"));
    q.bind(S("R"), role).open();
    // A role without a row, or with a blank code, throws DatabaseError naming the role, which
    // aborts the whole voucher build.
    if (q.isEmpty() || q.field(S("AccountCode")).asString().trimmed().isEmpty())
        throw DatabaseError(S("ยังไม่ได้กำหนดรหัสบัญชี %1 ในผังบัญชีการซื้อ (PurchaseAccountMap): ไม่สามารถสร้างใบสำคัญได้").arg(role));
    return {q.field(S("AccountCode")).asString().trimmed(), q.field(S("AccountName")).asString().trimmed()};
}

namespace {

// The voucher of a stored document before it is written: its number, date
// and remark, and its lines by account.
struct Draft {
    // found stays false when the header id does not exist, and lines is then empty.
    bool found = false;
    QString number;
    // Kept as raw values so a NULL remark reaches the insert unchanged.
    db::Value date, remark;
    std::vector<VoucherLine> lines;
};

Draft draft(db::Database& db, const VoucherTables& t, qint64 id)
{
    Draft v;
    Query hd(db, S("SELECT %1 AS DocNo, %2 AS DocDate, COALESCE(Total, 0) AS Total, COALESCE(TaxTotal, 0) AS TaxTotal, "
                   "COALESCE(Rate, 1) AS Rate, Remark FROM %3 WHERE Id = :Id")
                     .arg(t.number, t.date, t.header));
    hd.bind(S("Id"), id).open();
    if (hd.isEmpty())
        return v;
    v.found = true;
    v.number = hd.field(S("DocNo")).asString().trimmed();
    v.date = hd.field(S("DocDate"));
    v.remark = hd.field(S("Remark"));
    // A rate of 0 or below counts as 1, just as the query already turns a NULL rate into 1.
    const double rate = hd.field(S("Rate")).asFloat() > 0 ? hd.field(S("Rate")).asFloat() : 1.0;

    // What the lines carry, by goods and by expense.
    Query ln(db, S("SELECT CASE WHEN COALESCE(p.ProductType, 'P') IN ('S', 'M') THEN 'E' ELSE 'G' END AS Kind, "
                   "SUM(COALESCE(d.Cost, 0)) AS Cost, SUM(COALESCE(d.DeliveryCost, 0)) AS Delivery, "
                   "SUM(COALESCE(d.Laotax, 0)) AS Laotax, SUM(COALESCE(d.ExciseTax, 0)) AS Excise "
                   "FROM %1 d LEFT JOIN Product p ON p.Id = d.Product WHERE d.%2 = :Id GROUP BY 1")
                     .arg(t.line, t.link));
    // Lines are grouped into goods (G) and expense (E). Products of type S or M are expense. A
    // line with no matching product counts as goods, because the LEFT JOIN leaves its type NULL
    // and it defaults to 'P'.
    ln.bind(S("Id"), id).open();
    double goodsCost = 0, expenseCost = 0, delivery = 0, laotax = 0, excise = 0;
    for (int r = 0; r < ln.recordCount(); ++r) {
        (ln.field(r, S("Kind")).asString() == u"G" ? goodsCost : expenseCost) += ln.field(r, S("Cost")).asFloat();
        delivery += ln.field(r, S("Delivery")).asFloat();
        laotax += ln.field(r, S("Laotax")).asFloat();
        excise += ln.field(r, S("Excise")).asFloat();
    }
    // Header amounts are converted to the main currency before rounding, so the credit is the
    // rounded Total times Rate.
    const qint64 total = satang(hd.field(S("Total")).asFloat() * rate);
    const qint64 vat = satang(hd.field(S("TaxTotal")).asFloat() * rate);
    // Goods and expense share what is left of the total after VAT, in
    // proportion to their cost shares; the goods take the rounding.
    const qint64 net = total - vat;
    const double costs = goodsCost + expenseCost;
    // Expense takes its cost share of net, rounded, and goods take the rest, so goods plus expense
    // always equal net. Example: net 1001, goods cost 200 and expense cost 100 give expense
    // llround(333.67) = 334 and goods 667. With no costs at all, goods take the whole net.
    const qint64 expense = costs != 0 ? std::llround(static_cast<double>(net) * expenseCost / costs) : 0;
    const qint64 goods = net - expense;

    struct Entry {
        QString role;
        qint64 debit = 0, credit = 0;
    };
    // Debits add up to net + VAT + delivery + Laotax + excise. That is the total plus the three
    // accruals credited below, so the voucher balances to the satang.
    std::vector<Entry> entries{
        {S("INVENTORY"), goods + satang(delivery * rate) + satang(laotax * rate) + satang(excise * rate), 0},
        {S("EXPENSE"), expense, 0},
        {S("INPUTVAT"), vat, 0},
        {t.onCredit ? S("PAYABLE") : S("CASH"), 0, total},
        {S("DELIVERY"), 0, satang(delivery * rate)},
        {S("LAOTAX"), 0, satang(laotax * rate)},
        {S("EXCISE"), 0, satang(excise * rate)},
    };
    // A document of expenses only charges the expense account with what
    // goods would have carried on top.
    if (goodsCost == 0 && expenseCost != 0) {
        // Moves the inventory debit onto expense, including its delivery, Laotax and excise
        // add-ons, so no inventory line appears.
        entries[1].debit += entries[0].debit;
        entries[0].debit = 0;
    }
    for (const Entry& e : entries) {
        // Zero entries are dropped before the account lookup, so a role that is not used needs no
        // mapping.
        if (e.debit == 0 && e.credit == 0)
            continue;
        const Account a = purchaseAccount(db, e.role);
        v.lines.push_back({a.code, a.name, e.debit, e.credit});
    }
    return v;
}

} // namespace

std::vector<VoucherLine> purchaseVoucherLines(db::Database& db, const VoucherTables& t, qint64 id)
{
    // Only reads; nothing is written.
    return draft(db, t, id).lines;
}

void makePurchaseVoucher(db::Database& db, const VoucherTables& t, qint64 id)
{
    const Draft v = draft(db, t, id);
    // Nothing is written or removed when the document does not exist.
    if (!v.found)
        return;
    TDM::instance().DelGL(id, v.number);
    Query(db, S("INSERT INTO glhd (glfromdocid, glfromdocno, glno, gldate, glbook, remark) "
                "VALUES (:Id, :No, :No, :Date, :Book, :Remark)"))
        .bind(S("Id"), id)
        .bind(S("No"), v.number)
        .bind(S("Date"), v.date.asDate())
        .bind(S("Book"), t.book)
        .bind(S("Remark"), v.remark.variant())
        .exec();
    // The new header's id is read back as the highest glhd id with this document id and number,
    // because the insert does not return it.
    const qint64 voucher =
        Query(db, S("SELECT MAX(id) AS Id FROM glhd WHERE glfromdocid = :Id AND TRIM(glfromdocno) = :No"))
            .bind(S("Id"), id)
            .bind(S("No"), v.number)
            .open()
            .field(S("Id"))
            .asInteger();
    Query line(db, S("INSERT INTO gldt (glhd, glrecno, accountcode, accountname, debit, credit, remark) "
                     "VALUES (:Hd, :Rec, :Code, :Name, :Dr, :Cr, :Remark)"));
    // Lines are numbered from 1 in entry order: inventory, expense, input VAT, the credit side,
    // then the accruals.
    int rec = 0;
    for (const VoucherLine& l : v.lines) {
        line.bind(S("Hd"), voucher).bind(S("Rec"), ++rec).bind(S("Code"), l.code).bind(S("Name"), l.name);
        // Satang go back to currency units, and each line's remark is the document number.
        line.bind(S("Dr"), l.debit / 100.0).bind(S("Cr"), l.credit / 100.0).bind(S("Remark"), v.number).exec();
    }
}

} // namespace meridox::receipts
