#include "receipts/document/StockPosting.h"

#include "data/U_DM.h"
#include "platform/db/Query.h"

#include <cmath>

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
    std::map<Key, double> d = after;
    for (const auto& [key, value] : before)
        d[key] -= value;
    for (auto it = d.begin(); it != d.end();)
        it = std::abs(it->second) < kEpsilon ? d.erase(it) : std::next(it);
    return d;
}

} // namespace

StockImage readStockImage(db::Database& db, const PostingTables& t, qint64 headerId)
{
    StockImage image;
    Query lines(db, S("SELECT d.Product, d.Warehouse, d.LotNo, d.Quantity * d.Fraction AS Base, h.%1 AS DocDate "
                      "FROM %2 d JOIN %3 h ON h.Id = d.%4 JOIN Product p ON p.Id = d.Product "
                      "WHERE h.Id = :Id AND COALESCE(h.DelFlag, 'N') <> 'Y' AND d.Warehouse > 0 "
                      "AND COALESCE(p.ProductType, 'P') NOT IN ('S', 'M')")
                        .arg(t.date, t.line, t.header, t.link));
    lines.bind(S("Id"), headerId).open();
    for (int r = 0; r < lines.recordCount(); ++r) {
        const qint64 product = lines.field(r, S("Product")).asInteger();
        const qint64 warehouse = lines.field(r, S("Warehouse")).asInteger();
        const int year = lines.field(r, S("DocDate")).asDate().year();
        const double base = lines.field(r, S("Base")).asFloat();
        image.products[{product, warehouse, year}] += base;
        if (const qint64 lot = lines.field(r, S("LotNo")).asInteger(); lot > 0)
            image.lots[{product, lot, warehouse, year}] += base;
    }
    if (t.payable) {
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
        Query up(db, S("INSERT INTO ProductOnHand (product, warehouse, balanceyear, quantity) VALUES (:P, :W, :Y, :Q) "
                       "ON CONFLICT (product, warehouse, balanceyear) "
                       "DO UPDATE SET quantity = COALESCE(ProductOnHand.quantity, 0) + excluded.quantity"));
        for (const auto& [key, quantity] : products) {
            const auto& [product, warehouse, year] = key;
            up.bind(S("P"), product).bind(S("W"), warehouse).bind(S("Y"), year).bind(S("Q"), quantity).exec();
        }
    }
    const auto lots = difference(before.lots, after.lots);
    if (!lots.empty()) {
        Query up(db, S("INSERT INTO LotOnHand (Product, LotNo, Warehouse, BalanceYear, Quantity) VALUES (:P, :L, :W, :Y, :Q) "
                       "ON CONFLICT (Product, LotNo, Warehouse, BalanceYear) "
                       "DO UPDATE SET Quantity = COALESCE(LotOnHand.Quantity, 0) + excluded.Quantity"));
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
                        "MainCurrencyAmount = COALESCE(MainCurrencyAmount, 0) + :A "
                        "WHERE Id = (SELECT MIN(Id) FROM VendorBalance WHERE Vendor = :V AND BalanceYear = :Y)"));
        Query make(db, S("INSERT INTO VendorBalance (Vendor, BalanceYear, Balance, ChqDue, ChqRtd, CurrencyId, "
                         "MainCurrencyAmount) VALUES (:V, :Y, :A, 0, 0, :C, :A)"));
        for (const auto& [key, amount] : payable) {
            const auto& [vendor, year] = key;
            if (add.bind(S("A"), amount).bind(S("V"), vendor).bind(S("Y"), year).exec() == 0) {
                const int main = TDM::instance().MainCurrencyId;
                make.bind(S("V"), vendor).bind(S("Y"), year).bind(S("A"), amount);
                make.bind(S("C"), main > 0 ? QVariant(main) : QVariant()).exec();
            }
        }
    }
}

} // namespace meridox::receipts
