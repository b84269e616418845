#pragma once
// The delivery schedule of an order (menu 101): for each product of the
// order, the dates and quantities its vendor is to deliver (ShipTable). The
// order's lines are listed; moving to one reads the schedule of its product,
// shared by every line of that product. The schedule's rows are saved
// together in one transaction; a row without a date or with a quantity of 0
// or less is refused, naming the row, and nothing is written.
#include "framework/document/Document.h"
#include "platform/db/DataSet.h"

namespace meridox::orders {

namespace text {
extern const QString ScheduleNoDate;     // a row without its delivery date
extern const QString ScheduleNoQuantity; // a quantity of 0 or less
} // namespace text

class ShipSchedule {
public:
    explicit ShipSchedule(db::Database& db);

    // QPoDt: id, product, productunits, code, thainame, quantity, unitname.
    db::DataSet& orderLines() { return m_lines; }
    // QShipTable: id, pohd, product, productunits, shipdate, quantity.
    db::DataSet& schedule() { return m_schedule; }
    qint64 orderId() const { return m_orderId; }

    // The order of that kind whose number, trimmed, is the typed one, with
    // its lines in line order. Not found: both lists closed, false.
    bool findOrder(const QString& number, const QString& poType);
    void close();
    // The schedule of the order line's product (unsaved rows are dropped).
    void showLine(int row);
    // A new schedule row of the current line's product and unit.
    void appendRow();

    // Writes the schedule's changes in one transaction; a refusal or an
    // error keeps the rows as they were typed.
    document::Result save();

    // The rows of products the order no longer holds, removed; run inside
    // the order's save and delete.
    static void dropLeftProducts(db::Database& db, qint64 orderId);

private:
    db::Database& m_db;
    db::DataSet m_lines;
    db::DataSet m_schedule;
    qint64 m_orderId = 0;
    int m_newRecordKey = -1;
};

} // namespace meridox::orders
