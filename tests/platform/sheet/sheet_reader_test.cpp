/*
 * Tests readFirstSheet on several kinds of input: workbook packages built by SheetFiles,
 * OpenDocument content, a legacy workbook from the data folder, and broken, hostile or unreadable
 * files. Each read returns a Table. The Table holds the used range, which starts at the first
 * non-empty row and column. It also holds the sheet name, typed cell values and formula flags.
 * Refusals throw SheetError carrying a SheetFault, which faultOf extracts. The helpers cellText,
 * formatCode, builtInFormat, serialValue and directoryNamesFit are tested directly, and a progress
 * callback must count rows and be able to stop a read.
 */
#include "platform/sheet/SheetParts.h"
#include "platform/sheet/SheetReader.h"
#include "SheetFiles.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QTime>
#include <cstdio>
#include <sys/stat.h>
#include <gtest/gtest.h>

using namespace meridox::sheet;
using namespace meridox::sheet::test;

namespace {

// row and column are 0-based indexes into the Table's used range, not sheet coordinates, so row 0
// is whatever sheet row the range starts at.
struct Expected {
    int row;
    int column;
    QVariant value;
};

// The type id is compared before the value, so a date must come back as a QDate and a bar code as
// a string, not just as something equal in text.
void expectCells(const Table& table, const QList<Expected>& cells)
{
    for (const Expected& e : cells) {
        const QVariant& got = table.cell(e.row, e.column);
        EXPECT_EQ(got.typeId(), e.value.typeId())
            << "cell " << e.row << "," << e.column << ": " << got.toString().toStdString();
        EXPECT_EQ(got, e.value) << "cell " << e.row << "," << e.column << ": " << got.toString().toStdString();
    }
}

// Reads the file expecting a SheetError and returns its fault. When no error is thrown,
// ADD_FAILURE already fails the test, and the Stopped returned then only satisfies the return
// type.
SheetFault faultOf(const QString& path)
{
    try {
        readFirstSheet(path);
    } catch (const SheetError& e) {
        // Every refusal names the file, in the system's wording.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("ไม่สามารถอ่านไฟล์ ")));
        EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(path)));
        return e.fault();
    }
    ADD_FAILURE() << "read without an error: " << path.toStdString();
    return SheetFault::Stopped;
}

// The headings of the requisition import, where a user put them: row 3, from column B.
QByteArray importSheet()
{
    // Used range is B3:F7, so firstRow 3, firstColumn 2, five rows (3 to 7) and five columns (B to
    // F). Row 6 is absent and reads as an empty row inside the range. Each s picks an entry of
    // importStyles' cellXfs: s=1 is format 14, s=2 is 164, s=3 is 22 and s=4 is 20. t="s" values
    // index importStrings, t="b" gives a bool and t="e" gives the error text.
    return sheetXml(
        // A row and a cell that carry a format only are not part of the used range.
        R"(<row r="1"><c r="A1" s="1"/></row>)"
        R"(<row r="3"><c r="B3" t="s"><v>0</v></c><c r="C3" t="inlineStr"><is><t>ThaiName</t></is></c>)"
        R"(<c r="D3" t="s"><v>1</v></c><c r="E3" t="s"><v>2</v></c></row>)"
        R"(<row r="4"><c r="B4" t="s"><v>3</v></c><c r="C4" t="inlineStr"><is><t>น้ำดื่ม ตราช้าง</t></is></c>)"
        R"(<c r="D4" t="s"><v>4</v></c><c r="E4"><v>12</v></c></row>)"
        R"(<row r="5"><c r="B5"><v>8850999000017</v></c><c r="C5" t="str"><f>A1&amp;"x"</f><v>ข้าวสาร</v></c>)"
        R"(<c r="D5" t="b"><v>1</v></c><c r="E5"><f>1+1.5</f><v>2.5</v></c></row>)"
        R"(<row r="7"><c r="B7" s="1"><v>45351</v></c><c r="C7" s="2"><v>45351.75</v></c>)"
        R"(<c r="D7" s="3"><v>45351.75</v></c><c r="E7" s="4"><v>0.5</v></c><c r="F7" t="e"><v>#N/A</v></c></row>)");
}

QByteArray importStrings()
{
    // Index 3 holds only digits, yet the cell stays a string because it is shared text; compare
    // B5, whose bare number becomes a double.
    return stringsXml("<si><t>BarCode</t></si><si><t>UOM</t></si><si><t>Order_Qty</t></si>"
                      "<si><t>8850999123450</t></si><si><t>ขวด</t></si>");
}

QByteArray importStyles()
{
    // The list order makes style index 0 to 4 map to format ids 0, 14, 164, 22 and 20, and 164 is
    // declared here as a custom day/month/year code.
    return stylesXml({0, 14, 164, 22, 20}, R"(<numFmt numFmtId="164" formatCode="dd/mm/yyyy"/>)");
}

} // namespace

// Worked serials: 45351 is 2024-02-29. 45351.75 under s=2 keeps the day only, while under s=3 it
// adds 18:00 (0.75 of a day). 0.5 under s=4 is 12:00.
TEST(SheetReader, ReadsTheUsedRangeWithEveryKindOfCell)
{
    SheetFiles files;
    // The bar code in row 4 comes through a shared string and the one in row 5 is a bare number,
    // so the first reads as text and the second as a double.
    const Table table = readFirstSheet(
        files.writePackage("lines.xlsx", workbook(importSheet(), importStrings(), importStyles())));
    EXPECT_EQ(table.firstRow(), 3);
    EXPECT_EQ(table.firstColumn(), 2);
    EXPECT_EQ(table.rowCount(), 5);
    EXPECT_EQ(table.columnCount(), 5);
    EXPECT_EQ(table.sheetName(), QStringLiteral("Sheet1"));
    expectCells(table,
                {
                    {0, 0, QStringLiteral("BarCode")},
                    {0, 1, QStringLiteral("ThaiName")},
                    {0, 2, QStringLiteral("UOM")},
                    {0, 3, QStringLiteral("Order_Qty")},
                    {1, 0, QStringLiteral("8850999123450")},
                    {1, 1, QStringLiteral("น้ำดื่ม ตราช้าง")},
                    {1, 2, QStringLiteral("ขวด")},
                    {1, 3, 12.0},
                    {1, 4, QVariant()},
                    {2, 0, 8850999000017.0},
                    {2, 1, QStringLiteral("ข้าวสาร")}, // a formula's last value
                    {2, 2, true},
                    {2, 3, 2.5},
                    {3, 0, QVariant()}, // the empty row inside the range
                    {4, 0, QDate(2024, 2, 29)},
                    {4, 1, QDate(2024, 2, 29)}, // a date format shows the day only
                    {4, 2, QDateTime(QDate(2024, 2, 29), QTime(18, 0))},
                    {4, 3, QTime(12, 0)},
                    {4, 4, QStringLiteral("#N/A")},
                    {5, 0, QVariant()}, // outside the range
                    {0, 5, QVariant()},
                });
}

TEST(SheetReader, TakesTheFirstWorksheetInTabOrderWhateverTheWriter)
{
    // A chart sheet comes first in the tabs; the worksheet after it is read, found through an
    // absolute target, with prefixed elements, rows and cells without references, a rich
    // string with a phonetic guide, an escaped control character and the 1904 date system.
    Parts parts = workbook(sheetXml("<row/>"));
    // The relationships prefix is rel here, so the reader must match the namespace rather than the
    // r prefix. Tab order puts Chart1 first and ข้อมูล second, though Sheet1 has the lower
    // sheetId. The chart sheet is skipped and the next tab is taken, so Sheet1's <row/> content is
    // never read.
    parts["xl/workbook.xml"] = workbookXml(
        R"(<workbookPr date1904="1"/><sheets><sheet name="Chart1" sheetId="3" rel:id="rId7"/>)"
        R"(<sheet name="ข้อมูล" sheetId="2" rel:id="rId2"/><sheet name="Sheet1" sheetId="1" rel:id="rId1"/></sheets>)",
        "rel");
    parts["xl/_rels/workbook.xml.rels"] = relationshipsXml(
        relationship("rId1", "worksheet", "worksheets/sheet1.xml")
        + relationship("rId2", "worksheet", "/xl/worksheets/sheet2.xml")
        + relationship("rId7", "chartsheet", "chartsheets/sheet1.xml")
        + relationship("rId8", "sharedStrings", "sharedStrings.xml") + relationship("rId9", "styles", "styles.xml"));
    // Rows and cells here carry no r attribute. They are numbered in order from row 1 and column
    // A, so firstRow is 1 and two cells give two columns.
    parts["xl/worksheets/sheet2.xml"] = "<x:worksheet xmlns:x=\"" + kMain
        + "\"><x:sheetData>"
          R"(<x:row><x:c t="s"><x:v>0</x:v></x:c><x:c t="s"><x:v>1</x:v></x:c></x:row>)"
          R"(<x:row><x:c s="1"><x:v>0</x:v></x:c><x:c s="1"/></x:row>)"
          R"(</x:sheetData></x:worksheet>)";
    // The runs of the first rich string are joined and the phonetic rPh run is dropped. The second
    // string's _x000D_ escape becomes a carriage return.
    parts["xl/sharedStrings.xml"] = stringsXml(
        R"(<si><r><t>แก้ว</t></r><r><rPr><b/></rPr><t xml:space="preserve"> 12 ออนซ์</t></r>)"
        R"(<rPh sb="0" eb="1"><t>guide</t></rPh></si><si><t>line_x000D_</t></si>)");
    // Style 1 is format 14, a date. Under date1904 the serial 0 in the second row becomes
    // 1904-01-01.
    parts["xl/styles.xml"] = stylesXml({0, 14});

    SheetFiles files;
    const Table table = readFirstSheet(files.writePackage("tabs.xlsm", parts));
    EXPECT_EQ(table.sheetName(), QStringLiteral("ข้อมูล"));
    EXPECT_EQ(table.firstRow(), 1);
    EXPECT_EQ(table.columnCount(), 2);
    expectCells(table,
                {
                    {0, 0, QStringLiteral("แก้ว 12 ออนซ์")},
                    {0, 1, QStringLiteral("line\r")},
                    {1, 0, QDate(1904, 1, 1)},
                });
}

// A formula saved without its result reads as empty and is told apart, by the
// cell's name; one saved with its result reads as that result.
TEST(SheetReader, TellsAFormulaSavedWithoutItsResult)
{
    SheetFiles files;
    // B2 carries its cached 12. C2 has a formula but no value. AB2 is a string formula with no
    // value.
    const Table table = readFirstSheet(
        files.writePackage("formulas.xlsx",
                           workbook(sheetXml(R"(<row r="2"><c r="B2"><f>2*6</f><v>12</v></c><c r="C2"><f>2*6</f></c>)"
                                             R"(<c r="AB2" t="str"><f>"x"</f></c></row>)"))));
    // The range starts at B2, so row 0 is sheet row 2 and column 0 is B. AB is column 28 and B is
    // column 2, giving index 28 - 2 = 26.
    EXPECT_EQ(table.cell(0, 0).toDouble(), 12.0);
    EXPECT_FALSE(table.formulaWithoutValue(0, 0));
    EXPECT_FALSE(table.cell(0, 1).isValid());
    EXPECT_TRUE(table.formulaWithoutValue(0, 1));
    EXPECT_EQ(table.reference(0, 1), QStringLiteral("C2"));
    EXPECT_TRUE(table.formulaWithoutValue(0, 26));
    EXPECT_EQ(table.reference(0, 26), QStringLiteral("AB2"));
}

// An OpenDocument spreadsheet as a common office suite writes it: the first table, rows and
// cells repeated (the empty ones to the sheet's end), typed values, text with its marks, a
// formula with its result and one without.
TEST(SheetReader, ReadsAnOpenDocumentSpreadsheet)
{
    // The first two rows and the trailing 1048570 rows hold only empty repeated cells, so the
    // range runs from row 3 to row 6 and from column B. That is four rows. The last data row is
    // repeated twice and becomes rows 5 and 6 with the same cells. The second table, Other, must
    // be ignored.
    const QByteArray content = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.3">
<office:body><office:spreadsheet>
<table:table table:name="ใบขอซื้อ"><table:table-column table:number-columns-repeated="1024"/>
<table:table-row table:number-rows-repeated="2"><table:table-cell table:number-columns-repeated="1024"/></table:table-row>
<table:table-row><table:table-cell/>
 <table:table-cell office:value-type="string"><text:p>BarCode</text:p></table:table-cell>
 <table:table-cell office:value-type="string"><text:p>Order_Qty</text:p></table:table-cell>
 <table:table-cell table:number-columns-repeated="1021"/></table:table-row>
<table:table-row><table:table-cell/>
 <table:table-cell office:value-type="string"><text:p>8850999123450</text:p></table:table-cell>
 <table:table-cell table:formula="of:=2*6" office:value-type="float" office:value="12"><text:p>12</text:p></table:table-cell>
 <table:table-cell office:value-type="date" office:date-value="2024-02-29"><text:p>29/02/24</text:p></table:table-cell>
 <table:table-cell office:value-type="boolean" office:boolean-value="true"><text:p>TRUE</text:p></table:table-cell>
</table:table-row>
<table:table-row table:number-rows-repeated="2"><table:table-cell/>
 <table:table-cell office:value-type="string"><text:p>น้ำดื่ม<text:s text:c="2"/>ตราช้าง</text:p><text:p>ขวด</text:p></table:table-cell>
 <table:table-cell table:formula="of:=2*6"/>
 <table:table-cell office:value-type="percentage" office:value="0.07"><text:p>7%</text:p></table:table-cell>
</table:table-row>
<table:table-row table:number-rows-repeated="1048570"><table:table-cell table:number-columns-repeated="1024"/></table:table-row>
</table:table>
<table:table table:name="Other"><table:table-row><table:table-cell office:value-type="float" office:value="99"/></table:table-row></table:table>
</office:spreadsheet></office:body></office:document-content>)";
    SheetFiles files;
    const Table table = readFirstSheet(files.writePackage(
        "lines.ods", {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", content}}));
    EXPECT_EQ(table.sheetName(), QStringLiteral("ใบขอซื้อ"));
    EXPECT_EQ(table.firstRow(), 3);
    EXPECT_EQ(table.firstColumn(), 2);
    EXPECT_EQ(table.rowCount(), 4);
    // text:s with c=2 becomes two spaces, and the two text:p paragraphs are joined by a newline.
    // The percentage cell reads as its stored fraction 0.07, not as the shown 7%.
    expectCells(table,
                {{0, 0, QStringLiteral("BarCode")},
                 {1, 0, QStringLiteral("8850999123450")},
                 {1, 1, 12.0},
                 {1, 2, QDate(2024, 2, 29)},
                 {1, 3, true},
                 {2, 0, QStringLiteral("น้ำดื่ม  ตราช้าง\nขวด")},
                 {3, 0, QStringLiteral("น้ำดื่ม  ตราช้าง\nขวด")},
                 {3, 2, 0.07}});
    // The formula cell without a value in the repeated row is empty in both copies. The check on
    // row index 3 shows that the flag travels with the repetition: index 3 is sheet row 6, and
    // column 1 from B is C.
    EXPECT_FALSE(table.cell(2, 1).isValid());
    EXPECT_TRUE(table.formulaWithoutValue(3, 1));
    EXPECT_EQ(table.reference(3, 1), QStringLiteral("C6"));
    // Another OpenDocument file is no spreadsheet.
    EXPECT_EQ(faultOf(files.writePackage(
                  "letter.odt", {{"mimetype", "application/vnd.oasis.opendocument.text"}, {"content.xml", "<x/>"}})),
              SheetFault::NotSpreadsheet);
}

TEST(SheetReader, NumbersKeepEveryDigit)
{
    // Each text must parse to the nearest double of what is written. 0.30000000000000004 must not
    // collapse to 0.3, and an 18-digit integer is kept as a number, unlike the 16-digit delimited
    // field that stays text. The spaces around 7 are accepted inside <v>.
    const QList<std::pair<const char*, double>> numbers = {
        {"0.30000000000000004", 0.30000000000000004},
        {"8850999123450", 8850999123450.0},
        {"123456789012345678", 123456789012345678.0},
        {"1.7976931348623157E+308", 1.7976931348623157e308},
        {"-1.5E-10", -1.5e-10},
        {" 7 ", 7.0},
    };
    QByteArray rows;
    // One number per row in column A, with explicit references, so row i of the table holds number
    // i.
    for (int i = 0; i < numbers.size(); ++i)
        rows += "<row r=\"" + QByteArray::number(i + 1) + "\"><c r=\"A" + QByteArray::number(i + 1) + "\"><v>"
            + numbers[i].first + "</v></c></row>";
    SheetFiles files;
    const Table table = readFirstSheet(files.writePackage("numbers.xlsx", workbook(sheetXml(rows))));
    ASSERT_EQ(table.rowCount(), numbers.size());
    for (int i = 0; i < numbers.size(); ++i)
        EXPECT_EQ(table.cell(i, 0).toDouble(), numbers[i].second) << numbers[i].first;
}

TEST(SheetReader, CellTextIsWhatAnImportStores)
{
    // cellText never uses an exponent: 1e20 is written out in full and 1.5e-7 as plain decimals.
    // 0.1 + 0.2 prints as 0.3, so the text keeps fewer digits than a full round trip would. -0.0
    // loses its sign. Dates are day/month/year, times use 24 hours with seconds, booleans are
    // TRUE, strings keep their spaces and an empty cell is empty text.
    const QList<std::pair<QVariant, const char*>> cases = {
        {8850999123450.0, "8850999123450"}, // no exponent for a bar code kept as a number
        {1e20, "100000000000000000000"},
        {0.1 + 0.2, "0.3"},
        {2.5, "2.5"},
        {12.0, "12"},
        {-0.0, "0"},
        {1.5e-7, "0.00000015"},
        {QDate(2024, 2, 29), "29/02/2024"},
        {QDateTime(QDate(2024, 2, 29), QTime(18, 5, 7)), "29/02/2024 18:05:07"},
        {QTime(9, 30), "09:30:00"},
        {true, "TRUE"},
        {QStringLiteral(" ขวด "), " ขวด "},
        {QVariant(), ""},
    };
    for (const auto& [cell, text] : cases)
        EXPECT_EQ(cellText(cell), QString::fromUtf8(text)) << cell.toString().toStdString();
}

TEST(SheetReader, NumberFormatsThatShowDates)
{
    // Quoted literals and backslash-escaped characters do not count as date parts, which is why
    // "Day" 0 and 0\d are plain numbers. mm counts as minutes when ss follows it. With several
    // sections only the first decides, so #,##0;dd/mm/yyyy is a number.
    const QList<std::pair<const char*, NumberShown>> codes = {
        {"dd/mm/yyyy", NumberShown::Date},
        {"[$-1070000]d/m/bbbb;@", NumberShown::Date}, // Buddhist year
        {"mmm-yy", NumberShown::Date},
        {"mmmm", NumberShown::Date},
        {"d/m/yyyy h:mm", NumberShown::DateTime},
        {"h:mm AM/PM", NumberShown::Time},
        {"[h]:mm:ss", NumberShown::Time},
        {"mm:ss", NumberShown::Time},
        {"General", NumberShown::Number},
        {"#,##0.00;[Red]-#,##0.00", NumberShown::Number},
        {"0.00E+00", NumberShown::Number},
        {"\"Day\" 0", NumberShown::Number},
        {"0\\d", NumberShown::Number},
        {"@", NumberShown::Number},
        {"#,##0;dd/mm/yyyy", NumberShown::Number}, // the positive section decides
    };
    for (const auto& [code, shown] : codes)
        EXPECT_EQ(formatCode(QString::fromUtf8(code)), shown) << code;
    EXPECT_EQ(builtInFormat(14), NumberShown::Date);
    EXPECT_EQ(builtInFormat(22), NumberShown::DateTime);
    EXPECT_EQ(builtInFormat(21), NumberShown::Time);
    EXPECT_EQ(builtInFormat(71), NumberShown::Date); // Thai day/month/year
    EXPECT_EQ(builtInFormat(4), NumberShown::Number);

    // 59 and 61 are consecutive real days (28 Feb and 1 Mar 1900), so the serial between them maps
    // to no real day. 45351.999999999 rounds up to midnight of the next day. In the 1904 system
    // 1462 is 1908-01-02. Serials outside the calendar and serials under a number format come back
    // unchanged as doubles.
    const QList<std::tuple<double, NumberShown, bool, QVariant>> serials = {
        {1, NumberShown::Date, false, QDate(1900, 1, 1)},
        {59, NumberShown::Date, false, QDate(1900, 2, 28)},
        {61, NumberShown::Date, false, QDate(1900, 3, 1)},
        {45351, NumberShown::Date, false, QDate(2024, 2, 29)},
        {45351.999999999, NumberShown::DateTime, false, QDateTime(QDate(2024, 3, 1), QTime(0, 0))},
        {0.75, NumberShown::Time, false, QTime(18, 0)},
        {1462, NumberShown::Date, true, QDate(1908, 1, 2)},
        {-1, NumberShown::Date, false, -1.0},           // before the calendar: a number
        {2958466, NumberShown::Date, false, 2958466.0}, // after it
        {45351, NumberShown::Number, false, 45351.0},
    };
    for (const auto& [serial, shown, from1904, expected] : serials)
        EXPECT_EQ(serialValue(serial, shown, from1904), expected) << serial;
}

TEST(SheetReader, ReadsALegacyWorkbook)
{
    // Made from requisition_lines.fods with: libreoffice --headless --convert-to xls
    const Table table = readFirstSheet(QStringLiteral(MERIDOX_SHEET_DATA "/requisition_lines.xls"));
    // The legacy workbook must give the same used range and values as the package tests: range
    // from row 3, column B, four rows and four columns.
    EXPECT_EQ(table.sheetName(), QStringLiteral("Lines"));
    EXPECT_EQ(table.firstRow(), 3);
    EXPECT_EQ(table.firstColumn(), 2);
    EXPECT_EQ(table.rowCount(), 4);
    EXPECT_EQ(table.columnCount(), 4);
    expectCells(table,
                {
                    {0, 0, QStringLiteral("BarCode")},
                    {0, 3, QStringLiteral("Order_Qty")},
                    {1, 0, QStringLiteral("8850999123450")},
                    {1, 1, QStringLiteral("น้ำดื่ม ตราช้าง")},
                    {1, 3, 12.0},
                    {2, 0, 8850999000017.0},
                    {2, 3, 2.5},
                    {3, 1, QDate(2024, 2, 29)},
                    {3, 2, 1234.5678901234},
                    {3, 3, QVariant()},
                });

    // A directory that gives the workbook stream a name longer than its entry is refused
    // before freexl would read past the entry.
    SheetFiles files;
    QFile legacyFile(QStringLiteral(MERIDOX_SHEET_DATA "/requisition_lines.xls"));
    ASSERT_TRUE(legacyFile.open(QIODevice::ReadOnly));
    // The directory entry is found by the stream name Workbook spelled as 16 bytes of UTF-16.
    QByteArray longName = legacyFile.readAll();
    const qsizetype entry = longName.indexOf(QByteArray(reinterpret_cast<const char*>(u"Workbook"), 16));
    ASSERT_GE(entry, 0);
    // The untouched file must pass first, so the later false comes from the two changed bytes 64
    // bytes into that entry and not from the check failing on everything.
    EXPECT_TRUE(directoryNamesFit(legacyFile.fileName()));
    longName.replace(entry + 64, 2, QByteArray("\x12\x36", 2));
    EXPECT_FALSE(directoryNamesFit(files.write("longname.xls", longName)));
    // The damaged copy must also be refused by the full read, so the reader runs this check before
    // handing the file on.
    EXPECT_THROW(readFirstSheet(files.path("longname.xls")), SheetError);
}

TEST(SheetReader, RefusesWhatItCannotReadNamingTheFile)
{
    SheetFiles files;
    // good.xlsx is written only so that its bytes can be cut in half for the truncated case.
    files.writePackage("good.xlsx", workbook(importSheet(), importStrings()));
    const QByteArray good = files.read("good.xlsx");
    Parts noSheets = workbook(sheetXml(""));
    noSheets["xl/workbook.xml"] = workbookXml("<sheets/>");
    // The cell's closing </c> is missing, so the sheet XML is malformed.
    Parts brokenXml = workbook(sheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></row>"));
    // Index 7 points past the single shared string.
    Parts badString = workbook(sheetXml(R"(<row r="1"><c r="A1" t="s"><v>7</v></c></row>)"),
                               stringsXml("<si><t>a</t></si>"));
    // XFE is one column past XFD, the last one a reference may name.
    Parts badReference = workbook(sheetXml(R"(<row r="1"><c r="XFE1"><v>1</v></c></row>)"));
    Parts entities = workbook(sheetXml(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>&e;</t></is></c></row>)"));
    // A DOCTYPE with an entity declaration goes in right after the XML declaration. Such a file is
    // refused as damaged, not expanded.
    entities["xl/worksheets/sheet1.xml"].insert(kDeclaration.size(),
                                                R"(<!DOCTYPE worksheet [<!ENTITY e "eeeeeeeeee">]>)");
    Parts otherDocument;
    otherDocument["word/document.xml"] = "<document/>";
    // A protected workbook package is a compound file holding its encrypted archive.
    QByteArray encrypted = QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(504, '\0');
    encrypted += QByteArray(reinterpret_cast<const char*>(u"EncryptedPackage"), 32) + QByteArray(480, '\0');

    // Content decides the fault, not the name. A text file named .xlsx is not a spreadsheet,
    // although the tab-separated text named .xls in the delimited tests is read. files.path("") is
    // the temporary folder itself. An empty .csv and a package with <sheets/> count as Empty, as
    // an empty .xlsx does.
    const QList<std::pair<QString, SheetFault>> cases = {
        {files.path("missing.xlsx"), SheetFault::Missing},
        {files.path(""), SheetFault::NotRegularFile}, // a folder
        {files.write("empty.xlsx", ""), SheetFault::Empty},
        {files.write("empty.csv", ""), SheetFault::Empty},
        {files.writePackage("nosheets.xlsx", noSheets), SheetFault::Empty},
        {files.write("text.xlsx", "BarCode,ThaiName"), SheetFault::NotSpreadsheet},
        {files.write("binary.csv", QByteArray("Bar\0Code", 8)), SheetFault::NotSpreadsheet},
        {files.write("page.xls", "<html><body><table><tr><td>BarCode</td></tr></table></body></html>"),
         SheetFault::NotSpreadsheet},
        {files.write("picture.dat", QByteArray::fromHex("89504e470d0a1a0a")), SheetFault::NotSpreadsheet},
        {files.writePackage("document.xlsx", otherDocument), SheetFault::NotSpreadsheet},
        {files.write("truncated.xlsx", good.left(good.size() / 2)), SheetFault::Damaged},
        {files.writePackage("brokenxml.xlsx", brokenXml), SheetFault::Damaged},
        {files.writePackage("badstring.xlsx", badString), SheetFault::Damaged},
        {files.writePackage("badreference.xlsx", badReference), SheetFault::Damaged},
        {files.writePackage("entities.xlsx", entities), SheetFault::Damaged},
        {files.write("protected.xlsx", encrypted), SheetFault::Encrypted},
        {QStringLiteral(MERIDOX_SHEET_DATA "/protected.xls"), SheetFault::Encrypted}, // made by protect.py
    };
    for (const auto& [path, fault] : cases)
        EXPECT_EQ(faultOf(path), fault) << path.toStdString();
}

// A named pipe would hold the program in open until something writes to it,
// and a device never ends: both are refused at once, as a folder is, without
// being opened.
TEST(SheetReader, APipeOrADeviceIsRefusedAtOnce)
{
    SheetFiles files;
    const QString fifo = files.path("lines.csv");
    // A FIFO with owner read and write permission stands in the test folder under a .csv name, so
    // the name alone would suggest a readable file.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Both paths must be refused within a second. Opening the FIFO would block without a writer,
    // and reading /dev/zero would not end.
    for (const QString& path : {fifo, QStringLiteral("/dev/zero")}) {
        QElapsedTimer t;
        t.start();
        EXPECT_EQ(faultOf(path), SheetFault::NotRegularFile) << path.toStdString();
        EXPECT_LT(t.elapsed(), 1000) << path.toStdString();
    }
    try {
        // The full message must begin with the refusal text with the FIFO's path filled in. If
        // nothing is thrown here, faultOf above has already failed the test.
        readFirstSheet(fifo);
    } catch (const SheetError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("ไม่สามารถอ่านไฟล์ %1 ได้\nไม่ใช่ไฟล์ข้อมูล").arg(fifo)))
            << e.message().toStdString();
    }
}

TEST(SheetReader, RefusesWhatWouldUnpackBeyondItsBounds)
{
    SheetFiles files;
    // An archive whose sheet says it unpacks to 4 GB: refused before anything is unpacked.
    files.writePackage("small.xlsx", workbook(importSheet(), importStrings()));
    QByteArray bytes = files.read("small.xlsx");
    const QByteArray sheetName = "xl/worksheets/sheet1.xml";
    // The same entry appears once in the central directory and once as a local header, and both
    // declared sizes are changed. Otherwise the reader could trust whichever copy still says
    // small. The search steps 4 bytes past each match to find later headers.
    for (const QByteArray signature : {QByteArray("PK\x01\x02", 4), QByteArray("PK\x03\x04", 4)}) {
        // The uncompressed size sits 24 bytes into a central header, 22 into a local one.
        const int sizeAt = signature[2] == 1 ? 24 : 22;
        // The name follows the fixed part of each header: 46 bytes into a central one and 30 into
        // a local one.
        const int nameAt = signature[2] == 1 ? 46 : 30;
        for (qsizetype at = bytes.indexOf(signature); at >= 0; at = bytes.indexOf(signature, at + 4))
            if (bytes.mid(at + nameAt, sheetName.size()) == sheetName)
                bytes.replace(at + sizeAt, 4, QByteArray("\xF0\xFF\xFF\xFF", 4));
    }
    EXPECT_EQ(faultOf(files.write("bomb.xlsx", bytes)), SheetFault::TooLarge);

    // A handful of cells far apart would make a range of millions of cells.
    QByteArray rows;
    for (int r = 1; r <= 300; ++r)
        rows += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"XFD" + QByteArray::number(r) + "\"><v>1</v></c></row>";
    EXPECT_EQ(faultOf(files.writePackage("spread.xlsx", workbook(sheetXml(rows)))), SheetFault::TooLarge);
}

TEST(SheetReader, DamagedBytesNeverCrash)
{
    // Files cut short or with bytes changed anywhere: each is read or refused, nothing else.
    SheetFiles files;
    files.writePackage("good.xlsx", workbook(importSheet(), importStrings(), importStyles()));
    QFile legacyFile(QStringLiteral(MERIDOX_SHEET_DATA "/requisition_lines.xls"));
    ASSERT_TRUE(legacyFile.open(QIODevice::ReadOnly));
    for (const auto& [name, original] : {std::pair(QString("cut.xlsx"), files.read("good.xlsx")),
                                         std::pair(QString("cut.xls"), legacyFile.readAll())}) {
        // Divides each file into about 97 steps, at least one byte each. At each step there are
        // two tries: the prefix cut there, and a full copy with that one byte XORed with 0x5A.
        const qsizetype step = std::max<qsizetype>(1, original.size() / 97);
        for (qsizetype at = 0; at < original.size(); at += step) {
            QByteArray changed = original;
            changed[at] = static_cast<char>(changed[at] ^ 0x5A);
            for (const QByteArray& bytes : {original.left(at), changed}) {
                // The cut at offset 0 is empty and is skipped. An empty file is a separate refusal
                // case.
                if (bytes.isEmpty())
                    continue;
                try {
                    // Only a normal return or a SheetError is allowed. Any other exception, or a
                    // crash, fails the test.
                    readFirstSheet(files.write(name, bytes));
                } catch (const SheetError&) {
                }
            }
        }
    }
}

TEST(SheetReader, ReportsProgressAndStopsWhenAsked)
{
    const int rowCount = 5000;
    QByteArray rows = R"(<row r="1"><c r="A1" t="inlineStr"><is><t>BarCode</t></is></c></row>)";
    QByteArray strings;
    for (int r = 2; r <= rowCount; ++r) {
        const QByteArray n = QByteArray::number(r);
        // Shared string r-2 belongs to row r. Row 5000 uses index 4998 and reads 8850999005000,
        // because the row number is padded to five digits. Column C holds r.25, so the last row
        // gives 5000.25.
        strings += "<si><t>88509990" + n.rightJustified(5, '0') + "</t></si>";
        rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"s\"><v>" + QByteArray::number(r - 2) + "</v></c><c r=\"B"
            + n + "\" t=\"inlineStr\"><is><t>สินค้า " + n + "</t></is></c><c r=\"C" + n + "\"><v>" + n
            + ".25</v></c></row>";
    }
    SheetFiles files;
    const QString path = files.writePackage(
        "large.xlsx",
        workbook(sheetXml(rows, "<dimension ref=\"A1:C" + QByteArray::number(rowCount) + "\"/>"), stringsXml(strings)));

    QList<std::pair<qint64, qint64>> calls;
    QElapsedTimer timer;
    timer.start();
    // The callback gets rows read and the total, and returning true lets the read go on.
    const Table table = readFirstSheet(path, [&](qint64 read, qint64 total) {
        calls.append({read, total});
        return true;
    });
    // The line is printed with the test runner's own prefix so that the timing sits among its
    // output.
    std::printf("[          ] %d rows read in %lld ms\n", rowCount, static_cast<long long>(timer.elapsed()));
    ASSERT_EQ(table.rowCount(), rowCount);
    EXPECT_EQ(table.cell(rowCount - 1, 0), QStringLiteral("8850999005000"));
    EXPECT_EQ(table.cell(rowCount - 1, 2), 5000.25);
    ASSERT_FALSE(calls.isEmpty());
    // The last call must report every row of the total. The read counts must rise strictly from
    // call to call.
    EXPECT_EQ(calls.last(), std::pair(qint64(rowCount), qint64(rowCount)));
    for (qsizetype i = 1; i < calls.size(); ++i)
        EXPECT_GT(calls[i].first, calls[i - 1].first);

    qint64 stoppedAt = 0;
    try {
        // The callback returns false once 1000 rows are reported. The read must then throw Stopped
        // instead of returning a table.
        readFirstSheet(path, [&](qint64 read, qint64) {
            stoppedAt = read;
            return read < 1000;
        });
        ADD_FAILURE() << "a stopped read returned a table";
    } catch (const SheetError& e) {
        EXPECT_EQ(e.fault(), SheetFault::Stopped);
    }
    // The last count seen must be below the row count, so the read stopped early rather than at
    // its end.
    EXPECT_LT(stoppedAt, rowCount);
}
