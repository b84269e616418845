#pragma once
// TFrMrTran ("รับสินค้าเงินเชื่อ"), the goods receipt window: the header of
// one receipt on credit, the order it is taken from, the line grid with its
// columns by kind, language and mode, the editors of the current line's lot,
// serial and measure, and (with prices) the footer of discounts and totals,
// all over a GoodsReceipt. The rules live in the receipt; the window adds the
// fields, the keys and the focus.
#include "framework/PurchaseWindow.h"
#include "receipts/document/GoodsReceipt.h"

#include <QHash>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace meridox {
namespace ui {
class DbComboBox;
class DbDateEdit;
class DbEdit;
class DbGrid;
} // namespace ui
namespace lookup {
class TFaGetRemark;
class TFaGetTaxCode;
class TFaGetVendor;
class TFaLookup;
} // namespace lookup

class TFrMrTran : public PurchaseWindow {
    Q_OBJECT
public:
    explicit TFrMrTran(QWidget* parent = nullptr);
    ~TFrMrTran() override;

    QString versionTag() const override { return QStringLiteral("MFG24.10.01"); }
    void FormShow() override;
    void AcNewExecute() override;
    void AcPrintExecute() override;

    receipts::GoodsReceipt& receipt() const { return *m_receipt; }
    // The receipt's mode as the menu's mode fields give it.
    static receipts::ReceiptMode receiptMode(const ModeFields& fields);

    // Handlers.
    void RefreshScreen();
    // A click on the tool bar: the other language, every caption again.
    void ToolBar1Click();
    void SetDgDtColumn();
    void BtSearchMrNoClick();
    void BtSearchPoNoClick();
    void PoHdEnter();
    void PoHdExit();
    void BtDeleteLineClick();
    void PoNoCustomDlg(int row);
    void ProductCodeCustomDlg(int row);
    void UnitNameCustomDlg(int row);
    void WhCodeCustomDlg(int row);
    void LotCodeCustomDlg();
    void LastPriceClick(bool thisVendorOnly);

    // Components by their names (the header panel, the grid and the line
    // pop-ups come from PurchaseWindow).
    QLabel *LbDocNo = nullptr, *LbDate = nullptr, *LbSubType = nullptr, *LbBranch = nullptr, *LbBranchName = nullptr,
           *LbPoNo = nullptr, *LbTaxNo = nullptr, *LbTaxDate = nullptr, *LbPrintTaxDate = nullptr,
           *LbPriceIE = nullptr, *LbCredit = nullptr, *LbDue = nullptr, *LbRate = nullptr, *LbReference = nullptr,
           *LbLot = nullptr, *LbSerial = nullptr, *LbMeasure = nullptr;
    ui::DbEdit* MrNo = nullptr;
    QPushButton* BtSearchMrNo = nullptr;
    ui::DbDateEdit* FaGetDate1 = nullptr;
    QComboBox* GetSubType = nullptr;
    ui::DbEdit* PoHd = nullptr; // the order's number
    QPushButton* BtSearchPoNo = nullptr;
    lookup::TFaGetVendor* FaGetVendor1 = nullptr;
    ui::DbEdit* MrTaxNo = nullptr;
    ui::DbDateEdit *MrTaxDate = nullptr, *MrPrintTaxDate = nullptr;
    ui::DbComboBox* Price_IE = nullptr;
    lookup::TFaGetTaxCode* FaGetTaxCode1 = nullptr;
    ui::DbEdit* DueDays = nullptr;
    ui::DbDateEdit* DueDate = nullptr;
    ui::DbComboBox* MainCurrency = nullptr;
    ui::DbEdit* Rate = nullptr;
    lookup::TFaLookup* FaGetWarehouse1 = nullptr;
    ui::DbEdit* Reference = nullptr;
    lookup::TFaGetRemark* FaGetRemark1 = nullptr;
    // The current line's lot, serial and measure.
    ui::DbEdit *LotCode = nullptr, *Serial = nullptr, *QWeightSize = nullptr;
    QPushButton* BtSearchLot = nullptr;
    QPushButton* BtDeleteLine2 = nullptr;
    // The footer's controls come from PurchaseFooter.

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    document::PurchaseDocument& purchase() const override { return *m_receipt; }
    void focusRefused(const document::Refusal& refusal) override;
    void linesEntered() override;
    void linesLeft() override;

private:
    void build();
    void opened(bool found);
    void refreshFooter();
    void refreshLineEditors();
    bool toLineEditors(int row, int column);
    void backToGrid();
    void fillSubTypes();

    receipts::GoodsReceipt* m_receipt = nullptr;
    bool m_built = false;
    bool m_ready = false; // every control is there
    bool m_showDiscAmt = false;
    bool m_editOrderPrices = false;
    QString m_orderOnEnter;
};

// TFrPcTran ("ซื้อเงินสด"), the cash purchase: the receipt window on the cash
// purchase's tables (the menu's PurchaseKind "C"), with no order and a typed vendor.
class TFrPcTran : public TFrMrTran {
    Q_OBJECT
public:
    using TFrMrTran::TFrMrTran;
};

} // namespace meridox
