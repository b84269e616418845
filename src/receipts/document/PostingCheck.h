#pragma once
// Recomputes from the purchase documents what their saves and deletes keep
// elsewhere, and lists every figure that differs: the purchases' part of
// stock by warehouse and by lot, of what is owed to each vendor, the
// moving-average cost, the ledger vouchers (when the company makes them),
// the order lines' received quantities and the serial pieces on hand; and
// lines with a product but no quantity or amount.
// Opening balances and other modules' movements share the stock and payable
// balances; only the part the purchases posted is checked there.
#include "platform/db/Database.h"

#include <QString>
#include <vector>

namespace meridox::receipts {

struct PostingDifference {
    QString area;     // stock, lot, owed, cost, voucher, order, serial, line
    QString subject;  // what, by code: "P0001 WH01 2026"
    QString stored;   // as the database holds it
    QString expected; // as the documents say
};

std::vector<PostingDifference> checkPostings(db::Database& db);

} // namespace meridox::receipts
