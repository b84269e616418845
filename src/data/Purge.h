#pragma once
// Removing a cancelled document for good, from the search windows: its lines
// and delivery rows, then the header, in one transaction with an audit row.
#include <QString>

namespace meridox {

namespace db {
class Database;
} // namespace db

// Removes the header `id` of `headerTable` (e.g. "MrHd") when it is still
// there and cancelled (DelFlag "Y"), with the rows of the tables that hang
// on it, and writes the audit row (delete, `number`). False when the
// document is not there or not cancelled (another user changed it): nothing
// is removed. An error rolls everything back and reaches the caller.
bool purgeCancelledDocument(db::Database& db, const QString& headerTable, qint64 id, const QString& number);

} // namespace meridox
