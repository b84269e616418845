// The delivery schedule window (menu 101) and the order window's delivery
// place button on real widgets: the line grid is locked while a schedule is
// typed, a refused row is told and nothing is written, a number not found
// empties the lists without a message; the order window shows the button.
#include "orders/document/OrderFixture.h"

#include "framework/WindowRegistry.h"
#include "orders/Fr_PoShip.h"
#include "orders/Fr_PoTran.h"
#include "orders/Fr_ShipTable.h"
#include "orders/OrderWindows.h"
#include "orders/PoTranShipping.h"
#include "framework/lookup/Fa_GetCustomerShip.h"
#include "platform/ui/DbGrid.h"
#include "server/demo/Demo.h"

#include "support/ModalWindows.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace meridox;

namespace {

// Builds on OrderTest for its database helpers and recorded dialogs.
class ShipWindows : public test::OrderTest {
protected:
    void SetUp() override
    {
        test::OrderTest::SetUp();
        qApp->setQuitOnLastWindowClosed(false);
        registerOrderWindows();
    }
    // The static_cast assumes the window registered under windowClass really is a W. DocKind is
    // only set when a kind is given, so an empty kind keeps the window's own default.
    template <class W>
    std::unique_ptr<W> show(const QString& windowClass, const QString& kind = {})
    {
        std::unique_ptr<W> w(static_cast<W*>(createWindow(windowClass)));
        if (!kind.isEmpty())
            w->mode.DocKind = kind;
        w->FormShow();
        // A fixed size of 1000x700, so both windows are shown the same way on every run.
        test::showAsUser(w.get(), QSize(1000, 700));
        return w;
    }
    static QWidget* focused() { return QApplication::focusWidget(); }
    // Clicks the int as a Qt::Key on the focused widget, then processes events so the field's exit
    // handling has run before the test checks.
    static void key(int k)
    {
        QTest::keyClick(focused(), Qt::Key(k));
        QApplication::processEvents();
    }
};

TEST_P(ShipWindows, AScheduleTypedForALineWithItsRefusals)
{
    // One approved, open order with two lines. Each line is 8 x 10 = 80, with nothing received and
    // all 8 still on back order.
    server::insertRow(company(), S("PoHd"),
                      {{"PoType", "P"},
                       {"PoNo", "PO-SW1"},
                       {"PoDate", QDate(2026, 12, 1)},
                       {"Vendor", idOf(S("Vendor"), S("V001"))},
                       {"Approved", "Y"},
                       {"Clear", "N"},
                       {"DelFlag", "N"}});
    const qint64 hd = scalar(S("SELECT Id FROM PoHd WHERE PoNo = 'PO-SW1'")).asInteger();
    for (const char* code : {"P0001", "P0002"})
        server::insertRow(company(), S("PoDt"),
                          {{"PoHd", hd},
                           {"PoRecNo", 1},
                           {"Product", idOf(S("Product"), S(code))},
                           {"ProductUnits", unitOf(code, 1)},
                           {"Fraction", 1.0},
                           {"Quantity", 8.0},
                           {"Price", 10.0},
                           {"Total", 80.0},
                           {"Received", 0.0},
                           {"BackOrder", 8.0},
                           {"Clear", "N"}});
    auto w = show<TFrShipTable>(S("TFrShipTable"));
    ASSERT_TRUE(w);
    // Starts under RdAll, with the line grid disabled until an order is found.
    EXPECT_TRUE(w->RdAll->isChecked());
    EXPECT_EQ(focused(), w->FaGetDocNo1);
    EXPECT_FALSE(w->GridPoDt->isEnabled());
    // A goods order is found under its own kind.
    QTest::keyClicks(w->FaGetDocNo1, S("PO-SW1"));
    key(Qt::Key_Return);
    // Under RdAll the number opens no lines; only after RdProduct is chosen does the same number
    // bring up both lines.
    EXPECT_FALSE(w->schedule().orderLines().isOpen());
    w->RdProduct->click();
    w->FaGetDocNo1->setFocus();
    // Selects the old text, so the number typed next replaces it instead of being appended.
    w->FaGetDocNo1->selectAll();
    QTest::keyClicks(w->FaGetDocNo1, S("PO-SW1"));
    key(Qt::Key_Return);
    ASSERT_EQ(w->schedule().orderLines().recordCount(), 2);
    EXPECT_TRUE(w->GridPoDt->isEnabled());
    EXPECT_TRUE(w->schedule().schedule().isOpen());

    // Typing the schedule locks the line grid.
    w->GridShip->setFocus();
    QApplication::processEvents();
    // Moving focus into the schedule grid is what disables the line grid.
    EXPECT_FALSE(w->GridPoDt->isEnabled());
    w->schedule().appendRow();
    w->schedule().schedule().setField(0, S("shipdate"), QDate(2026, 12, 15));
    w->BOk->click();
    // A row with a date but no quantity is refused. Only the message's first line, up to '\r', is
    // compared, and nothing reaches ShipTable.
    EXPECT_EQ(dialogs().informations.value(0).section(u'\r', 0, 0), orders::text::ScheduleNoQuantity);
    EXPECT_EQ(count(S("ShipTable")), 0);
    dialogs().clear();
    // With quantity 5 the same row is accepted silently and stored once for this order, and the
    // line grid is enabled again.
    w->schedule().schedule().setField(0, S("quantity"), 5.0);
    w->BOk->click();
    EXPECT_TRUE(dialogs().all().isEmpty()) << dialogs().all().join(u'|').toStdString();
    EXPECT_EQ(count(S("ShipTable WHERE pohd = %1 AND quantity = 5").arg(hd)), 1);
    EXPECT_TRUE(w->GridPoDt->isEnabled());

    // A number not found: the lists go, nothing is said.
    w->AcNewExecute();
    QTest::keyClicks(w->FaGetDocNo1, S("PO-NONE"));
    key(Qt::Key_Return);
    EXPECT_TRUE(dialogs().all().isEmpty());
    EXPECT_FALSE(w->schedule().orderLines().isOpen());
    EXPECT_FALSE(w->GridPoDt->isEnabled());
}

TEST_P(ShipWindows, TheOrderWindowShowsTheDeliveryPlaceButton)
{
    auto w = show<TFrPoTran>(S("TFrPoTran"), S("P"));
    // The delivery-place part lives as a PoTranShipping child of the order window.
    auto* shipping = w->findChild<PoTranShipping*>();
    ASSERT_TRUE(shipping);
    EXPECT_TRUE(shipping->BtShipAddr->isVisible());
    EXPECT_EQ(shipping->BtShipAddr->text(), S("ที่ส่งสินค้า"));
    // The dialog's box follows the place, and the place the box.
    w->order().delivery().setUsed(true);
    shipping->FrPoShip->FormShow();
    QCheckBox* box = shipping->FrPoShip->FaGetCustomerShip1->UseShipAddr;
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(shipping->FrPoShip->FaGetCustomerShip1->Address1->isEnabled());
    box->setChecked(false);
    EXPECT_FALSE(w->order().delivery().used());
    EXPECT_FALSE(shipping->FrPoShip->FaGetCustomerShip1->Address1->isEnabled());
}

// Instantiates the suite for each engine.
MERIDOX_ON_ENGINES(ShipWindows);

} // namespace
