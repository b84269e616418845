#pragma once
// Clearing the back order of one order when its vendor will not deliver the
// rest: goods (menu 94) by lowering each line's outstanding quantity,
// services (menu 97) by ticking the lines whose unreceived amount is closed.
//
// What is cleared is kept apart from what receipts received (PoDt.ClearedQty,
// through the server procedure UpdatePoDt), so a later receipt or a re-saved
// order never reopens it. The save is one transaction: it moves the order's
// version (an order window still open on it is refused as stale), checks
// every typed figure again against what is open now (another user's receipt
// may have lowered it), clears, and writes one audit row per listed line.
#include "framework/document/Document.h"
#include "platform/db/DataSet.h"

namespace meridox::orders {

enum class ClearingKind { Goods, Services };

namespace text {
extern const QString ClearNotFound;  // "ไม่พบเลขที่เอกสาร :" + number
extern const QString ClearNoLines;   // "ไม่พบ รายการ สินค้าขาดรับ !"
extern const QString ClearAboveOpen; // "จำนวน สินค้าขาดรับ น้อยกว่า จำนวนที่กำหนด !"
extern const QString ClearBelowZero;
extern const QString ClearSaveQuestion; // "ต้องการ บันทึกข้อมูล ?"
} // namespace text

class BackOrderClearing {
public:
    BackOrderClearing(db::Database& db, ClearingKind kind);

    ClearingKind kind() const { return m_kind; }
    // QHd: Id, PoNo, PoDate, Name (the vendor), RowVersion.
    db::DataSet& header() { return m_header; }
    // QDt. Goods: Id, Code, ThaiName, Quantity (in smallest units), Received,
    // BackOrder (editable), TmpBkOrder (as read), ClearRemark (editable),
    // UnitName. Services: Clear (the tick), Id, Code, ThaiName, Total,
    // Received (amount of live receipts), BackOrder (the open amount),
    // ClearRemark, UnitName.
    db::DataSet& lines() { return m_lines; }
    bool isLoaded() const { return m_header.isOpen() && !m_header.isEmpty(); }

    enum class Loaded { Nothing, NotFound, NoLines, Lines };
    // The order of that kind whose number, trimmed, is the typed one, with
    // its lines that still have something open. An empty number does nothing.
    Loaded load(const QString& number, const QString& poType);
    void close();

    // The outstanding quantity typed on a goods line: between 0 and what was
    // open when read. Empty when it stands; otherwise the message, and the
    // figure read is put back.
    QString checkBackOrder(int row);

    // Asks, then clears in one transaction. Refusals and errors roll back and
    // leave what was typed.
    document::Result save();

private:
    void saveGoods(qint64 orderId, const QString& poNo);
    void saveServices(qint64 orderId, const QString& poNo);
    void clearLine(qint64 lineId, double quantity, const QVariant& remark);

    db::Database& m_db;
    ClearingKind m_kind;
    db::DataSet m_header;
    db::DataSet m_lines;
};

} // namespace meridox::orders
