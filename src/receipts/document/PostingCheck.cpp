/*
 * Audits the purchase postings by rebuilding each derived figure from the live purchase documents
 * and comparing it with what the database stores. Each mismatch becomes one PostingDifference.
 * checkPostings loads the live documents once and passes them to the balance and voucher checks.
 * The cost, order, serial and line checks query the tables themselves. One Codes cache turns ids
 * into readable codes across every check, and the run only reads the database.
 */
#include "receipts/document/PostingCheck.h"

#include "platform/db/Query.h"
#include "receipts/document/GoodsReceipt.h"
#include "receipts/document/PurchaseVoucher.h"
#include "receipts/document/StockPosting.h"

#include <QHash>
#include <cmath>
#include <map>

namespace meridox::receipts {

using db::Query;

#define S QStringLiteral

namespace {

// Absolute tolerance for quantity and amount comparisons, so sums that differ only by
// floating-point noise are not reported; checkCosts scales it by the size of the cost.
constexpr double kTolerance = 1e-6;

QString figure(double v)
{
    // Always four decimals, so 2.5 shows as "2.5000" in both the stored and the expected column.
    return QString::number(v, 'f', 4);
}

QString money(qint64 satang)
{
    // Converts satang to currency units with two decimals: 12345 becomes "123.45".
    return QString::number(satang / 100.0, 'f', 2);
}

// Codes by id, read once each, for the report.
class Codes {
public:
    explicit Codes(db::Database& db) : m_db(db) {}
    QString of(const QString& table, qint64 id)
    {
        // The key joins table and id, so the same id in Product and in Warehouse gets separate
        // entries.
        const QString key = table + u'/' + QString::number(id);
        auto it = m_cache.find(key);
        if (it == m_cache.end()) {
            // The table name is spliced into the SQL text, so callers pass only fixed table names;
            // the id itself is bound.
            Query q(m_db, S("SELECT Code FROM %1 WHERE Id = :Id").arg(table));
            q.bind(S("Id"), id).open();
            // A missing row yields "#" plus the id instead of failing. That fallback is cached
            // too, so a dangling id is queried only once.
            it = m_cache.insert(key, q.isEmpty() ? S("#%1").arg(id) : q.field(S("Code")).asString().trimmed());
        }
        return *it;
    }

private:
    db::Database& m_db;
    // Keyed by "table/id" and kept for the life of the Codes object, which checkPostings holds for
    // one run.
    QHash<QString, QString> m_cache;
};

// One live purchase: names points at the table and column names receiptNames gives for its kind,
// id is the header id, and number is the trimmed document number.
struct LiveDocument {
    const ReceiptNames* names;
    qint64 id;
    QString number;
};

// Every live receipt and cash purchase; bills brought forward post nothing.
std::vector<LiveDocument> liveDocuments(db::Database& db)
{
    std::vector<LiveDocument> docs;
    // Both kinds run the same query with their own header table and number column. Deleted headers
    // and bills brought forward are skipped, and each kind's rows come in id order.
    for (const char* kind : {"D", "C"}) {
        const ReceiptNames& n = receiptNames(QString::fromLatin1(kind));
        Query q(db, S("SELECT Id, %1 AS DocNo FROM %2 WHERE COALESCE(DelFlag, 'N') <> 'Y' "
                      "AND COALESCE(BeginBalance, 'N') <> 'Y' ORDER BY Id")
                        .arg(n.number, n.header));
        q.open();
        for (int r = 0; r < q.recordCount(); ++r)
            docs.push_back({&n, q.field(r, S("Id")).asInteger(), q.field(r, S("DocNo")).asString().trimmed()});
    }
    return docs;
}

// Merges the two maps by key and reports each key whose values differ by more than kTolerance. A
// key held by only one side counts as 0 on the other. For example, no stored row and 5 expected
// gives "0.0000" against "5.0000". Reports follow key order.
template <typename Key, typename Name>
void compare(std::vector<PostingDifference>& out, const QString& area, const std::map<Key, double>& stored,
             const std::map<Key, double>& expected, Name name)
{
    std::map<Key, std::pair<double, double>> both;
    for (const auto& [k, v] : stored)
        both[k].first = v;
    for (const auto& [k, v] : expected)
        both[k].second = v;
    for (const auto& [k, v] : both)
        if (std::abs(v.first - v.second) > kTolerance)
            out.push_back({area, name(k), figure(v.first), figure(v.second)});
}

void checkBalances(db::Database& db, const std::vector<LiveDocument>& docs, Codes& codes,
                   std::vector<PostingDifference>& out)
{
    // The expected balances are the sum of every live document's own image, the same image
    // postStock takes differences of when a document is saved.
    StockImage expected;
    for (const LiveDocument& d : docs) {
        const StockImage image = readStockImage(db, postingTablesOf(*d.names), d.id);
        for (const auto& [k, v] : image.products)
            expected.products[k] += v;
        for (const auto& [k, v] : image.lots)
            expected.lots[k] += v;
        for (const auto& [k, v] : image.payable)
            expected.payable[k] += v;
    }
    StockImage stored;
    // Only purchasequantity is compared, the share postStock adds beside quantity, so movements
    // kept only in quantity do not show. Zero rows are left out, which matches compare reading a
    // missing key as 0.
    Query st(db, S("SELECT product, warehouse, balanceyear, purchasequantity FROM ProductOnHand "
                   "WHERE COALESCE(purchasequantity, 0) <> 0"));
    st.open();
    for (int r = 0; r < st.recordCount(); ++r)
        stored.products[{st.field(r, S("product")).asInteger(), st.field(r, S("warehouse")).asInteger(),
                         st.field(r, S("balanceyear")).asInt()}] = st.field(r, S("purchasequantity")).asFloat();
    Query lt(db, S("SELECT Product, LotNo, Warehouse, BalanceYear, PurchaseQuantity FROM LotOnHand "
                   "WHERE COALESCE(PurchaseQuantity, 0) <> 0"));
    lt.open();
    for (int r = 0; r < lt.recordCount(); ++r)
        stored.lots[{lt.field(r, S("Product")).asInteger(), lt.field(r, S("LotNo")).asInteger(),
                     lt.field(r, S("Warehouse")).asInteger(), lt.field(r, S("BalanceYear")).asInt()}] =
            lt.field(r, S("PurchaseQuantity")).asFloat();
    // Summed per vendor and year because postStock may leave more than one row for the same pair.
    Query vb(db, S("SELECT Vendor, BalanceYear, SUM(COALESCE(PurchaseAmount, 0)) AS Amount FROM VendorBalance "
                   "GROUP BY Vendor, BalanceYear"));
    vb.open();
    for (int r = 0; r < vb.recordCount(); ++r)
        stored.payable[{vb.field(r, S("Vendor")).asInteger(), vb.field(r, S("BalanceYear")).asInt()}] =
            vb.field(r, S("Amount")).asFloat();

    // Subjects read as product code, warehouse code and year, joined by spaces.
    compare(out, S("stock"), stored.products, expected.products, [&](const auto& k) {
        const auto& [product, warehouse, year] = k;
        return S("%1 %2 %3").arg(codes.of(S("Product"), product), codes.of(S("Warehouse"), warehouse)).arg(year);
    });
    compare(out, S("lot"), stored.lots, expected.lots, [&](const auto& k) {
        const auto& [product, lot, warehouse, year] = k;
        return S("%1 %2 %3 %4")
            .arg(codes.of(S("Product"), product), codes.of(S("LotNo"), lot), codes.of(S("Warehouse"), warehouse))
            .arg(year);
    });
    compare(out, S("owed"), stored.payable, expected.payable, [&](const auto& k) {
        const auto& [vendor, year] = k;
        return S("%1 %2").arg(codes.of(S("Vendor"), vendor)).arg(year);
    });
}

void checkCosts(db::Database& db, Codes& codes, std::vector<PostingDifference>& out)
{
    // Covers every product that any live purchase line carries; a product with no live purchase is
    // not checked.
    const std::map<qint64, double> costs = replayMovingCost(db);
    // Prepared once and rebound for each product; a product without a row reads as cost 0.
    Query q(db, S("SELECT COALESCE(CostMoving, 0) AS Cost FROM Product WHERE Id = :Id"));
    for (const auto& [product, cost] : costs) {
        const double stored = q.bind(S("Id"), product).open().field(S("Cost")).asFloat();
        // Relative tolerance: a cost of 2500 allows a gap of 0.0025, while costs below 1 keep the
        // absolute 1e-6.
        if (std::abs(stored - cost) > kTolerance * std::max(1.0, std::abs(cost)))
            out.push_back({S("cost"), codes.of(S("Product"), product), figure(stored), figure(cost)});
    }
}

// Renders lines as "code debit/credit" in account-code order, joined by commas, so stored and
// expected text line up for reading.
QString voucherText(const std::map<QString, std::pair<qint64, qint64>>& lines)
{
    QStringList parts;
    for (const auto& [code, amounts] : lines)
        parts << S("%1 %2/%3").arg(code, money(amounts.first), money(amounts.second));
    return parts.join(S(", "));
}

void checkVouchers(db::Database& db, const std::vector<LiveDocument>& docs, std::vector<PostingDifference>& out)
{
    // Vouchers are checked only when Config.AutoGenGL, trimmed and upper-cased, is "Y"; with no
    // Config row nothing is checked.
    Query config(db, S("SELECT AutoGenGL FROM Config"));
    config.open();
    if (config.isEmpty() || config.field(S("AutoGenGL")).asString().trimmed().toUpper() != u"Y")
        return;
    // A voucher matches on book, source document id and trimmed number together, so a document
    // whose number changed no longer finds its old voucher.
    Query vouchers(db, S("SELECT id FROM glhd WHERE TRIM(glbook) = :B AND glfromdocid = :Id AND TRIM(glfromdocno) = :No"));
    Query lines(db, S("SELECT accountcode, SUM(debit) AS Dr, SUM(credit) AS Cr FROM gldt WHERE glhd = :H "
                      "GROUP BY accountcode"));
    for (const LiveDocument& d : docs) {
        const QString subject = d.names->prefix + u' ' + d.number;
        vouchers.bind(S("B"), d.names->book).bind(S("Id"), d.id).bind(S("No"), d.number).open();
        // Zero or several vouchers are reported as a count, and the line comparison is skipped for
        // that document.
        if (vouchers.recordCount() != 1) {
            out.push_back({S("voucher"), subject, S("%1 voucher(s)").arg(vouchers.recordCount()), S("1 voucher")});
            continue;
        }
        std::map<QString, std::pair<qint64, qint64>> expected, stored;
        // Expected lines come from the same draft that makePurchaseVoucher writes, summed per
        // account code. A role missing from PurchaseAccountMap makes this throw, which ends the
        // whole run.
        for (const VoucherLine& l : purchaseVoucherLines(db, voucherTablesOf(*d.names), d.id)) {
            expected[l.code].first += l.debit;
            expected[l.code].second += l.credit;
        }
        lines.bind(S("H"), vouchers.field(S("id")).asInteger()).open();
        for (int r = 0; r < lines.recordCount(); ++r) {
            auto& a = stored[lines.field(r, S("accountcode")).asString().trimmed()];
            // Stored amounts are rounded to satang per account sum, so both sides compare as whole
            // numbers without float noise.
            a.first += std::llround(lines.field(r, S("Dr")).asFloat() * 100);
            a.second += std::llround(lines.field(r, S("Cr")).asFloat() * 100);
        }
        // The maps compare on key and both amounts, so an account present on one side only, or a
        // debit one satang off, is a difference.
        if (stored != expected)
            out.push_back({S("voucher"), subject, voucherText(stored), voucherText(expected)});
    }
    // Vouchers left behind by documents that are deleted or gone.
    for (const char* kind : {"D", "C"}) {
        const ReceiptNames& n = receiptNames(QString::fromLatin1(kind));
        // A voucher in the kind's book is an orphan when no live header has both its id and its
        // trimmed number. Deleted documents and bills brought forward count as not live.
        Query orphans(db, S("SELECT g.glfromdocno AS DocNo FROM glhd g WHERE TRIM(g.glbook) = :B AND NOT EXISTS "
                            "(SELECT 1 FROM %1 h WHERE h.Id = g.glfromdocid AND TRIM(h.%2) = TRIM(g.glfromdocno) "
                            "AND COALESCE(h.DelFlag, 'N') <> 'Y' AND COALESCE(h.BeginBalance, 'N') <> 'Y')")
                              .arg(n.header, n.number));
        orphans.bind(S("B"), n.book).open();
        for (int r = 0; r < orphans.recordCount(); ++r)
            out.push_back({S("voucher"), n.prefix + u' ' + orphans.field(r, S("DocNo")).asString().trimmed(),
                           S("1 voucher"), S("none (document not live)")});
    }
}

// An order line has received what the live receipts on it hold, in small units.
void checkOrders(db::Database& db, std::vector<PostingDifference>& out)
{
    // Received is compared with the small-unit total of the MrDt lines under non-deleted MrHd
    // headers that point at the order line. Only order lines referenced by some MrDt line are
    // checked.
    Query q(db, S("SELECT ph.PoNo, pd.PoRecNo, COALESCE(pd.Received, 0) AS Received, "
                  "(SELECT COALESCE(SUM(d.Quantity * d.Fraction), 0) FROM MrDt d JOIN MrHd h ON h.Id = d.MrHd "
                  " WHERE d.PoDt = pd.Id AND COALESCE(h.DelFlag, 'N') <> 'Y') AS Taken "
                  "FROM PoDt pd JOIN PoHd ph ON ph.Id = pd.PoHd "
                  "WHERE pd.Id IN (SELECT PoDt FROM MrDt WHERE PoDt > 0) ORDER BY pd.Id"));
    q.open();
    for (int r = 0; r < q.recordCount(); ++r) {
        const double received = q.field(r, S("Received")).asFloat(), taken = q.field(r, S("Taken")).asFloat();
        // Quantities such as 12 ordered boxes of 6 compare as 72 on both sides, since Taken is
        // already Quantity times Fraction.
        if (std::abs(received - taken) > kTolerance)
            out.push_back({S("order"),
                           S("%1 line %2").arg(q.field(r, S("PoNo")).asString().trimmed()).arg(q.field(r, S("PoRecNo")).asInt()),
                           figure(received), figure(taken)});
    }
}

// A serial piece a purchase brought in is on hand only while a live
// purchase holds it (one on a live purchase may since have been sold).
void checkSerials(db::Database& db, std::vector<PostingDifference>& out)
{
    // Lists serials flagged on hand that some MrDt or PcDt line refers to but no line under a
    // non-deleted header does. Serials never on any purchase line are left alone.
    Query q(db, S("SELECT p.Code, s.Serial FROM SerialNo s JOIN Product p ON p.Id = s.Product "
                  "WHERE COALESCE(s.OnHand, 'N') = 'Y' "
                  "AND (EXISTS (SELECT 1 FROM MrDt d WHERE d.SerialNo = s.Id) "
                  "  OR EXISTS (SELECT 1 FROM PcDt d WHERE d.SerialNo = s.Id)) "
                  "AND NOT EXISTS (SELECT 1 FROM MrDt d JOIN MrHd h ON h.Id = d.MrHd "
                  "  WHERE d.SerialNo = s.Id AND COALESCE(h.DelFlag, 'N') <> 'Y') "
                  "AND NOT EXISTS (SELECT 1 FROM PcDt d JOIN PcHd h ON h.Id = d.PcHd "
                  "  WHERE d.SerialNo = s.Id AND COALESCE(h.DelFlag, 'N') <> 'Y') ORDER BY p.Code, s.Serial"));
    q.open();
    for (int r = 0; r < q.recordCount(); ++r)
        out.push_back({S("serial"), q.field(r, S("Code")).asString().trimmed() + u' ' + q.field(r, S("Serial")).asString(),
                       S("on hand"), S("not on hand (no live purchase)")});
}

// A live purchase's line with a product has a quantity above 0 and an
// amount: a line saved without them posts nothing the figures above can miss.
void checkLines(db::Database& db, std::vector<PostingDifference>& out)
{
    for (const char* kind : {"D", "C"}) {
        const ReceiptNames& n = receiptNames(QString::fromLatin1(kind));
        // The header table's name is also used as the line column holding the header id. Only
        // lines with a product on live, non-brought-forward headers are checked; a NULL or
        // non-positive quantity or a NULL total is listed.
        Query q(db,
                S("SELECT h.%1 AS DocNo, d.%2 AS RecNo, d.Quantity, d.Total FROM %3 d JOIN %4 h ON h.Id = d.%4 "
                  "WHERE COALESCE(h.DelFlag, 'N') <> 'Y' AND COALESCE(h.BeginBalance, 'N') <> 'Y' AND d.Product > 0 "
                  "AND (d.Quantity IS NULL OR d.Quantity <= 0 OR d.Total IS NULL) ORDER BY h.Id, d.%2")
                    .arg(n.number, n.recNo, n.line, n.header));
        q.open();
        for (int r = 0; r < q.recordCount(); ++r) {
            // Prints NULL for a missing value so it can be told apart from a stored 0.
            const auto shown = [&](const char* col) {
                const db::Value v = q.field(r, QString::fromLatin1(col));
                return v.isNull() ? S("NULL") : figure(v.asFloat());
            };
            out.push_back(
                {S("line"),
                 S("%1 line %2").arg(q.field(r, S("DocNo")).asString().trimmed()).arg(q.field(r, S("RecNo")).asInt()),
                 S("quantity %1, total %2").arg(shown("Quantity"), shown("Total")),
                 S("a quantity above 0 and a total")});
        }
    }
}

} // namespace

// Runs the six checks in a fixed order into one list, so an empty result means every checked
// figure agrees. The Codes cache and the live-document list are shared between checks.
std::vector<PostingDifference> checkPostings(db::Database& db)
{
    std::vector<PostingDifference> out;
    Codes codes(db);
    const std::vector<LiveDocument> docs = liveDocuments(db);
    checkBalances(db, docs, codes, out);
    checkCosts(db, codes, out);
    checkVouchers(db, docs, out);
    checkOrders(db, out);
    checkSerials(db, out);
    checkLines(db, out);
    return out;
}

} // namespace meridox::receipts
