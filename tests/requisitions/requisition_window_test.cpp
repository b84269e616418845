// The requisition window driven by real keys: a requisition typed from the
// keyboard only (Enter through the header, a bar code typed and one chosen
// with F5 in the grid, F10), and its picture at 1366x768 with Thai data.
#include "requisitions/RequisitionFixture.h"

#include "framework/DocPrint.h"
#include "framework/Fr_LastPrice.h"
#include "framework/lookup/Fa_GetDocNo.h"
#include "framework/lookup/Fa_GetVendor.h"
#include "framework/search/Fr_Search.h"
#include "framework/search/SearchWindows.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/LookupEdit.h"
#include "requisitions/Fr_PoRQTran.h"
#include "support/DemoDocuments.h"
#include "support/ModalWindows.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QPushButton>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QLabel>
#include <QRegularExpression>
#include <sys/stat.h>

using namespace meridox;
using namespace meridox::requisitions;

namespace {

QString S(const char* s)
{
    return QString::fromUtf8(s);
}

class RequisitionWindowTest : public test::RequisitionTest {
protected:
    void SetUp() override
    {
        test::RequisitionTest::SetUp();
        if (IsSkipped())
            return;
        qApp->setQuitOnLastWindowClosed(false);
        search::registerSearchWindows();
        Session& s = Session::current();
        s.MenuCaption = S("ใบขอซื้อ");
        s.CompanyName = S("บริษัท เมอริด็อกซ์ เทรดดิ้ง จำกัด");
        s.UserCode = S("ADMIN");
    }
    void show(TFrPoRQTran& w)
    {
        w.resize(1366, 768);
        w.FormShow();
        w.show();
        QApplication::setActiveWindow(&w);
        (void)QTest::qWaitForWindowActive(&w);
        QApplication::processEvents();
    }
    static void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QWidget* f = QApplication::focusWidget();
        ASSERT_NE(f, nullptr);
        QTest::keyClick(f, static_cast<Qt::Key>(k), m);
        QApplication::processEvents();
    }
    // Typed as key presses carrying the text.
    static void type(const QString& text)
    {
        // Each key to the control that has the focus then: the first key opens a cell's editor.
        for (QChar c : text) {
            QWidget* f = QApplication::focusWidget();
            ASSERT_NE(f, nullptr);
            QTest::keyClicks(f, QString(c));
            QApplication::processEvents();
        }
    }
    // When the next modal window opens: types `text` into its focused field and presses Enter twice
    // (search, then choose in the list the search moved to).
    static void inNextSearch(const QString& text)
    {
        test::whenModal([text](QWidget* m) {
            QWidget* f = test::focusIn(m);
            QTest::keyClicks(f, text);
            QTest::keyClick(f, Qt::Key_Return);
            if (test::activeModal() == m)
                QTest::keyClick(test::focusIn(m), Qt::Key_Return);
        });
    }
};

TEST_P(RequisitionWindowTest, ARequisitionTypedFromTheKeyboard)
{
    std::vector<DocPrintRequest> printed;
    ScopedDocPrintWindow printWindow([&](QWidget*, const DocPrintRequest& r) {
        printed.push_back(r);
        return true;
    });
    TFrPoRQTran w;
    show(w);
    EXPECT_EQ(w.windowTitle(), S("ใบขอซื้อ (Version NORLA2023.10.27)"));
    EXPECT_EQ(QApplication::focusWidget(), w.FaGetDocNo1->DocNo);
    EXPECT_FALSE(w.BApprove->isVisible());
    EXPECT_EQ(w.BApprove, w.BApporved); // one approval button on the toolbar

    // The number left empty: the series numbers it. Then the vendor, and Enter through the header.
    key(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w.FaGetVendor1->edit());
    type(S("V001"));
    key(Qt::Key_Return);
    EXPECT_EQ(w.document().headerValue(S("ShipDate")).asDate(), QDate(2026, 12, 18));
    // Enter goes from field to field, past the lookups' search buttons.
    QStringList path;
    for (int i = 0;
         i < 15 && QApplication::focusWidget() != w.DgDt && !w.DgDt->isAncestorOf(QApplication::focusWidget()); ++i) {
        key(Qt::Key_Return);
        QWidget* f = QApplication::focusWidget();
        path << (f ? f->objectName() + u':' + QString::fromLatin1(f->metaObject()->className()) : S("-"));
    }
    ASSERT_TRUE(QApplication::focusWidget() == w.DgDt || w.DgDt->isAncestorOf(QApplication::focusWidget()))
        << path.join(u' ').toStdString();
    EXPECT_FALSE(path.join(u' ').contains(S("Button"))) << path.join(u' ').toStdString();
    ASSERT_EQ(w.document().lines().recordCount(), 1);

    // First line: a bar code typed, then the quantity.
    const int barcodeColumn = w.DgDt->columnOf(S("BarCode"));
    ASSERT_GE(barcodeColumn, 0);
    w.DgDt->setCurrentIndex(w.DgDt->model()->index(0, barcodeColumn));
    type(barcode(S("P0001")));
    key(Qt::Key_Return);
    EXPECT_EQ(w.document().lines().field(0, S("ProductCode")).asString(), S("P0001"));
    EXPECT_TRUE(w.statusText(1).startsWith(S("คงเหลือปัจจุบัน "))) << w.statusText(1).toStdString();
    w.DgDt->setCurrentIndex(w.DgDt->model()->index(0, w.DgDt->columnOf(S("Quantity"))));
    type(S("24"));
    key(Qt::Key_Return);
    EXPECT_DOUBLE_EQ(w.document().lines().field(0, S("Quantity")).asFloat(), 24.0);

    // Second line: Down adds it; F5 in the bar code cell finds paper.
    key(Qt::Key_Down);
    ASSERT_EQ(w.document().lines().recordCount(), 2);
    w.DgDt->setCurrentIndex(w.DgDt->model()->index(1, barcodeColumn));
    inNextSearch(barcode(S("P0004")));
    key(Qt::Key_F5);
    EXPECT_EQ(w.document().lines().field(1, S("ProductCode")).asString(), S("P0004"));
    w.DgDt->setCurrentIndex(w.DgDt->model()->index(1, w.DgDt->columnOf(S("Quantity"))));
    type(S("3"));
    key(Qt::Key_Return);
    const double total = w.document().headerValue(S("Total")).asFloat();
    EXPECT_GT(total, 0.0);
    EXPECT_EQ(w.Total->text(),
              QLocale::c().toString(total, 'f', 2).replace(QRegularExpression(S("(\\d)(?=(\\d{3})+\\.)")), S("\\1,")));

    // The picture, with both lines and their sums.
    const QString dir = QCoreApplication::applicationDirPath() + S("/screens");
    QDir().mkpath(dir);
    const QString engine = GetParam() == db::Engine::SQLite ? S("SQLite") : S("PostgreSQL");
    EXPECT_TRUE(w.grab().save(dir + S("/TFrPoRQTran-%1.png").arg(engine)));

    // F10 saves (the question answered Yes); an approved requisition goes to the print window; a new one starts.
    key(Qt::Key_F10);
    EXPECT_EQ(db::Query(company(), S("SELECT COUNT(*) AS N FROM PoRQDt")).open().field(S("N")).asInt(), 2);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].DocNo, S("RQ2600000001"));
    EXPECT_EQ(printed[0].PrintCode, S("PORQ-A"));
    EXPECT_EQ(printed[0].DocYear, 2026);
    EXPECT_TRUE(w.document().isNew());
    EXPECT_EQ(QApplication::focusWidget(), w.FaGetDocNo1->DocNo);
}

TEST_P(RequisitionWindowTest, F5OnTheOwnCodeTakesSeveralProductsAtOnce)
{
    TFrPoRQTran w;
    show(w);
    key(Qt::Key_Return);
    type(S("V001"));
    key(Qt::Key_Return);
    w.EntryType->setCurrentIndex(0);  // own code
    w.DgDt->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(w.document().lines().recordCount(), 1);
    w.DgDt->setCurrentIndex(w.DgDt->model()->index(0, w.DgDt->columnOf(S("ProductCode"))));
    // In the search: the name of the pens, the list, its two rows with Shift+Down, Enter.
    test::whenModal([](QWidget* m) {
        QWidget* f = test::focusIn(m);
        for (QChar c : S("ปากกาลูกลื่น")) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(f, &press);
        }
        QTest::keyClick(f, Qt::Key_Return);
        if (test::activeModal() == m) {
            QTest::keyClick(test::focusIn(m), Qt::Key_Down, Qt::ShiftModifier);
            QTest::keyClick(test::focusIn(m), Qt::Key_Return);
        }
    });
    key(Qt::Key_F5);
    db::DataSet& dt = w.document().lines();
    ASSERT_EQ(dt.recordCount(), 2);
    EXPECT_EQ(dt.field(0, S("ProductCode")).asString(), S("P0001"));
    EXPECT_EQ(dt.field(1, S("ProductCode")).asString(), S("P0002"));
    EXPECT_EQ(dt.field(1, S("UnitName")).asString(), S("ด้าม"));
}

// F7 in the price column: the vendor's earlier receipts of the product, and
// the price chosen there goes on the line.
TEST_P(RequisitionWindowTest, F7TakesAPriceFromThePurchaseHistory)
{
    test::insertDemoReceipt(company(), S("MR-1"), false, 1, S("P"), QDate(2026, 12, 1));
    const qint64 pen = scalar(S("SELECT Id FROM Product WHERE Code = 'P0001'")).asInteger();
    sql(S("UPDATE MrDt SET Product = %1, Price = 4.75").arg(pen));
    TFrPoRQTran w;
    show(w);
    key(Qt::Key_Return);
    type(S("V001"));
    key(Qt::Key_Return);
    const int row = addLine(w.document(), S("P0001"), 2);
    w.DgDt->setFocus();
    QApplication::processEvents();
    w.DgDt->setCurrentIndex(w.DgDt->model()->index(row, w.DgDt->columnOf(S("Price"))));
    int listed = -1;
    auto previous = setPriceListRunner([&listed](TFrPriceList& list) {
        listed = list.rowCount();
        list.confirm(0);
    });
    key(Qt::Key_F7);
    setPriceListRunner(previous);
    EXPECT_EQ(listed, 1);
    EXPECT_DOUBLE_EQ(w.document().lines().field(row, S("Price")).asFloat(), 4.75);
    EXPECT_DOUBLE_EQ(w.document().lines().field(row, S("Total")).asFloat(), 9.5);
}

TEST_P(RequisitionWindowTest, ApprovalByF9AndTheStatusOfAStoredRequisition)
{
    setConfig(S("PORQ_Approved = 'N', PORQ_ApprovedDT = 'Y'"));
    const QString number = storedRequisition();
    dialogs().clear();
    TFrPoRQTran w;
    show(w);
    type(number);
    key(Qt::Key_Return);
    EXPECT_TRUE(w.BApprove->isVisible());
    EXPECT_TRUE(w.StatusApp->isVisible());
    EXPECT_EQ(w.StatusApp->text(), S("รออนุมัติ"));
    EXPECT_FALSE(w.AcPrint->isEnabled());
    key(Qt::Key_F9);
    EXPECT_EQ(dialogs().questions.value(0), S("Confirm Approve ?"));
    EXPECT_EQ(db::Query(company(), S("SELECT Approved FROM PoRQHd")).open().field(S("Approved")).asString(), S("Y"));
    EXPECT_TRUE(w.document().isNew());

    // Opened again: approved, read-only, F9 cancels the approval.
    type(number);
    key(Qt::Key_Return);
    EXPECT_EQ(w.StatusApp->text(), S("อนุมัติแล้ว"));
    EXPECT_FALSE(w.AcSave->isEnabled());
    EXPECT_TRUE(w.AcPrint->isEnabled());
    key(Qt::Key_F9);
    EXPECT_EQ(dialogs().questions.last(), S("Confirm Cancel Approve ?"));
    EXPECT_EQ(db::Query(company(), S("SELECT Approved FROM PoRQHd")).open().field(S("Approved")).asString(), S("N"));
}

TEST_P(RequisitionWindowTest, ImportDataFillsTheGridAndShowsItsLog)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(S("lines.csv"));
    QFile f(good);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(("BarCode,ThaiName,UOM,Order_Qty\n" + barcode(S("P0001")) + ",ปากกา,ด้าม,12\n8859999999999,ไม่มี,ชิ้น,1\n").toUtf8());
    f.close();
    TFrPoRQTran w;
    show(w);
    key(Qt::Key_Return);
    EXPECT_TRUE(w.AcImport->isEnabled());
    // Without a vendor the import is refused.
    w.AcImport->trigger();
    EXPECT_EQ(dialogs().informations.value(0), text::kImportNoVendor);
    type(S("V001"));
    key(Qt::Key_Return);
    // A cancelled file box changes nothing.
    w.AcImport->trigger();
    EXPECT_FALSE(w.MemoStatus->isVisible());
    dialogs().files << good;
    w.AcImport->trigger();
    QApplication::processEvents();
    ASSERT_EQ(w.document().lines().recordCount(), 1);
    EXPECT_DOUBLE_EQ(w.document().lines().field(0, S("Quantity")).asFloat(), 12.0);
    EXPECT_TRUE(w.MemoStatus->isVisible());
    EXPECT_TRUE(w.MemoStatus->toPlainText().contains(S("ไม่พบสินค้า :8859999999999  ใน ผู้ขาย  : V001")));

    // A named pipe chosen in the file box is refused at once, and the lines stay.
    const QString fifo = QFileInfo(good).absolutePath() + S("/pipe.csv");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    dialogs().clear();
    dialogs().files << fifo;
    w.AcImport->trigger();
    QApplication::processEvents();
    ASSERT_EQ(dialogs().informations.size(), 1);
    EXPECT_TRUE(dialogs().informations[0].startsWith(S("ไม่สามารถใช้ไฟล์ %1 ได้\nไม่ใช่ไฟล์ข้อมูล").arg(fifo)))
        << dialogs().informations[0].toStdString();
    EXPECT_EQ(w.document().lines().recordCount(), 1);
    // The import itself refuses it too, whoever hands it over.
    dialogs().clear();
    EXPECT_FALSE(w.document().importFile(fifo).accepted);
    ASSERT_EQ(dialogs().informations.size(), 1);
    EXPECT_TRUE(dialogs().informations[0].contains(S("ไม่ใช่ไฟล์ข้อมูล"))) << dialogs().informations[0].toStdString();
    EXPECT_EQ(w.document().lines().recordCount(), 1);
}

TEST_P(RequisitionWindowTest, EnglishCaptionsAndColumnsForAUserWhoseLanguageIsNotThai)
{
    Session::current().LanguageThai = false;
    Session::current().CanSeeCost = false;
    TFrPoRQTran w;
    show(w);
    EXPECT_EQ(w.FaGetDocNo1->LbCaption->text(), S("Po No."));
    EXPECT_EQ(w.EntryType->itemText(0), S("Self Code"));
    EXPECT_EQ(w.EntryType->currentText(), S("BarCode"));
    EXPECT_EQ(w.BtDeleteLine->text(), S("Delete Line"));
    QStringList titles;
    for (const ui::GridColumn& c : w.DgDt->columns())
        titles << c.title;
    // No pack columns in English, and no prices without the right to see costs.
    EXPECT_EQ(titles, (QStringList{S("ลำดับ"), S("Type"), S("BAR CODE"), S("ProductName"), S("Ship Date"), S("WH"),
                                   S("Qnty"), S("Units")}));
    w.EntryType->setCurrentIndex(2);
    EXPECT_EQ(w.DgDt->columns().value(2).field, S("PurchaseCode"));
    EXPECT_EQ(w.DgDt->columns().value(3).title, S("Product Name"));
    const QString dir = QCoreApplication::applicationDirPath() + S("/screens");
    QDir().mkpath(dir);
    EXPECT_TRUE(w.grab().save(dir + S("/TFrPoRQTran-English-%1.png")
                                        .arg(GetParam() == db::Engine::SQLite ? S("SQLite") : S("PostgreSQL"))));
}

TEST_P(RequisitionWindowTest, ACompanyWithoutABranchCannotUseTheWindow)
{
    db::Query(m_demo->config(), S("UPDATE Branch SET ServerName = 'ELSEWHERE' WHERE BranchCode = 'HQ'")).exec();
    TFrPoRQTran w;
    w.FormShow();
    w.show();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(dialogs().informations.value(0), text::kNoBranchList);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(dialogs().questions.isEmpty()); // closed without the exit question
}

MERIDOX_ON_ENGINES(RequisitionWindowTest);

} // namespace
