// The order window of menu 324 on real widgets and keys: an order refused
// while unapproved, then checked in through its three steps from the
// keyboard, with Save and Delete never offered.
#include "orders/document/OrderFixture.h"

#include "framework/DocumentWindow.h"
#include "framework/WindowRegistry.h"
#include "framework/lookup/Fa_GetVendor.h"
#include "orders/Fr_PoTran.h"
#include "orders/OrderWindows.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DbGrid.h"

#include "support/ModalWindows.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QToolButton>

using namespace meridox;

namespace {

// Builds on OrderTest, which supplies requisition(), orderFrom(), saveOk(), sql(), scalar() and
// the recorded dialogs().
class CheckInWindowTest : public test::OrderTest {
protected:
    void SetUp() override
    {
        test::OrderTest::SetUp();
        qApp->setQuitOnLastWindowClosed(false);
        registerOrderWindows();
    }
    // Opens the order window in check-in mode. The mode fields are filled before FormShow, and the
    // test expects check-in captions and focus right after opening.
    std::unique_ptr<TFrPoTran> open()
    {
        std::unique_ptr<TFrPoTran> w(static_cast<TFrPoTran*>(createWindow(QStringLiteral("TFrPoTran"))));
        w->mode.DocKind = QStringLiteral("A");
        w->mode.RequireProject = true;
        w->mode.CheckInMode = true;
        w->FormShow();
        test::showAsUser(w.get());
        return w;
    }
    static QWidget* focused() { return QApplication::focusWidget(); }
    // Types into the focused widget, presses Return, then processes events so focus moves and
    // dialogs are recorded before the next check.
    static void type(const QString& text)
    {
        QTest::keyClicks(focused(), text);
        QTest::keyClick(focused(), Qt::Key_Return);
        QApplication::processEvents();
    }
    // Sends Ctrl plus a key to the window. Ctrl+1, Ctrl+2 and Ctrl+3 drive the price,
    // shipping-cost and check-in steps that the expectations below tie them to.
    static void press(TFrPoTran& w, Qt::Key key)
    {
        QTest::keyClick(&w, key, Qt::ControlModifier);
        QApplication::processEvents();
    }
    // Reads PoHd without a WHERE clause, so it relies on the test holding a single order.
    QString stored(const char* columns) { return scalar(S("SELECT %1 FROM PoHd").arg(S(columns))).asString(); }
};

TEST_P(CheckInWindowTest, AnOrderCheckedInFromTheKeyboard)
{
    // A goods order of menu 2, waiting for approval.
    requisition(S("RQ-W"), {{"P0001", 1, 4}});
    auto order = orderFrom(S("RQ-W"));
    saveOk(*order);
    const QString no = order->header().field(S("PoNo")).asString().trimmed();
    // Forces the saved order back to unapproved, so the window must refuse it.
    sql(S("UPDATE PoHd SET Approved = 'N', ToBranchCode = 'HQ'"));

    auto w = open();
    EXPECT_EQ(w->LbDate->text(), S("CheckIn Date"));
    EXPECT_EQ(focused(), w->FaGetDocNo1);
    dialogs().clear();
    // An unapproved number is refused: the number stays pending, focus remains in the number field
    // and Save stays off.
    type(no);
    EXPECT_EQ(dialogs().informations.last(), orders::checkin::NotApproved);
    EXPECT_TRUE(w->documentWindow()->numberPending());
    EXPECT_EQ(focused(), w->FaGetDocNo1);
    EXPECT_FALSE(w->AcSave->isEnabled());

    // Once approved, the same number opens the stored order.
    sql(S("UPDATE PoHd SET Approved = 'Y'"));
    dialogs().clear();
    type(no);
    ASSERT_FALSE(w->order().isNew()) << dialogs().all().join(u'|').toStdString();
    EXPECT_FALSE(dialogs().informations.contains(orders::checkin::NotApproved));
    EXPECT_FALSE(w->AcSave->isEnabled());
    EXPECT_FALSE(w->AcDel->isEnabled());
    EXPECT_FALSE(w->FaGetVendor1->isEnabled());
    EXPECT_EQ(w->FaGetDate1->text(), S("11/12/2026"));
    EXPECT_TRUE(w->BCheckPrice->isVisible() && w->BCheckShipCost->isVisible() && w->BCheckIn->isVisible());
    // Only the line discount is corrected here; quantity, price and total stay as ordered.
    for (const ui::GridColumn& c : w->DgDt->columns())
        EXPECT_EQ(c.readOnly, c.field != u"Discount" && c.field != u"LaotaxUom" && c.field != u"ShipDate")
            << c.field.toStdString();

    // The price step asks for confirmation, stores CheckPrice = 'Y' and hides its button.
    press(*w, Qt::Key_1);
    EXPECT_EQ(dialogs().questions, QStringList{orders::checkin::ConfirmPrice});
    EXPECT_EQ(stored("CheckPrice"), S("Y"));
    EXPECT_FALSE(w->BCheckPrice->isVisible());
    dialogs().clear();
    // Checking in before the shipping cost is confirmed is refused with its own message.
    press(*w, Qt::Key_3);
    EXPECT_EQ(dialogs().informations, QStringList{orders::checkin::ShipCostNotConfirmed});
    press(*w, Qt::Key_2);
    EXPECT_EQ(stored("CheckShipCost"), S("Y"));
    EXPECT_FALSE(w->BCheckShipCost->isVisible());

    dialogs().clear();
    // With both checks done, check-in is next refused for a missing tax invoice, and focus moves
    // to MrTaxNo to take it.
    press(*w, Qt::Key_3);
    EXPECT_EQ(dialogs().informations, QStringList{orders::checkin::NoTaxInvoice});
    ASSERT_EQ(focused(), w->MrTaxNo);
    type(S("IV-77"));
    // A tax-invoice date beyond the running years is refused in its own field;
    // the lines' due dates stay as they were.
    const QDate lineDue = w->order().lines().field(0, S("ShipDate")).asDate();
    w->MrTaxDate->setFocus();
    QApplication::processEvents();
    dialogs().clear();
    QTest::keyClicks(focused(), S("01/01/2099"));
    QTest::keyClick(focused(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(dialogs().informations, QStringList{S("วันที่ ไม่ถูกต้อง !!")});
    EXPECT_EQ(focused(), w->MrTaxDate);
    EXPECT_EQ(w->order().header().field(S("MrTaxDate")).asDate(), QDate(2026, 12, 11)); // the server date
    EXPECT_EQ(w->order().lines().field(0, S("ShipDate")).asDate(), lineDue);
    dialogs().clear();
    // With an invoice number given and the date left as it was, Ctrl+3 now asks to confirm the
    // check-in.
    press(*w, Qt::Key_3);
    EXPECT_EQ(dialogs().questions, QStringList{orders::checkin::ConfirmCheckIn})
        << dialogs().all().join(u'|').toStdString();
    // One query checks both the check-in flag and the stored invoice number.
    EXPECT_EQ(stored("CheckIn || '/' || MrTaxNo"), S("Y/IV-77"));
    // A new order follows, the number field waiting.
    EXPECT_TRUE(w->order().isNew());
    EXPECT_EQ(focused(), w->FaGetDocNo1);
    EXPECT_FALSE(w->BCheckIn->isVisible());
    EXPECT_FALSE(w->AcSave->isEnabled());
}

// Instantiates the suite for each engine.
MERIDOX_ON_ENGINES(CheckInWindowTest);

} // namespace
