/*
 * Adds the delivery controls to the order window. A button in the header grid opens the
 * delivery-place dialog just below it, and the button turns green while the order keeps its own
 * delivery place. Leaving the header due date checks it. Entering or leaving a line's ShipDate
 * cell fills that line's default. The object is the window's child and detaches the delivery's
 * shown callback when it is destroyed.
 */
#include "orders/PoTranShipping.h"

#include "framework/DocumentWindow.h"
#include "orders/Fr_PoShip.h"
#include "orders/Fr_PoTran.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DbGrid.h"

#include <QGridLayout>
#include <QPushButton>

namespace meridox {

PoTranShipping::PoTranShipping(TFrPoTran& window, QGridLayout* header, int row, int column)
    : QObject(&window), m_window(window)
{
    setObjectName(QStringLiteral("PoTranShipping"));
    orders::PurchaseOrder& order = window.order();
    BtShipAddr = new QPushButton(QStringLiteral("ที่ส่งสินค้า"), header->parentWidget());
    BtShipAddr->setObjectName(QStringLiteral("BtShipAddr"));
    BtShipAddr->setFocusPolicy(Qt::NoFocus);
    header->addWidget(BtShipAddr, row, column);
    connect(BtShipAddr, &QPushButton::clicked, this, &PoTranShipping::BtShipAddrClick);
    FrPoShip = new TFrPoShip(order.delivery(), &window);
    connect(FrPoShip, &QDialog::finished, this, &PoTranShipping::showPlace);
    // The delivery place calls this after it reads or copies its row; the destructor resets it so
    // it never calls into a destroyed object.
    order.delivery().shown = [this] { showPlace(); };

    // ShipDateExit.
    connect(window.ShipDate, &ui::DbEdit::exited, this, [this](const QVariant& before) {
        // shipDateLeft gets the date as it was before the edit; a result means refusal, so its
        // message is shown and focus returns to the date.
        if (const auto r = m_window.order().shipDateLeft(db::Value(before).asDate())) {
            ui::Dialogs::instance().information(r->message);
            m_window.ShipDate->setFocus();
        }
    });
    // GetShipDateEnter and GetShipDateExit.
    const auto lineDate = [this](int row, int column) {
        ui::DbGrid* grid = m_window.DgDt;
        // Only the ShipDate column gets the default; an index outside the grid's columns does
        // nothing.
        if (column >= 0 && column < grid->columns().size()
            && grid->columns()[column].field == QStringLiteral("ShipDate"))
            m_window.order().lineShipDateDefault(row);
    };
    connect(window.DgDt, &ui::DbGrid::cellEntered, this,
            [lineDate](int row, int column, const QVariant&) { lineDate(row, column); });
    connect(window.DgDt, &ui::DbGrid::cellExited, this,
            [lineDate](int row, int column, const QVariant&) { lineDate(row, column); });
}

PoTranShipping::~PoTranShipping()
{
    m_window.order().delivery().shown = nullptr;
    // The dialog's parent is the window, not this object, so it is deleted here explicitly.
    delete FrPoShip;
}

void PoTranShipping::BtShipAddrClick()
{
    // A number still being typed in the document window is finished through NumberExit before the
    // dialog opens.
    if (m_window.documentWindow()->numberPending())
        m_window.documentWindow()->NumberExit();
    FrPoShip->FormShow();
    FrPoShip->adjustSize();
    // Its right edge under the button's right edge, just below it.
    const QPoint below = BtShipAddr->mapToGlobal(QPoint(BtShipAddr->width(), BtShipAddr->height()));
    // Example: button's bottom-right corner at global (500, 120) and dialog 300 wide puts the
    // dialog at (200, 120).
    FrPoShip->move(below.x() - FrPoShip->width(), below.y());
    // Modal; when it closes, finished fires and showPlace recolours the button.
    FrPoShip->exec();
}

void PoTranShipping::showPlace()
{
    BtShipAddr->setStyleSheet(m_window.order().delivery().used() ? QStringLiteral("background-color: #00C000;")
                                                                 : QString());
}

} // namespace meridox
