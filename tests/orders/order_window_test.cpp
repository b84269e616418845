// The order window on real widgets and keys: an order taken from an
// approved requisition, edited and saved from the keyboard only, handed to
// the print window with the order's document code; its pictures at
// 1366x768 with Thai data, in Thai and in English captions, under screens/
// beside the test program.
#include "orders/document/OrderFixture.h"

#include "framework/DocPrint.h"
#include "framework/DocumentWindow.h"
#include "framework/WindowRegistry.h"
#include "framework/lookup/Fa_GetRemark.h"
#include "framework/lookup/Fa_GetVendor.h"
#include "framework/lookup/Fa_Lookup.h"
#include "framework/search/SearchWindows.h"
#include "orders/Fr_PoTran.h"
#include "framework/Fr_LastPrice.h"
#include "orders/OrderWindows.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DbGrid.h"
#include "support/DemoDocuments.h"
#include "support/ModalKeys.h"
#include "support/ModalWindows.h"

#include <QTableWidget>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QTest>
#include <QToolButton>

using namespace meridox;

namespace {

class OrderWindowTest : public test::OrderTest {
protected:
    void SetUp() override
    {
        test::OrderTest::SetUp();
        qApp->setQuitOnLastWindowClosed(false);
        search::registerSearchWindows();
        registerOrderWindows();
    }
    std::unique_ptr<TFrPoTran> open(const QString& kind = QStringLiteral("P"),
                                    const QString& windowClass = QStringLiteral("TFrPoTran"))
    {
        std::unique_ptr<TFrPoTran> w(static_cast<TFrPoTran*>(createWindow(windowClass)));
        w->mode.DocKind = kind;
        w->FormShow();
        test::showAsUser(w.get());
        return w;
    }
    static QWidget* focused() { return QApplication::focusWidget(); }
    // A new order: the server's number, vendor V001 and the requisition, from the keyboard.
    void takeRequisition(TFrPoTran& w, const QString& number)
    {
        enter();
        w.FaGetVendor1->input()->setFocus();
        QApplication::processEvents();
        type(focused(), S("V001"));
        enter();
        w.PurcReqNo->setFocus();
        QApplication::processEvents();
        type(focused(), number);
        enter();
    }
    static void type(QWidget* w, const QString& text)
    {
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &press);
        }
    }
    void enter()
    {
        QTest::keyClick(focused(), Qt::Key_Return);
        QApplication::processEvents();
    }
    void picture(QWidget& w, const QString& name)
    {
        const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screens");
        QDir().mkpath(dir);
        const QString engine = GetParam() == db::Engine::SQLite ? QStringLiteral("SQLite")
                                                                : QStringLiteral("PostgreSQL");
        QApplication::processEvents();
        EXPECT_TRUE(w.grab().save(dir + QStringLiteral("/%1-%2.png").arg(name, engine)));
    }
};

TEST_P(OrderWindowTest, AnOrderFromARequisitionEditedAndSavedFromTheKeyboard)
{
    requisition(S("RQ2600000007"), {{"P0001", 12, 5}, {"P0004", 1, 20}, {"P0007", 1, 12}});
    QList<DocPrintRequest> printed;
    ScopedDocPrintWindow print([&](QWidget*, const DocPrintRequest& r) {
        printed << r;
        return true;
    });
    auto w = open();
    EXPECT_EQ(focused(), w->FaGetDocNo1);
    EXPECT_FALSE(w->AcSave->isEnabled());

    enter(); // no number: the server numbers the order
    EXPECT_FALSE(w->documentWindow()->numberPending());
    EXPECT_TRUE(w->AcSave->isEnabled());
    // The vendor from the keyboard.
    w->FaGetVendor1->input()->setFocus();
    QApplication::processEvents();
    type(focused(), S("V001"));
    enter();
    EXPECT_EQ(w->order().headerValue(S("Vendor")).asInteger(), idOf(S("Vendor"), S("V001")));
    // The grid refuses to be entered before a requisition is given.
    w->DgDt->setFocus();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_TRUE(dialogs().informations.contains(orders::text::GridNoRequisition))
        << dialogs().all().join(u'|').toStdString();
    EXPECT_EQ(focused(), w->PurcReqNo);
    dialogs().clear();
    type(focused(), S("RQ2600000007"));
    enter();
    ASSERT_EQ(w->order().lines().recordCount(), 3) << dialogs().all().join(u'|').toStdString();
    EXPECT_FALSE(w->DgDt->allowInsert);
    // Left again without change: told that the requisition is taken already; nothing changes.
    w->PurcReqNo->setFocus();
    QApplication::processEvents();
    dialogs().clear();
    enter();
    EXPECT_EQ(dialogs().informations, QStringList{orders::text::RequisitionAgain});
    EXPECT_EQ(w->order().lines().recordCount(), 3);
    dialogs().clear();

    // Into the grid: the quantity of the second line lowered to 15.
    w->DgDt->setFocus();
    QApplication::processEvents();
    w->DgDt->setCurrentIndex(w->DgDt->model()->index(1, w->DgDt->columnOf(S("Quantity"))));
    QTest::keyClicks(w->DgDt, S("1"));
    QTest::keyClicks(focused(), S("5"));
    QTest::keyClick(focused(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(w->order().lines().field(1, S("Quantity")).asFloat(), 15.0);
    EXPECT_EQ(w->order().lines().field(1, S("WhCode")).asString(), S("WA999999"));
    EXPECT_TRUE(w->DgDt->isAncestorOf(focused()) || focused() == w->DgDt); // Enter stays among the cells
    // 5 boxes x 10 + 15 x 10 + 12 x 10 = 320, VAT 7 % on top.
    EXPECT_DOUBLE_EQ(w->order().headerValue(S("Total")).asFloat(), 342.4);
    picture(*w, S("TFrPoTran-th"));

    dialogs().clear();
    QTest::keyClick(focused(), Qt::Key_F10);
    EXPECT_EQ(dialogs().questions, QStringList{Session::current().SavePrompt})
        << dialogs().all().join(u'|').toStdString();
    EXPECT_EQ(count(S("PoHd")), 1);
    EXPECT_EQ(scalar(S("SELECT SUM(Quantity) FROM PoDt")).asFloat(), 32.0);
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0].PrintCode, S("PO-P"));
    EXPECT_EQ(printed[0].DocNo, scalar(S("SELECT PoNo FROM PoHd")).asString());
    EXPECT_EQ(scalar(S("SELECT Clear FROM PoRQHd")).asString(), S("N")); // 5 of 20 still to order
    // A new order waits for its number.
    EXPECT_TRUE(w->documentWindow()->numberPending());
    EXPECT_EQ(focused(), w->FaGetDocNo1);

    // Opened again by its number, read in English captions.
    Session::current().LanguageThai = false;
    auto en = open();
    type(focused(), printed[0].DocNo.trimmed());
    enter();
    EXPECT_FALSE(en->order().isNew());
    EXPECT_EQ(en->order().lines().recordCount(), 3);
    EXPECT_FALSE(en->PurcReqNo->isEnabled() && !en->PurcReqNo->isReadOnly());
    picture(*en, S("TFrPoTran-en"));
    Session::current().LanguageThai = true;
}

TEST_P(OrderWindowTest, RefusalsFocusTheirFieldAndF8DeletesWithItsReason)
{
    const auto rq = requisition(S("RQ2600000008"), {{"P0001", 1, 10}});
    ScopedDocPrintWindow print([](QWidget*, const DocPrintRequest&) { return false; });
    auto w = open();
    takeRequisition(*w, S("RQ2600000008"));
    ASSERT_EQ(w->order().lines().recordCount(), 1);
    // A rate below 1 is refused with the focus on the currency.
    w->order().header().setField(S("Rate"), 0.5);
    dialogs().clear();
    QTest::keyClick(focused(), Qt::Key_F10);
    EXPECT_EQ(dialogs().informations, QStringList{orders::text::NoRate});
    EXPECT_EQ(focused(), w->MainCurrency);
    w->order().header().setField(S("Rate"), 1.0);
    QTest::keyClick(focused(), Qt::Key_F10);
    ASSERT_EQ(count(S("PoHd")), 1) << dialogs().all().join(u'|').toStdString();
    EXPECT_EQ(clearOf(S("PoRQDt"), rq[0]), S("Y"));

    // Opened by its number and deleted with F8: the reason is asked first.
    type(focused(), scalar(S("SELECT PoNo FROM PoHd")).asString().trimmed());
    enter();
    ASSERT_TRUE(w->AcDel->isEnabled());
    dialogs().inputs << S("ผู้ขายแจ้งยกเลิก");
    QTest::keyClick(focused(), Qt::Key_F8);
    EXPECT_EQ(scalar(S("SELECT DelFlag FROM PoHd")).asString(), S("Y"));
    EXPECT_EQ(scalar(S("SELECT RemarkDel FROM PoHd")).asString(), S("ผู้ขายแจ้งยกเลิก"));
    EXPECT_EQ(count(S("PoDt")), 0);
    EXPECT_EQ(clearOf(S("PoRQDt"), rq[0]), S("N"));
}

// The number field tells a posted order and keeps it open; a cancelled one is
// told and not kept: a new order waits for its number.
TEST_P(OrderWindowTest, TheNumberFieldTellsAPostedOrCancelledOrder)
{
    requisition(S("RQ2600000009"), {{"P0001", 1, 10}});
    ScopedDocPrintWindow print([](QWidget*, const DocPrintRequest&) { return false; });
    auto w = open();
    takeRequisition(*w, S("RQ2600000009"));
    QTest::keyClick(focused(), Qt::Key_F10);
    ASSERT_EQ(count(S("PoHd")), 1) << dialogs().all().join(u'|').toStdString();
    const QString number = scalar(S("SELECT PoNo FROM PoHd")).asString().trimmed();
    ASSERT_EQ(focused(), w->FaGetDocNo1);

    sql(S("UPDATE PoHd SET Posted = 'Y'"));
    dialogs().clear();
    type(focused(), number);
    enter();
    EXPECT_TRUE(dialogs().informations.contains(S("เอกสารถูกปิดบัญชีแล้ว"))) << dialogs().all().join(u'|').toStdString();
    EXPECT_FALSE(w->order().isNew());
    EXPECT_EQ(w->order().headerValue(S("PoNo")).asString().trimmed(), number);
    EXPECT_FALSE(w->AcSave->isEnabled());

    sql(S("UPDATE PoHd SET Posted = 'N', DelFlag = 'Y'"));
    QTest::keyClick(focused(), Qt::Key_F3);
    QApplication::processEvents();
    ASSERT_EQ(focused(), w->FaGetDocNo1);
    dialogs().clear();
    type(focused(), number);
    enter();
    EXPECT_TRUE(dialogs().informations.contains(S("เอกสารถูกยกเลิกแล้ว"))) << dialogs().all().join(u'|').toStdString();
    EXPECT_TRUE(w->order().isNew());
    EXPECT_TRUE(w->documentWindow()->numberPending());
    EXPECT_TRUE(w->order().headerValue(S("PoNo")).asString().trimmed().isEmpty());
    EXPECT_TRUE(w->FaGetDocNo1->isEnabled());
    EXPECT_EQ(focused(), w->FaGetDocNo1);
}

// F9 on a stored order waiting for a person: approved by a user of its level,
// then a new order; printing an unapproved order offers the approval request.
TEST_P(OrderWindowTest, F9ApprovesAStoredOrderAndPrintAsksForApproval)
{
    config(S("PO_Approved = 'N', PoAmountLevel1 = 10000, PoAmountLevel2 = 100000, "
             "LineTokenPoApproveLevel1 = 'TOKEN1'"));
    requisition(S("RQ2600000009"), {{"P0001", 1, 10}});
    saveOk(*orderFrom(S("RQ2600000009")));
    const QString number = scalar(S("SELECT PoNo FROM PoHd")).asString().trimmed();
    Session& session = Session::current();
    session.Approve_PO = true;
    session.Approve_PoLevel1 = true;
    session.UserCode = S("MANEE");
    QList<DocPrintRequest> printed;
    ScopedDocPrintWindow print([&](QWidget*, const DocPrintRequest& r) {
        printed << r;
        return true;
    });
    auto w = open();
    type(focused(), number);
    enter();
    ASSERT_TRUE(w->BApprove->isVisible());
    EXPECT_EQ(w->BApprove, w->BApporved); // one approval button on the toolbar
    EXPECT_EQ(w->AcApprove->text(), S("Approved"));
    QTest::keyClick(w.get(), Qt::Key_P, Qt::ControlModifier);
    ASSERT_EQ(printed.size(), 1);
    EXPECT_TRUE(printed[0].ApproveRequest);
    EXPECT_EQ(printed[0].LineToken, S("TOKEN1"));
    EXPECT_TRUE(printed[0].LineMessage.contains(S("รออนุมัติ")));
    EXPECT_EQ(scalar(S("SELECT Printed FROM PoHd")).asString(), S("Y"));

    dialogs().clear();
    QTest::keyClick(focused(), Qt::Key_F9);
    EXPECT_EQ(dialogs().questions, (QStringList{S("ตรวจสอบราคาเรียบร้อยแล้ว ?"), S("Confirm Approve ?")}));
    EXPECT_EQ(scalar(S("SELECT Approved || '/' || UserCodeApproved FROM PoHd")).asString(), S("Y/MANEE"));
    EXPECT_TRUE(w->order().isNew()); // a new order follows
    EXPECT_FALSE(w->BApprove->isVisible());
    // F12 names the focused control.
    dialogs().clear();
    QTest::keyClick(focused(), Qt::Key_F12);
    EXPECT_EQ(dialogs().informations, QStringList{w->FaGetDocNo1->objectName()});
}

// Menu 34: the second layout with the budget and cost centre shown and two
// more remarks, saved with the order.
TEST_P(OrderWindowTest, TheSecondLayoutSavesItsFurtherRemarks)
{
    requisition(S("RQ2600000010"), {{"P0001", 1, 10}});
    ScopedDocPrintWindow print([](QWidget*, const DocPrintRequest&) { return false; });
    auto opened = open(S("A"), S("TFrPoTran2"));
    auto* w = qobject_cast<TFrPoTran2*>(opened.get());
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->FaGetRemark2 && w->FaGetRemark3 && w->FaGetBudgetNo1 && w->FaGetCostCenterNo1);
    EXPECT_FALSE(w->FaGetBudgetNo1->isEnabled());
    EXPECT_FALSE(w->FaGetCostCenterNo1->isEnabled());
    EXPECT_EQ(w->FaGetRemark3->LbCaption->text(), S("หมายเหตุ 3"));
    takeRequisition(*w, S("RQ2600000010"));
    ASSERT_EQ(w->order().lines().recordCount(), 1) << dialogs().all().join(u'|').toStdString();
    picture(*w, S("TFrPoTran2"));
    w->order().header().setField(S("Remark2"), S("ส่งก่อนเที่ยง"));
    w->order().header().setField(S("Remark3"), S("ติดต่อคุณสมศรี"));
    QTest::keyClick(focused(), Qt::Key_F10);
    EXPECT_EQ(scalar(S("SELECT Remark2 || '/' || Remark3 FROM PoHd")).asString(), S("ส่งก่อนเที่ยง/ติดต่อคุณสมศรี"))
        << dialogs().all().join(u'|').toStdString();
}

TEST_P(OrderWindowTest, EarlierPricesAreChosenByDoubleClickNewestFirst)
{
    // Two receipts of the same unit from V001, and one from another vendor.
    test::insertDemoReceipt(company(), S("MR-1"), false, 1, S("P"), QDate(2026, 11, 1));
    test::insertDemoReceipt(company(), S("MR-2"), false, 1, S("P"), QDate(2026, 12, 1));
    test::insertDemoReceipt(company(), S("MR-3"), false, 1, S("P"), QDate(2026, 12, 5));
    const qint64 unit = unitOf("P0003", 1);
    const qint64 product = idOf(S("Product"), S("P0003"));
    sql(S("UPDATE MrDt SET Product = %1, ProductUnits = %2").arg(product).arg(unit));
    sql(S("UPDATE MrDt SET Price = 3.5 WHERE MrHd = (SELECT Id FROM MrHd WHERE MrNo = 'MR-1')"));
    sql(S("UPDATE MrDt SET Price = 3.75 WHERE MrHd = (SELECT Id FROM MrHd WHERE MrNo = 'MR-2')"));
    sql(S("UPDATE MrDt SET Price = 4.1 WHERE MrHd = (SELECT Id FROM MrHd WHERE MrNo = 'MR-3')"));
    sql(S("UPDATE MrHd SET Vendor = %1 WHERE MrNo = 'MR-3'").arg(idOf(S("Vendor"), S("V002"))));
    QStringList shown;
    auto previous = setPriceListRunner([&](TFrPriceList& w) {
        shown << w.objectName() + S(":") + QString::number(w.rowCount()) + S(":") + w.DgList->item(0, 0)->text();
        w.confirm(0);
    });
    EXPECT_EQ(TFrLastPriceListVendor(nullptr, idOf(S("Vendor"), S("V001")), product, unit), 3.75);
    EXPECT_EQ(TFrLastPriceAll(nullptr, product, unit), 4.1);
    setPriceListRunner(previous);
    EXPECT_EQ(shown, (QStringList{S("TFrLastPriceListVendor:2:MR-2"), S("TFrLastPriceAll:3:05/12/2026")}));
}

TEST_P(OrderWindowTest, ASeriesNumberedByHandWaitsForTheTypedNumber)
{
    sql(S("UPDATE DocumentNo SET AutoRun = 'N' WHERE Code = 'PO-01'"));
    auto w = open();
    enter();
    EXPECT_EQ(dialogs().informations, QStringList{S("จะต้องป้อนเลขที่เอกสาร")});
    EXPECT_TRUE(w->documentWindow()->numberPending());
    EXPECT_EQ(focused(), w->FaGetDocNo1);
    type(focused(), S("777"));
    enter();
    EXPECT_FALSE(w->documentWindow()->numberPending());
    EXPECT_EQ(w->order().headerValue(S("PoNo")).asString(), S("         777"));  // padded to the series
}

// The real searches with their keys: the requisition chosen with F5 brings its
// lines, the order chosen with F5 in the number field opens; each as its typed
// number does, and the next Enter keeps what was chosen.
TEST_P(OrderWindowTest, WhatTheSearchesChooseGoesThroughTheFieldsExit)
{
    requisition(S("RQ2600000008"), {{"P0001", 12, 5}, {"P0004", 1, 20}});
    ScopedDocPrintWindow print([](QWidget*, const DocPrintRequest&) { return false; });
    auto w = open();
    enter();
    w->FaGetVendor1->input()->setFocus();
    QApplication::processEvents();
    type(focused(), S("V001"));
    enter();
    w->PurcReqNo->setFocus();
    QApplication::processEvents();
    test::inNextSearch(S("RQ2600000008"));
    QTest::keyClick(focused(), Qt::Key_F5);
    QApplication::setActiveWindow(w.get()); // the test's screen gives the window back no focus by itself
    QApplication::processEvents();
    ASSERT_EQ(w->order().lines().recordCount(), 2) << dialogs().all().join(u'|').toStdString();
    EXPECT_EQ(w->order().headerValue(S("porqno")).asString().trimmed(), S("RQ2600000008"));
    w->PurcReqNo->setFocus();
    QApplication::processEvents();
    enter();
    EXPECT_EQ(w->order().lines().recordCount(), 2);
    QTest::keyClick(focused(), Qt::Key_F10);
    QApplication::processEvents();
    const QString saved =
        scalar(S("SELECT PoNo FROM PoHd WHERE porqhd = (SELECT Id FROM PoRQHd WHERE PoRQNo = 'RQ2600000008')"))
            .asString()
            .trimmed();
    ASSERT_FALSE(saved.isEmpty()) << dialogs().all().join(u'|').toStdString();

    ASSERT_TRUE(w->order().isNew());
    ASSERT_EQ(focused(), w->FaGetDocNo1);
    test::inNextSearch(saved);
    QTest::keyClick(focused(), Qt::Key_F5);
    QApplication::setActiveWindow(w.get());
    QApplication::processEvents();
    ASSERT_FALSE(w->order().isNew()) << dialogs().all().join(u'|').toStdString();
    EXPECT_EQ(w->order().lines().recordCount(), 2);
    enter();
    EXPECT_FALSE(w->order().isNew());
    EXPECT_EQ(w->FaGetDocNo1->text().trimmed(), saved);
}

MERIDOX_ON_ENGINES(OrderWindowTest);

} // namespace
