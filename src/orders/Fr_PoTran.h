#pragma once
// TFrPoTran ("ใบสั่งซื้อสินค้า"), the purchase order window, and its second
// layout TFrPoTran2: the header fields, the requisition the order is taken
// from, the line grid with its columns by kind, language and mode, and the
// footer of discounts and totals, all over a PurchaseOrder. The rules live
// in the order; the window adds the fields, the keys and the focus.
#include "framework/PurchaseWindow.h"
#include "orders/document/OrderCheckIn.h"
#include "orders/document/PurchaseOrder.h"

#include <QHash>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;

namespace meridox {
namespace ui {
class DataSource;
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

class TFrPoTran : public PurchaseWindow {
    Q_OBJECT
public:
    explicit TFrPoTran(QWidget* parent = nullptr);
    ~TFrPoTran() override;

    QString versionTag() const override { return QStringLiteral("NORLA24.09.30"); }
    void FormShow() override;
    void AcNewExecute() override;
    void AcCopyExecute() override;
    void AcPrintExecute() override;
    // Approve the stored order, or take its approval back (F9).
    void AcApproveExecute();

    orders::PurchaseOrder& order() const { return *m_order; }

    // Handlers.
    void BtSearchNoClick();
    void BSearchRequestClick();
    void PurcReqNoExit(const QVariant& old);
    void SetDgDtColumn();
    void BtDeleteLineClick();
    void BarCodeCustomDlg(int row);
    void LastPriceClick();
    void N1Click();

    QAction* AcApprove = nullptr;
    QToolButton* BApprove = nullptr;

    // Check-in (menu 324): its three steps and the vendor's tax invoice
    // (Fr_PoTranCheckIn.cpp). Null outside check-in.
    void AcCheckPriceExecute();
    void AcShipOkExecute();
    void AcCheckInExecute();
    orders::OrderCheckIn* checkIn() const { return m_checkIn.get(); }
    QAction *AcCheckPrice = nullptr, *AcShipOk = nullptr, *AcCheckIn = nullptr;
    QToolButton *BCheckPrice = nullptr, *BCheckShipCost = nullptr, *BCheckIn = nullptr;
    QLabel *LbMrTaxNo = nullptr, *LbMrTaxDate = nullptr;
    ui::DbEdit* MrTaxNo = nullptr;
    ui::DbDateEdit* MrTaxDate = nullptr;

    // Components by their names (the header panel, the grid and the line
    // pop-ups come from PurchaseWindow).
    QLabel *LbDocNo = nullptr, *LbDate = nullptr, *LbSubType = nullptr, *LbBranch = nullptr, *LbBranchName = nullptr,
           *LbPurcReqNo = nullptr, *LbPurcReqDate = nullptr, *LbPaidType = nullptr, *LbPriceIE = nullptr,
           *LbReference = nullptr, *LbShipDate = nullptr, *LbCredit = nullptr, *LbDays = nullptr, *LbRate = nullptr,
           *LbAttn = nullptr;
    ui::DbEdit* FaGetDocNo1 = nullptr;
    QPushButton* BtSearchNo = nullptr;
    ui::DbDateEdit* FaGetDate1 = nullptr;
    QComboBox* GetSubType = nullptr;
    ui::DbComboBox* ToBranchCode = nullptr;
    lookup::TFaGetVendor* FaGetVendor1 = nullptr;
    ui::DbEdit* PurcReqNo = nullptr;
    QPushButton* BSearchRequest = nullptr;
    ui::DbDateEdit* PurcReqDate = nullptr;
    ui::DbComboBox* PaidType = nullptr;
    ui::DbComboBox* Price_IE = nullptr;
    ui::DbEdit* Reference = nullptr;
    ui::DbDateEdit* ShipDate = nullptr;
    ui::DbEdit* CreditDays = nullptr;
    lookup::TFaGetTaxCode* FaGetTaxCode1 = nullptr;
    ui::DbComboBox* MainCurrency = nullptr;
    ui::DbEdit* Rate = nullptr;
    lookup::TFaGetRemark* FaGetRemark1 = nullptr;
    ui::DbEdit* AttnName = nullptr;
    // The footer's controls come from PurchaseFooter.
    QLabel *LbAmount = nullptr, *LbDisc = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    // The second layout adds its header fields here.
    virtual void addHeaderFields(QGridLayout* layout, int row);
    virtual int headerRows() const { return 5; }
    void build();
    document::PurchaseDocument& purchase() const override { return *m_order; }
    void focusRefused(const document::Refusal& refusal) override;
    void linesEntered() override;

    // F12: the name of the focused control, for whoever supports the users.
    bool FormKeyDown(QWidget* focus, int key) override;

private:
    void opened(bool found);
    void showApproval(bool found);
    void refreshFooter();
    void fillSubTypes();
    void gridKeys();
    void applyCaptions();
    // Runs the window's calculator on the order and refreshes what shows it.
    void dwCalculate(const std::function<void(const arithmetic::DocumentCalculator&, arithmetic::DocumentModel&)>& f);

    // Check-in: the distribution centre's database for a branch it owns,
    // the fields and buttons, New, the order opened, the buttons' state.
    void checkInDatabase();
    void buildCheckIn(QGridLayout* layout, int row);
    void checkInShow();
    void checkInNew();
    void lockForCheckIn();
    void checkInOpened(bool found);
    void showCheckInButtons();
    // A step's outcome: an error to the error window, a refusal's field focused.
    void checkInDone(const document::Result& r);

    orders::PurchaseOrder* m_order = nullptr;
    std::unique_ptr<orders::OrderCheckIn> m_checkIn;
    bool m_built = false;
    bool m_showDiscAmt = false;
};

// The second layout (menu 34): the same order window under its own class.
// The second layout (menu 34): the order window with the budget and cost
// centre (shown, not typed) and two more remarks.
class TFrPoTran2 : public TFrPoTran {
    Q_OBJECT
public:
    using TFrPoTran::TFrPoTran;

    lookup::TFaLookup *FaGetBudgetNo1 = nullptr, *FaGetCostCenterNo1 = nullptr;
    lookup::TFaGetRemark *FaGetRemark2 = nullptr, *FaGetRemark3 = nullptr;

protected:
    void addHeaderFields(QGridLayout* layout, int row) override;
};

} // namespace meridox
