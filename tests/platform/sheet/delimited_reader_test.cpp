/*
 * Tests how readFirstSheet reads delimited text: it must work out the encoding, the separator and
 * the quoting. It trims the used range to its first non-empty row and column, and turns plain
 * numbers into doubles while codes stay text. Each test writes bytes with SheetFiles and compares
 * the Table through cellsOf, and shown prints any mismatch.
 */
#include "platform/sheet/SheetReader.h"
#include "SheetFiles.h"

#include <QStringEncoder>
#include <gtest/gtest.h>

using namespace meridox::sheet;
using namespace meridox::sheet::test;

namespace {

using Rows = QList<QList<QVariant>>;

// Copies every cell of the used range, with missing cells as invalid QVariants. A comparison with
// a Rows literal therefore also checks each row's width, as in the padded semicolon case.
Rows cellsOf(const Table& table)
{
    Rows rows;
    for (int r = 0; r < table.rowCount(); ++r) {
        rows.append(QList<QVariant>());
        for (int c = 0; c < table.columnCount(); ++c)
            rows.last().append(table.cell(r, c));
    }
    return rows;
}

// Prints each cell as its type name and text, so a failure shows whether a value came back as a
// double or as a string.
std::string shown(const Rows& rows)
{
    QStringList lines;
    for (const auto& row : rows) {
        QStringList cells;
        for (const QVariant& cell : row)
            cells.append(QStringLiteral("%1:%2").arg(QString::fromLatin1(cell.typeName()), cell.toString()));
        lines.append(cells.join(u" | "));
    }
    return lines.join(u'\n').toStdString();
}

// Thai letters of the Windows Thai code page lie at 0xA1.. in the order of Unicode's U+0E01..
QByteArray thaiCodePage(const QString& text)
{
    // ASCII passes through unchanged, and each Thai letter shifts by a fixed offset: U+0E01
    // becomes 0xA1 and U+0E02 becomes 0xA2. Only ASCII and Thai text is meant to come in.
    QByteArray bytes;
    for (const QChar c : text)
        bytes.append(c.unicode() < 0x80 ? static_cast<char>(c.unicode())
                                        : static_cast<char>(c.unicode() - 0x0E01 + 0xA1));
    return bytes;
}

QByteArray utf16WithMark(const QString& text)
{
    QStringEncoder encoder(QStringConverter::Utf16LE);
    // Puts FF FE, the UTF-16 little-endian byte order mark, before the encoded text.
    return QByteArray("\xFF\xFE", 2) + QByteArray(encoder(text));
}

} // namespace

TEST(DelimitedReader, FindsTheEncoding)
{
    const QString lines = QStringLiteral("BarCode,ThaiName,UOM,Order_Qty\r\n8850999123450,น้ำดื่ม ตราช้าง,ขวด,12\r\n");
    // Every encoding must give these cells. The 13-digit bar code has no leading zero, so it
    // becomes a double, as does the quantity.
    const Rows expected = {
        {QStringLiteral("BarCode"), QStringLiteral("ThaiName"), QStringLiteral("UOM"), QStringLiteral("Order_Qty")},
        {8850999123450.0, QStringLiteral("น้ำดื่ม ตราช้าง"), QStringLiteral("ขวด"), 12.0},
    };
    SheetFiles files;
    const QList<std::pair<const char*, QByteArray>> encodings = {
        {"utf8.csv", lines.toUtf8()},
        {"utf8bom.csv", "\xEF\xBB\xBF" + lines.toUtf8()},
        {"thai.csv", thaiCodePage(lines)},
        {"unicode.txt", utf16WithMark(QString(lines).replace(u',', u'\t'))}, // the tab-separated Unicode text
    };
    for (const auto& [name, bytes] : encodings) {
        const Rows rows = cellsOf(readFirstSheet(files.write(QString::fromLatin1(name), bytes)));
        EXPECT_EQ(rows, expected) << name << "\n" << shown(rows);
    }
}

TEST(DelimitedReader, SeparatorsQuotesAndTheUsedRange)
{
    struct Case {
        const char* name;
        const char* text;
        int firstRow;
        int firstColumn;
        Rows rows;
    };
    const QString a = QStringLiteral("a"), b = QStringLiteral("b"), c = QStringLiteral("c");
    // In the semicolon case the comma stays inside c,d, and the short second row is padded to
    // three cells. In the tab case a lone carriage return ends a row. In the range case firstRow
    // and firstColumn count from 1, past two empty lines and the empty column A.
    const QList<Case> cases = {
        {"comma", "a,b\r\nc,", 1, 1, {{a, b}, {c, QVariant()}}},
        {"semicolon",
         "a;b;c,d\n;x",
         1,
         1,
         {{a, b, QStringLiteral("c,d")}, {QVariant(), QStringLiteral("x"), QVariant()}}},
        {"tab", "a\tb;c\rc", 1, 1, {{a, QStringLiteral("b;c")}, {c, QVariant()}}},
        // Separators inside quotes do not count; a doubled quote is a quote; a line break
        // inside quotes stays in the field.
        {"quotes",
         "\"a,\"\"b\"\"\",c\n\"two\r\nlines\",\"\"",
         1,
         1,
         {{QStringLiteral("a,\"b\""), c}, {QStringLiteral("two\r\nlines"), QVariant()}}},
        {"bare quote", "a\"b,\"c\"d", 1, 1, {{QStringLiteral("a\"b"), QStringLiteral("cd")}}},
        {"open quote", "a,\"b\nc", 1, 1, {{a, QStringLiteral("b\nc")}}},
        // Headings in row 3 from column B.
        {"range",
         "\n,,\n,BarCode,UOM\n,1,ขวด\n\n",
         3,
         2,
         {{QStringLiteral("BarCode"), QStringLiteral("UOM")}, {1.0, QStringLiteral("ขวด")}}},
    };
    SheetFiles files;
    for (const Case& k : cases) {
        const Table table = readFirstSheet(files.write(QStringLiteral("case.csv"), QByteArray(k.text)));
        EXPECT_EQ(table.firstRow(), k.firstRow) << k.name;
        EXPECT_EQ(table.firstColumn(), k.firstColumn) << k.name;
        const Rows rows = cellsOf(table);
        EXPECT_EQ(rows, k.rows) << k.name << "\n" << shown(rows);
    }
}

TEST(DelimitedReader, PlainNumbersAreNumbersAndCodesStayText)
{
    // Quoting lets a comma in. 1,250.75, with a thousands group of three, reads as a number, while
    // 1,25 and 0,125 stay text, as do exponents, a trailing dot, a leading space and dates.
    const QList<std::pair<const char*, QVariant>> fields = {
        {"12", 12.0},
        {"-3.5", -3.5},
        {".5", 0.5},
        {"0", 0.0},
        {"0.25", 0.25},
        {"\"1,250.75\"", 1250.75},
        {"123456789012345", 123456789012345.0},
        {"0885012345678", QStringLiteral("0885012345678")},       // a leading zero is a code
        {"1234567890123456", QStringLiteral("1234567890123456")}, // more digits than a number keeps
        {"12E3", QStringLiteral("12E3")},
        {"\"1,25\"", QStringLiteral("1,25")},
        {"\"0,125\"", QStringLiteral("0,125")},
        {"1.", QStringLiteral("1.")},
        {"-", QStringLiteral("-")},
        {" 7", QStringLiteral(" 7")},
        {"29/02/2024", QStringLiteral("29/02/2024")},
    };
    QByteArray text;
    // Every field goes in column 1 behind a fixed x, one per line, so row i of the table holds
    // field i.
    for (const auto& [field, value] : fields)
        text += QByteArray("x,") + field + "\n";
    SheetFiles files;
    const Table table = readFirstSheet(files.write(QStringLiteral("fields.csv"), text));
    ASSERT_EQ(table.rowCount(), fields.size());
    for (int i = 0; i < fields.size(); ++i) {
        // The type id is checked on its own, so a code such as 0885012345678 must come back as a
        // string and 12 as a double.
        EXPECT_EQ(table.cell(i, 1).typeId(), fields[i].second.typeId()) << fields[i].first;
        EXPECT_EQ(table.cell(i, 1), fields[i].second) << fields[i].first;
    }
}

TEST(DelimitedReader, TabSeparatedTextUnderALegacyWorkbookName)
{
    // What many programs export as a workbook is tab-separated text; it reads as such.
    SheetFiles files;
    // The .xls name does not stop the content from being read as tab-separated text. The heading
    // row stays text, and 885 and 2 become doubles.
    const Table table = readFirstSheet(files.write(QStringLiteral("export.xls"), "BarCode\tOrder_Qty\n885\t2\n"));
    EXPECT_EQ(cellsOf(table), (Rows{{QStringLiteral("BarCode"), QStringLiteral("Order_Qty")}, {885.0, 2.0}}));
}
