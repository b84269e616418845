// The line grid of a document window with 10, 100 and 10,000 lines: adding a
// line (Insert, the window's values for it, the repaint), the same without
// the repaint, changing a value of a line as its cell editor does, and
// deleting a line. Past a screenful each costs the same whatever the length
// of the document: the grid touches only the rows the data set names, the
// footer sums follow each changed value, and only what changed on screen is
// painted (10 lines fit on the screen, so adding one there does not scroll).
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/ui/DbGrid.h"
#include "support/TestServer.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

using namespace meridox;

namespace {

// A window with an order's lines: ten columns, two footer sums, a read-only
// and a colour rule per cell, as the order and receipt windows have.
class LinesWindow {
public:
    explicit LinesWindow(int lines)
        : m_scratch(db::Engine::SQLite, QStringLiteral("bench")),
          ds(m_scratch.db(), QStringLiteral("SELECT 0 AS Id, 'P' AS ProductType, 'P-0001' AS BarCode, 'x' AS ProductName, "
                                            "1 AS Warehouse, 1.0 AS Quantity, 'ชิ้น' AS UnitName, 1.0 AS Price, "
                                            "'' AS Discount, 1.0 AS DiscountAmt, 1.0 AS Total WHERE 1 = 0"))
    {
        ds.setName(QStringLiteral("QDt"));
        ds.open();
        {
            db::UpdateBatch batch(ds);
            for (int i = 0; i < lines; ++i)
                addLine(i);
        }
        m_window.resize(1024, 600);
        auto* lay = new QVBoxLayout(&m_window);
        source = new ui::DataSource(ds, &m_window);
        grid = new ui::DbGrid(source, &m_window);
        lay->addWidget(grid);
        const auto service = [this](int row) { return ds.value(row, 1).toString() != QLatin1String("P"); };
        QList<ui::GridColumn> cols = {
            {QStringLiteral("ProductType"), QStringLiteral("ชนิด"), 50},
            {QStringLiteral("BarCode"), QStringLiteral("BAR CODE"), 110, ui::GridColumn::Button},
            {QStringLiteral("ProductName"), QStringLiteral("ชื่อสินค้า"), 220},
            {QStringLiteral("Warehouse"), QStringLiteral("คลัง"), 60},
            {QStringLiteral("Quantity"), QStringLiteral("จำนวน"), 70, ui::GridColumn::Number, 4},
            {QStringLiteral("UnitName"), QStringLiteral("หน่วย"), 60},
            {QStringLiteral("Price"), QStringLiteral("ราคา"), 90, ui::GridColumn::Number, 3},
            {QStringLiteral("Discount"), QStringLiteral("ส่วนลด"), 60},
            {QStringLiteral("DiscountAmt"), QStringLiteral("ส่วนลด(รวม)"), 80, ui::GridColumn::Number},
            {QStringLiteral("Total"), QStringLiteral("รวม"), 110, ui::GridColumn::Number},
        };
        cols[0].readOnly = cols[2].readOnly = cols[5].readOnly = cols[8].readOnly = true;
        cols[3].readOnlyIf = service;
        cols[8].footerSum = cols[9].footerSum = true;
        cols[9].color = [this](int row) { return ds.value(row, 10).toDouble() < 0 ? QColor(Qt::red) : QColor(); };
        grid->setColumns(cols);
        m_window.show();
        QApplication::setActiveWindow(&m_window);
        (void)QTest::qWaitForWindowActive(&m_window);
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(std::max(0, lines - 1), 4));
        settle();
    }

    // The values a window puts on a line once its product is known.
    void fillLine(int r, int i)
    {
        ds.setValue(r, 1, QStringLiteral("P"));
        ds.setValue(r, 2, QStringLiteral("885%1").arg(1000000 + i));
        ds.setValue(r, 3, QStringLiteral("สินค้าทดสอบ %1").arg(i));
        ds.setValue(r, 4, 1);
        ds.setValue(r, 5, 12.0);
        ds.setValue(r, 6, QStringLiteral("ชิ้น"));
        ds.setValue(r, 7, 99.75);
        ds.setValue(r, 8, QStringLiteral("5%"));
        ds.setValue(r, 9, 59.85);
        ds.setValue(r, 10, 1137.15);
    }
    void addLine(int i)
    {
        ds.append();
        fillLine(ds.recNo(), i);
    }
    void settle() { QApplication::processEvents(); }

    test::ScratchDatabase m_scratch;
    db::DataSet ds;
    QWidget m_window;
    ui::DataSource* source = nullptr;
    ui::DbGrid* grid = nullptr;
};

void BM_GridAddLine(benchmark::State& state)
{
    LinesWindow w(static_cast<int>(state.range(0)));
    int i = 0;
    for (auto _ : state) {
        QTest::keyClick(w.grid, Qt::Key_Insert);
        w.fillLine(w.ds.recNo(), ++i);
        w.settle();
        state.PauseTiming();
        w.ds.remove(w.ds.recordCount() - 1);
        w.grid->setCurrentIndex(w.grid->model()->index(w.ds.recordCount() - 1, 4));
        w.settle();
        state.ResumeTiming();
    }
}

// The same without the repaint, which is bounded by the rows on screen.
void BM_GridAddLineNoPaint(benchmark::State& state)
{
    LinesWindow w(static_cast<int>(state.range(0)));
    int i = 0;
    for (auto _ : state) {
        QTest::keyClick(w.grid, Qt::Key_Insert);
        w.fillLine(w.ds.recNo(), ++i);
        state.PauseTiming();
        w.settle();
        w.ds.remove(w.ds.recordCount() - 1);
        w.grid->setCurrentIndex(w.grid->model()->index(w.ds.recordCount() - 1, 4));
        w.settle();
        state.ResumeTiming();
    }
}

void BM_GridEditLine(benchmark::State& state)
{
    LinesWindow w(static_cast<int>(state.range(0)));
    const QModelIndex qty = w.grid->model()->index(w.ds.recordCount() / 2, 4);
    w.grid->setCurrentIndex(qty);
    w.settle();
    double q = 1;
    for (auto _ : state) {
        // As the cell editor writes it: the value, then the line's total.
        w.grid->model()->setData(qty, q += 1, Qt::EditRole);
        w.ds.setValue(qty.row(), 10, q * 99.75);
        w.settle();
    }
}

void BM_GridDeleteLine(benchmark::State& state)
{
    LinesWindow w(static_cast<int>(state.range(0)));
    const int middle = w.ds.recordCount() / 2;
    for (auto _ : state) {
        w.ds.remove(middle);
        w.settle();
        state.PauseTiming();
        w.ds.insert(middle);
        w.fillLine(middle, middle);
        w.settle();
        state.ResumeTiming();
    }
}

// A document calculation writing back three amounts of every line in one
// batch, with the grid and its footer sums following: per value written.
void BM_GridBatchWrite(benchmark::State& state)
{
    LinesWindow w(static_cast<int>(state.range(0)));
    double d = 0;
    for (auto _ : state) {
        {
            db::UpdateBatch batch(w.ds);
            d += 0.01;
            for (int r = 0; r < w.ds.recordCount(); ++r) {
                w.ds.setValue(r, 7, 99.75 + d);
                w.ds.setValue(r, 9, 59.85 + d);
                w.ds.setValue(r, 10, 1137.15 + d);
            }
        }
        w.settle();
    }
    state.SetItemsProcessed(state.iterations() * w.ds.recordCount() * 3);
}

BENCHMARK(BM_GridAddLine)->Arg(10)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond)->Repetitions(10);
BENCHMARK(BM_GridAddLineNoPaint)->Arg(10)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond)->Repetitions(10);
BENCHMARK(BM_GridEditLine)->Arg(10)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond)->Repetitions(10);
BENCHMARK(BM_GridDeleteLine)->Arg(10)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond)->Repetitions(10);
BENCHMARK(BM_GridBatchWrite)->Arg(10000)->Unit(benchmark::kMillisecond)->Repetitions(10);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    db::Database::closeAll();
    return 0;
}
