// The preview window on a report of several pages: moving between pages,
// finding a text (and round again), the print and page setup buttons only
// when allowed, printing to the shared printer, and saving as PDF through the
// file box.
#include "platform/dialogs/Dialogs.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportPrinter.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QFile>
#include <QLineEdit>
#include <QPrinter>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace meridox;
using namespace meridox::report;

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

// Three pages of lines P0001... P0050.
PreparedReport pages()
{
    Report r;
    r.setDefinition(parseDefinition(U("page size=100x100 margins=10,10,10,10\n"
                                      "band master data=Dt height=4\n"
                                      "  text x=0 y=0 w=80 h=4 \"[Dt.Code]\"\n"
                                      "end\n"),
                                    QString()));
    DataTable t;
    t.fields = {U("Code")};
    for (int i = 1; i <= 50; ++i)
        t.rows.append({U("P%1").arg(i, 4, 10, QChar(u'0'))});
    r.setTable(U("Dt"), t);
    return r.prepare();
}

class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto rec = std::make_unique<ui::RecordingDialogs>();
        boxes = rec.get();
        m_previous = ui::Dialogs::install(std::move(rec));
    }
    void TearDown() override { ui::Dialogs::install(std::move(m_previous)); }

    ui::RecordingDialogs* boxes = nullptr;
    QTemporaryDir dir;

private:
    std::unique_ptr<ui::Dialogs> m_previous;
};

} // namespace

TEST_F(PreviewTest, PagesFindAndButtons)
{
    ReportPreview preview(pages(), {false, true});
    ReportView& v = *preview.view();
    preview.show();
    ASSERT_EQ(v.report().pageCount(), 3);
    EXPECT_EQ(v.LbPages->text(), U("/ 3"));
    EXPECT_FALSE(v.BtPrint->isVisible());
    EXPECT_FALSE(v.BtPageSetup->isVisible());
    EXPECT_FALSE(v.BtPrior->isEnabled());

    QTest::mouseClick(v.BtNext, Qt::LeftButton);
    EXPECT_EQ(v.currentPage(), 1);
    QTest::mouseClick(v.BtLast, Qt::LeftButton);
    EXPECT_EQ(v.currentPage(), 2);
    EXPECT_FALSE(v.BtNext->isEnabled());
    v.EdPage->setValue(1);
    EXPECT_EQ(v.currentPage(), 0);

    // Find: the next page holding the text, then round again from the first.
    v.EdFind->setText(U("p003"));
    QTest::keyClick(v.EdFind, Qt::Key_Return);
    ASSERT_TRUE(v.foundAt());
    EXPECT_EQ(v.report().page(v.currentPage()).items[v.foundAt()->item].text, U("P0030"));
    for (int i = 0; i < 9; ++i)
        EXPECT_TRUE(v.findNext(U("p003")));
    EXPECT_EQ(v.report().page(v.currentPage()).items[v.foundAt()->item].text, U("P0039"));
    EXPECT_TRUE(v.findNext(U("p003")));
    EXPECT_EQ(v.report().page(v.currentPage()).items[v.foundAt()->item].text, U("P0030"));
    EXPECT_FALSE(v.findNext(U("nothing")));
    EXPECT_EQ(boxes->informations, QStringList{U("ไม่พบคำที่ค้นหา")});

    // The zoom follows the list; the page is drawn at it.
    v.setZoom(200);
    EXPECT_NEAR(v.dotsPerMm(), v.logicalDpiX() / 25.4 * 2, 1e-9);
}

TEST_F(PreviewTest, PrintingAndSavingAsPdf)
{
    ReportPreview preview(pages(), {true, false});
    ReportView& v = *preview.view();
    preview.show();
    EXPECT_TRUE(v.BtPrint->isVisible());
    EXPECT_EQ(v.BtPrint->text(), U("Print"));
    int printed = 0;
    v.onPrinted = [&] { ++printed; };
    QPrinter& printer = sharedPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(U("printer.pdf")));
    QTest::mouseClick(v.BtPrint, Qt::LeftButton);
    EXPECT_EQ(printed, 1);
    EXPECT_TRUE(QFile::exists(dir.filePath(U("printer.pdf"))));

    boxes->files << dir.filePath(U("saved"));
    QTest::mouseClick(v.BtSavePdf, Qt::LeftButton);
    QFile saved(dir.filePath(U("saved.pdf")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().startsWith("%PDF"));
    // A cancelled file box writes nothing.
    QTest::mouseClick(v.BtSaveCsv, Qt::LeftButton);
    EXPECT_EQ(QDir(dir.path()).entryList({U("*.csv")}).size(), 0);
}
