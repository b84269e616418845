/*
 * A dialog that edits one delivery place through a customer-ship lookup frame bound to the place's
 * row. Ticking the frame's use-ship-address box writes that choice straight into the place.
 * FormShow sets the box from the place once the dialog is built, and Esc closes the dialog after
 * ending the current edit.
 */
#include "orders/Fr_PoShip.h"

#include "framework/lookup/Fa_GetCustomerShip.h"
#include "orders/document/DeliveryPlace.h"
#include "platform/ui/DataControls.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace meridox {

TFrPoShip::TFrPoShip(orders::DeliveryPlace& place, QWidget* parent) : QDialog(parent), m_place(place)
{
    setObjectName(QStringLiteral("TFrPoShip"));
    setWindowTitle(QStringLiteral("ป้อนข้อมูลสถานที่ส่ง"));
    m_source = new ui::DataSource(place.row(), this);
    auto* v = new QVBoxLayout(this);
    FaGetCustomerShip1 = new lookup::TFaGetCustomerShip(m_source, this);
    v->addWidget(FaGetCustomerShip1);
    connect(FaGetCustomerShip1->UseShipAddr, &QCheckBox::toggled, this, [this](bool on) { m_place.setUsed(on); });
}

void TFrPoShip::FormShow()
{
    // setChecked emits toggled only when the state changes. The explicit call applies the box's
    // state to the frame even when nothing changed.
    FaGetCustomerShip1->UseShipAddr->setChecked(m_place.used());
    FaGetCustomerShip1->UseShipAddrClick();
    FaGetCustomerShip1->UseShipAddr->setFocus();
}

void TFrPoShip::keyPressEvent(QKeyEvent* e)
{
    // Enter moves to the next field instead of triggering the dialog's default button.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        // What the focused edit holds is written first.
        if (QWidget* f = focusWidget())
            f->clearFocus();
        close();
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace meridox
