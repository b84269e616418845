// The shipped forms on stored demo documents: every print code of the demo
// has its form, and each lays out its document; the purchase order of a Thai
// demo order is written to PDF and turned into PNG pages (pdftoppm) for a
// person to look at (MERIDOX_KEEP_PRINTS=FOLDER keeps them), its texts and
// sums as the order holds them.
#include "PrintFixture.h"

#include "platform/db/Query.h"
#include "platform/text/NumberFormat.h"
#include "printing/DocumentReport.h"
#include "printing/U_Utility.h"
#include "support/DemoDocuments.h"

#include <QDir>
#include <QMap>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

using namespace meridox;
using namespace meridox::test;

namespace {

// Decodes UTF-8 literals, which carry the Thai texts the forms print.
QString U(const char* s)
{
    return QString::fromUtf8(s);
}

// Builds the report from the form file resolved by FormPath, sets DocNo and UserCode, and returns
// the laid-out pages.
report::PreparedReport run(const QString& frfName, const QString& docNo)
{
    auto r = MakeDocumentReport(FormPath(frfName));
    r->setVariable(U("DocNo"), docNo);
    r->setVariable(U("UserCode"), U("ADMIN"));
    return r->prepare();
}

// Flattens the texts of every page in page order, so a test can look for a value without knowing
// which page holds it.
QStringList allTexts(const report::PreparedReport& r)
{
    QStringList out;
    for (int p = 0; p < r.pageCount(); ++p)
        out += r.pageTexts(p);
    return out;
}

} // namespace

class FormsTest : public PrintFixture {};

TEST_P(FormsTest, ThePurchaseOrderOfAThaiOrderGoesToPdfAndPngPages)
{
    // With 24 lines the order is expected to fill exactly two pages.
    const DemoDocument order = insertDemoOrder(company(), U("PO2600000001"), 24);
    const report::PreparedReport pages = run(U("forms/PO-P.frf"), order.number);
    ASSERT_EQ(pages.pageCount(), 2);
    const QStringList texts = allTexts(pages);
    for (const char* expected : {"บริษัท เมอริด็อกซ์ เทรดดิ้ง จำกัด", "ใบสั่งซื้อ", "PURCHASE ORDER", "บริษัท ไทยเครื่องเขียน จำกัด",
                                 "PO2600000001", "11/12/2026", "18/12/2026", "30 วัน / days", "ปากกาลูกลื่น สีน้ำเงิน",
                                 "ปากกาลูกลื่นหมึกน้ำเงิน ขนาดหัว 0.5 มม. (ตามตัวอย่างที่แนบ)", "ชุด (12 ด้าม)", "5%",
                                 "หน้า / Page  1 / 2", "หน้า / Page  2 / 2"})
        EXPECT_TRUE(texts.contains(U(expected))) << expected;
    // One description cell holds two lines joined by a newline, so it is matched as a single text.
    EXPECT_TRUE(texts.contains(U("ดินสอ 2B\nส่งพร้อมใบรับประกันสินค้า 1 ปี")));
    const QStringList last = pages.pageTexts(1);
    // Total, VAT and the amount in Thai words in parentheses are looked for on the last page only.
    EXPECT_TRUE(last.contains(formatNumber(order.total, U("#,##0.00"))));
    EXPECT_TRUE(last.contains(formatNumber(order.vat, U("#,##0.00"))));
    EXPECT_TRUE(last.contains(U("(") + ThaiAmountText(order.total, 2) + U(")")));

    // Output goes to the MERIDOX_KEEP_PRINTS folder when set, otherwise into the temporary working
    // directory, which is removed with the fixture.
    QDir out(qEnvironmentVariable("MERIDOX_KEEP_PRINTS", workDir.path()));
    out.mkpath(U("."));
    const QString pdf = out.filePath(U("PO-P.pdf"));
    pages.exportPdf(pdf);
    QProcess pdftoppm;
    // pdftoppm at 100 dpi writes one PNG per page, named PO-P-1.png, PO-P-2.png and so on; the
    // tool must be installed for this test.
    pdftoppm.start(U("pdftoppm"), {U("-r"), U("100"), U("-png"), pdf, out.filePath(U("PO-P"))});
    // The timeout is in milliseconds, so the tool gets a minute; a tool that fails to start also
    // fails this assertion.
    ASSERT_TRUE(pdftoppm.waitForFinished(60000));
    ASSERT_EQ(pdftoppm.exitCode(), 0) << pdftoppm.readAllStandardError().toStdString();
    EXPECT_TRUE(QFileInfo::exists(out.filePath(U("PO-P-1.png"))));
    EXPECT_TRUE(QFileInfo::exists(out.filePath(U("PO-P-2.png"))));
    // No third image shows the PDF holds exactly the two pages laid out.
    EXPECT_FALSE(QFileInfo::exists(out.filePath(U("PO-P-3.png"))));
    // The screen draws the same page.
    pages.renderPage(0, 100 / 25.4).save(out.filePath(U("PO-P-screen-1.png")));
}
MERIDOX_ON_ENGINES(FormsTest);

// The goods received note prints the lot and the serial number received under
// the description of the line they belong to; a long serial wraps there.
TEST_P(FormsTest, TheGoodsReceivedNotePrintsTheLotAndSerialOfEachLine)
{
    // Three lines, one for each case below: a lot, a short serial and a long serial.
    const DemoDocument receipt = insertDemoReceipt(company(), U("MR2600000077"), false, 3);
    // %1 is filled with the receipt id here, leaving %2 for the line's MrRecNo; with receipt id 5,
    // line.arg(2) gives (SELECT Id FROM MrDt WHERE MrHd = 5 AND MrRecNo = 2).
    const QString line = U("(SELECT Id FROM MrDt WHERE MrHd = %1 AND MrRecNo = %2)").arg(receipt.id);
    // No hyphen, where the PDF reader would join the broken lines without it.
    const QString longSerial = U("SN26120002ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    sql(U("INSERT INTO LotNo (Code, Description, HasExpired) VALUES ('LOT-2612A', 'ล็อตธันวาคม', 'N')"));
    // The first line gets only the lot.
    sql(U("UPDATE MrDt SET LotNo = (SELECT Id FROM LotNo WHERE Code = 'LOT-2612A') WHERE Id = %1").arg(line.arg(1)));
    // The second and third lines get serials: each SerialNo row takes its line's product, then the
    // line is pointed at that row by looking the serial up, so the two serials must differ.
    for (const auto& [recNo, serial] : {std::pair{2, U("SN2612-0001")}, std::pair{3, longSerial}}) {
        sql(U("INSERT INTO SerialNo (Product, Serial, OnHand) SELECT Product, '%1', 'Y' FROM MrDt WHERE Id = %2")
                .arg(serial, line.arg(recNo)));
        sql(U("UPDATE MrDt SET SerialNo = (SELECT Id FROM SerialNo WHERE Serial = '%1') WHERE Id = %2")
                .arg(serial, line.arg(recNo)));
    }
    // Each line's name as the cell should start: the trimmed second memo line when not blank, else
    // the product's Thai name, in line order so row i matches the i-th line.
    db::Query names(company(),
                    U("SELECT COALESCE(NULLIF(TRIM(d.MemoLine2), ''), p.ThaiName) AS Name FROM MrDt d "
                      "JOIN Product p ON p.Id = d.Product WHERE d.MrHd = :Hd ORDER BY d.MrRecNo"));
    names.bind(U("Hd"), receipt.id).open();
    ASSERT_EQ(names.recordCount(), 3);

    const report::PreparedReport pages = run(U("forms/MR-P-NOPRICE.frf"), receipt.number);
    ASSERT_EQ(pages.pageCount(), 1);
    // Each line's description cell: its name first, what it received under it.
    const auto cellOf = [&](int row) {
        const QString name = names.field(row, U("Name")).asString();
        for (const QString& t : pages.pageTexts(0))
            if (t.startsWith(name + u'\n'))
                return t;
        return QString();
    };
    EXPECT_TRUE(cellOf(0).endsWith(U("\nLot : LOT-2612A"))) << cellOf(0).toStdString();
    EXPECT_TRUE(cellOf(1).endsWith(U("\nSerial : SN2612-0001"))) << cellOf(1).toStdString();
    // The serial line must not carry the first line's lot.
    EXPECT_FALSE(cellOf(1).contains(U("Lot :"))) << cellOf(1).toStdString();
    EXPECT_TRUE(cellOf(2).endsWith(U("\nSerial : ") + longSerial)) << cellOf(2).toStdString();

    // On paper, as the PDF holds it: the wrapped serial is all there, in its cell.
    QDir out(qEnvironmentVariable("MERIDOX_KEEP_PRINTS", workDir.path()));
    // Same output folder rule as the purchase order test.
    out.mkpath(U("."));
    const QString pdf = out.filePath(U("MR-P-NOPRICE-lots.pdf"));
    pages.exportPdf(pdf);
    QProcess pdftotext;
    // With - as the output name, pdftotext writes the text to standard output.
    pdftotext.start(U("pdftotext"), {pdf, U("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(60000));
    ASSERT_EQ(pdftotext.exitCode(), 0) << pdftotext.readAllStandardError().toStdString();
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    EXPECT_TRUE(text.contains(U("Lot : LOT-2612A"))) << text.toStdString();
    EXPECT_TRUE(text.contains(U("Serial : SN2612-0001"))) << text.toStdString();
    // Removing all whitespace rejoins the serial split over wrapped lines, so it is found whole
    // only after the join, while the raw text must not hold it unbroken.
    QString joined = text;
    joined.remove(QRegularExpression(U("\\s")));
    EXPECT_TRUE(joined.contains(U("Serial:") + longSerial)) << text.toStdString();
    EXPECT_FALSE(text.contains(longSerial)) << "the long serial wraps";
}

TEST_P(FormsTest, EveryFormOfTheDemoLaysOutItsDocumentAndTheLedgerVoucherItsAccounts)
{
    // Ordered by code then order number, so rows sharing a code come together and reuse one
    // document.
    db::Query forms(company(), U("SELECT FormCode, FrfName FROM SystemForm ORDER BY FormCode, FormOrderNo"));
    forms.open();
    ASSERT_EQ(forms.recordCount(), 24);
    QMap<QString, DemoDocument> documents;
    int n = 0;
    for (int i = 0; i < forms.recordCount(); ++i) {
        const QString code = forms.field(i, U("FormCode")).asString().trimmed();
        const QString frf = forms.field(i, U("FrfName")).asString();
        // A -NOPRICE code prints the same document without prices; chopped(8) drops those eight
        // characters, so MR-P-NOPRICE becomes MR-P and both forms share one document.
        const bool prices = !code.endsWith(U("-NOPRICE"));
        const QString base = prices ? code : code.chopped(8);
        // The second dash-separated part of the code, P in PO-P, is passed on as the document
        // kind.
        const QString kind = base.section(u'-', 1, 1);
        if (!documents.contains(base)) {
            // Numbers run DOC2600001, DOC2600002 and on: the counter padded with zeros to five
            // digits.
            const QString number = U("DOC26%1").arg(++n, 5, 10, QChar(u'0'));
            // PORQ-A gets a requisition, PO- codes an order and every other code a receipt, with
            // whether the code starts with PC- passed as the flag.
            if (base == U("PORQ-A"))
                documents[base] = insertDemoRequisition(company(), number);
            else if (base.startsWith(U("PO-")))
                documents[base] = insertDemoOrder(company(), number, 6, kind);
            else
                documents[base] = insertDemoReceipt(company(), number, base.startsWith(U("PC-")), 6, kind);
        }
        const DemoDocument& doc = documents[base];
        const report::PreparedReport pages = run(frf, doc.number);
        ASSERT_EQ(pages.pageCount(), 1) << frf.toStdString();
        if (qEnvironmentVariableIsSet("MERIDOX_KEEP_PRINTS"))
            pages.exportPdf(
                QDir(qEnvironmentVariable("MERIDOX_KEEP_PRINTS")).filePath(QFileInfo(frf).fileName() + U(".pdf")));
        const QStringList texts = allTexts(pages);
        EXPECT_TRUE(texts.contains(doc.number)) << frf.toStdString();
        EXPECT_TRUE(texts.contains(base == U("PORQ-A") ? U("ห้างหุ้นส่วนจำกัด สยามไฟฟ้า") : U("บริษัท ไทยเครื่องเขียน จำกัด")))
            << frf.toStdString();
        // The total and its amount in words appear exactly when the form is not a -NOPRICE one,
        // and the warehouse heading exactly when it is.
        EXPECT_EQ(texts.contains(formatNumber(doc.total, U("#,##0.00"))), prices) << frf.toStdString();
        EXPECT_EQ(texts.contains(U("(") + ThaiAmountText(doc.total, 2) + U(")")), prices) << frf.toStdString();
        EXPECT_EQ(texts.contains(U("คลัง\nWarehouse")), !prices) << frf.toStdString();
        // The copy caption is expected only on forms whose file name contains fr3.
        EXPECT_EQ(texts.contains(U("สำเนา / COPY")), frf.contains(U("fr3"))) << frf.toStdString();
    }

    // The MR-P document exists by now, since its form row was run in the loop above.
    const DemoDocument& receipt = documents[U("MR-P")];
    insertDemoVoucher(company(), receipt);
    auto r = MakeDocumentReport(FormPath(U("Form_GLAuto.frf")));
    r->setVariable(U("DocNo"), receipt.number);
    // Besides DocNo the voucher form is given DocYear and PrintCode.
    r->setVariable(U("DocYear"), 2026);
    r->setVariable(U("PrintCode"), U("A-PURC"));
    const report::PreparedReport voucher = r->prepare();
    if (qEnvironmentVariableIsSet("MERIDOX_KEEP_PRINTS"))
        voucher.exportPdf(QDir(qEnvironmentVariable("MERIDOX_KEEP_PRINTS")).filePath(U("Form_GLAuto.pdf")));
    const QStringList texts = allTexts(voucher);
    for (const QString& expected :
         {U("ใบสำคัญลงบัญชี"), U("สมุดรายวันซื้อ / Purchase Journal"), U("JV2612-0001"), U("1150-00"),
          U("      เจ้าหนี้การค้า - บริษัท ไทยเครื่องเขียน จำกัด"), formatNumber(receipt.total, U("#,##0.00"))})
        EXPECT_TRUE(texts.contains(expected)) << expected.toStdString();
    // The total appears three times: on the credit line and in both column totals.
    EXPECT_EQ(texts.count(formatNumber(receipt.total, U("#,##0.00"))), 3) << "credit line, debit and credit totals";
    // The unbalanced warning must not appear on this voucher.
    EXPECT_FALSE(texts.contains(U("ยอดไม่สมดุล / Not balanced")));
}
