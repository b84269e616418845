// The goods receipt window on real widgets and keys: a receipt taken from an
// approved, checked-in order and saved from the keyboard only, its picture at
// 1366x768 with Thai data and its printed form as PDF (under screens/ beside
// the test program); the lot and serial editors of the current line; the
// grid's columns by kind and mode; the read-only states of stored receipts.
#include "receipts/document/ReceiptFixture.h"

#include "data/units/QuantityTexts.h"
#include "framework/DocPrint.h"
#include "framework/DocumentWindow.h"
#include "framework/WindowRegistry.h"
#include "framework/arithmetic/RoundDecimal.h"
#include "framework/lookup/Fa_GetVendor.h"
#include "framework/search/SearchWindows.h"
#include "platform/report/Report.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DbGrid.h"
#include "printing/DocumentReport.h"
#include "receipts/Fr_MrTran.h"
#include "receipts/ReceiptWindows.h"
#include "server/demo/Forms.h"
#include "start/Dm_Config.h"
#include "support/DemoDocuments.h"
#include "support/ModalKeys.h"
#include "support/ModalWindows.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QPointer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace meridox;
using receipts::text::EnterOrderFirst;

namespace {

class ReceiptWindowTest : public test::ReceiptTest {
protected:
    void SetUp() override
    {
        test::ReceiptTest::SetUp();
        if (IsSkipped())
            return;
        qApp->setQuitOnLastWindowClosed(false);
        search::registerSearchWindows();
        registerReceiptWindows();
        Session& s = Session::current();
        s.MenuCaption = S("รับสินค้าเงินเชื่อ");
        s.CompanyName = S("บริษัท เมอริด็อกซ์ เทรดดิ้ง จำกัด");
        s.UserCode = S("ADMIN");
        s.LanguageThai = true;
    }
    void TearDown() override
    {
        if (!m_previousDir.isEmpty()) {
            setReportCompany({});
            TDMConfig::reset();
            QDir::setCurrent(m_previousDir);
        }
        test::ReceiptTest::TearDown();
    }
    // The receipt window of menu 3, or the window of another menu given its mode and class.
    std::unique_ptr<TFrMrTran> open(ModeFields mode = {}, const QString& windowClass = S("TFrMrTran"))
    {
        if (mode.DocKind.isEmpty()) {
            mode.DocKind = S("P");
            mode.DocPrefix = S("MR-P");
            mode.PurchaseKind = S("D");
        }
        std::unique_ptr<TFrMrTran> w(static_cast<TFrMrTran*>(createWindow(windowClass)));
        w->mode = mode;
        w->FormShow();
        test::showAsUser(w.get());
        return w;
    }
    // The cash purchase window of menu 5.
    std::unique_ptr<TFrMrTran> openCashPurchase()
    {
        ModeFields mode;
        mode.DocKind = S("P");
        mode.DocPrefix = S("PC-P");
        mode.PurchaseKind = S("C");
        return open(mode, S("TFrPcTran"));
    }
    static QWidget* focused() { return QApplication::focusWidget(); }
    static void type(const QString& text)
    {
        // Each key to the control that has the focus then: the first key opens a cell's editor.
        for (QChar c : text) {
            QTest::keyClicks(focused(), QString(c));
            QApplication::processEvents();
        }
    }
    static void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::keyClick(focused(), static_cast<Qt::Key>(k), m);
        QApplication::processEvents();
        QApplication::processEvents();
    }
    static void inNextSearch(const QString& text, const QString& field = {}) { test::inNextSearch(text, field); }
    static bool inGrid(const TFrMrTran& w) { return focused() == w.DgDt || w.DgDt->isAncestorOf(focused()); }
    // From the empty number of a cash purchase: Enter to the vendor, the vendor typed, Enter
    // through the header into the line grid.
    bool vendorIntoGrid(TFrMrTran& w, const QString& vendor)
    {
        key(Qt::Key_Return);
        EXPECT_EQ(focused(), w.FaGetVendor1->input());
        if (focused() != w.FaGetVendor1->input())
            return false;
        type(vendor);
        key(Qt::Key_Return);
        for (int i = 0; i < 14 && !inGrid(w); ++i)
            key(Qt::Key_Return);
        EXPECT_TRUE(inGrid(w)) << (focused() ? focused()->objectName().toStdString() : "nothing");
        return inGrid(w);
    }
    // Enter until the grid's current cell is `field` (at most a few cells).
    static void enterTo(TFrMrTran& w, const QString& field, int row)
    {
        for (int i = 0; i < 12; ++i) {
            const QModelIndex at = w.DgDt->currentIndex();
            if (at.row() == row && at.column() == w.DgDt->columnOf(field))
                return;
            key(Qt::Key_Return);
        }
        FAIL() << "the grid did not reach " << field.toStdString();
    }
    QString shotsDir()
    {
        const QString dir = QCoreApplication::applicationDirPath() + S("/screens");
        QDir().mkpath(dir);
        return dir;
    }
    QString engine() const { return GetParam() == db::Engine::SQLite ? S("SQLite") : S("PostgreSQL"); }
    void picture(QWidget& w, const QString& name)
    {
        QApplication::processEvents();
        EXPECT_TRUE(w.grab().save(shotsDir() + S("/%1-%2.png").arg(name, engine())));
    }
    // The shipped forms in a working directory of the test's own, with the company's head rows.
    void installForms()
    {
        ASSERT_TRUE(m_forms.isValid());
        TDMConfig::reset();
        TDMConfig::instance().setServer(m_demo->server());
        ASSERT_TRUE(TDMConfig::instance().GetCompanyConfig(S("DEMO")));
        setReportCompany([] { return &TDMConfig::instance().QCompany(); });
        server::installForms(QStringLiteral(MERIDOX_FORMS_DIR), m_forms.path());
        m_previousDir = QDir::currentPath();
        QDir::setCurrent(m_forms.path());
    }
    double value(const QString& sql) { return scalar(sql).asFloat(); }

    QTemporaryDir m_forms;
    QString m_previousDir;
};

TEST_P(ReceiptWindowTest, AReceiptTakenFromAnOrderAndSavedFromTheKeyboard)
{
    installForms();
    const auto po = order(S("PO2600000031"), {{"P0001", 1, 24}, {"P0004", 1, 10}});
    QList<DocPrintRequest> printed;
    QStringList formTexts;
    int pages = 0;
    ScopedDocPrintWindow print([&](QWidget*, const DocPrintRequest& r) {
        printed << r;
        // The form the print window offers first, written as the user would print it.
        auto report = MakeDocumentReport(FormPath(S("forms/") + r.PrintCode + S(".frf")));
        report->setVariable(S("DocNo"), r.DocNo);
        report->setVariable(S("UserCode"), S("ADMIN"));
        const report::PreparedReport prepared = report->prepare();
        pages = prepared.pageCount();
        for (int p = 0; p < pages; ++p)
            formTexts += prepared.pageTexts(p);
        prepared.exportPdf(shotsDir() + S("/TFrMrTran-%1-%2.pdf").arg(r.PrintCode, engine()));
        return true;
    });
    auto w = open();
    EXPECT_EQ(w->windowTitle(), S("รับสินค้าเงินเชื่อ [MFG24.10.01]"));
    EXPECT_EQ(focused(), w->MrNo);
    EXPECT_FALSE(w->FaGetDate1->isEnabled());
    EXPECT_FALSE(w->PnFooter->isVisibleTo(w.get()));
    EXPECT_TRUE(w->BtDeleteLine2->isVisibleTo(w.get()));

    key(Qt::Key_Return); // no number: the server numbers the receipt
    EXPECT_FALSE(w->documentWindow()->numberPending());
    ASSERT_EQ(focused(), w->PoHd);
    // The grid waits for the order.
    dialogs().clear();
    w->DgDt->setFocus();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_TRUE(dialogs().informations.contains(EnterOrderFirst)) << dialogs().all().join(u'|').toStdString();
    ASSERT_EQ(focused(), w->PoHd);

    dialogs().clear();
    type(S("po2600000031"));
    key(Qt::Key_Return);
    ASSERT_EQ(w->receipt().lines().recordCount(), 2) << dialogs().all().join(u'|').toStdString();
    EXPECT_EQ(w->receipt().headerValue(S("Vendor")).asInteger(), idOf(S("Vendor"), S("V001")));
    EXPECT_FALSE(w->PoHd->isEnabled());
    EXPECT_EQ(w->FaGetVendor1->code(), S("V001"));
    ASSERT_EQ(focused(), w->MrTaxNo);
    type(S("IV2569-0777"));
    // Enter through the header into the grid.
    for (int i = 0; i < 12 && !inGrid(*w); ++i)
        key(Qt::Key_Return);
    ASSERT_TRUE(inGrid(*w)) << (focused() ? focused()->objectName().toStdString() : "nothing");
    EXPECT_TRUE(dialogs().informations.isEmpty()) << dialogs().all().join(u'|').toStdString();

    // 20 of the 24 pens and all 10 staplers arrived; more than the order owes is refused.
    enterTo(*w, S("Quantity"), 0);
    type(S("25"));
    key(Qt::Key_Return);
    EXPECT_EQ(dialogs().informations, QStringList{receipts::text::OverOrder});
    EXPECT_EQ(w->receipt().lines().field(0, S("Quantity")).asFloat(), 24.0);
    dialogs().clear();
    enterTo(*w, S("Quantity"), 0);
    type(S("20"));
    key(Qt::Key_Return);
    enterTo(*w, S("Quantity"), 1);
    type(S("10"));
    key(Qt::Key_Return);
    db::DataSet& lines = w->receipt().lines();
    EXPECT_EQ(lines.field(0, S("Quantity")).asFloat(), 20.0);
    EXPECT_EQ(lines.field(0, S("OldQuantity")).asFloat(), 24.0);
    EXPECT_EQ(lines.field(1, S("Quantity")).asFloat(), 10.0);
    EXPECT_EQ(w->DgDt->footerText(w->DgDt->columnOf(S("Quantity"))), S("30"));
    picture(*w, S("TFrMrTran-th"));

    dialogs().clear();
    key(Qt::Key_F10);
    EXPECT_EQ(dialogs().questions, QStringList{Session::current().SavePrompt}) << dialogs().all().join(u'|').toStdString();
    ASSERT_EQ(count(S("MrHd")), 1) << dialogs().all().join(u'|').toStdString();
    EXPECT_EQ(scalar(S("SELECT MrTAXNO FROM MrHd")).asString().trimmed(), S("IV2569-0777"));
    EXPECT_EQ(scalar(S("SELECT PoHd FROM MrHd")).asInteger(),
              scalar(S("SELECT Id FROM PoHd WHERE PoNo = 'PO2600000031'")).asInteger());
    EXPECT_EQ(value(S("SELECT SUM(Quantity) FROM MrDt")), 30.0);
    // The order shows what is still to come.
    EXPECT_EQ(value(S("SELECT BackOrder FROM PoDt WHERE Id = %1").arg(po[0])), 4.0);
    EXPECT_EQ(value(S("SELECT BackOrder FROM PoDt WHERE Id = %1").arg(po[1])), 0.0);
    EXPECT_EQ(scalar(S("SELECT Clear FROM PoHd WHERE PoNo = 'PO2600000031'")).asString(), S("P"));

    // The print window got the receipt's number, year and form; the form shows the receipt.
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0].PrintCode, S("MR-P-NOPRICE"));
    EXPECT_EQ(printed[0].DocNo, scalar(S("SELECT MrNo FROM MrHd")).asString());
    EXPECT_EQ(printed[0].DocYear, scalar(S("SELECT MrDate FROM MrHd")).asDate().year());
    EXPECT_EQ(pages, 1);
    EXPECT_TRUE(formTexts.contains(printed[0].DocNo.trimmed())) << formTexts.join(u'|').toStdString();
    EXPECT_TRUE(formTexts.contains(S("ปากกาลูกลื่น สีน้ำเงิน"))) << formTexts.join(u'|').toStdString();

    // A new receipt waits for its number.
    EXPECT_TRUE(w->receipt().isNew());
    EXPECT_TRUE(w->documentWindow()->numberPending());
    EXPECT_EQ(focused(), w->MrNo);
    EXPECT_TRUE(w->PoHd->isEnabled());
    EXPECT_TRUE(w->PoHd->text().isEmpty());

    // The next receipt of the order offers only what is still to come; F3 leaves it for a new one.
    key(Qt::Key_Return);
    type(S("PO2600000031"));
    key(Qt::Key_Return);
    ASSERT_EQ(w->receipt().lines().recordCount(), 1) << dialogs().all().join(u'|').toStdString();
    EXPECT_EQ(w->receipt().lines().field(0, S("OldQuantity")).asFloat(), 4.0);
    key(Qt::Key_F3);
    EXPECT_TRUE(w->receipt().lines().isEmpty());
    ASSERT_EQ(focused(), w->MrNo);

    // Found again by its number, printed again, and deleted: the order owes everything again.
    type(printed[0].DocNo.trimmed());
    key(Qt::Key_Return);
    ASSERT_FALSE(w->receipt().isNew());
    EXPECT_EQ(w->PoHd->text().trimmed(), S("PO2600000031"));
    EXPECT_FALSE(w->PoHd->isEnabled());
    EXPECT_EQ(w->receipt().lines().field(0, S("OldQuantity")).asFloat(), 24.0);
    key(Qt::Key_P, Qt::ControlModifier);
    ASSERT_EQ(printed.size(), 2);
    EXPECT_EQ(printed[1].DocNo, printed[0].DocNo);
    dialogs().clear();
    key(Qt::Key_F8);
    EXPECT_EQ(dialogs().questions, QStringList{Session::current().DeletePrompt})
        << dialogs().all().join(u'|').toStdString();
    EXPECT_EQ(scalar(S("SELECT DelFlag FROM MrHd")).asString(), S("Y"));
    EXPECT_EQ(value(S("SELECT BackOrder FROM PoDt WHERE Id = %1").arg(po[0])), 24.0);
    EXPECT_EQ(value(S("SELECT BackOrder FROM PoDt WHERE Id = %1").arg(po[1])), 10.0);
    EXPECT_EQ(scalar(S("SELECT Clear FROM PoHd WHERE PoNo = 'PO2600000031'")).asString(), S("N"));
    EXPECT_TRUE(w->receipt().isNew());
    EXPECT_EQ(focused(), w->MrNo);
}

// A series numbered by hand keeps the cursor in the number field until a number is typed.
TEST_P(ReceiptWindowTest, ACashPurchaseTypedAndSavedFromTheKeyboard)
{
    QList<DocPrintRequest> printed;
    ScopedDocPrintWindow print([&](QWidget*, const DocPrintRequest& r) {
        printed << r;
        return true;
    });
    auto w = openCashPurchase();
    // No order, no due date: the vendor is typed.
    EXPECT_FALSE(w->PoHd->isVisibleTo(w.get()));
    EXPECT_FALSE(w->DueDate->isVisibleTo(w.get()));
    ASSERT_EQ(focused(), w->MrNo);
    ASSERT_TRUE(vendorIntoGrid(*w, S("V001")));
    // The line by the own product code.
    enterTo(*w, S("ProductCode"), 0);
    type(S("P0001"));
    key(Qt::Key_Return);
    ASSERT_EQ(w->receipt().lines().field(0, S("ProductCode")).asString(), S("P0001"))
        << dialogs().all().join(u'|').toStdString();
    enterTo(*w, S("Quantity"), 0);
    type(S("3"));
    key(Qt::Key_Return);
    picture(*w, S("TFrPcTran-th"));
    dialogs().clear();
    key(Qt::Key_F10);
    ASSERT_EQ(count(S("PcHd")), 1) << dialogs().all().join(u'|').toStdString();
    EXPECT_EQ(count(S("MrHd")), 0);
    EXPECT_EQ(value(S("SELECT SUM(Quantity) FROM PcDt")), 3.0);
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0].PrintCode, S("PC-P-NOPRICE"));
    EXPECT_TRUE(printed[0].DocNo.startsWith(S("PC")));
}

// F5 in the number field, the real search, a stored receipt chosen there: it
// opens as its typed number does, and the next Enter keeps it open.
TEST_P(ReceiptWindowTest, AReceiptChosenInTheNumberSearchOpensAsTyped)
{
    const QString number = S("MR2600000077");
    test::insertDemoReceipt(company(), number, false, 2, S("P"), TDM::instance().ServerNow().date());
    sql(S("UPDATE MrHd SET Clear = 'N', Posted = 'N', DelFlag = 'N', SubType = '01' WHERE MrNo = '%1'").arg(number));
    auto w = open();
    ASSERT_EQ(focused(), w->MrNo);
    inNextSearch(number);
    key(Qt::Key_F5);
    QApplication::setActiveWindow(w.get()); // the test's screen gives the window back no focus by itself
    QApplication::processEvents();
    ASSERT_FALSE(w->receipt().isNew()) << dialogs().all().join(u'|').toStdString();
    EXPECT_FALSE(w->documentWindow()->numberPending());
    EXPECT_EQ(w->receipt().lines().recordCount(), 2);
    key(Qt::Key_Return);
    EXPECT_FALSE(w->receipt().isNew());
    EXPECT_EQ(w->MrNo->text().trimmed(), number);
    EXPECT_EQ(w->receipt().lines().recordCount(), 2);
}

// Menu 5 under real message boxes: the vendor field is typed into, never told
// to give an order first; the grid entered without a vendor says so once and
// sends the cursor to the reference; with the vendor, entering the empty grid
// starts the first line in its first column.
TEST_P(ReceiptWindowTest, ACashPurchaseAsksForItsVendorOnceAndStartsItsFirstLine)
{
    test::ScopedBoxDialogs real;
    auto w = openCashPurchase();
    QStringList& told = real.boxes().informations;
    ASSERT_EQ(focused(), w->MrNo);
    key(Qt::Key_Return);
    QTest::qWait(300);
    ASSERT_EQ(focused(), w->FaGetVendor1->input()) << told.join(u'|').toStdString();
    // A vendor not found is cleared; the field stays the user's.
    type(S("NOSUCH"));
    key(Qt::Key_Return);
    QTest::qWait(300);
    EXPECT_FALSE(told.contains(EnterOrderFirst)) << told.join(u'|').toStdString();
    // The lines without a vendor: one message, then the reference.
    told.clear();
    w->DgDt->setFocus();
    QTest::qWait(600);
    EXPECT_EQ(told, QStringList{receipts::text::GridNoVendor});
    EXPECT_EQ(focused(), w->Reference);
    // With the vendor the grid takes the first line at once.
    w->FaGetVendor1->input()->setFocus();
    QApplication::processEvents();
    type(S("V001"));
    key(Qt::Key_Return);
    told.clear();
    w->DgDt->setFocus();
    QTest::qWait(300);
    ASSERT_TRUE(inGrid(*w));
    ASSERT_EQ(w->receipt().lines().recordCount(), 1);
    EXPECT_EQ(w->DgDt->currentIndex().column(), w->DgDt->columnOf(S("ProductCode")));
    type(S("P0001"));
    key(Qt::Key_Return);
    EXPECT_EQ(w->receipt().lines().field(0, S("ProductCode")).asString(), S("P0001")) << told.join(u'|').toStdString();
    EXPECT_TRUE(told.isEmpty()) << told.join(u'|').toStdString();
}

// A series numbered by hand: leaving the empty number says so once, the
// receipt is still taken from its order and typed, and the save asks for the
// number again in its field.
TEST_P(ReceiptWindowTest, ASeriesNumberedByHandAsksForTheNumberAtItsExitAndAtSave)
{
    sql(S("UPDATE DocumentNo SET AutoRun = 'N' WHERE Code = 'MR-01'"));
    order(S("PO2600000041"), {{"P0001", 1, 5}});
    ScopedDocPrintWindow print([](QWidget*, const DocPrintRequest&) { return false; });
    auto w = open();
    key(Qt::Key_Return);
    EXPECT_EQ(dialogs().informations, QStringList{document::kNumberMissingMessage});
    EXPECT_FALSE(w->documentWindow()->numberPending());
    ASSERT_EQ(focused(), w->PoHd);
    dialogs().clear();
    type(S("PO2600000041"));
    key(Qt::Key_Return);
    ASSERT_EQ(w->receipt().lines().recordCount(), 1) << dialogs().all().join(u'|').toStdString();
    for (int i = 0; i < 12 && !inGrid(*w); ++i)
        key(Qt::Key_Return);
    ASSERT_TRUE(inGrid(*w)) << (focused() ? focused()->objectName().toStdString() : "nothing");
    enterTo(*w, S("Quantity"), 0);
    type(S("5"));
    key(Qt::Key_Return);
    EXPECT_EQ(w->receipt().lines().field(0, S("Quantity")).asFloat(), 5.0);
    EXPECT_TRUE(dialogs().informations.isEmpty()) << dialogs().all().join(u'|').toStdString();

    key(Qt::Key_F10);
    EXPECT_EQ(dialogs().informations, QStringList{document::kNumberMissingMessage});
    EXPECT_EQ(count(S("MrHd")), 0);
    ASSERT_EQ(focused(), w->MrNo);
    type(S("777"));
    dialogs().clear();
    key(Qt::Key_F10);
    ASSERT_EQ(count(S("MrHd")), 1) << dialogs().all().join(u'|').toStdString();
    EXPECT_EQ(scalar(S("SELECT MrNo FROM MrHd")).asString(), S("777").rightJustified(12));
    EXPECT_EQ(value(S("SELECT Quantity FROM MrDt")), 5.0);
}

// The lot and serial of the current line are typed in their own editors.
TEST_P(ReceiptWindowTest, LotAndSerialOfTheCurrentLineInTheirOwnEditors)
{
    order(S("PO2600000032"), {{"P0015", 1, 12}, {"P0010", 1, 2}});
    ScopedDocPrintWindow print([](QWidget*, const DocPrintRequest&) { return false; });
    auto w = open();
    key(Qt::Key_Return);
    // F5 in the order field: the order search, the number typed there, Enter to search and to choose.
    ASSERT_EQ(focused(), w->PoHd);
    inNextSearch(S("0000032"));
    key(Qt::Key_F5);
    QApplication::setActiveWindow(w.get()); // the test's screen gives the window back no focus by itself
    QApplication::processEvents();
    EXPECT_EQ(focused(), w->MrTaxNo);
    db::DataSet& lines = w->receipt().lines();
    ASSERT_EQ(lines.recordCount(), 3) << dialogs().all().join(u'|').toStdString(); // one line a serial piece
    const auto onLine = [&](int row) {
        w->DgDt->setFocus();
        QApplication::processEvents();
        w->DgDt->setCurrentIndex(w->DgDt->model()->index(row, w->DgDt->columnOf(S("Quantity"))));
        QApplication::processEvents();
    };
    onLine(0);
    EXPECT_TRUE(w->LotCode->isEnabled());
    EXPECT_FALSE(w->Serial->isEnabled());
    type(S("12"));
    key(Qt::Key_Return);
    // Saved from another line without the lot: refused, and the lot editor of the line without it waits.
    onLine(1);
    dialogs().clear();
    key(Qt::Key_F10);
    EXPECT_EQ(dialogs().informations, QStringList{receipts::text::NoLot});
    EXPECT_EQ(lines.recNo(), 0);
    EXPECT_EQ(focused(), w->LotCode);
    w->LotCode->setFocus();
    type(S("LOT-A01"));
    key(Qt::Key_Return);
    EXPECT_EQ(lines.field(0, S("LotNo")).asInteger(), idOf(S("LotNo"), S("LOT-A01")));

    // The serial pieces: quantity fixed at 1; a serial twice in the receipt and one in stock are refused.
    onLine(1);
    EXPECT_FALSE(w->LotCode->isEnabled());
    EXPECT_TRUE(w->Serial->isEnabled());
    EXPECT_TRUE(w->DgDt->isCellReadOnly(1, w->DgDt->columnOf(S("Quantity"))));
    w->Serial->setFocus();
    type(S("SN-PLUG-0101"));
    key(Qt::Key_Return);
    onLine(2);
    dialogs().clear();
    w->Serial->setFocus();
    type(S("SN-PLUG-0101"));
    key(Qt::Key_Return);
    EXPECT_EQ(dialogs().informations, QStringList{receipts::text::SerialTwice});
    EXPECT_TRUE(lines.field(2, S("Serial")).asString().trimmed().isEmpty());
    dialogs().clear();
    w->Serial->setFocus();
    type(S("SN-PLUG-0001"));
    key(Qt::Key_Return);
    EXPECT_EQ(dialogs().informations, QStringList{receipts::text::SerialInStock});
    EXPECT_TRUE(lines.field(2, S("Serial")).asString().trimmed().isEmpty());
    // The piece that did not come is deleted with the header's button (no prices shown).
    w->BtDeleteLine2->click();
    QApplication::processEvents();
    ASSERT_EQ(lines.recordCount(), 2);

    dialogs().clear();
    key(Qt::Key_F10);
    ASSERT_EQ(count(S("MrHd")), 1) << dialogs().all().join(u'|').toStdString();
    EXPECT_EQ(value(S("SELECT COUNT(*) FROM MrDt WHERE LotNo = %1").arg(idOf(S("LotNo"), S("LOT-A01")))), 1.0);
    EXPECT_EQ(value(S("SELECT COUNT(*) FROM SerialNo WHERE Serial = 'SN-PLUG-0101' AND OnHand = 'Y'")), 1.0);
    EXPECT_EQ(value(S("SELECT COUNT(*) FROM MrDt WHERE SerialNo IS NOT NULL")), 1.0);
}

// Enter from the quantity goes to the line's lot, then its serial, then back into the grid; a serial
// piece, whose quantity cannot change, goes there from its warehouse.
TEST_P(ReceiptWindowTest, TheLotAndSerialAreTypedFromTheGridByEnter)
{
    order(S("PO2600000033"), {{"P0015", 1, 12}, {"P0010", 1, 2}});
    QString stockWhilePrinting;
    qint64 productWhilePrinting = 0;
    TFrMrTran* window = nullptr;
    ScopedDocPrintWindow print([&](QWidget*, const DocPrintRequest&) {
        stockWhilePrinting = window->statusText(1);
        const db::DataSet& ln = window->receipt().lines();
        productWhilePrinting = ln.recNo() >= 0 && ln.recNo() < ln.recordCount()
            ? ln.field(ln.recNo(), S("Product")).asInteger()
            : 0;
        return false;
    });
    auto w = open();
    window = w.get();
    key(Qt::Key_Return);
    type(S("PO2600000033"));
    key(Qt::Key_Return);
    db::DataSet& lines = w->receipt().lines();
    ASSERT_EQ(lines.recordCount(), 3) << dialogs().all().join(u'|').toStdString();
    for (int i = 0; i < 12 && !inGrid(*w); ++i)
        key(Qt::Key_Return);
    ASSERT_TRUE(inGrid(*w));
    enterTo(*w, S("Quantity"), 0);
    type(S("12"));
    key(Qt::Key_Return);
    ASSERT_EQ(focused(), w->LotCode);
    EXPECT_EQ(lines.field(0, S("Quantity")).asFloat(), 12.0);
    type(S("LOT-A01"));
    key(Qt::Key_Return);
    EXPECT_EQ(lines.field(0, S("LotNo")).asInteger(), idOf(S("LotNo"), S("LOT-A01")));
    // Back in the grid after the quantity: the unit when order prices may change, then the next line's warehouse.
    const auto nextLine = [&](int row) {
        const QModelIndex unit = w->DgDt->model()->index(row, w->DgDt->columnOf(S("UnitName")));
        if (!w->DgDt->isCellReadOnly(unit.row(), unit.column())) {
            EXPECT_EQ(w->DgDt->currentIndex(), unit);
            key(Qt::Key_Return);
        }
        EXPECT_EQ(w->DgDt->currentIndex(), w->DgDt->model()->index(row + 1, w->DgDt->columnOf(S("WhCode"))));
    };
    ASSERT_TRUE(inGrid(*w)) << (focused() ? focused()->objectName().toStdString() : "nothing");
    nextLine(0);
    key(Qt::Key_Return);
    ASSERT_EQ(focused(), w->Serial);
    type(S("SN-PLUG-0201"));
    key(Qt::Key_Return);
    ASSERT_TRUE(inGrid(*w));
    EXPECT_EQ(lines.field(1, S("Serial")).asString().trimmed(), S("SN-PLUG-0201"));
    nextLine(1);
    key(Qt::Key_Return);
    ASSERT_EQ(focused(), w->Serial);
    type(S("SN-PLUG-0202"));
    key(Qt::Key_Return);
    ASSERT_TRUE(inGrid(*w));
    // A character typed on a cell that cannot be changed is answered in the status bar.
    w->DgDt->setCurrentIndex(w->DgDt->model()->index(2, w->DgDt->columnOf(S("Quantity"))));
    type(S("5"));
    EXPECT_EQ(w->statusText(1), S("ช่อง \"จำนวนรับจริง\" แก้ไขไม่ได้"));
    EXPECT_EQ(lines.field(2, S("Quantity")).asFloat(), 1.0);
    dialogs().clear();
    key(Qt::Key_F10);
    ASSERT_EQ(count(S("MrHd")), 1) << dialogs().all().join(u'|').toStdString();
    EXPECT_EQ(value(S("SELECT COUNT(*) FROM MrDt WHERE LotNo = %1").arg(idOf(S("LotNo"), S("LOT-A01")))), 1.0);
    EXPECT_EQ(
        value(S("SELECT COUNT(*) FROM SerialNo WHERE Serial IN ('SN-PLUG-0201', 'SN-PLUG-0202') AND OnHand = 'Y'")),
        2.0);
    // While the print window was open the status bar showed the stock of the line's product as saved.
    const int year = scalar(S("SELECT MrDate FROM MrHd")).asDate().year();
    ASSERT_GT(productWhilePrinting, 0);
    EXPECT_EQ(stockWhilePrinting, S("คงเหลือปัจจุบัน ") + OnHandText(productWhilePrinting, year));
}

// A cash purchase of a lot-controlled product: the lot is typed after the quantity as on a receipt.
TEST_P(ReceiptWindowTest, ACashPurchaseTakesTheLotOfALotControlledProduct)
{
    ScopedDocPrintWindow print([](QWidget*, const DocPrintRequest&) { return false; });
    auto w = openCashPurchase();
    ASSERT_TRUE(vendorIntoGrid(*w, S("V001")));
    enterTo(*w, S("ProductCode"), 0);
    type(S("P0015"));
    key(Qt::Key_Return);
    db::DataSet& lines = w->receipt().lines();
    ASSERT_EQ(lines.field(0, S("ProductCode")).asString(), S("P0015")) << dialogs().all().join(u'|').toStdString();
    EXPECT_TRUE(w->LotCode->isEnabled());
    enterTo(*w, S("Quantity"), 0);
    type(S("4"));
    key(Qt::Key_Return);
    ASSERT_EQ(focused(), w->LotCode);
    type(S("LOT-A02"));
    key(Qt::Key_Return);
    ASSERT_TRUE(inGrid(*w));
    dialogs().clear();
    key(Qt::Key_F10);
    ASSERT_EQ(count(S("PcHd")), 1) << dialogs().all().join(u'|').toStdString();
    EXPECT_EQ(value(S("SELECT COUNT(*) FROM PcDt WHERE LotNo = %1").arg(idOf(S("LotNo"), S("LOT-A02")))), 1.0);
}

// Menu 103: more sheets from the area than the order owes are refused at the measure's exit.
TEST_P(ReceiptWindowTest, AnAreaBeyondWhatTheOrderOwesIsRefused)
{
    order(S("PO2600000052"), {{"P0021", 1, 10}});
    ModeFields m;
    m.DocKind = S("P");
    m.DocPrefix = S("MR-P");
    m.PurchaseKind = S("D");
    m.ShowMeasure = true;
    m.MeasureLabel = S("ตรม");
    auto w = open(m);
    key(Qt::Key_Return);
    type(S("PO2600000052"));
    key(Qt::Key_Return);
    db::DataSet& lines = w->receipt().lines();
    ASSERT_EQ(lines.recordCount(), 1) << dialogs().all().join(u'|').toStdString();
    w->DgDt->setFocus();
    QApplication::processEvents();
    w->DgDt->setCurrentIndex(w->DgDt->model()->index(0, w->DgDt->columnOf(S("Quantity"))));
    dialogs().clear();
    w->QWeightSize->setFocus();
    w->QWeightSize->selectAll();
    type(S("35")); // 11.76 sheets: 12, of the 10 owed
    key(Qt::Key_Return);
    EXPECT_EQ(dialogs().informations, QStringList{receipts::text::OverOrder});
    EXPECT_EQ(lines.field(0, S("Quantity")).asFloat(), 10.0);
    EXPECT_DOUBLE_EQ(lines.field(0, S("QWeightSize")).asFloat(), 29.768);
    EXPECT_EQ(focused(), w->QWeightSize);
    // The same rule at the quantity's exit.
    dialogs().clear();
    w->DgDt->setFocus();
    QApplication::processEvents();
    w->DgDt->setCurrentIndex(w->DgDt->model()->index(0, w->DgDt->columnOf(S("Quantity"))));
    type(S("11"));
    key(Qt::Key_Return);
    EXPECT_EQ(dialogs().informations, QStringList{receipts::text::OverOrder});
    EXPECT_EQ(lines.field(0, S("Quantity")).asFloat(), 10.0);
}

// Menu 103: the area of the current line in its own editor, snapped to whole sheets.
TEST_P(ReceiptWindowTest, TheAreaOfAnAreaPricedLineSnapsToWholeSheets)
{
    order(S("PO2600000051"), {{"P0021", 1, 12}}); // plywood 122 x 244 cm: 2.9768 square metres a sheet
    ModeFields m;
    m.DocKind = S("P");
    m.DocPrefix = S("MR-P");
    m.PurchaseKind = S("D");
    m.ShowMeasure = true;
    m.MeasureLabel = S("ตรม");
    auto w = open(m);
    EXPECT_TRUE(w->QWeightSize->isVisibleTo(w.get()));
    EXPECT_EQ(w->LbMeasure->text(), S("ตรม"));
    key(Qt::Key_Return);
    type(S("PO2600000051"));
    key(Qt::Key_Return);
    db::DataSet& lines = w->receipt().lines();
    ASSERT_EQ(lines.recordCount(), 1) << dialogs().all().join(u'|').toStdString();
    w->DgDt->setFocus();
    QApplication::processEvents();
    w->DgDt->setCurrentIndex(w->DgDt->model()->index(0, w->DgDt->columnOf(S("Quantity"))));
    type(S("10"));
    key(Qt::Key_Return);
    EXPECT_DOUBLE_EQ(lines.field(0, S("QWeightSize")).asFloat(), 29.768);
    EXPECT_EQ(w->QWeightSize->text(), S("29.768"));
    // 30 square metres typed are 10 whole sheets.
    w->QWeightSize->setFocus();
    w->QWeightSize->selectAll();
    type(S("30"));
    key(Qt::Key_Return);
    EXPECT_EQ(lines.field(0, S("Quantity")).asFloat(), 10.0);
    EXPECT_DOUBLE_EQ(lines.field(0, S("QWeightSize")).asFloat(), 29.768);
}

// Menu 233 (all kinds, with prices): a free line typed by bar code beside the order's, and the totals.
TEST_P(ReceiptWindowTest, AFreeLineByBarCodeBesideTheOrdersWithPricesAndTotals)
{
    order(S("PO2600000061"), {{"P0001", 1, 24}});
    sql(S("UPDATE PoHd SET PoType = 'A'"));
    ScopedDocPrintWindow print([](QWidget*, const DocPrintRequest&) { return false; });
    ModeFields m;
    m.DocKind = S("A");
    m.DocPrefix = S("MR-A");
    m.PurchaseKind = S("D");
    m.ShowPrices = true;
    auto w = open(m);
    key(Qt::Key_Return);
    type(S("PO2600000061"));
    key(Qt::Key_Return);
    db::DataSet& lines = w->receipt().lines();
    ASSERT_EQ(lines.recordCount(), 1) << dialogs().all().join(u'|').toStdString();
    w->DgDt->setFocus();
    QApplication::processEvents();
    w->DgDt->setCurrentIndex(w->DgDt->model()->index(0, w->DgDt->columnOf(S("Quantity"))));
    type(S("24"));
    key(Qt::Key_Return);
    // Down on the last line adds one; its bar code is typed, then its quantity.
    key(Qt::Key_Down);
    ASSERT_EQ(lines.recordCount(), 2);
    EXPECT_EQ(lines.field(1, S("ProductType")).asString(), S("P"));
    w->DgDt->setCurrentIndex(w->DgDt->model()->index(1, w->DgDt->columnOf(S("BarCode"))));
    type(S("88500000000041"));
    key(Qt::Key_Return);
    EXPECT_EQ(lines.field(1, S("Product")).asInteger(), idOf(S("Product"), S("P0004")))
        << dialogs().all().join(u'|').toStdString();
    EXPECT_TRUE(w->statusText(1).startsWith(S("คงเหลือปัจจุบัน "))) << w->statusText(1).toStdString();
    enterTo(*w, S("Quantity"), 1);
    type(S("5"));
    key(Qt::Key_Return);
    EXPECT_EQ(lines.field(1, S("Quantity")).asFloat(), 5.0);
    // One more found with F5 in the code column.
    w->DgDt->setCurrentIndex(w->DgDt->model()->index(1, w->DgDt->columnOf(S("Quantity"))));
    key(Qt::Key_Down);
    ASSERT_EQ(lines.recordCount(), 3);
    w->DgDt->setCurrentIndex(w->DgDt->model()->index(2, w->DgDt->columnOf(S("BarCode"))));
    inNextSearch(S("P0007"), S("Code"));
    key(Qt::Key_F5);
    QApplication::setActiveWindow(w.get());
    QApplication::processEvents();
    ASSERT_EQ(lines.field(2, S("Product")).asInteger(), idOf(S("Product"), S("P0007")))
        << dialogs().all().join(u'|').toStdString();
    EXPECT_EQ(w->DgDt->currentIndex().column(), w->DgDt->columnOf(S("Quantity")));
    w->DgDt->setFocus();
    type(S("2"));
    key(Qt::Key_Return);
    EXPECT_EQ(lines.field(2, S("Quantity")).asFloat(), 2.0);
    const double goods = 24 * 10 + 5 * lines.field(1, S("Price")).asFloat() + 2 * lines.field(2, S("Price")).asFloat();
    EXPECT_NEAR(w->receipt().headerValue(S("Total")).asFloat(), goods * 1.07, 0.005);
    EXPECT_EQ(w->LbAmountProduct->text(), S("มูลค่าสินค้า  ") + arithmetic::MoneyText(goods));
    picture(*w, S("TFrMrTran-233"));
    dialogs().clear();
    key(Qt::Key_F10);
    ASSERT_EQ(count(S("MrHd")), 1) << dialogs().all().join(u'|').toStdString();
    EXPECT_EQ(value(S("SELECT COUNT(*) FROM MrDt WHERE COALESCE(PoDt, 0) = 0")), 2.0);
}

// Kinds S, M and B pick single order lines of the vendor's orders with F5 in the order column.
TEST_P(ReceiptWindowTest, AServiceReceiptPicksALineOfAnotherOrderWithF5)
{
    order(S("PO2600000041"), {{"S0001", 1, 2}});
    const auto other = order(S("PO2600000042"), {{"S0002", 1, 1}});
    sql(S("UPDATE PoHd SET PoType = 'S'"));
    sql(S("UPDATE PoDt SET Warehouse = NULL"));
    ScopedDocPrintWindow print([](QWidget*, const DocPrintRequest&) { return false; });
    ModeFields m;
    m.DocKind = S("S");
    m.DocPrefix = S("MR-S");
    m.PurchaseKind = S("D");
    auto w = open(m);
    key(Qt::Key_Return);
    type(S("PO2600000041"));
    key(Qt::Key_Return);
    db::DataSet& lines = w->receipt().lines();
    ASSERT_EQ(lines.recordCount(), 1) << dialogs().all().join(u'|').toStdString();
    EXPECT_EQ(lines.field(0, S("PoNo")).asString().trimmed(), S("PO2600000041"));
    // A new line (Down on the last one), its order column, F5, the other order's line.
    w->DgDt->setFocus();
    QApplication::processEvents();
    QApplication::processEvents();
    w->DgDt->setCurrentIndex(w->DgDt->model()->index(0, w->DgDt->columnOf(S("Quantity"))));
    type(S("2"));
    key(Qt::Key_Return);
    w->DgDt->setCurrentIndex(w->DgDt->model()->index(0, w->DgDt->columnOf(S("PONo"))));
    key(Qt::Key_Down);
    ASSERT_EQ(lines.recordCount(), 2);
    ASSERT_EQ(w->DgDt->currentIndex().column(), w->DgDt->columnOf(S("PONo")));
    test::whenModal([](QWidget* m) {
        // The order's number, Enter to search, Enter to its lines, Enter to choose the line.
        test::closeIfForgotten();
        QTest::keyClicks(test::focusIn(m), S("0000042"));
        for (int i = 0; i < 3 && test::activeModal() == m; ++i)
            QTest::keyClick(test::focusIn(m), Qt::Key_Return);
    });
    key(Qt::Key_F5);
    QApplication::setActiveWindow(w.get());
    QApplication::processEvents();
    ASSERT_EQ(lines.recordCount(), 2) << dialogs().all().join(u'|').toStdString();
    EXPECT_EQ(lines.field(1, S("PoNo")).asString().trimmed(), S("PO2600000042"));
    EXPECT_EQ(lines.field(1, S("PoDt")).asInteger(), other[0]);
    EXPECT_EQ(lines.field(1, S("Quantity")).asFloat(), 1.0);
    EXPECT_TRUE(w->DgDt->isCellReadOnly(1, w->DgDt->columnOf(S("BarCode"))));

    dialogs().clear();
    key(Qt::Key_F10);
    ASSERT_EQ(count(S("MrHd")), 1) << dialogs().all().join(u'|').toStdString();
    EXPECT_EQ(scalar(S("SELECT Clear FROM PoHd WHERE PoNo = 'PO2600000042'")).asString(), S("Y"));
    EXPECT_EQ(scalar(S("SELECT Clear FROM PoHd WHERE PoNo = 'PO2600000041'")).asString(), S("Y"));
}

// The grid's columns by kind, prices, measure and language.
TEST_P(ReceiptWindowTest, GridColumnsByKindAndMode)
{
    struct Case {
        const char* kind;
        bool prices;
        bool measure;
        bool thai;
        const char* columns;
        const char* titles; // of the code, name and quantity columns
    };
    const Case cases[] = {
        {"P", false, false, true, "BarCode ProductName WhCode OldQuantity Quantity UnitName",
         "BAR CODE|ชื่อสินค้า|จำนวนรับจริง"},
        {"S", false, false, true, "PONo BarCode ProductName OldQuantity Quantity UnitName",
         "BAR CODE|รายละเอียด|จำนวนรับจริง"},
        {"B", false, true, true, "PONo BarCode ProductName QWeightSize OldQuantity Quantity UnitName",
         "BAR CODE|รายละเอียด|จำนวนรับจริง"},
        {"A", true, false, true,
         "ProductType BarCode ProductName WhCode OldQuantity Quantity UnitName Price Discount Total LaotaxUom Laotax "
         "DeliveryCostUom DeliveryCost ExciseTaxUom ExciseTax",
         "BAR CODE|ชื่อสินค้า|จำนวนรับจริง"},
        {"M", false, false, false, "PONo BarCode ProductName OldQuantity Quantity UnitName", "BAR CODE|Description|Qnty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Session::current().LanguageThai = c.thai;
        ModeFields m;
        m.DocKind = S(c.kind);
        m.DocPrefix = S("MR-") + m.DocKind;
        m.PurchaseKind = S("D");
        m.ShowPrices = c.prices;
        m.ShowMeasure = c.measure;
        m.MeasureLabel = S("ตรม");
        auto w = open(m);
        QStringList fields, titles;
        for (const ui::GridColumn& col : w->DgDt->columns())
            fields << col.field;
        EXPECT_EQ(fields.join(u' '), S(c.columns));
        for (const char* f : {"BarCode", "ProductName", "Quantity"})
            titles << w->DgDt->columns()[w->DgDt->columnOf(S(f))].title;
        EXPECT_EQ(titles.join(u'|'), S(c.titles));
        // Titles and the longest warehouse code are read whole.
        const QFontMetrics fm(w->DgDt->horizontalHeader()->font());
        for (int col = 0; col < w->DgDt->columns().size(); ++col)
            EXPECT_GE(w->DgDt->columnWidth(col), fm.horizontalAdvance(w->DgDt->columns()[col].title))
                << w->DgDt->columns()[col].title.toStdString();
        if (const int wh = w->DgDt->columnOf(S("WhCode")); wh >= 0)
            EXPECT_GE(w->DgDt->columnWidth(wh), w->DgDt->fontMetrics().horizontalAdvance(S("WG999999")) + 24);
        EXPECT_EQ(w->PnFooter->isVisibleTo(w.get()), c.prices);
        EXPECT_EQ(w->BtDeleteLine2->isVisibleTo(w.get()), !c.prices);
        EXPECT_EQ(w->receipt().printCode(), S("MR-") + S(c.kind) + (c.prices ? QString() : S("-NOPRICE")));
        if (c.prices) {
            picture(*w, S("TFrMrTran-prices"));
            // F11 held shows the discount amounts.
            w->DgDt->setFocus();
            QTest::keyPress(w->DgDt, Qt::Key_F11);
            EXPECT_GE(w->DgDt->columnOf(S("DiscountAmt")), 0);
            QTest::keyRelease(w->DgDt, Qt::Key_F11);
            EXPECT_EQ(w->DgDt->columnOf(S("DiscountAmt")), -1);
        }
    }
    Session::current().LanguageThai = true;

    // A click on the tool bar switches the language: every caption again, what was typed kept.
    auto w = open();
    key(Qt::Key_Return);
    w->receipt().header().setField(S("Reference"), S("ใบส่งของ DO-1"));
    QWidget* bar = w->findChild<QWidget*>(S("ToolBar1"));
    ASSERT_TRUE(bar);
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 20, bar->height() / 2));
    EXPECT_FALSE(Session::current().LanguageThai);
    EXPECT_EQ(w->LbDocNo->text(), S("DocNo"));
    EXPECT_EQ(w->DgDt->columns()[w->DgDt->columnOf(S("Quantity"))].title, S("Qnty"));
    EXPECT_EQ(w->Price_IE->itemText(1), S("Exclude VAT"));
    EXPECT_EQ(w->Reference->text(), S("ใบส่งของ DO-1"));
    EXPECT_EQ(w->FaGetVendor1->LbCaption->text(), S("Vendor"));
    picture(*w, S("TFrMrTran-en"));
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 20, bar->height() / 2));
    EXPECT_TRUE(Session::current().LanguageThai);
    EXPECT_EQ(w->LbDocNo->text(), S("เลขที่เอกสาร"));
}

// A stored receipt that may not change opens read-only with its reason.
TEST_P(ReceiptWindowTest, StoredReceiptsThatMayNotChangeOpenReadOnlyWithTheirReason)
{
    struct Case {
        const char* assignment;
        QString message;
        bool deletable;
        bool printable = true;
        bool paidBy = false;     // a payment refers to the receipt
        bool lockPeriod = false; // the receipt's month is closed in the books
    };
    const Case cases[] = {
        {"Clear = 'N'", QString(), true},
        {"Clear = 'Y'", receipts::text::Paid, false},
        {"Clear = 'P'", receipts::text::PartlyPaid, false, true, true},
        {"Posted = 'Y'", S("ผ่านรายการเข้างบแล้วไม่สามารถแก้ไขได้"), false},
        {"DelFlag = 'Y'", receipts::text::Deleted, false, false},
        {"Clear = 'N'", S("รอบบัญชีนี้ถูกผ่านรายการบัญชีไปแล้ว ไม่สามารถเพิ่มเติม หรือ แก้ไขได้"), false, true, false, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.assignment);
        const QString number = S("MR26%1").arg(++n, 8, 10, QChar(u'0'));
        test::insertDemoReceipt(company(), number, false, 2, S("P"), TDM::instance().ServerNow().date());
        sql(S("UPDATE MrHd SET Clear = 'N', Posted = 'N', DelFlag = 'N', SubType = '01' WHERE MrNo = '%1'").arg(number));
        sql(S("UPDATE MrHd SET %1 WHERE MrNo = '%2'").arg(S(c.assignment), number));
        if (c.paidBy) {
            sql(S("INSERT INTO PdHd (PdNo, PdDate) VALUES ('PD2600000009', '2026-12-12')"));
            sql(S("INSERT INTO PdDt (PdHd, PdDocId, PdDocType) SELECT p.Id, h.Id, 'M' FROM PdHd p, MrHd h "
                  "WHERE h.MrNo = '%1'").arg(number));
        }
        if (c.lockPeriod) {
            const QDate today = TDM::instance().ServerNow().date();
            sql(S("DELETE FROM accountperiod"));
            db::Query p(company(), S("INSERT INTO accountperiod (accountyear, Start1, Stop1, Lock1) VALUES (:Y, :A, :B, 'Y')"));
            p.bind(S("Y"), today.year()).bind(S("A"), today.addDays(-3)).bind(S("B"), today.addDays(3)).exec();
            TDM::instance().ReloadConfig();
        }
        auto w = open();
        dialogs().clear();
        type(number);
        key(Qt::Key_Return);
        ASSERT_FALSE(w->receipt().isNew());
        QStringList expected;
        if (!c.message.isEmpty())
            expected << c.message;
        if (c.paidBy)
            expected << receipts::text::paidBy(S("PD2600000009"), QDate(2026, 12, 12));
        EXPECT_EQ(dialogs().informations, expected);
        EXPECT_EQ(w->AcSave->isEnabled(), c.deletable);
        EXPECT_EQ(w->AcDel->isEnabled(), c.deletable);
        EXPECT_EQ(w->AcPrint->isEnabled(), c.printable);
        EXPECT_FALSE(w->PoHd->isEnabled());
        EXPECT_EQ(w->receipt().lines().recordCount(), 2);
    }
}

MERIDOX_ON_ENGINES(ReceiptWindowTest);

} // namespace
