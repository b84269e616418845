// The report engine laying out pages: definitions read from text (and their
// mistakes, with file and line), page breaks with page headers and footers and
// the page count, group headers and footers with their totals, bands that grow
// with their text, Thai text wrapped between words, a document of 1,000 lines,
// the CSV and PDF output, and queries with parameters on both engines.
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "platform/report/ReportText.h"
#include "support/TestServer.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace meridox;
using namespace meridox::report;

namespace {

// Short helper that reads UTF-8 literals, so the Thai texts stay intact.
QString U(const char* s)
{
    return QString::fromUtf8(s);
}

// A table of lines: Code, Name, Wh (warehouse), Qty, Amount.
DataTable lines(int count)
{
    // Warehouse is 1 + i*3/count in integer division. With count 30, rows 0-9 go to WH01, 10-19 to
    // WH02 and 20-29 to WH03. Qty cycles 1 to 5 and Amount is Qty * 10.25, so each run of five
    // rows adds 153.75. With count 0 the loop never runs, so the division never happens.
    DataTable t;
    t.fields = {U("Code"), U("Name"), U("Wh"), U("Qty"), U("Amount")};
    for (int i = 0; i < count; ++i)
        t.rows.append({U("P%1").arg(i + 1, 4, 10, QChar(u'0')), U("สินค้ารายการที่ %1").arg(i + 1),
                       U("WH0%1").arg(1 + i * 3 / count), double(i % 5 + 1), (i % 5 + 1) * 10.25});
    return t;
}

// The default table is an empty Dt. DocNo is always set because page headers and query parameters
// read it.
PreparedReport prepare(const QString& text, const DataTable& table = lines(0))
{
    Report r;
    r.setDefinition(parseDefinition(text, QString()));
    r.setTable(U("Dt"), table);
    r.setVariable(U("DocNo"), U("PO26000001"));
    return r.prepare();
}

// A page of 100 mm: 10 mm margins, a 10 mm page header and footer, so 60 mm of lines.
const char* kPaged = R"(
page size=100x100 margins=10,10,10,10
band pageheader height=10
  text x=0 y=0 w=80 h=10 "หัวกระดาษ [DocNo]"
end
band title height=10
  text x=0 y=0 w=80 h=10 "TITLE"
end
band columnheader height=5
  text x=0 y=0 w=80 h=5 "COLUMNS"
end
band master data=Dt height=5
  text x=0 y=0 w=20 h=5 "[Line#]"
  text x=20 y=0 w=40 h=5 "[Dt.Code]"
end
band pagefooter height=10
  text x=0 y=0 w=80 h=10 "หน้า [Page#]/[TotalPages#] รวม [Sum(Dt.Amount)]"
end
band summary height=10
  text x=0 y=0 w=80 h=10 "END [Count()]"
end
)";

} // namespace

TEST(ReportDefinition, MistakesNameTheLineAndWhatIsWrong)
{
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"page size=B9", "line 1: size is A4"},
        {"band master height=5\nend", "line 1: a master band names its query"},
        {"band title height=5\n  text x=0 y=0 w=10 h=5 colour=red \"x\"\nend", "line 2: unknown setting 'colour'"},
        {"band title height=5\n  text x=0 y=0 w=0 h=5 \"x\"\nend", "line 2: an object needs a width"},
        {"band title height=5\n  text x=0 y=0 w=10 h=5 \"x\n", "line 2: a text is not closed"},
        {"band title height=5\n  text x=0 y=0 w=10 h=5 \"x\"\n", "line 1: band has no end"},
        {"query Hd\nSELECT 1\n", "line 1: query Hd has no end"},
        {"query Hd\nSELECT 1\nend\nquery hd\nSELECT 2\nend", "line 4: a second query named hd"},
        {"band summary height=5\n  text x=0 y=0 w=10 h=5 fill=#zzz \"x\"\nend", "line 2: fill is not a colour"},
        {"hello", "line 1: unknown statement 'hello'"},
        {"band groupheader condition=Dt.Wh height=5\nend", "groups need a master band"},
        {"include \"missing.frf\"", "missing.frf cannot be read"},
    };
    for (const auto& c : cases) {
        try {
            // The temporary folder is given as the base folder, and the include case expects
            // missing.frf not to be readable there.
            parseDefinition(U(c.text), QDir::tempPath());
            ADD_FAILURE() << c.text << " was read";
        } catch (const ReportError& e) {
            EXPECT_TRUE(e.message().contains(U(c.message))) << c.text << ": " << e.what();
        }
    }
    // A name the report does not know shows at prepare, with its place.
    try {
        // This text parses cleanly: names are checked only when the report is prepared, and the
        // error still carries the object's line.
        prepare(U("band title height=5\n  text x=0 y=0 w=10 h=5 \"[Hd.PoNo]\"\nend"));
        ADD_FAILURE();
    } catch (const ReportError& e) {
        EXPECT_TRUE(e.message().contains(U("line 2"))) << e.what();
        EXPECT_TRUE(e.message().contains(U("unknown name 'Hd.PoNo'"))) << e.what();
    }
}

// The 100 mm page minus 10 mm margins and a 10 mm header and footer leaves 60 mm. Page one spends
// 15 mm on title and columns, leaving room for 9 lines of 5 mm; later pages spend 5 mm on columns
// and hold 11 lines. The 10 mm summary decides the breaks: 7 lines fill 50 mm and the summary
// fits, but 8 lines push it to page 2. 19 lines put 10 on page 2, which pushes the summary to page
// 3. 100 lines are 9 + 8*11 + 3, so 10 pages.
TEST(ReportLayout, PagesBreakWithHeadersFootersAndTheirCount)
{
    // 60 mm between header and footer: the first page holds title, columns and 9
    // lines, later pages columns and 11 lines; the summary goes where it fits.
    const struct {
        int lines;
        int pages;
    } cases[] = {{0, 1}, {1, 1}, {7, 1}, {8, 2}, {18, 2}, {19, 3}, {20, 3}, {100, 10}};
    for (const auto& c : cases) {
        const PreparedReport r = prepare(U(kPaged), lines(c.lines));
        ASSERT_EQ(r.pageCount(), c.pages) << c.lines << " lines";
        int seen = 0;
        for (int p = 0; p < r.pageCount(); ++p) {
            const QStringList texts = r.pageTexts(p);
            EXPECT_EQ(texts.first(), U("หัวกระดาษ PO26000001"));
            EXPECT_EQ(texts.contains(U("TITLE")), p == 0);
            double pageSum = 0;
            int onPage = 0;
            for (int i = 0; i < c.lines; ++i)
                if (texts.contains(QString::number(i + 1))) {
                    ++onPage;
                    pageSum += (i % 5 + 1) * 10.25;
                }
            seen += onPage;
            // A page that holds only the summary, as with 20 lines, repeats no column header.
            EXPECT_EQ(texts.contains(U("COLUMNS")), p == 0 || onPage > 0) << c.lines << " page " << p + 1;
            // The footer is the last text of its page, with this page's own sum.
            EXPECT_EQ(texts.last(), U("หน้า %1/%2 รวม %3").arg(p + 1).arg(c.pages).arg(pageSum)) << c.lines;
        }
        EXPECT_EQ(seen, c.lines) << "every line once";
        // The summary's Count() covers all lines and always lands on the last page.
        EXPECT_TRUE(r.pageTexts(c.pages - 1).contains(U("END %1").arg(c.lines)));
    }
}

// The page is 100x80 with 60 mm usable and no page header or footer. The 30 lines make three
// warehouses of 10. Count() in the group header must already show the group's full 10 before its
// lines are printed.
TEST(ReportLayout, GroupsCarryTheirOwnTotalsAndKeepTheirHeaderWithALine)
{
    const char* text = R"(
page size=100x80 margins=10,10,10,10
band master data=Dt height=5
  text x=0 y=0 w=40 h=5 "[Dt.Code]"
end
band groupheader condition=Dt.Wh height=8
  text x=0 y=0 w=80 h=8 "คลัง [Dt.Wh] มี [Count()] รายการ"
end
band groupfooter height=5
  text x=0 y=0 w=80 h=5 "รวม [Dt.Wh] [Sum(Dt.Amount)]"
end
band summary height=5
  text x=0 y=0 w=80 h=5 "ทั้งหมด [Sum(Dt.Amount)]"
end
)";
    const DataTable t = lines(30);
    const PreparedReport r = prepare(U(text), t);
    QStringList all;
    for (int p = 0; p < r.pageCount(); ++p) {
        const QStringList texts = r.pageTexts(p);
        // A group header never ends a page.
        EXPECT_FALSE(texts.last().startsWith(U("คลัง"))) << "page " << p + 1;
        all += texts;
    }
    QMap<QString, double> sums;
    QMap<QString, int> counts;
    double total = 0;
    // Expected totals come from the data itself: column 2 is Wh and column 4 is Amount. Each
    // warehouse sums 2 * 15 * 10.25 = 307.5, and all three together 922.5.
    for (const auto& row : t.rows) {
        sums[row[2].toString()] += row[4].toDouble();
        ++counts[row[2].toString()];
        total += row[4].toDouble();
    }
    ASSERT_EQ(sums.size(), 3);
    for (auto it = sums.begin(); it != sums.end(); ++it) {
        EXPECT_TRUE(all.contains(U("คลัง %1 มี %2 รายการ").arg(it.key()).arg(counts[it.key()])))
            << it.key().toStdString();
        EXPECT_TRUE(all.contains(U("รวม %1 %2").arg(it.key()).arg(it.value()))) << it.key().toStdString();
    }
    EXPECT_EQ(all.last(), U("ทั้งหมด %1").arg(total));
    // Header, lines, footer in that order.
    EXPECT_LT(all.indexOf(U("คลัง WH01 มี 10 รายการ")), all.indexOf(U("P0001")));
    EXPECT_LT(all.indexOf(U("P0010")), all.indexOf(U("รวม WH01 %1").arg(sums[U("WH01")])));
    EXPECT_LT(all.indexOf(U("รวม WH01 %1").arg(sums[U("WH01")])), all.indexOf(U("คลัง WH02 มี 10 รายการ")));
}

TEST(ReportLayout, ThaiTextWrapsBetweenWordsInsideItsBox)
{
    FontCache fonts;
    const FontEntry& font = fonts.get(FontDef{});
    // The words as the Thai word breaker finds them in the whole text.
    const QStringList words{U("ปากกา"), U("ลูก"),      U("ลื่น"), U("สีน้ำ"),    U("เงิน"),  U("สำหรับ"), U("สำนักงาน"),
                            U("และ"),   U("โรงเรียน"), U("ทั่ว"), U("ประเทศ"), U("ราคา"), U("พิเศษ")};
    const QString text = words.join(QString());
    // Boundaries are the running offsets of the words, in UTF-16 units: 0, 5, 8 and so on.
    QList<int> boundaries{0};
    for (const QString& w : words)
        boundaries << boundaries.last() + w.size();
    for (double width : {18.0, 25.0, 40.0, 60.0}) {
        // For each width the wrap must break into several lines. Every line must start on a word
        // boundary and never on a combining vowel or tone mark, stay within the box (1e-6
        // tolerance), and the lines joined must rebuild the text with nothing lost or added.
        const WrappedText wrapped = wrapText(text, font, width, true);
        ASSERT_GT(wrapped.lines.size(), 1) << width;
        QString joined;
        for (const auto& line : wrapped.lines) {
            EXPECT_TRUE(boundaries.contains(line.start)) << "a line starts inside a word at width " << width << ": "
                                                         << text.mid(line.start, line.length).toStdString();
            EXPECT_FALSE(text[line.start].isMark()) << "a vowel or tone mark is cut from its consonant";
            EXPECT_LE(line.width, width + 1e-6);
            joined += text.mid(line.start, line.length);
        }
        EXPECT_EQ(joined, text);
    }
    // Latin words break at blanks; the text's own line breaks stay.
    const WrappedText latin = wrapText(U("Ballpoint pen blue\nfor offices"), font, 200, true);
    ASSERT_EQ(latin.lines.size(), 2);
    // No wrapping: only the text's own breaks.
    EXPECT_EQ(wrapText(text, font, 10, false).lines.size(), 1);
}

TEST(ReportLayout, ABandGrowsWithItsTextAndItsCellsGrowAlong)
{
    const char* text = R"(
page size=100x100 margins=10,10,10,10
band master data=Dt height=8
  text x=0 y=0 w=10 h=8 frame=all "[Line#]"
  text x=10 y=0 w=25 h=8 frame=all stretch "[Dt.Name]"
  line x=60 y=0 x2=60 y2=8
  text x=35 y=0 w=20 h=3 "[Dt.Code]"
end
)";
    // Row one gets a name long enough to wrap in the 25 mm cell, row two a short one that fits.
    DataTable t = lines(2);
    t.rows[0][1] = U("ชื่อสินค้าที่ยาวมากจนต้องขึ้นบรรทัดใหม่หลายบรรทัดในช่องแคบ");
    t.rows[1][1] = U("ปากกา");
    const PreparedReport r = prepare(U(text), t);
    const auto& items = r.page(0).items;
    // Four objects per row, two rows: items 0-3 are row one in definition order and items 4-7 are
    // row two.
    ASSERT_EQ(items.size(), 8);
    const double grown = items[1].rect.height();
    EXPECT_GT(grown, 8.0);
    EXPECT_DOUBLE_EQ(items[0].rect.height(), grown) << "the number cell follows the name cell";
    EXPECT_DOUBLE_EQ(items[2].rect.height(), grown) << "the vertical line reaches the grown foot";
    // The Code cell ends at 3 mm, above the band's 8 mm foot, so it does not stretch.
    EXPECT_DOUBLE_EQ(items[3].rect.height(), 3.0) << "a cell above the foot keeps its height";
    EXPECT_DOUBLE_EQ(items[4].rect.top(), items[0].rect.top() + grown) << "the next line starts below";
    // Row two's short name keeps the band at its defined 8 mm.
    EXPECT_DOUBLE_EQ(items[5].rect.height(), 8.0);
}

TEST(ReportLayout, AThousandLinesAllPrintedOnceAndTheTotalsAgree)
{
    // The 1,000 lines sum to 200 runs of 153.75, which is 30,750.00. The format applies to the
    // number inside the literal "รวมทั้งสิ้น" text.
    const char* text = R"(
page size=A4 margins=10,10,10,10
band pageheader height=20
  text x=0 y=0 w=190 h=8 font=Garuda size=14 bold "ใบสั่งซื้อ [DocNo]"
end
band columnheader height=7
  text x=0 y=0 w=12 h=7 frame=all "ลำดับ"
  text x=12 y=0 w=100 h=7 frame=all "รายการ"
  text x=112 y=0 w=30 h=7 frame=all align=right "จำนวน"
  text x=142 y=0 w=48 h=7 frame=all align=right "จำนวนเงิน"
end
band master data=Dt height=6
  text x=0 y=0 w=12 h=6 frame=lr align=right "[Line#]"
  text x=12 y=0 w=100 h=6 frame=lr stretch "[Dt.Name]"
  text x=112 y=0 w=30 h=6 frame=lr align=right format=#,##0.## "[Dt.Qty]"
  text x=142 y=0 w=48 h=6 frame=lr align=right format=#,##0.00 "[Dt.Amount]"
end
band pagefooter height=8
  text x=0 y=0 w=190 h=8 align=right "หน้า [Page#]/[TotalPages#]"
end
band summary height=10
  text x=112 y=0 w=78 h=8 align=right format=#,##0.00 "รวมทั้งสิ้น [Sum(Dt.Amount)]"
end
)";
    const DataTable t = lines(1000);
    const PreparedReport r = prepare(U(text), t);
    EXPECT_GT(r.pageCount(), 20);
    QStringList numbers;
    for (int p = 0; p < r.pageCount(); ++p)
        for (const PreparedItem& item : r.page(p).items) {
            // Line-number items are recognised by their definition's content, not by position.
            if (item.def->content == U("[Line#]"))
                numbers << item.text;
            // A4 is 297 mm tall, so with a 10 mm bottom margin nothing may end below 287.
            EXPECT_LE(item.rect.bottom(), 297 - 10 + 1e-6) << "nothing below the bottom margin";
        }
    EXPECT_EQ(numbers.size(), 1000);
    // A set of the same size proves that no number repeats, and with 1,000 entries that none is
    // missing.
    EXPECT_EQ(QSet<QString>(numbers.begin(), numbers.end()).size(), 1000);
    EXPECT_EQ(numbers.last(), U("1000"));
    EXPECT_TRUE(r.pageTexts(r.pageCount() - 1).contains(U("รวมทั้งสิ้น 30,750.00")));
}

TEST(ReportOutput, CsvHasOneRowPerLineOfTextAndPdfHasEveryPage)
{
    const PreparedReport r = prepare(U(kPaged), lines(20));
    // Rows end with CRLF, and the texts of one band line are joined with commas, as in "1,P0001"
    // from Line# and Code.
    const QStringList csv = r.csvText().split(U("\r\n"), Qt::SkipEmptyParts);
    EXPECT_EQ(csv.first(), U("หัวกระดาษ PO26000001"));
    EXPECT_TRUE(csv.contains(U("1,P0001")));
    EXPECT_TRUE(csv.contains(U("20,P0020")));

    QTemporaryDir dir;
    const QString pdf = dir.filePath(U("out.pdf"));
    r.exportPdf(pdf);
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // Latin-1 keeps one character per byte, so the regex runs on the raw PDF. "[^s]" leaves out
    // the /Pages tree node, so only page objects are counted.
    EXPECT_EQ(QString::fromLatin1(bytes).count(QRegularExpression(U("/Type\\s*/Page[^s]"))), r.pageCount());
    // Writing into a folder that does not exist must throw ReportError.
    EXPECT_THROW(r.exportPdf(dir.filePath(U("no/such/folder/out.pdf"))), ReportError);
}

class ReportQueryTest : public ::testing::TestWithParam<db::Engine> {};

TEST_P(ReportQueryTest, QueriesTakeTheirParametersFromTheVariables)
{
    MERIDOX_REQUIRE_ENGINE(GetParam());
    test::ScratchDatabase scratch(GetParam());
    db::Database& d = scratch.db();
    d.execute(U("CREATE TABLE H (Num VARCHAR(20), D DATE, Total DOUBLE PRECISION)"));
    db::Query ins(d, U("INSERT INTO H (Num, D, Total) VALUES (:Num, :D, :T)"));
    // " PO1" has a leading blank, which the query's LTRIM/RTRIM removes while Hd.Num still prints
    // it. "PO'2" has a quote that must reach the comparison intact for its row to be found.
    ins.bind(U("Num"), U(" PO1")).bind(U("D"), QDate(2026, 12, 11)).bind(U("T"), 10.5).exec();
    ins.bind(U("Num"), U("PO'2")).bind(U("D"), QDate(2026, 1, 2)).bind(U("T"), 7.0).exec();
    const char* text = R"(
query Hd
  SELECT Num, D, Total FROM H WHERE LTRIM(RTRIM(Num)) = :DocNo
end
band title height=10
  text x=0 y=0 w=100 h=10 format=#,##0.00 "[Hd.Num]|[Hd.D]|[Hd.Total]|[YearOf(Hd.D)]"
end
)";
    const struct {
        const char* number;
        const char* expected;
    } cases[] = {{"PO1", " PO1|11/12/2026|10.50|2,026.00"}, {"PO'2", "PO'2|02/01/2026|7.00|2,026.00"}, {"PO3", "|||"}};
    for (const auto& c : cases) {
        Report r;
        r.setDefinition(parseDefinition(U(text), QString()));
        r.setDatabase(&d);
        r.setVariable(U("DocNo"), U(c.number));
        EXPECT_EQ(r.prepare().pageTexts(0).value(0), U(c.expected)) << c.number;
    }
    // A parameter that is no variable, and a query the engine refuses.
    Report r;
    // :Other names no report variable, so the report refuses it with ReportError. The bad column
    // below instead fails in the database and surfaces as DatabaseError. The same Report keeps its
    // database across both definitions.
    r.setDefinition(parseDefinition(U("query Hd\nSELECT * FROM H WHERE Num = :Other\nend"), QString()));
    r.setDatabase(&d);
    EXPECT_THROW(r.prepare(), ReportError);
    r.setDefinition(parseDefinition(U("query Hd\nSELECT Missing FROM H\nend"), QString()));
    EXPECT_THROW(r.prepare(), DatabaseError);
}

MERIDOX_ON_ENGINES(ReportQueryTest);
