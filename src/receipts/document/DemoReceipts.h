#pragma once
// The demo company's goods receipts, made through the receipt's own save so
// that the orders, stock, costs and what is owed to the vendor hold exactly
// what the documents say: half of the first two lines of POyy00000002, and
// all of POyy00000003. The server tool's demo command runs it after the orders.
#include "platform/db/ServerName.h"

#include <QDate>

namespace meridox::receipts {

void seedDemoReceipts(const db::ServerName& server, QDate today);

} // namespace meridox::receipts
