#pragma once
// TFrShipTable (menu 101, "กำหนดการส่งสินค้าตามใบสั่งซื้อ"): the delivery
// schedule of an order's products. The kind and number find the order; its
// lines are listed; moving to a line shows its product's schedule, which is
// typed below and saved with "จัดเก็บ". The rules are orders::ShipSchedule's.
#include "framework/Fr_Form.h"
#include "orders/document/ShipSchedule.h"

#include <memory>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace meridox {

namespace ui {
class DataSource;
class DbGrid;
} // namespace ui

class TFrShipTable : public TFrForm {
    Q_OBJECT
public:
    explicit TFrShipTable(QWidget* parent = nullptr);
    ~TFrShipTable() override;

    void FormShow() override;
    void AcNewExecute() override;
    void FaGetDocNo1DocNoExit();
    void FaGetDocNo1BtSearchClick();
    void BOkClick();
    void BCancelClick();
    void BDelLineClick();

    orders::ShipSchedule& schedule() { return *m_schedule; }
    QString poType() const;

    QRadioButton *RdProduct, *RdService, *RdAll;
    QLineEdit* FaGetDocNo1;
    QToolButton* BtSearch;
    ui::DbGrid *GridPoDt, *GridShip;
    QPushButton *BDelLine, *BOk, *BCancel;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void lineGridOn(bool on);

    std::unique_ptr<orders::ShipSchedule> m_schedule;
    ui::DataSource *m_lineSource = nullptr, *m_shipSource = nullptr;
    QMetaObject::Connection m_focusWatch;
    QPalette m_lineColours;
};

} // namespace meridox
