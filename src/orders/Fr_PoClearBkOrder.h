#pragma once
// TFrPoClearBkOrder (menu 94, goods) and TFrPoClearBkOrderService (menu 97,
// services): one order at a time, its open lines listed; the user lowers the
// outstanding quantities (goods) or ticks the lines to close (services) and
// saves. The rules are orders::BackOrderClearing's; the window shows them.
#include "framework/Fr_Form.h"
#include "orders/document/BackOrderClearing.h"

#include <memory>

class QLineEdit;
class QRadioButton;
class QToolButton;

namespace meridox {

namespace ui {
class DataSource;
class DbGrid;
} // namespace ui

class TFrPoClearBkOrder : public TFrForm {
    Q_OBJECT
public:
    explicit TFrPoClearBkOrder(QWidget* parent = nullptr) : TFrPoClearBkOrder(orders::ClearingKind::Goods, parent) {}
    ~TFrPoClearBkOrder() override;

    void FormShow() override;
    void AcNewExecute() override;
    void AcSaveExecute() override;
    void BtPoNoClick();
    void EdPoNoExit();

    orders::BackOrderClearing& clearing() { return *m_clearing; }
    // The kind letter of the checked kind button.
    QString poType() const;

    QLineEdit *EdPoNo, *PoDate, *EdCustomer;
    QToolButton* BtPoNo;
    QRadioButton *RdProduct, *RdService, *RdMisc, *RdAll;
    ui::DbGrid* GridDtData;

protected:
    TFrPoClearBkOrder(orders::ClearingKind kind, QWidget* parent);
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void setEmptyState(bool empty);
    QList<QRadioButton*> kindButtons() const;

    std::unique_ptr<orders::BackOrderClearing> m_clearing;
    ui::DataSource* m_source = nullptr;
    QMetaObject::Connection m_focusWatch;
};

class TFrPoClearBkOrderService : public TFrPoClearBkOrder {
    Q_OBJECT
public:
    explicit TFrPoClearBkOrderService(QWidget* parent = nullptr)
        : TFrPoClearBkOrder(orders::ClearingKind::Services, parent)
    {
    }
};

} // namespace meridox
