// Reading the first sheet of an import file of 5,000 lines: a workbook package as the usual
// writers lay it out (shared strings, a dimension, a styles part), and the same lines as
// UTF-8 delimited text. See docs/PERFORMANCE.md.
#include "platform/sheet/SheetFiles.h"
#include "platform/sheet/SheetReader.h"

#include <benchmark/benchmark.h>

using namespace meridox::sheet;
using namespace meridox::sheet::test;

namespace {

constexpr int kLines = 5000;

// Row 1 holds the headings; each line has a bar code, a Thai name and a unit as shared strings
// and a quantity as a number.
Parts importWorkbook()
{
    QByteArray strings = "<si><t>BarCode</t></si><si><t>ThaiName</t></si><si><t>UOM</t></si><si><t>Order_Qty</t></si>"
                         "<si><t>ขวด</t></si>";
    QByteArray rows = R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c>)"
                      R"(<c r="C1" t="s"><v>2</v></c><c r="D1" t="s"><v>3</v></c></row>)";
    for (int line = 0; line < kLines; ++line) {
        const QByteArray r = QByteArray::number(line + 2);
        const QByteArray code = QByteArray::number(5 + 2 * line);
        strings += "<si><t>88509990" + QByteArray::number(line).rightJustified(5, '0') + "</t></si><si><t>น้ำดื่ม ตราช้าง "
            + QByteArray::number(line) + "</t></si>";
        rows += "<row r=\"" + r + "\"><c r=\"A" + r + "\" t=\"s\"><v>" + code + "</v></c><c r=\"B" + r
            + "\" t=\"s\"><v>" + QByteArray::number(6 + 2 * line) + "</v></c><c r=\"C" + r
            + "\" t=\"s\"><v>4</v></c><c r=\"D" + r + "\" s=\"1\"><v>" + QByteArray::number(1 + line % 24)
            + ".5</v></c></row>";
    }
    return workbook(sheetXml(rows, "<dimension ref=\"A1:D" + QByteArray::number(kLines + 1) + "\"/>"),
                    stringsXml(strings), stylesXml({0, 4}));
}

QByteArray importText()
{
    QByteArray text = "BarCode,ThaiName,UOM,Order_Qty\r\n";
    for (int line = 0; line < kLines; ++line)
        text += "88509990" + QByteArray::number(line).rightJustified(5, '0') + ",น้ำดื่ม ตราช้าง "
            + QByteArray::number(line) + ",ขวด," + QByteArray::number(1 + line % 24) + ".5\r\n";
    return text;
}

void read(benchmark::State& state, const QString& path)
{
    int rows = 0;
    for (auto _ : state) {
        const Table table = readFirstSheet(path);
        rows = table.rowCount();
        benchmark::DoNotOptimize(table.cell(rows - 1, 3));
    }
    if (rows != kLines + 1)
        state.SkipWithError("wrong number of rows");
    state.counters["rows"] = rows;
}

void BM_ReadFirstSheet_Package(benchmark::State& state)
{
    SheetFiles files;
    read(state, files.writePackage(QStringLiteral("lines.xlsx"), importWorkbook()));
}

void BM_ReadFirstSheet_Delimited(benchmark::State& state)
{
    SheetFiles files;
    read(state, files.write(QStringLiteral("lines.csv"), importText()));
}

} // namespace

BENCHMARK(BM_ReadFirstSheet_Package)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFirstSheet_Delimited)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
