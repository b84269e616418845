// The back-order clearing window (menu 94) on real widgets and keys: the
// number typed, a figure above what is open refused when the cell is left,
// the lowered figure saved with F10 and the window ready for the next order.
#include "orders/document/OrderFixture.h"

#include "framework/WindowRegistry.h"
#include "orders/Fr_PoClearBkOrder.h"
#include "orders/OrderWindows.h"
#include "platform/ui/DbGrid.h"
#include "server/demo/Demo.h"

#include "support/ModalWindows.h"

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

using namespace meridox;

namespace {

// Each test starts from OrderTest's data. Order windows are registered so createWindow can build
// them by class name.
class ClearBackOrderWindow : public test::OrderTest {
protected:
    void SetUp() override
    {
        test::OrderTest::SetUp();
        // Keeps the offscreen windows and message boxes from quitting the application when they
        // close.
        qApp->setQuitOnLastWindowClosed(false);
        registerOrderWindows();
    }
    static QWidget* focused() { return QApplication::focusWidget(); }
    // Sends the key to whatever has the focus, as a person's keystroke would. processEvents then
    // lets queued reactions settle before the next check, such as focus moves and refusals.
    static void key(int k)
    {
        QTest::keyClick(focused(), Qt::Key(k));
        QApplication::processEvents();
    }
    // An order of V001, 10 of P0001 with 4 received and 5 of P0002 untouched.
    std::vector<qint64> partlyReceived(const char* no)
    {
        // Clear "P" marks the order as partly done. Its total of 150 is 10×10 for P0001 plus 5×10
        // for P0002.
        server::insertRow(company(), S("PoHd"),
                          {{"PoType", "P"},
                           {"PoNo", no},
                           {"PoDate", QDate(2026, 12, 1)},
                           {"Vendor", idOf(S("Vendor"), S("V001"))},
                           {"Approved", "Y"},
                           {"CheckIn", "Y"},
                           {"Clear", "P"},
                           {"DelFlag", "N"},
                           {"Total", 150.0}});
        const qint64 hd = scalar(S("SELECT Id FROM PoHd WHERE PoNo = '%1'").arg(S(no))).asInteger();
        std::vector<qint64> ids;
        int rec = 0;
        // P0001 has 10 ordered and 4 received, leaving 6 open. P0002 has 5 ordered and 0 received,
        // leaving 5. RecNo runs 1, 2 in that order.
        for (const auto& [code, quantity, received] : {std::tuple{"P0001", 10.0, 4.0}, std::tuple{"P0002", 5.0, 0.0}}) {
            server::insertRow(company(), S("PoDt"),
                              {{"PoHd", hd},
                               {"PoRecNo", ++rec},
                               {"Product", idOf(S("Product"), S(code))},
                               {"ProductUnits", unitOf(code, 1)},
                               {"Fraction", 1.0},
                               {"Quantity", quantity},
                               {"Price", 10.0},
                               {"Total", quantity * 10},
                               {"Received", received},
                               {"BackOrder", quantity - received},
                               {"Clear", "N"}});
            // MAX(Id) picks up the line just inserted. The ids come back in line order, so po[0]
            // is P0001 and po[1] is P0002.
            ids.push_back(scalar(S("SELECT MAX(Id) FROM PoDt")).asInteger());
        }
        return ids;
    }
};

TEST_P(ClearBackOrderWindow, ABackOrderLoweredAndSavedFromTheKeyboard)
{
    const auto po = partlyReceived("PO-W1");
    // createWindow returns the base window. The class name registered for this window builds a
    // TFrPoClearBkOrder, which the unique_ptr then owns.
    std::unique_ptr<TFrPoClearBkOrder> w(static_cast<TFrPoClearBkOrder*>(createWindow(S("TFrPoClearBkOrder"))));
    ASSERT_TRUE(w);
    w->FormShow();
    test::showAsUser(w.get(), QSize(1000, 600));
    EXPECT_EQ(focused(), w->EdPoNo);
    EXPECT_FALSE(w->AcSave->isEnabled());
    EXPECT_TRUE(w->RdProduct->isChecked());

    QTest::keyClicks(w->EdPoNo, S("po-w1"));
    EXPECT_EQ(w->EdPoNo->text(), S("PO-W1")); // upper case as typed
    key(Qt::Key_Return);
    // Shows the recorded boxes if the order did not load.
    ASSERT_TRUE(w->clearing().isLoaded()) << dialogs().all().join(u'|').toStdString();
    EXPECT_EQ(w->clearing().lines().recordCount(), 2);
    EXPECT_FALSE(w->EdPoNo->isEnabled());
    EXPECT_TRUE(w->AcSave->isEnabled());
    EXPECT_TRUE(focused() == w->GridDtData || w->GridDtData->isAncestorOf(focused()));
    // After loading, the grid takes the focus on the BackOrder column, ready to type the lowered
    // figure.
    EXPECT_EQ(w->GridDtData->currentIndex().column(), w->GridDtData->columnOf(S("BackOrder")));

    // 7 is more than the 6 open: refused when the cell is left, 6 comes back.
    QTest::keyClicks(w->GridDtData, S("7"));
    key(Qt::Key_Return);
    // Only the first line of the message, up to the first carriage return, is compared. The
    // refusal may carry more text after it.
    EXPECT_EQ(dialogs().informations.value(0).section(u'\r', 0, 0), orders::text::ClearAboveOpen)
        << dialogs().all().join(u'|').toStdString();
    // 7 was refused, so BackOrder falls back to the open 6 (10 ordered − 4 received).
    EXPECT_EQ(w->clearing().lines().field(0, S("BackOrder")).asFloat(), 6.0);
    EXPECT_TRUE(focused() == w->GridDtData || w->GridDtData->isAncestorOf(focused())); // Enter stays in the grid
    // Clearing the recorded boxes lets the next checks see only what the second entry raises.
    dialogs().clear();

    // 1 stays open: 5 are cleared.
    w->GridDtData->setCurrentIndex(w->GridDtData->model()->index(0, w->GridDtData->columnOf(S("BackOrder"))));
    QTest::keyClicks(w->GridDtData, S("1"));
    key(Qt::Key_Return);
    EXPECT_TRUE(dialogs().informations.isEmpty()) << dialogs().all().join(u'|').toStdString();
    // F10 saves, asking the save question first.
    key(Qt::Key_F10);
    EXPECT_EQ(dialogs().questions, QStringList{orders::text::ClearSaveQuestion});
    EXPECT_TRUE(dialogs().errors.isEmpty()) << dialogs().all().join(u'|').toStdString();
    EXPECT_EQ(scalar(S("SELECT BackOrder FROM PoDt WHERE Id = %1").arg(po[0])).asFloat(), 1.0);
    // ClearedQty is the open 6 minus the 1 left open, which gives 5.
    EXPECT_EQ(scalar(S("SELECT ClearedQty FROM PoDt WHERE Id = %1").arg(po[0])).asFloat(), 5.0);
    // The P0002 line was not touched and keeps its 5 open.
    EXPECT_EQ(scalar(S("SELECT BackOrder FROM PoDt WHERE Id = %1").arg(po[1])).asFloat(), 5.0);
    // Ready for the next order.
    EXPECT_FALSE(w->clearing().isLoaded());
    EXPECT_TRUE(w->EdPoNo->isEnabled());
    EXPECT_TRUE(w->EdPoNo->text().isEmpty());
    EXPECT_EQ(focused(), w->EdPoNo);

    // An unknown number: told, and a fresh start.
    dialogs().clear();
    QTest::keyClicks(w->EdPoNo, S("PO-NONE"));
    key(Qt::Key_Return);
    // The refusal message ends with the typed number, and the field is emptied for a fresh entry.
    EXPECT_EQ(dialogs().informations, QStringList{orders::text::ClearNotFound + S("PO-NONE")});
    EXPECT_TRUE(w->EdPoNo->text().isEmpty());
}

// Menu 97: a service line ticked with Space and closed with F10.
TEST_P(ClearBackOrderWindow, AServiceLineTickedAndClosedFromTheKeyboard)
{
    // PoType "S" makes this a service order. Its only line is worth 1500.
    server::insertRow(company(), S("PoHd"),
                      {{"PoType", "S"},
                       {"PoNo", "PO-W2"},
                       {"PoDate", QDate(2026, 12, 1)},
                       {"Vendor", idOf(S("Vendor"), S("V001"))},
                       {"Approved", "Y"},
                       {"CheckIn", "Y"},
                       {"Clear", "N"},
                       {"DelFlag", "N"},
                       {"Total", 1500.0}});
    const qint64 hd = scalar(S("SELECT Id FROM PoHd WHERE PoNo = 'PO-W2'")).asInteger();
    server::insertRow(company(), S("PoDt"),
                      {{"PoHd", hd},
                       {"PoRecNo", 1},
                       {"Product", idOf(S("Product"), S("S0001"))},
                       {"ProductUnits", unitOf("S0001", 1)},
                       {"Fraction", 1.0},
                       {"Quantity", 1.0},
                       {"Price", 1500.0},
                       {"Total", 1500.0},
                       {"Received", 0.0},
                       {"BackOrder", 1.0},
                       {"Clear", "N"}});
    // Another registered name builds the same class in service mode, with the service choice set
    // and the product choice hidden.
    std::unique_ptr<TFrPoClearBkOrder> w(static_cast<TFrPoClearBkOrder*>(createWindow(S("TFrPoClearBkOrderService"))));
    ASSERT_TRUE(w);
    w->FormShow();
    test::showAsUser(w.get(), QSize(1000, 600));
    EXPECT_TRUE(w->RdService->isChecked());
    EXPECT_FALSE(w->RdProduct->isVisible());
    QTest::keyClicks(w->EdPoNo, S("PO-W2"));
    key(Qt::Key_Return);
    ASSERT_EQ(w->clearing().lines().recordCount(), 1) << dialogs().all().join(u'|').toStdString();
    // BackOrder reads 1500 here, the line's 1 × 1500, not the 1.0 stored in PoDt.BackOrder.
    EXPECT_EQ(w->clearing().lines().field(0, S("BackOrder")).asFloat(), 1500.0);
    // The grid gets the focus and the Clear cell becomes current. Events are processed before
    // Space is sent to the focused widget.
    w->GridDtData->setFocus();
    w->GridDtData->setCurrentIndex(w->GridDtData->model()->index(0, w->GridDtData->columnOf(S("Clear"))));
    QApplication::processEvents();
    key(Qt::Key_Space);
    EXPECT_EQ(w->clearing().lines().field(0, S("Clear")).asString(), S("Y"));
    key(Qt::Key_F10);
    EXPECT_TRUE(dialogs().errors.isEmpty()) << dialogs().all().join(u'|').toStdString();
    EXPECT_EQ(scalar(S("SELECT Clear FROM PoDt WHERE PoHd = %1").arg(hd)).asString(), S("Y"));
    // With its only line cleared, the order header is marked cleared too.
    EXPECT_EQ(scalar(S("SELECT Clear FROM PoHd WHERE Id = %1").arg(hd)).asString(), S("Y"));
    EXPECT_FALSE(w->clearing().isLoaded());
}

MERIDOX_ON_ENGINES(ClearBackOrderWindow);

} // namespace
