/*
 * Lays out a delivery address block in a grid, with every edit bound to the given address source.
 * The check box sits on row 0; the three address lines, the province lookup, the zip code, and the
 * phone and fax follow below it. Toggling the box enables or disables every direct child widget
 * except the box itself. The constructor calls that handler once, so the fields start out matching
 * the box's initial state.
 */
#include "framework/lookup/Fa_GetCustomerShip.h"

#include "framework/lookup/Fa_Lookup.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>

namespace meridox::lookup {

TFaGetCustomerShip::TFaGetCustomerShip(ui::DataSource* address, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("FaGetCustomerShip1"));
    auto* l = new QGridLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    UseShipAddr = new QCheckBox(QStringLiteral("ส่งสินค้าตามที่อยู่ด้านล่าง"), this);
    UseShipAddr->setObjectName(QStringLiteral("UseShipAddr"));
    l->addWidget(UseShipAddr, 0, 0, 1, 4);
    // Creates an edit on `field`. A label goes into column `col` only for a non-empty caption, and
    // the edit goes into column col+1 across `span` columns; for example, Fax at (6, 2) puts its
    // label in column 2 and its edit in column 3.
    auto edit = [this, address, l](const char* name, const char* field, const char* caption, int row, int col,
                                   int span) {
        auto* e = new ui::DbEdit(address, QString::fromLatin1(field), this);
        e->setObjectName(QString::fromLatin1(name));
        if (caption[0]) {
            auto* label = new QLabel(QString::fromUtf8(caption), this);
            label->setBuddy(e);
            l->addWidget(label, row, col);
        }
        l->addWidget(e, row, col + 1, 1, span);
        return e;
    };
    Address1 = edit("Address1", "ShipAddr1", "ที่อยู่", 1, 0, 3);
    Address2 = edit("Address2", "ShipAddr2", "", 2, 0, 3);
    Address3 = edit("Address3", "ShipAddr3", "", 3, 0, 3);
    // The province frame brings its own caption, so it spans all four columns.
    FaGetProvince1 = makeLookupFrame(QStringLiteral("TFaGetProvince"), address, this, QStringLiteral("Province"));
    FaGetProvince1->setObjectName(QStringLiteral("FaGetProvince1"));
    l->addWidget(FaGetProvince1, 4, 0, 1, 4);
    ZipCode = edit("ZipCode", "ZipCode", "รหัสไปรษณีย์", 5, 0, 1);
    Telephone = edit("Telephone", "PhoneNo", "โทรศัพท์", 6, 0, 1);
    Fax = edit("Fax", "FaxNo", "FAX", 6, 2, 1);
    connect(UseShipAddr, &QCheckBox::toggled, this, &TFaGetCustomerShip::UseShipAddrClick);
    UseShipAddrClick();
}

void TFaGetCustomerShip::UseShipAddrClick()
{
    const bool on = UseShipAddr->isChecked();
    // Only direct children are switched; labels are included, and the province frame's inner
    // widgets follow the frame's own enabled state.
    for (QWidget* w : findChildren<QWidget*>())
        if (w != UseShipAddr && w->parentWidget() == this)
            w->setEnabled(on);
}

} // namespace meridox::lookup
