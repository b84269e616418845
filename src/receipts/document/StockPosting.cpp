/*
 * Turns a purchase document's stored rows into an image of stock and payable amounts. postStock
 * applies the difference between two images to the balance tables. A save reads the image before
 * and after its writes, so re-saving an unchanged document posts nothing. postMovingCost does not
 * adjust cost step by step. It replays the cost from every live purchase of the products either
 * image touches.
 */
#include "receipts/document/StockPosting.h"

#include "data/U_DM.h"
#include "platform/db/Query.h"

#include <QList>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <set>

namespace meridox::receipts {

using db::Query;

#define S QStringLiteral

namespace {

constexpr double kEpsilon = 1e-9;

// Differences by key, in key order, so that every saver takes the balance
// rows in the same order.
template <typename Key>
std::map<Key, double> difference(const std::map<Key, double>& before, const std::map<Key, double>& after)
{
    // Starts from after and subtracts before, then drops keys whose change is below kEpsilon.
    // Example: before {A: 5} and after {A: 5, B: 2} give {B: 2}; an empty after gives the
    // negatives of before.
    std::map<Key, double> d = after;
    for (const auto& [key, value] : before)
        d[key] -= value;
    // erase returns the next iterator, so removing entries while walking stays valid.
    for (auto it = d.begin(); it != d.end();)
        it = std::abs(it->second) < kEpsilon ? d.erase(it) : std::next(it);
    return d;
}

} // namespace

StockImage readStockImage(db::Database& db, const PostingTables& t, qint64 headerId)
{
    StockImage image;
    // Only lines under a non-deleted header with a warehouse above 0 move stock, and their product
    // must not be of type S or M. A line whose product has no Product row is left out by the inner
    // join. Quantity times Fraction gives small units: 3 of fraction 12 is 36.
    Query lines(db, S("SELECT d.Product, d.Warehouse, d.LotNo, d.Quantity * d.Fraction AS Base, h.%1 AS DocDate "
                      "FROM %2 d JOIN %3 h ON h.Id = d.%4 JOIN Product p ON p.Id = d.Product "
                      "WHERE h.Id = :Id AND COALESCE(h.DelFlag, 'N') <> 'Y' AND d.Warehouse > 0 "
                      "AND COALESCE(p.ProductType, 'P') NOT IN ('S', 'M')")
                        .arg(t.date, t.line, t.header, t.link));
    lines.bind(S("Id"), headerId).open();
    for (int r = 0; r < lines.recordCount(); ++r) {
        const qint64 product = lines.field(r, S("Product")).asInteger();
        const qint64 warehouse = lines.field(r, S("Warehouse")).asInteger();
        // The balance year is the document date's year, so moving the date across a year end
        // shifts the quantity between years.
        const int year = lines.field(r, S("DocDate")).asDate().year();
        const double base = lines.field(r, S("Base")).asFloat();
        image.products[{product, warehouse, year}] += base;
        // Lot balances are kept in addition to the product balance, only for lines whose lot id is
        // above 0.
        if (const qint64 lot = lines.field(r, S("LotNo")).asInteger(); lot > 0)
            image.lots[{product, lot, warehouse, year}] += base;
    }
    if (t.payable) {
        // Owed is the header total in the main currency, keyed by vendor and the document's year;
        // a deleted header adds no payable.
        Query hd(db, S("SELECT Vendor, %1 AS DocDate, COALESCE(Total, 0) * COALESCE(Rate, 1) AS Owed FROM %2 "
                       "WHERE Id = :Id AND COALESCE(DelFlag, 'N') <> 'Y'")
                         .arg(t.date, t.header));
        hd.bind(S("Id"), headerId).open();
        if (!hd.isEmpty())
            image.payable[{hd.field(S("Vendor")).asInteger(), hd.field(S("DocDate")).asDate().year()}] +=
                hd.field(S("Owed")).asFloat();
    }
    return image;
}

void postStock(db::Database& db, const StockImage& before, const StockImage& after)
{
    const auto products = difference(before.products, after.products);
    if (!products.empty()) {
        // Each key's change is added to both quantity and purchasequantity, and a missing row is
        // created holding the change. Negative changes from a delete or a smaller quantity
        // subtract.
        Query up(db, S("INSERT INTO ProductOnHand (product, warehouse, balanceyear, quantity, purchasequantity) "
                       "VALUES (:P, :W, :Y, :Q, :Q) ON CONFLICT (product, warehouse, balanceyear) "
                       "DO UPDATE SET quantity = COALESCE(ProductOnHand.quantity, 0) + excluded.quantity, "
                       "purchasequantity = COALESCE(ProductOnHand.purchasequantity, 0) + excluded.quantity"));
        for (const auto& [key, quantity] : products) {
            const auto& [product, warehouse, year] = key;
            up.bind(S("P"), product).bind(S("W"), warehouse).bind(S("Y"), year).bind(S("Q"), quantity).exec();
        }
    }
    const auto lots = difference(before.lots, after.lots);
    if (!lots.empty()) {
        Query up(db, S("INSERT INTO LotOnHand (Product, LotNo, Warehouse, BalanceYear, Quantity, PurchaseQuantity) "
                       "VALUES (:P, :L, :W, :Y, :Q, :Q) ON CONFLICT (Product, LotNo, Warehouse, BalanceYear) "
                       "DO UPDATE SET Quantity = COALESCE(LotOnHand.Quantity, 0) + excluded.Quantity, "
                       "PurchaseQuantity = COALESCE(LotOnHand.PurchaseQuantity, 0) + excluded.Quantity"));
        for (const auto& [key, quantity] : lots) {
            const auto& [product, lot, warehouse, year] = key;
            up.bind(S("P"), product).bind(S("L"), lot).bind(S("W"), warehouse).bind(S("Y"), year);
            up.bind(S("Q"), quantity).exec();
        }
    }
    const auto payable = difference(before.payable, after.payable);
    if (!payable.empty()) {
        // The balance rows of a vendor and year are summed by whoever reads
        // them, so a second row made by a concurrent first posting is harmless.
        Query add(db, S("UPDATE VendorBalance SET Balance = COALESCE(Balance, 0) + :A, "
                        "MainCurrencyAmount = COALESCE(MainCurrencyAmount, 0) + :A, "
                        "PurchaseAmount = COALESCE(PurchaseAmount, 0) + :A "
                        "WHERE Id = (SELECT MIN(Id) FROM VendorBalance WHERE Vendor = :V AND BalanceYear = :Y)"));
        Query make(db, S("INSERT INTO VendorBalance (Vendor, BalanceYear, Balance, ChqDue, ChqRtd, CurrencyId, "
                         "MainCurrencyAmount, PurchaseAmount) VALUES (:V, :Y, :A, 0, 0, :C, :A, :A)"));
        // Each vendor-year change is first added to the lowest-id row, and a new row is inserted
        // only when the update touched none.
        for (const auto& [key, amount] : payable) {
            const auto& [vendor, year] = key;
            if (add.bind(S("A"), amount).bind(S("V"), vendor).bind(S("Y"), year).exec() == 0) {
                // A main currency id of 0 or below inserts a NULL CurrencyId.
                const int main = TDM::instance().MainCurrencyId;
                make.bind(S("V"), vendor).bind(S("Y"), year).bind(S("A"), amount);
                make.bind(S("C"), main > 0 ? QVariant(main) : QVariant()).exec();
            }
        }
    }
}

// Steps with zero or negative pieces are skipped, and no steps give 0. Example: 10 pieces worth
// 1000 give 100, then 5 worth 650 give (10 × 100 + 650) / 15 = 110.
double movingAverage(const std::vector<CostStep>& steps)
{
    double stock = 0, average = 0;
    for (const CostStep& s : steps) {
        if (s.pieces <= 0)
            continue;
        // A stock that ran out (or below) starts again from this purchase.
        average = stock > 0 ? (stock * average + s.value) / (stock + s.pieces) : s.value / s.pieces;
        stock = std::max(stock, 0.0) + s.pieces;
    }
    return average;
}

std::map<qint64, double> replayMovingCost(db::Database& db, const QList<qint64>& products)
{
    QString only;
    if (!products.isEmpty()) {
        QStringList ids;
        for (qint64 p : products)
            ids << QString::number(p);
        // Product ids are written into the SQL as numbers; an empty list adds no filter, so every
        // purchased product is replayed.
        only = S(" AND d.Product IN (%1)").arg(ids.join(u','));
    }
    // Both purchase documents, live ones only, in date order.
    const QString lineSql = QStringLiteral(
        "SELECT d.Product, h.%1 AS DocDate, %2 AS Kind, d.Id, d.Quantity * d.Fraction AS Pieces, "
        "(COALESCE(d.Cost, 0) + COALESCE(d.DeliveryCost, 0) + COALESCE(d.Laotax, 0) + COALESCE(d.ExciseTax, 0)) "
        "* COALESCE(h.Rate, 1) AS Value FROM %3 d JOIN %4 h ON h.Id = d.%4 "
        "WHERE COALESCE(h.DelFlag, 'N') <> 'Y' AND d.Product > 0%5");
    // The same query runs over receipts (kind 1) and cash purchases (kind 2). Ordering by product,
    // date, kind and line id puts receipts before cash purchases on the same day.
    Query q(db, lineSql.arg(S("MrDate"), S("1"), S("MrDt"), S("MrHd"), only) + S(" UNION ALL ") +
                    lineSql.arg(S("PcDate"), S("2"), S("PcDt"), S("PcHd"), only) + S(" ORDER BY 1, 2, 3, 4"));
    q.open();
    std::map<qint64, double> costs;
    int r = 0;
    // Each product's rows are consecutive, so the inner loop gathers that product's steps and the
    // outer loop resumes at the next product.
    while (r < q.recordCount()) {
        const qint64 product = q.field(r, S("Product")).asInteger();
        std::vector<CostStep> steps;
        for (; r < q.recordCount() && q.field(r, S("Product")).asInteger() == product; ++r)
            steps.push_back({q.field(r, S("Pieces")).asFloat(), q.field(r, S("Value")).asFloat()});
        costs[product] = movingAverage(steps);
    }
    return costs;
}

void postMovingCost(db::Database& db, const StockImage& before, const StockImage& after)
{
    // Products from both images are taken, so a product removed from the document, or a deleted
    // document, still has its cost recomputed.
    std::set<qint64> ids;
    for (const StockImage* image : {&before, &after})
        for (const auto& [key, quantity] : image->products)
            ids.insert(std::get<0>(key));
    if (ids.empty())
        return;
    const QList<qint64> products(ids.begin(), ids.end());
    // Only products some live purchase still holds are written: one whose
    // last receipt was deleted keeps the cost it had (an opening cost from
    // elsewhere is not wiped out).
    Query write(db, S("UPDATE Product SET CostMoving = :C WHERE Id = :Id"));
    // A product with no live purchase line left is absent from the replay and keeps its stored
    // cost.
    for (const auto& [product, cost] : replayMovingCost(db, products))
        write.bind(S("C"), cost).bind(S("Id"), product).exec();
}

} // namespace meridox::receipts
