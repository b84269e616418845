// A stored order of 10,000 lines: opening it into the document's data sets
// and the line grid, and saving it after every line was changed, through the
// one save every document runs, on each engine. PostgreSQL runs when
// MERIDOX_TEST_PG is set.
#include "data/Session.h"
#include "data/U_DM.h"
#include "framework/document/Document.h"
#include "platform/db/Database.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DbGrid.h"
#include "support/DemoServer.h"
#include "support/TestServer.h"
#include "framework/document/DocumentFixture.h"

#include <QApplication>
#include <benchmark/benchmark.h>

using namespace meridox;

namespace {

// Company signs in, grants every right and saves one order of Lines lines through Document,
// keeping the number the save gave it. Each benchmark then works on that number in a Document of
// its own. BM_OpenIntoDataSetsAndGrid loads it into a Document whose lines feed a shown DbGrid, so
// each load also refills the grid and its footer. BM_SaveEveryLineChanged rewrites every Quantity
// with timing paused and times only save().
constexpr int Lines = 10000;

document::DocumentKind orderKind()
{
    auto k = test::orderKind();
    // The test order kind, with seriesCode always answering PO-01 whatever the document.
    k.seriesCode = [](const document::Document&) { return QStringLiteral("PO-01"); };
    return k;
}

// A demo company holding one saved order of 10,000 lines.
struct Company {
    explicit Company(db::Engine engine) : demo(engine)
    {
        demo.signIn(2, 1);
        Session& s = Session::current();
        s.AddRight = s.ModifyRight = s.DeleteRight = true;
        document::Document d(TDM::instance().database(), orderKind());
        d.startNew();
        d.header().setField(QStringLiteral("PoDate"), QDate(2026, 12, 11));
        d.header().setField(QStringLiteral("Vendor"), 1);
        db::UpdateBatch batch(d.lines());
        for (int i = 0; i < Lines; ++i) {
            d.lines().append();
            // Product and units cycle through 1 to 20 and the quantity through 1 to 7, with Total
            // as price times quantity: line i = 8 gets product 9, quantity 2 and total 199.5.
            d.lines().setField(QStringLiteral("Product"), 1 + i % 20);
            d.lines().setField(QStringLiteral("ProductUnits"), 1 + i % 20);
            d.lines().setField(QStringLiteral("Fraction"), 1);
            d.lines().setField(QStringLiteral("Quantity"), 1.0 + i % 7);
            d.lines().setField(QStringLiteral("Price"), 99.75);
            d.lines().setField(QStringLiteral("Total"), 99.75 * (1 + i % 7));
        }
        // A refused or failed save throws, as every benchmark needs the stored order.
        if (!d.save().done())
            throw std::runtime_error("the order could not be saved");
        // The loads look the order up by this number.
        number = d.header().field(QStringLiteral("PoNo")).asString();
    }
    test::DemoServer demo;
    QString number;
};

void BM_OpenIntoDataSetsAndGrid(benchmark::State& state, db::Engine engine)
{
    if (!test::engineAvailable(engine)) {
        state.SkipWithError("no PostgreSQL server");
        return;
    }
    Company c(engine);
    document::Document d(TDM::instance().database(), orderKind());
    ui::DataSource source(d.lines());
    ui::DbGrid grid(&source);
    grid.setColumns({{QStringLiteral("PoRecNo"), QStringLiteral("#"), 40, ui::GridColumn::Number, 0},
                     {QStringLiteral("Quantity"), QStringLiteral("Qty"), 80, ui::GridColumn::Number, 2, {}, false, true},
                     {QStringLiteral("Price"), QStringLiteral("Price"), 80, ui::GridColumn::Number},
                     {QStringLiteral("Total"), QStringLiteral("Total"), 90, ui::GridColumn::Number, 2, {}, true, true}});
    grid.resize(900, 500);
    grid.show();
    for (auto _ : state) {
        d.load(c.number);
        // Events are processed so the grid takes in the reloaded lines before its Total footer
        // (column 3) is read and the count checked.
        QApplication::processEvents();
        benchmark::DoNotOptimize(grid.footerText(3));
        // A short load marks the run as failed instead of timing a smaller document.
        if (d.lines().recordCount() != Lines)
            state.SkipWithError("lines missing");
    }
}

void BM_SaveEveryLineChanged(benchmark::State& state, db::Engine engine)
{
    if (!test::engineAvailable(engine)) {
        state.SkipWithError("no PostgreSQL server");
        return;
    }
    Company c(engine);
    document::Document d(TDM::instance().database(), orderKind());
    d.load(c.number);
    // q rises by one each iteration, so every save finds changed quantities: row 7 gets 2 + 7 % 5
    // = 4 on the first iteration and 5 on the second.
    double q = 2;
    for (auto _ : state) {
        state.PauseTiming();
        {
            // The batch closes at the end of its own scope, before timing resumes.
            db::UpdateBatch batch(d.lines());
            for (int r = 0; r < d.lines().recordCount(); ++r)
                d.lines().setField(r, QStringLiteral("Quantity"), q + r % 5);
        }
        q += 1;
        state.ResumeTiming();
        if (!d.save().done())
            state.SkipWithError("the save failed");
    }
}

BENCHMARK_CAPTURE(BM_OpenIntoDataSetsAndGrid, SQLite, db::Engine::SQLite)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK_CAPTURE(BM_SaveEveryLineChanged, SQLite, db::Engine::SQLite)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK_CAPTURE(BM_OpenIntoDataSetsAndGrid, PostgreSQL, db::Engine::PostgreSQL)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK_CAPTURE(BM_SaveEveryLineChanged, PostgreSQL, db::Engine::PostgreSQL)->Unit(benchmark::kMillisecond)->Repetitions(5);

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform lets the grid be shown without a display; a platform the caller set
    // is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    db::Database::closeAll();
    return 0;
}
