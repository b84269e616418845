#pragma once
// The order's own delivery place (PoShip, one row per order): read with the
// order, checked and replaced or removed inside the order's save, copied by
// Copy, kept by Delete. While the own-address box is off the row follows the
// vendor's delivery address and nothing is stored.
#include "framework/document/DocumentKind.h"
#include "platform/db/DataSet.h"

#include <functional>
#include <optional>

namespace meridox::orders {

namespace text {
extern const QString NoShipProvince; // "ยังไม่กำหนด Provice Ship"
} // namespace text

class DeliveryPlace {
public:
    explicit DeliveryPlace(db::Database& db);

    // QShip: the order's row, or one empty row to type into.
    db::DataSet& row() { return m_row; }
    // The own-address box ("ส่งสินค้าตามที่อยู่ด้านล่าง").
    bool used() const { return m_used; }
    void setUsed(bool on) { m_used = on; }

    // The row of the order (none: an empty one, the box off).
    void open(qint64 orderId);
    // The vendor's delivery address, while the box is off.
    void takeVendor(qint64 vendorId);
    // Copy: the source order's row, all but its order; the box as it was there.
    void copyFrom(qint64 sourceOrderId);
    // Before the save question: a kept row needs its province.
    std::optional<document::Refusal> check() const;
    // Inside the order's transaction: the row inserted or replaced, or the
    // stored one removed when the box is off.
    void write(qint64 orderId);

    // Told after the row was read or copied (the window's button colour).
    std::function<void()> shown;

private:
    db::Database& m_db;
    db::DataSet m_row;
    bool m_used = false;
};

} // namespace meridox::orders
