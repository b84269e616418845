#pragma once
// The windows that bring forward vendor bills (TFrStartMR, "บิลค้างจ่าย",
// menus 90 to 93) and vendor credit and debit notes (TFrStartCN, "ลดหนี้ยกมา",
// menu 95; TFrStartDN, "เพิ่มหนี้ยกมา", menu 96) when the company starts
// using the module: number, dates, vendor, remark and amount, over a
// BroughtForward document. The rules live in the document.
#include "framework/Fr_Form.h"
#include "receipts/document/BroughtForward.h"

class QLabel;
class QPushButton;

namespace meridox {
namespace ui {
class DbEdit;
class DbDateEdit;
} // namespace ui
namespace lookup {
class TFaGetVendor;
} // namespace lookup

class TFrStartMR : public TFrForm {
    Q_OBJECT
public:
    explicit TFrStartMR(QWidget* parent = nullptr);

    void FormShow() override;
    void AcNewExecute() override;
    void BtSearchMrNoClick();

    receipts::BroughtForward& document() const { return *m_document; }

    QLabel *LbNo = nullptr, *LbDate = nullptr, *LbDueDate = nullptr, *LbRemark = nullptr, *LbTotal = nullptr;
    ui::DbEdit* GetMrNo = nullptr;
    QPushButton* BtSearchMrNo = nullptr;
    ui::DbDateEdit *GetIvDate = nullptr, *GetIvDueDate = nullptr;
    lookup::TFaGetVendor* FaGetVendor1 = nullptr;
    ui::DbEdit *GetRemark = nullptr, *GetTotal = nullptr;

protected:
    // What is brought forward, and the search of its numbers.
    virtual receipts::BroughtForwardKind kind() const { return receipts::broughtForwardBill(); }
    virtual QString searchClass() const { return QStringLiteral("TFrSearchMrNo"); }
    bool FormKeyDown(QWidget* focus, int key) override;

private:
    void build();
    void opened(bool found);

    receipts::BroughtForward* m_document = nullptr;
    bool m_built = false;
};

class TFrStartCN : public TFrStartMR {
    Q_OBJECT
public:
    using TFrStartMR::TFrStartMR;

protected:
    receipts::BroughtForwardKind kind() const override { return receipts::broughtForwardCreditNote(); }
    QString searchClass() const override { return QStringLiteral("TFrSearchVCnNo"); }
};

class TFrStartDN : public TFrStartCN {
    Q_OBJECT
public:
    using TFrStartCN::TFrStartCN;

protected:
    receipts::BroughtForwardKind kind() const override { return receipts::broughtForwardDebitNote(); }
    QString searchClass() const override { return QStringLiteral("TFrSearchVDnNo"); }
};

// Makes the three windows known to the window registry by class name.
void registerBroughtForwardWindows();

} // namespace meridox
