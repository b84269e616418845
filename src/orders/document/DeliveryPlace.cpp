/*
 * Holds one delivery-place row per order in a dataset that has a row once opened: the stored
 * PoShip row or an appended blank one. m_used says whether the order keeps its own place. open and
 * copyFrom set it from whether a row was found, takeVendor fills the row from the vendor only
 * while it is off, and write updates or inserts the row when it is on and deletes it when off.
 * After open and copyFrom the shown callback, when set, is called.
 */
#include "orders/document/DeliveryPlace.h"

#include "platform/db/Query.h"

namespace meridox::orders {

using db::Query;

namespace {

QString S(const char* s)
{
    return QString::fromUtf8(s);
}

// The columns of the row besides its order.
const char* const kColumns[] = {"ShipAddr1", "ShipAddr2", "ShipAddr3", "Province", "ZipCode", "PhoneNo", "FaxNo"};

} // namespace

namespace text {
const QString NoShipProvince = S("ยังไม่กำหนด Provice Ship");
} // namespace text

DeliveryPlace::DeliveryPlace(db::Database& db) : m_db(db), m_row(db)
{
    m_row.setName(S("QShip"));
    m_row.setSql(S("SELECT PoHd, ShipAddr1, ShipAddr2, ShipAddr3, Province, ZipCode, PhoneNo, FaxNo FROM PoShip "
                   "WHERE PoHd = :GetHdId"));
}

void DeliveryPlace::open(qint64 orderId)
{
    m_row.close();
    m_row.bind(S("GetHdId"), orderId);
    m_row.open();
    m_used = !m_row.isEmpty();
    // A blank row is appended so row 0 always exists to edit and to read in check and write.
    if (m_row.isEmpty())
        m_row.append();
    m_row.first();
    if (shown)
        shown();
}

void DeliveryPlace::takeVendor(qint64 vendorId)
{
    // A kept own place is never overwritten by the vendor's address.
    if (m_used || m_row.isEmpty())
        return;
    Query v(m_db, S("SELECT ShipAddr1, ShipAddr2, ShipAddr3, ShipProvince, ShipPhone FROM Vendor WHERE Id = :Id"));
    v.bind(S("Id"), vendorId).open();
    if (v.isEmpty())
        return;
    db::UpdateBatch batch(m_row);
    for (const char* c : {"ShipAddr1", "ShipAddr2", "ShipAddr3"})
        m_row.setField(0, S(c), v.field(S(c)).variant());
    // The vendor's ShipProvince and ShipPhone go to Province and PhoneNo; ZipCode and FaxNo keep
    // what they held.
    m_row.setField(0, S("Province"), v.field(S("ShipProvince")).variant());
    m_row.setField(0, S("PhoneNo"), v.field(S("ShipPhone")).variant());
}

void DeliveryPlace::copyFrom(qint64 sourceOrderId)
{
    if (m_row.isEmpty())
        m_row.append();
    // The row's own SQL is reused, bound to the source order's id.
    Query src(m_db, m_row.query().sql());
    src.bind(S("GetHdId"), sourceOrderId).open();
    m_used = !src.isEmpty();
    db::UpdateBatch batch(m_row);
    for (const char* c : kColumns)
        m_row.setField(0, S(c), src.isEmpty() ? QVariant() : src.field(S(c)).variant());
    if (shown)
        shown();
}

std::optional<document::Refusal> DeliveryPlace::check() const
{
    // Checked only when the box is on; a province that reads as 0 refuses on the Province field.
    if (m_used && (m_row.isEmpty() || m_row.field(0, S("Province")).asInteger() == 0))
        return document::Refusal{text::NoShipProvince, S("Province")};
    return std::nullopt;
}

void DeliveryPlace::write(qint64 orderId)
{
    if (!m_used) {
        Query(m_db, S("DELETE FROM PoShip WHERE PoHd = :Hd")).bind(S("Hd"), orderId).exec();
        return;
    }
    QStringList sets, names{S("PoHd")}, params{S(":PoHd")};
    for (const char* c : kColumns) {
        sets << S("%1 = :%1").arg(S(c));
        names << S(c);
        params << S(":") + S(c);
    }
    const auto bindAll = [&](Query& q) -> Query& {
        q.bind(S("PoHd"), orderId);
        for (const char* c : kColumns)
            q.bind(S(c), m_row.field(0, S(c)).variant());
        return q;
    };
    Query update(m_db, S("UPDATE PoShip SET %1 WHERE PoHd = :PoHd").arg(sets.join(S(", "))));
    // Update first; when it touches no row, the row is inserted with its PoHd.
    if (bindAll(update).exec() == 0) {
        Query insert(m_db, S("INSERT INTO PoShip (%1) VALUES (%2)").arg(names.join(S(", ")), params.join(S(", "))));
        bindAll(insert).exec();
    }
}

} // namespace meridox::orders
