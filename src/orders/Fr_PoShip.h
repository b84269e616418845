#pragma once
// TFrPoShip ("ป้อนข้อมูลสถานที่ส่ง"): the order's own delivery place, shown
// from the order window's button "ที่ส่งสินค้า". Enter moves to the next
// control, Esc closes. The box "ส่งสินค้าตามที่อยู่ด้านล่าง" says whether the
// order keeps its own row; the order's save writes it.
#include <QDialog>

namespace meridox {

namespace ui {
class DataSource;
} // namespace ui
namespace lookup {
class TFaGetCustomerShip;
} // namespace lookup
namespace orders {
class DeliveryPlace;
} // namespace orders

class TFrPoShip : public QDialog {
    Q_OBJECT
public:
    TFrPoShip(orders::DeliveryPlace& place, QWidget* parent = nullptr);

    // The box as the place stands (after the order was read or copied).
    void FormShow();

    lookup::TFaGetCustomerShip* FaGetCustomerShip1;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    orders::DeliveryPlace& m_place;
    ui::DataSource* m_source;
};

} // namespace meridox
