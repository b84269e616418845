#pragma once
// The goods receipt on credit without a window: the receipt header (MrHd) and
// its lines (MrDt) on the shared document pipeline, with what only the
// receipt adds as data of its DocumentKind: the save checks in order, the
// period lock, the cost share of each line, the serial rows, and the order
// fulfilment (what the saved or deleted receipt gives to or takes from its
// order lines, inside the same transaction). Beside it the rules of the
// lines: taking an order's open lines, picking single order lines, products
// by own code, bar code and vendor code, units, warehouses, quantities held
// to what the order still owes, measures, lots and serial numbers.
//
// Every text it shows goes through the Dialogs service and never while a
// transaction is open; the window adds only widgets and focus.
#include "framework/arithmetic/DocumentCalculator.h"
#include "framework/document/PurchaseDocument.h"

#include <QHash>
#include <QSet>
#include <memory>
#include <optional>

namespace meridox::receipts {

struct StockImage;
struct PostingTables;
struct VoucherTables;

// The column names of the two kinds of purchase this class keeps: the
// receipt on credit (MrHd/MrDt) and the cash purchase (PcHd/PcDt), whose
// tables have the same columns under their own names.
struct ReceiptNames {
    QString header, line;  // MrHd, MrDt; the line's header column has the header table's name
    QString number, date, type, taxNo, taxDate, printTaxDate, recNo;
    QString prefix;        // numbering: "MR", "PC"
    QString book;          // journal of the ledger voucher
    bool onCredit;         // a receipt on credit: order, due date, paid state, the vendor owed
};
const ReceiptNames& receiptNames(const QString& purchaseKind);
// Where a kind's postings and ledger voucher read the document.
PostingTables postingTablesOf(const ReceiptNames& names);
VoucherTables voucherTablesOf(const ReceiptNames& names);

// How the menu opened the receipt window.
struct ReceiptMode {
    QString PurchaseKind = QStringLiteral("D"); // D receipt on credit, C cash purchase
    QString DocKind = QStringLiteral("P");     // P, S, M, A or B
    QString DocPrefix = QStringLiteral("MR-P"); // print form code
    bool ShowMeasure = false;
    bool MeasureByWeight = false;
    QString MeasureLabel;
    bool RequireProject = false;
    bool ShowPrices = false;
    // Kinds P and A keep a warehouse per line and show the header warehouse.
    bool goodsKind() const { return DocKind == u"P" || DocKind == u"A"; }
};

// The texts the receipt shows (the window and the tests use the same).
namespace text {
extern const QString NoVendor;          // "ยังไม่ได้ป้อนรหัสเจ้าหนี้"
extern const QString NoRate;            // "ยังไม่ได้กำหนด อัตราแลกเปลี่ยน"
extern const QString NoProject;         // "ยังไม่ได้ป้อนรหัสโครงการ"
extern const QString NoOrder;           // "ท่านยังไม่ได้ป้อนเลขที่ PO"
extern const QString NoLot;             // "ยังไม่กำหนด Lot"
extern const QString Incomplete;        // "บันทึกข้อมูลไม่ครบถ้วน !"
extern const QString NoJob;             // "ไม่ได้ป้อนรหัสงานในรายการซื้อ !!!!!"
extern const QString Paid;              // "เอกสารใบนี้จ่ายเงินแล้ว ไม่สามารถแก้ไขได้"
extern const QString PartlyPaid;        // "เอกสารใบนี้จ่ายเงินบางส่วนแล้ว ไม่สามารถแก้ไขได้"
extern const QString Deleted;           // "เอกสารถูกยกเลิกแล้ว"
extern const QString OrderNotApproved;  // "PO ใบนี้ยังไม่ได้ อนุมัติ"
extern const QString OrderNotCheckedIn; // "PO ใบนี้ยังไม่ได้ Check IN !!"
extern const QString OrderAfterReceipt; // "วันที่ใน PO ต้องน้อยกว่าวันที่รับของ"
extern const QString EnterOrderFirst;   // "กรุณาป้อนเลขใบสั่งซื้อ ..."
extern const QString GridNoVendor;      // "ไม่ได้ระบุผู้จำหน่าย"
extern const QString OverOrder;         // "ไม่สามารถรับเกิน Purchase Order ได้"
extern const QString NegativeQuantity;  // "ไม่สามารถป้อนจำนวน ติดลบได้ !!"
extern const QString SerialSold;        // "Serial นี้ถูกขายออกไปเรียบร้อยแล้ว ไม่สมารถแก้ไข หรือ ลบรายการนี้ได้ !"
extern const QString SerialSoldDelete;  // "Serial นี้ถูกขายออกไปเรียบร้อยแล้ว ไม่สามารถแก้ไข หรือ ลบรายการนี้ได้ !"
extern const QString SerialInStock;     // "SerialNo นี้เคยรับเข้ามาแล้ว"
extern const QString SerialTwice;       // "มีการเรียก Serial ซ้ำ ในเอกสารนี้"
extern const QString DuplicateTaxNo;    // "พบเลขที่ใบกำกับซ้ำกับใบอื่นยืนยันใช้เลขที่นี้ ?"
extern const QString BadDate;           // "วันที่ ไม่ถูกต้อง !!"
extern const QString BadReportYear;     // "ป้อนปีที่ยื่นผิดพลาด !!"
extern const QString BadReportDate;     // "ป้อนวันที่รายงานภาษี ไม่ถูกต้อง !!"
extern const QString ClosedProject;     // "ไม่สามารถอ้างโครงการที่ปิดแล้วได้"
extern const QString KwtVendorOnly;     // "User นี้เลือกได้เฉพาะรหัสเจ้าหนี้ที่นำหน้าด้วย Z เท่านั้น"
extern const QString KwtProductOnly;    // "User นี้เลือกได้เฉพาะรหัสสินค้ากลุ่มบัญชี 0 เท่านั้น"
extern const QString NoLastPrice;       // "ไม่พบราคาซื้อล่าสุด จากทุกผู้ขาย"
extern const QString NoLastPriceVendor; // "ไม่พบราคาซื้อล่าสุด ของผู้ขายรายนี้"
extern const QString CostDateWarning;   // two lines: the date affects calculated costs
extern const QString TaxDatesFollow;    // two lines: tax dates follow the receipt date
QString orderNotFound(const QString& orderNo); // not among the open orders of the window's kind
QString orderHasNoOpenLine(const QString& orderNo);
QString paidBy(const QString& paymentNo, const QDate& date);
QString lineIncomplete(const QString& productName);
QString noSerial(const QString& productName);
QString referredBy(const QString& documents);
QString currentBalance(double quantity);
// The over-receipt refusal at save when another user's receipt took what
// this one counted on: the order line, what it still owes now and what this
// receipt asks of it, in the unit of the receipt's line.
QString overOrderMeanwhile(const QString& orderNo, const QString& productCode, double owed, double asked,
                           const QString& unit);
} // namespace text

class GoodsReceipt : public document::PurchaseDocument {
public:
    GoodsReceipt(db::Database& db, ReceiptMode mode);
    ~GoodsReceipt() override;

    const ReceiptMode& mode() const { return m_mode; }
    // The print form code: DocPrefix, with "-NOPRICE" when prices are hidden.
    QString printCode() const;
    // The numbering series of a subtype and date: "MR-" + SubType, or
    // "MR" + month + "-" + SubType when the subtype numbers by month.
    static QString seriesFor(const QString& subType, const QDate& date, const QString& prefix = QStringLiteral("MR"));
    // The subtypes with a receipt series this year ("code", "code = description").
    static QList<QPair<QString, QString>> subTypes(const QString& prefix = QStringLiteral("MR"));
    // The column names in force (the receipt's or the cash purchase's).
    const ReceiptNames& n() const { return receiptNames(m_mode.PurchaseKind); }

    // A new, empty receipt dated by the server with its defaults.
    void startNew() override;
    // The stored receipt of the number (trimmed and padded to the series'
    // length), or the number taken for a new one; returns whether one was stored.
    bool load(const QString& typedNumber) override;
    // load(), then the stored receipt calculated as the arithmetic shows it.
    bool open(const QString& typedNumber);
    // What the state of the opened receipt tells the user, in order: paid or
    // partly paid (with the payment that refers to it), deleted, posted.
    QStringList openMessages() const;

    // ---- header
    // A vendor chosen on a new receipt: VAT, currency, Price_IE, credit days.
    // False (after telling the user) when the KWT customer user may not take it.
    bool setVendor(qint64 vendorId);
    // Credit days typed: the due date follows the receipt date.
    void dueDaysChanged();
    // The receipt date left: the series again, tax dates follow, the cost warning.
    void dateLeft();
    // Tax-invoice number left: true when kept (unique, or the user confirmed a duplicate).
    bool taxNumberLeft();
    // A date must pass the year check; false after telling the user (the date is reset to today).
    bool checkDueOrTaxDate(const QString& column);
    // The report date: not before the tax date or the receipt date.
    bool checkReportDate();
    // A header project chosen: a closed one is refused on a new receipt.
    bool projectChosen(qint64 projectId);

    // ---- the order
    // Takes the order's open lines in place of the receipt's lines, with its
    // commercial header values. False when refused (the user was told, the
    // order number is cleared where the rule says so).
    bool chooseOrder(const QString& orderNo);
    // The order lines of one vendor's orders may be picked one at a time
    // (kinds S, M and B): fills `row` (and, for a serial product, as many
    // lines more as whole pieces are outstanding).
    void pickOrderLine(int row, qint64 orderLineId);
    // Why the lines cannot be entered yet (order on a receipt on credit, vendor).
    std::optional<document::Refusal> lineEntryRefusal() const override;

    // ---- lines
    // Own product code, bar code and vendor code typed on a free line.
    void assignProduct(int row, const QString& code, qint64 unitId = 0);
    void assignBarCode(int row, const QString& barCode);
    void assignVendorCode(int row, const QString& purchaseCode);
    // A typed unit name; an unknown one puts back the unit the line had.
    void assignUnit(int row, const QString& unitName);
    // A typed quantity: refused (false, told) above what the order still owes
    // across the document's lines of the same order line, or below 0 on an
    // order line; the quantity is then set back.
    bool setQuantity(int row, double quantity);
    // A typed measure (area or weight). An area of an area-priced product
    // becomes whole pieces, held to what the order still owes as a typed
    // quantity is: false (told) when refused, the pieces then set back.
    bool setMeasure(int row, double measure);
    // A typed lot code (KWT creates an unknown one); false when not found or expired.
    bool assignLot(int row, const QString& code);
    // A typed serial on a serial-controlled line, with the in-stock, sold and
    // twice-in-this-receipt rules.
    void assignSerial(int row, const QString& serial);
    // Deletes a line unless its serial was sold; false (told) when refused.
    bool deleteLine(int row);
    // The latest receipt price of the line's unit, of any vendor or of this
    // one; empty (after telling the user) when none.
    std::optional<double> lastPrice(int row, bool thisVendorOnly) const;
    std::unique_ptr<arithmetic::DocumentCalculator> makeCalculator() const;

    // What the order line still owes in this line's unit (its back order plus
    // what this receipt holds of it as stored); empty for a free line.
    std::optional<double> stillOwed(int row) const;

private:
    static document::DocumentKind receiptKind(const ReceiptMode& mode);
    void defaults();
    qint64 vendor() const;
    std::optional<document::Refusal> checkComplete();
    std::optional<document::Refusal> checkBeforeSave();
    void lookupPrice(int row);
    // The one rule for the quantity of a line received against an order, typed
    // or from the measure: not below 0, not above what the order still owes.
    // Refused: the user is told and the quantity to fall back to is returned.
    std::optional<double> refusedAgainstOrder(int row, double quantity);
    // The quantity, and the area of an area-priced product with it.
    void putQuantity(int row, double quantity);
    void clearLineProduct(int row);
    void appendOrderLine(const db::Query& orderLine, const QString& orderNo);
    void fillFromOrderLine(int row, const db::Query& orderLine, int index, const QString& orderNo);
    bool kwtCustomerUser() const;
    // Inside the transaction.
    void readStoredImage(document::WriteContext& ctx);
    void prepareSerials();
    void stampLine(document::WriteContext& ctx, int row);
    void writeSerial(document::WriteContext& ctx, int row);
    void releaseSerials(document::WriteContext& ctx);
    void fulfilOrders(document::WriteContext& ctx, bool deleting);
    [[noreturn]] void refuseOverOrder(document::WriteContext& ctx, qint64 orderLine, qint64 order, double owed,
                                      double asked);

    ReceiptMode m_mode;
    // What the stored receipt held of each order line (base units), read
    // inside the transaction before it is rewritten.
    QHash<qint64, double> m_storedByOrderLine;
    QSet<qint64> m_storedSerials;
    struct SerialStatements;
    std::unique_ptr<SerialStatements> m_serials;
    // What the stored receipt held in stock and owed, read inside the transaction.
    std::unique_ptr<StockImage> m_stockBefore;
    PostingTables postingTables() const;
    VoucherTables voucherTables() const;
    // A statement with {Hd}, {Dt}, {No}, {Date}, {Type}, {TaxNo}, {RecNo} put in the names in force.
    QString sql(const QString& text) const;
    void copyToMaster(document::WriteContext& ctx);
};

} // namespace meridox::receipts
