#pragma once
// The demonstration server: a configuration database and the company DEMO
// with Thai masters, users, rights and numbering series; and the large
// company LARGE used by the benchmarks.
#include "platform/db/ServerName.h"
#include "server/schema/Schema.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

namespace meridox::db {
class Database;
}

namespace meridox::server {

// The menu numbers this module answers, with their Thai captions.
const std::vector<std::pair<int, QString>>& menuCaptions();

// Creates VANTEL_CONFIG and DEMO on the server. Refuses, with a message
// naming it, when either database already exists.
void createDemoServer(const db::ServerName& server, QDate today = QDate::currentDate());

// Creates the configuration database (when missing) and the company LARGE
// with `products` products, `vendors` vendors and `warehouses` warehouses.
void createLargeCompany(const db::ServerName& server, int products = 100000, int vendors = 2000, int warehouses = 20,
                        QDate today = QDate::currentDate());

// Fills a fresh configuration database: company rows are added per company.
void seedConfigDatabase(db::Database& cfg);
void registerCompany(db::Database& cfg, int companyId, const QString& code, const QString& databaseName,
                     const QString& thaiName, int runYear);
// Requisitions of the demo company in each state: awaiting approval, approved,
// taken up by an order, cleared and cancelled (RQyy90000001 to 5, and the order
// POyy90000001, numbers far above what the series draw, which are left as they
// are). The server tool's demo has them.
void seedDemoRequisitions(db::Database& company, QDate today);
// Fills a fresh company database with the demo masters for `today`.
void seedDemoCompany(db::Database& company, QDate today);

// Adds to the demo company DEMO what a buyer finds on the first day: the
// receiving warehouses of direct and distribution-centre deliveries, approved
// requisitions (one still to order), and purchase orders: open ones
// (POyy00000002 and 3 are then received in part and in full by the tool's
// seedDemoReceipts) and a cancelled one. The tool's demo command runs it
// after createDemoServer; test servers start without documents.
void seedDemoOrders(const db::ServerName& server, QDate today = QDate::currentDate());
// Orders of the demo company waiting for check-in at the receiving branch
// (menu 324), approved and addressed to HQ: POyy80000001 with nothing
// confirmed (goods), 2 with its prices confirmed (all kinds), 3 with prices
// and delivery cost confirmed (goods, delivery cost 50).
void seedDemoCheckIns(const db::ServerName& server, QDate today = QDate::currentDate());

// The order's follow-up in the demo: a service order to close (menu 97), the
// open order's own delivery place and delivery schedule (menu 101). Run by the
// tool's demo command after the demo's receipts.
void seedDemoFollowUp(const db::ServerName& server, QDate today = QDate::currentDate());

// Gathers the planner's statistics, so look-ups use their indexes from the
// first query. A database stamped as brought up to `scripts` stays so (the
// embedded engine counts gathering statistics as a schema change).
void analyse(db::Database& db, const std::vector<schema::UpgradeScript>& scripts);

// INSERT of one row; column names come from the program, values are bound.
void insertRow(db::Database& db, const QString& table, const std::vector<std::pair<QString, QVariant>>& values);

} // namespace meridox::server
