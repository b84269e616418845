#pragma once
// The order window's delivery: the button "ที่ส่งสินค้า" with its dialog
// (green while the order keeps its own delivery place), the header due date's
// exit (checked against the running year, carried to the lines when it
// changed) and the lines' due-date cells (an empty one takes the header's).
#include <QObject>

class QGridLayout;
class QPushButton;

namespace meridox {

class TFrPoShip;
class TFrPoTran;

class PoTranShipping : public QObject {
    Q_OBJECT
public:
    // Puts the button into the header panel at (row, column).
    PoTranShipping(TFrPoTran& window, QGridLayout* header, int row, int column);
    // Goes before the order does (the window's destructor), taking the dialog along.
    ~PoTranShipping() override;

    QPushButton* BtShipAddr;
    TFrPoShip* FrPoShip;

    void BtShipAddrClick();
    // The button's colour as the place stands.
    void showPlace();

private:
    TFrPoTran& m_window;
};

} // namespace meridox
