/*
 * Keeps the delivery schedule of one order. findOrder finds the order header by its trimmed number
 * and kind and opens its lines (QPoDt). showLine moves to one line and opens the ShipTable rows of
 * that line's product, so every line of the same product shows and edits one shared schedule. New
 * schedule rows take their order, product and unit from the current line through the onNewRecord
 * hook, so showLine must have positioned the lines first. save checks every row before anything is
 * written, then applies all changes in one transaction and restores the typed rows if that fails.
 * dropLeftProducts is a static cleanup that the order's own save and delete call.
 */
#include "orders/document/ShipSchedule.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/os/Errors.h"

namespace meridox::orders {

using db::Query;

namespace {
QString S(const char* s)
{
    return QString::fromUtf8(s);
}
} // namespace

namespace text {
const QString ScheduleNoDate = S("ยังไม่ได้ป้อน วันที่ส่ง !");
const QString ScheduleNoQuantity = S("จำนวนส่ง ต้องมากกว่า 0 !");
} // namespace text

ShipSchedule::ShipSchedule(db::Database& db) : m_db(db), m_lines(db), m_schedule(db)
{
    m_lines.setName(S("QPoDt"));
    m_lines.setSql(S("SELECT d.id, d.product, d.productunits, p.code, p.thainame, d.quantity, u.unitname FROM PoDt d "
                     "LEFT JOIN Product p ON p.Id = d.Product LEFT JOIN ProductUnits u ON u.Id = d.ProductUnits "
                     "WHERE d.PoHd = :getid ORDER BY d.PoRecNo, d.Id"));
    m_schedule.setName(S("QShipTable"));
    m_schedule.setSql(S("SELECT id, pohd, product, productunits, shipdate, quantity FROM ShipTable "
                        "WHERE pohd = :getid AND product = :pid ORDER BY shipdate, id"));
    m_schedule.setUpdateTable(S("ShipTable"),
                              {S("id"), S("pohd"), S("product"), S("productunits"), S("shipdate"), S("quantity")});
    m_schedule.setIdentityField(S("id"));
    // Fills each appended row from the current order line. When no line is current (the lines are
    // closed, or recNo is -1), the row is left unfilled.
    m_newRecordKey = m_schedule.onNewRecord.connect([this] {
        const int line = m_lines.recNo();
        const int row = m_schedule.recNo();
        if (line < 0 || line >= m_lines.recordCount() || row < 0)
            return;
        m_schedule.setField(row, S("pohd"), m_orderId);
        m_schedule.setField(row, S("product"), m_lines.field(line, S("product")).variant());
        m_schedule.setField(row, S("productunits"), m_lines.field(line, S("productunits")).variant());
    });
}

void ShipSchedule::close()
{
    m_schedule.close();
    m_lines.close();
    m_orderId = 0;
}

bool ShipSchedule::findOrder(const QString& number, const QString& poType)
{
    // Closing first means a failed search leaves both lists closed and m_orderId at 0.
    close();
    // When several headers share the trimmed number and kind, ORDER BY id makes the lowest id the
    // one taken.
    Query hd(m_db, S("SELECT id FROM pohd WHERE TRIM(pono) = :getno AND potype = :dtype ORDER BY id"));
    hd.bind(S("getno"), number.trimmed()).bind(S("dtype"), poType).open();
    // An empty typed number is refused even if a header with a blank number matched, since the
    // trimmed blank would equal it.
    if (number.trimmed().isEmpty() || hd.isEmpty())
        return false;
    m_orderId = hd.field(S("id")).asInteger();
    m_lines.bind(S("getid"), m_orderId);
    m_lines.open();
    return true;
}

void ShipSchedule::showLine(int row)
{
    // Closing first drops any unsaved rows of the previous product. An out-of-range row leaves the
    // schedule closed, so appendRow then does nothing.
    m_schedule.close();
    if (row < 0 || row >= m_lines.recordCount())
        return;
    // The onNewRecord hook reads m_lines.recNo(), so the line must be made current before rows are
    // appended.
    m_lines.setRecNo(row);
    m_schedule.bind(S("getid"), m_orderId).bind(S("pid"), m_lines.field(row, S("product")).variant());
    m_schedule.open();
}

void ShipSchedule::appendRow()
{
    if (m_schedule.isOpen())
        m_schedule.append();
}

document::Result ShipSchedule::save()
{
    document::Result result;
    if (!m_schedule.isOpen())
        return result;
    // The first failing row refuses the whole save. For example, a quantity of 0 in row 2 gives
    // the quantity text + "\r0", the field "quantity" and row 2.
    for (int r = 0; r < m_schedule.recordCount(); ++r) {
        if (m_schedule.field(r, S("shipdate")).isNull()) {
            result.outcome = document::Result::Refused;
            result.refusal = {text::ScheduleNoDate, S("shipdate"), r};
            return result;
        }
        const double quantity = m_schedule.field(r, S("quantity")).asFloat();
        if (quantity <= 0) {
            result.outcome = document::Result::Refused;
            result.refusal = {text::ScheduleNoQuantity + S("\r") + QString::number(quantity), S("quantity"), r};
            return result;
        }
    }
    // The snapshot keeps the typed rows if the write fails. commitUpdates runs only after the
    // commit, so pending changes are cleared only once the database holds them.
    const db::DataSet::Snapshot before = m_schedule.snapshot();
    try {
        db::Transaction t(m_db);
        m_schedule.applyUpdates();
        t.commit();
        m_schedule.commitUpdates();
        result.outcome = document::Result::Done;
    } catch (const Error& e) {
        m_schedule.restore(before);
        result.outcome = document::Result::Failed;
        result.error = e.message();
    } catch (const std::exception& e) {
        m_schedule.restore(before);
        result.outcome = document::Result::Failed;
        result.error = QString::fromLocal8Bit(e.what());
    }
    return result;
}

void ShipSchedule::dropLeftProducts(db::Database& db, qint64 orderId)
{
    // Rows with a NULL product go too. The subquery filters out NULL products because NOT IN
    // against a list holding NULL would match no row. The one :Id name serves both uses.
    Query(db,
          S("DELETE FROM ShipTable WHERE pohd = :Id AND (product IS NULL OR product NOT IN "
            "(SELECT Product FROM PoDt WHERE PoHd = :Id AND Product IS NOT NULL))"))
        .bind(S("Id"), orderId)
        .exec();
}

} // namespace meridox::orders
