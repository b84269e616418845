#pragma once
// The databases beyond the company's own that some windows read: the
// distribution centre's ("NORLA", on the same server) and the head office's
// (Config.MainServerIP and Config.MainDbName). Each is a named connection of
// its own; no statement joins two databases.
#include "platform/db/ServerName.h"

#include <QString>

namespace meridox {

namespace db {
class Database;
} // namespace db

// The connection to the distribution centre's database on the company's
// server ("DBNorla"); nullptr when the server has no such database.
db::Database* distributionCentreDatabase();
// What the user reads when a window needs a database the installation lacks.
QString missingDatabaseText(const QString& databaseName);

// Where the head office's database is: Config.MainServerIP names the server
// (a host of the company's kind of server, or a whole server name) and
// Config.MainDbName the database. Empty database name: no head office.
struct HeadOfficeAddress {
    db::ServerName server;
    QString database;
};
HeadOfficeAddress headOfficeAddress();

// Whether the head office answers an echo (1000 ms, up to `tries` tries).
bool headOfficeAnswers(const HeadOfficeAddress& address, int tries);

// The connection to the head office ("DBHead"), made afresh: first the echo
// (4 tries), then the connection with a short bound. nullptr when the office
// does not answer or the connection fails; the failure goes to the
// application log, and nothing is shown.
db::Database* connectHeadOffice();

// Copies the head office's customer `code` into the company database in one
// transaction: the province (a Misc row of group CITY) and the customer are
// inserted when missing; an existing customer is updated but keeps its own
// head code, vendor link and bar code id. False when the office has no such
// customer.
bool copyCustomerFromHeadOffice(db::Database& head, const QString& code);

} // namespace meridox
