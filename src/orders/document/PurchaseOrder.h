#pragma once
// The purchase order without a window: the order header (PoHd) and its lines
// (PoDt) on the shared document pipeline, with what only the order adds to
// it as data of its DocumentKind: the save checks in order, the approval
// rule, the line stamps that keep what receipts wrote, the purchase-price
// write-back, the requisition clearing, the delete reason. Beside it the
// rules of the lines (product by bar code, own code or vendor code, default
// prices, warehouse, over-requisition warning, typed totals) and the taking
// of a requisition's open lines (AddPR).
//
// Every text the order shows goes through the Dialogs service and never
// while a transaction is open; the window adds only widgets and focus.
#include "framework/arithmetic/DocumentCalculator.h"
#include "framework/document/PurchaseDocument.h"
#include "orders/document/DeliveryPlace.h"

#include <QSet>
#include <memory>
#include <optional>

namespace meridox::orders {

// How the menu opened the order window.
struct OrderMode {
    QString DocKind = QStringLiteral("P"); // P, S, M or A
    bool ShowMeasure = false;
    bool RequireProject = false;
    bool CheckInMode = false;
};

// The texts the order shows (the window and the tests use the same).
namespace text {
extern const QString NoVendor; // save: "กรุณาป้อนข้อมูลผู้จำหน่าย"
extern const QString ShipDateInvalid; // "วันที่ ไม่ถูกต้อง !!"
extern const QString NoRate; // "ยังไม่ได้กำหนด อัตราแลกเปลี่ยน"
extern const QString NoRequisition; // "ยังไม่ได้ป้อนเลขที่ใบขอซื้อ ..."
extern const QString Incomplete; // "บันทึกข้อมูลไม่ครบถ้วน !"
extern const QString NoProject;
extern const QString NoJob;
extern const QString RequisitionGone; // "ไม่พบเลขที่ใบขอซื้อ หรือ ใบขอซื้อถูกนำไปใช้แล้ว"
extern const QString RequisitionAgain; // "PR ใบนี้ถูกอ้างไปแล้ว ไม่สามารถอ้างซ้ำได้ครับ"
extern const QString RequisitionVendor; // "ยังไม่กำหนดผู้จำหน่าย"
extern const QString Received; // "รายการสั่งซื้ออ้างรับสินค้าแล้ว ไม่สามารถแก้ไขได้"
extern const QString Referred; // "PO ถูกอ้างไปแล้ว\rCan not Modify"
extern const QString GridNoVendor; // "ยังไม่ได้ระบุรหัสผู้จำหน่าย"
extern const QString GridNoRequisition;  // "กรุณาป้อนเลขที่ใบขอซื้อ"
extern const QString GridNoTax;          // "ยังไม่ได้ระบุรหัสภาษี"
extern const QString NoDefaultWarehouse; // "Not Found Default Warehouse Code"
QString requisitionCancelled(const QString& number);
QString requisitionUsed(const QStringList& orderNumbers);
QString overRequisition(double allowed);
} // namespace text

// The approval an order is saved with: "Y" only when orders are approved
// automatically (Config.PO_Approved "Y") and Total x Rate is within the
// limit (a missing limit counts as 0); otherwise "N".
QString approvalFor(const QString& poApproved, const QVariant& limit, double total, double rate);

class PurchaseOrder : public document::PurchaseDocument {
public:
    PurchaseOrder(db::Database& db, OrderMode mode);
    ~PurchaseOrder() override;

    const OrderMode& mode() const { return m_mode; }
    // The order's document code, also its print code: "PO-" + DocKind (at
    // check-in, which opens every kind, the kind of the order opened).
    QString documentCode() const;
    // The numbering series of a subtype and date: "PO-" + SubType, or
    // "PO" + month + "-" + SubType when the subtype numbers by month.
    static QString seriesFor(const QString& subType, const QDate& date);
    // The subtypes the order may be numbered under ("code", "code = description").
    static QList<QPair<QString, QString>> subTypes();

    // A new, empty order with its defaults; the requisition lists emptied.
    void startNew() override;
    // The stored order of the number (padded to the series' length), or the
    // number taken for a new one that keeps the date and subtype typed so
    // far; returns whether one was stored.
    bool load(const QString& typedNumber) override;
    // load(), then the stored order calculated as the arithmetic shows it
    // (the window's number exit does the same through its calculator).
    bool open(const QString& typedNumber);
    // Something typed since the order was opened and not saved. Opening may
    // write back what it shows (defaults, the arithmetic's figures), which is
    // no change; a saved order has nothing pending.
    bool changedSinceOpened() const;
    // Takes what is shown now as the opened order (open() does; a window
    // that fills more in after opening does again).
    void markShown();
    // The user printed the stored order: its printed flag, written at once.
    void markPrinted();
    // What the state of the opened order tells the user (received, posted, approved).
    QStringList openMessages() const;

    // The requisition lines the order refers to (MemPorqDt).
    const QSet<qint64>& requisitionLines() const { return m_requisitionLines; }
    // The order's own delivery place (PoShip).
    DeliveryPlace& delivery() { return *m_delivery; }

    // ---- header
    // The vendor chosen: terms, currency and rate from the vendor row, lines
    // repriced from the vendor's part sources, the default warehouse.
    // `previous`: the vendor the order had when the user entered the vendor
    // field (the field writes the new id itself); default: the order's own.
    void setVendor(qint64 vendorId, std::optional<qint64> previous = std::nullopt);
    // The vendor's lead-time date for an order of `date`: LeadTimeDelivery days
    // later, a Sunday moved to the Monday; with no lead time set, the date itself.
    QDate leadTimeDate(qint64 vendorId, QDate date);
    // The order date was left: the series again (its month may have changed),
    // and the ship date: the order date without a vendor, the vendor's
    // lead-time date when the date changed.
    void dateLeft(bool changed);
    // The header due date was left, holding `before` when entered: a date
    // the running year refuses gives way to the server's date, with the
    // refusal to show; a changed date is carried to every line.
    std::optional<document::Refusal> shipDateLeft(const QDate& before);
    // Leaving the vendor's tax-invoice date at check-in: that date itself must
    // lie within the running years; the lines' due dates are not touched.
    std::optional<document::Refusal> taxInvoiceDateLeft();
    // A line's due date entered or left: an empty one takes the header's; a
    // typed one stays.
    void lineShipDateDefault(int row);
    // The receiving warehouse of the vendor's replenishment type (GetDefaultWH);
    // empty, after telling the user, when that warehouse does not exist.
    std::optional<std::pair<qint64, QString>> defaultWarehouse(bool tell = true);

    // ---- requisition (AddPR)
    // Takes the open, approved lines of the requisition in place of the order's
    // lines and its commercial header values. False when refused (the user
    // was told; the order's requisition link is cleared).
    bool addRequisition(const QString& number);
    // Orders other than this one (not deleted) that already took the requisition.
    QStringList ordersUsingRequisition(const QString& number) const;

    // ---- lines
    // Why the lines cannot be entered yet, in order: vendor, requisition, VAT code.
    std::optional<document::Refusal> lineEntryRefusal() const override;
    // Puts the product of a bar code on the line (with the bar code's unit);
    // an unknown bar code clears the line's product.
    void assignBarCode(int row, const QString& barCode);
    // Puts a product by its own code (its small unit) or by the vendor's code.
    void assignProduct(int row, const QString& code, qint64 unitId = 0);
    void assignVendorCode(int row, const QString& purchaseCode);
    // The default price of the line's unit: part source above 0, the standard
    // purchase price, or the latest receipt price when only that counts.
    void assignDefaultPrice(int row);
    // A typed quantity: warns (once, without refusing) when it exceeds what
    // the requisition line still allows, then calculates.
    void setQuantity(int row, double quantity);
    // The over-requisition warning alone, for a quantity already written.
    void warnOverRequisition(int row);
    // What the requisition line still allows this line, in this line's unit;
    // empty when the line has no requisition line.
    std::optional<double> requisitionAllowance(int row) const;
    // Removes a line and calculates.
    void deleteLine(int row);
    // Removes the lines without a product (Product 0 or less), without a word.
    void dropLinesWithoutProduct();
    // The delivery cost spread over the lines, then the order calculated.
    void spreadDeliveryCost();
    // The delivery cost within its share of the order's total (Save's limit).
    bool deliveryCostWithinLimit();
    std::unique_ptr<arithmetic::DocumentCalculator> makeCalculator() const;

    // ---- copy
    // Copies the commercial content of a stored order into this new one.
    bool copyFrom(const QString& number);

    // The latest receipt price of a unit ("QLastPrice"), 0 when none.
    double lastPrice(qint64 unitId) const;

private:
    // Every value of header and lines as open() left them.
    QVector<QVector<QVector<QVariant>>> m_shown;
    static document::DocumentKind orderKind(const OrderMode& mode);
    void defaults();
    qint64 vendor() const;
    void clearRequisitionLink();
    // Checks of the save, in the window's order.
    std::optional<document::Refusal> checkComplete();
    bool requisitionStillOpen(const QString& number) const;
    void approveBeforeWrite(document::WriteContext& ctx);
    void stampLine(document::WriteContext& ctx, int row);
    void writeBackPrices(document::WriteContext& ctx);
    void clearRequisitions(document::WriteContext& ctx);

    OrderMode m_mode;
    std::unique_ptr<arithmetic::PackingSource> m_packing;
    QSet<qint64> m_requisitionLines; // MemPorqDt
    std::unique_ptr<DeliveryPlace> m_delivery;
    QStringList m_requisitionsAdded; // PRDATA
    std::optional<std::pair<qint64, QString>> m_defaultWarehouse;
    bool m_warehouseLookedUp = false;
};

} // namespace meridox::orders
