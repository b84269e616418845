#pragma once
// The purchase requisition (PoRQHd, PoRQDt) without a window: its kind on the
// document layer (numbering by series and month, the approval settings, the
// state rules, the save checks and what a save stamps), the header's lists and
// vendor defaults, the line rules (product by own code, bar code or vendor
// code, unit, warehouse, price defaults, area), Copy, Approve and the import
// of lines from a spreadsheet. The window TFrPoRQTran binds its controls to
// it and adds only keys, focus and boxes.
#include "framework/arithmetic/DocumentCalculator.h"
#include "framework/document/Document.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace meridox::sheet {
class Table;
} // namespace meridox::sheet

namespace meridox::requisitions {

// Texts the requisition shows.
namespace text {
inline const QString kReferredByOrder = QStringLiteral("ไม่สามารถแก้ไขได้ เนื่องจากมีการอ้างใบสั่งซื้อไปแล้ว");
inline const QString kApprovedReadOnly = QStringLiteral("PO was Approved\rCan not Modify");
inline const QString kNoBranchList = QStringLiteral("ไม่พบข้อมูลสาขา ไม่สามารถใช้งานได้");
inline const QString kNoProject = QStringLiteral("ยังไม่ได้ป้อนรหัสโครงการ");
inline const QString kNoBranch = QStringLiteral("ยังไม่ได้กำหนด สถานที่ส่ง");
inline const QString kIncomplete = QStringLiteral("บันทึกข้อมูลไม่ครบถ้วน !");
inline const QString kCannotPrint = QStringLiteral("ไม่สามารถ พิมพ์ได้ ต้องผ่านการ Approved ก่อน");
inline const QString kNoVendor = QStringLiteral("ยังไม่ได้ระบุ รหัสผู้จำหน่าย.");
inline const QString kNoTaxCode = QStringLiteral("ยังไม่ได้ระบุ รหัสภาษี.");
inline const QString kBadShipDate = QStringLiteral("วันที่ ไม่ถูกต้อง !!");
inline const QString kNotSmallestBarcode = QStringLiteral("ไม่ใช่ Barcode ที่เป็นหน่วยย่อยสุด !!");
inline const QString kCodeNotFound = QStringLiteral("ไม่พบรหัส");
inline const QString kNotSmallUnit = QStringLiteral("ไม่ใช่ Barcode SmallUnit !!");
inline const QString kInactive = QStringLiteral("สินค้า Inactive หรือ Discontinue");
inline const QString kNoStandardPrice = QStringLiteral("ยังไม่ได้กำหนดราคาซื้อมาตรฐาน !!");
inline const QString kNoDefaultWarehouse = QStringLiteral("Not Found Default Warehouse Code");
inline const QString kImportNoVendor = QStringLiteral("ไม่ได้ป้อนผู้ขาย");
inline const QString kImportBadFormat = QStringLiteral(
    "Fomat Excel ไม่ถูกต้อง \r\nColumn ใน Excel ต้องเป็น\r\nBarCode,ThaiName,UOM,Order_Qty");
// A quantity cell holding a formula the file keeps no result of (%1: its cell, "D5").
inline const QString kImportFormulaWithoutValue = QStringLiteral(
    "เซลล์ %1 เป็นสูตรที่ไฟล์ไม่ได้เก็บผลการคำนวณไว้ กรุณาเปิดไฟล์ด้วยโปรแกรมตารางคำนวณแล้วบันทึกใหม่ จึงนำเข้าได้");
QString duplicateProduct(const QString& code);
QString duplicatePricedProduct(const QString& code);
} // namespace text

// How requisitions are approved (Config.PORQ_Approved, PORQ_ApprovedDT).
enum class ApprovalMode {
    Automatic, // saved approved, no approval step
    Document,  // the approver approves the whole requisition (F9 or the approval list)
    Lines,     // each line is ticked; the header is approved when no line is left unticked
};

// The code column of the grid.
enum class EntryType { OwnCode, BarCode, VendorCode };

struct ListItem {
    QString code;
    QString text; // series: "code = description"; branch: its name
};

class PurchaseRequisition : public document::Document {
public:
    static inline const QString kKindLetter = QStringLiteral("A");
    static inline const QString kPrintCode = QStringLiteral("PORQ-A");

    explicit PurchaseRequisition(db::Database& db);
    ~PurchaseRequisition() override;

    ApprovalMode approvalMode() const;
    // Whether the stored requisition is approved (header Approved "Y").
    bool approved() const;
    bool referredByOrder() const; // ClearPorq > 0
    int countApproved() const;

    // Messages go to the information box, or to the import log while importing.
    void tell(const QString& message);

    // ---- header
    // The numbering series offered (Misc "SubType" whose PORQ series exists this year).
    const QList<ListItem>& series() const { return m_series; }
    void readSeries();
    // The destination branches (every branch in the distribution centre, else the company's own).
    const QList<ListItem>& branches() const { return m_branches; }
    void readBranches();
    QString branchName(const QString& code) const;
    // Whether this company database has a branch row at all.
    static bool companyHasBranch();
    // After a vendor was chosen: tax, credit days, currency and rate, wanted date,
    // the distribution centre as destination for "DC" vendors, the default
    // warehouse, and the lines repriced for the new vendor.
    void vendorChanged();
    // The wanted date typed: a year beyond the run year + 1 is refused and the
    // server date put back; false when refused.
    bool checkShipDate();
    // The series changed: its definition is looked up again.
    void seriesChanged();

    // ---- lines
    EntryType entryType = EntryType::BarCode;
    // Appends a line of type P (and its defaults).
    void appendLine();
    // The rules of a line edit, run when the window leaves the cell.
    bool assignProduct(int row, const QString& code, qint64 unitId = 0);
    bool enterBarcode(int row, const QString& barcode);
    bool enterVendorCode(int row, const QString& purchaseCode);
    bool changeUnit(int row, const QString& unitName);
    bool setWarehouse(int row, const QString& code);
    void quantityLeft(int row);  // the area of a product priced by volume
    void enterShipDate(int row); // an empty wanted date takes the header's
    void lineEntered(int row);   // remembers the unit before editing; empty type reads P
    void deleteLine(int row);
    // A line an order already refers to cannot change product, unit or quantity.
    bool lineLocked(int row) const;
    // The current line's stock text for the status bar ("" without a product).
    QString stockText(int row) const;
    // The default warehouse of the vendor's replenishment type (0: none).
    qint64 defaultWarehouse() const { return m_defaultWarehouse; }
    void lookUpDefaultWarehouse();

    void recalculate();
    arithmetic::DocumentCalculator& calculator() { return *m_calculator; }

    // ---- actions
    // Copies the stored requisition `number` into this new one.
    bool copyFrom(const QString& number);
    // Approves the stored requisition, or cancels its approval when approved.
    document::Result toggleApproval();
    // The approval the last save gave the requisition ("Y"/"N").
    QString savedApproval() const { return m_savedApproval; }

    // ---- import
    struct ImportOutcome {
        bool accepted = false; // the headings were right
        int rows = 0;          // rows read
        int lines = 0;         // lines made
    };
    // Lines from a sheet whose first row holds BarCode, ThaiName, UOM, Order_Qty.
    // A sheet with other headings is refused and the lines stay; otherwise the
    // lines are replaced by the rows whose bar code is found.
    ImportOutcome importSheet(const sheet::Table& table);
    // Reads the first sheet of a .xlsx, .xls or .csv file and imports it. A file
    // that cannot be read is told (and logged) and the lines stay as they were.
    ImportOutcome importFile(const QString& path);
    QStringList importLog;
    bool importMode() const { return m_importMode; }
    // Told every 256 rows while lines are made (rows done, rows).
    std::function<void(int, int)> importProgress;

private:
    static document::DocumentKind makeKind();
    void configureKind();
    void defaultsAfterLoad(bool found);
    void clearProduct(int row);
    void priceDefaults(int row);
    void lastPriceOnly(int row, qint64 unitId);
    double standardPrice(qint64 unitId) const;
    bool vendorLinked(qint64 product) const;
    int vendorId() const;
    void calculateLine(int row);
    QDate serverDate() const;
    bool franchise();

    std::unique_ptr<arithmetic::PackingSource> m_packing;
    std::unique_ptr<arithmetic::DocumentCalculator> m_calculator;
    QList<ListItem> m_series, m_branches;
    qint64 m_defaultWarehouse = 0;
    QString m_defaultWarehouseCode;
    bool m_importMode = false;
    bool m_calculating = false;
    QString m_savedApproval;
    std::optional<bool> m_franchise;
    // The line's unit before editing, put back when a typed unit is refused.
    struct UnitBefore {
        QVariant name, id, fraction;
    } m_unitBefore;
};

} // namespace meridox::requisitions
