#pragma once
// What a saved purchase document does to the company's stock and to what is
// owed to its vendor. A document's image is read from its stored rows (a
// deleted header holds nothing); a save or delete reads the image before
// and after its writes, inside its transaction, and posts the difference:
// stock by product, warehouse and year and by lot, in small units, and the
// vendor's payable balance. Goods lines move stock; service and expense
// lines do not. A rollback undoes all of it with the document.
#include "platform/db/Database.h"

#include <QList>
#include <QString>
#include <map>
#include <vector>
#include <tuple>

namespace meridox::receipts {

// The tables of a document kind that posts.
struct PostingTables {
    QString header;        // MrHd
    QString line;          // MrDt
    QString link;          // MrHd: the line column holding the header id
    QString date;          // MrDate
    bool payable = false;  // a receipt on credit is owed to the vendor
};

struct StockImage {
    // (product, warehouse, year) -> small units
    std::map<std::tuple<qint64, qint64, int>, double> products;
    // (product, lot, warehouse, year) -> small units
    std::map<std::tuple<qint64, qint64, qint64, int>, double> lots;
    // (vendor, year) -> Total x Rate
    std::map<std::tuple<qint64, int>, double> payable;
};

// The image of the stored document `headerId` as it stands in the database.
StockImage readStockImage(db::Database& db, const PostingTables& tables, qint64 headerId);
// Posts after - before: every balance moves by the difference only.
void postStock(db::Database& db, const StockImage& before, const StockImage& after);

// The moving-average cost (Product.CostMoving) of the goods either image
// holds, replayed in date order over every live receipt and cash purchase:
// each line adds its pieces (quantity x fraction) at its cost basis, its
// cost share plus its delivery cost, Laotax and excise tax, times the rate.
void postMovingCost(db::Database& db, const StockImage& before, const StockImage& after);
// The moving-average cost of `products` (every purchased product when
// empty) replayed from the live purchases, by product id.
std::map<qint64, double> replayMovingCost(db::Database& db, const QList<qint64>& products = {});

// The moving average of a product from its purchases in date order: pieces
// and their value (main currency), as a pure step for the tests.
struct CostStep {
    double pieces = 0;
    double value = 0;
};
double movingAverage(const std::vector<CostStep>& steps);

} // namespace meridox::receipts
