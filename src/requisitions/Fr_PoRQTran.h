#pragma once
// TFrPoRQTran ("ใบขอซื้อ", menu 8001): the purchase requisition window. Its
// rules are the PurchaseRequisition document's; the window lays out the
// header, the line grid, the totals and the import log, and answers keys,
// focus and boxes: F9 approves, ImportData reads lines from a spreadsheet.
#include "framework/Fr_Form.h"
#include "requisitions/document/PurchaseRequisition.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace meridox {

namespace ui {
class DbDateEdit;
class DbEdit;
class DbGrid;
} // namespace ui
namespace lookup {
class TFaGetDocNo;
class TFaGetRemark;
class TFaGetVendor;
} // namespace lookup

class TFrPoRQTran : public TFrForm {
    Q_OBJECT
public:
    explicit TFrPoRQTran(QWidget* parent = nullptr);
    ~TFrPoRQTran() override;

    QString versionTag() const override { return QStringLiteral("NORLA2023.10.27"); }
    requisitions::PurchaseRequisition& document() { return *m_doc; }

    void FormShow() override;
    void AcNewExecute() override;
    void AcSaveExecute() override;
    void AcCopyExecute() override;
    void AcPrintExecute() override;
    void AcApproveExecute();
    void BTImportClick();
    void BtDeleteLineClick();
    // The grid's columns for the entry type, the rights and the approval mode.
    void SetDgDtColumn();

    // Components.
    QAction *AcApprove = nullptr, *AcImport = nullptr;
    QToolButton *BApprove = nullptr, *BTImport = nullptr;
    QWidget* PnHeader = nullptr;
    ui::DbDateEdit* PoRQDate = nullptr;
    QComboBox* GetSubType = nullptr;
    lookup::TFaGetDocNo* FaGetDocNo1 = nullptr;
    QComboBox* EntryType = nullptr;
    lookup::TFaGetVendor* FaGetVendor1 = nullptr;
    ui::DbEdit* Reference = nullptr;
    ui::DbDateEdit* ShipDate = nullptr;
    QComboBox* ToBranch = nullptr;
    QLabel* LbBranchName = nullptr;
    lookup::TFaGetRemark *FaGetRemark1 = nullptr, *FaGetRemark2 = nullptr, *FaGetRemark3 = nullptr, *FaGetRemark4 = nullptr;
    QLabel* StatusApp = nullptr;
    QPushButton* BtDeleteLine = nullptr;
    ui::DbGrid* DgDt = nullptr;
    QWidget* PnFooter = nullptr;
    ui::DbEdit *TaxAmt = nullptr, *NoTaxAmt = nullptr, *TaxTotal = nullptr, *Total = nullptr;
    QLabel* AmountProduct = nullptr;
    QPlainTextEdit* MemoStatus = nullptr;

protected:
    bool FormKeyDown(QWidget* focus, int key) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildHeader();
    void buildGrid();
    void buildFooter();
    void englishCaptions();
    void fillSeries();
    void fillBranches();
    void showBranchName();
    void opened(bool found);
    void saved();
    void vendorExit(const QVariant& old);
    void codeSearch(int row);
    void unitSearch(int row);
    void warehouseSearch(int row);
    void purchaseHistory(int row);
    void memoLines(int row);
    void unitDescription(int row);
    void showStock(int row);
    void backToGrid();
    void refreshAmount();
    void showLog();

    requisitions::PurchaseRequisition* m_doc = nullptr;
    bool m_printWasEnabled = false;
    bool m_filling = false;
    QLabel *LbDate = nullptr, *LbSubType = nullptr, *LbEntryType = nullptr, *LbReference = nullptr,
           *LbShipDate = nullptr, *LbToBranch = nullptr;
    QLabel *LbTaxAmt = nullptr, *LbNoTaxAmt = nullptr, *LbAmount = nullptr, *LbTaxTotal = nullptr, *LbTotal = nullptr;
};

} // namespace meridox
