#pragma once
// TFaGetCustomerShip ("ที่อยู่"): a delivery address: three address lines, the
// province (TFaGetProvince), zip code, phone and fax, each bound to its column
// of the address row. The check box "ส่งสินค้าตามที่อยู่ด้านล่าง" (deliver to the
// address below) enables the fields.
#include "framework/lookup/Fa_Frame.h"

class QCheckBox;

namespace meridox::lookup {

class TFaLookup;

class TFaGetCustomerShip : public QFrame {
    Q_OBJECT
public:
    explicit TFaGetCustomerShip(ui::DataSource* address, QWidget* parent = nullptr);

    QCheckBox* UseShipAddr;
    ui::DbEdit *Address1, *Address2, *Address3, *ZipCode, *Telephone, *Fax;
    TFaLookup* FaGetProvince1;

    // Enables the address fields by the check box.
    void UseShipAddrClick();
};

} // namespace meridox::lookup
