#pragma once
// The server procedures, registered by name so the db layer can call them
// like stored procedures on either engine.
#include <QDateTime>
#include <optional>

namespace meridox::db {
class Database;
}

namespace meridox::server {

// Registers every procedure of the configuration and company databases.
// Idempotent; called once at start-up and by the test fixtures.
void registerProcedures();

// An order's Clear follows its lines: "Y" when none is open any more, "P"
// when some line is closed or something was received, else "N". Run by the
// writers of order lines (receipts, back-order clearing) inside their
// transaction. The order's version moves, so a window holding the order
// refuses its later save as stale.
void updateOrderClear(db::Database& db, qint64 orderId);

// The server clock ("ServerTime"): PostgreSQL's localtimestamp, or the local
// clock on the embedded server. A fixture may pin it (also through the
// environment variable MERIDOX_SERVER_TIME, ISO date-time) so date rules are testable.
void pinServerTime(std::optional<QDateTime> at);
QDateTime serverTime(db::Database& db);
// The date a new server is made for: the pinned time's, else this machine's.
QDate serverToday();

// The number of series `code` for `year`: the document number text. Kept
// apart so the number format is stated once.
QString formatDocumentNumber(const QString& prefix, qint64 lastNo, int documentLength);

} // namespace meridox::server
