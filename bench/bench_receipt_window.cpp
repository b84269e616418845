// The goods receipt window with 10,000 serial-numbered pieces: taking an
// order of 10,000 pieces in the window (10,000 lines into the grid), and
// opening the stored receipt of them by its number (data sets, calculation,
// grid and the current line's editors), on each engine. PostgreSQL runs when
// MERIDOX_TEST_PG is set.
#include "data/Session.h"
#include "data/U_DM.h"
#include "framework/DocumentWindow.h"
#include "framework/WindowRegistry.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/dialogs/Dialogs.h"
#include "receipts/Fr_MrTran.h"
#include "receipts/ReceiptWindows.h"
#include "ReceiptCompany.h"
#include "support/DemoServer.h"
#include "support/TestServer.h"

#include <QApplication>
#include <benchmark/benchmark.h>

using namespace meridox;

namespace {

constexpr int Pieces = 10000;

#define S QStringLiteral

struct Company : bench::ReceiptCompany {
    using ReceiptCompany::ReceiptCompany;
    void order(const QString& number) { serialOrder(number, Pieces); }
};

std::unique_ptr<TFrMrTran> window()
{
    registerReceiptWindows();
    std::unique_ptr<TFrMrTran> w(static_cast<TFrMrTran*>(createWindow(S("TFrMrTran"))));
    w->mode.DocKind = S("P");
    w->mode.DocPrefix = S("MR-P");
    w->mode.PurchaseKind = S("D");
    w->FormShow();
    w->resize(1366, 768);
    w->show();
    QApplication::processEvents();
    return w;
}

// A new receipt with the server's number, the order typed into its field and left.
void takeOrder(TFrMrTran& w, const QString& orderNo)
{
    w.AcNewExecute();
    w.documentWindow()->NumberExit();
    w.receipt().header().setField(S("PoNo"), orderNo);
    w.PoHdExit();
    QApplication::processEvents();
}

void BM_ReceiptWindowTakeOrder(benchmark::State& state, db::Engine engine)
{
    if (!test::engineAvailable(engine)) {
        state.SkipWithError("no PostgreSQL server");
        return;
    }
    Company c(engine);
    c.order(S("PO-SN"));
    auto w = window();
    for (auto _ : state) {
        takeOrder(*w, S("PO-SN"));
        if (w->receipt().lines().recordCount() != Pieces)
            state.SkipWithError("lines missing");
    }
}

void BM_ReceiptWindowOpen(benchmark::State& state, db::Engine engine)
{
    if (!test::engineAvailable(engine)) {
        state.SkipWithError("no PostgreSQL server");
        return;
    }
    Company c(engine);
    c.order(S("PO-SN"));
    auto w = window();
    takeOrder(*w, S("PO-SN"));
    db::DataSet& lines = w->receipt().lines();
    {
        db::UpdateBatch batch(lines);
        for (int i = 0; i < Pieces; ++i)
            lines.setField(i, S("Serial"), S("SN-%1").arg(i, 5, 10, QLatin1Char('0')));
    }
    if (const auto r = w->receipt().save(); !r.done()) {
        state.SkipWithError(("the save failed: " + r.refusal.message + r.error).toStdString().c_str());
        return;
    }
    const QString number = w->receipt().header().field(S("MrNo")).asString();
    for (auto _ : state) {
        w->AcNewExecute();
        // As typed into the number field and left.
        w->receipt().header().setField(S("MrNo"), number);
        w->documentWindow()->NumberExit();
        QApplication::processEvents();
        if (w->receipt().isNew() || w->receipt().lines().recordCount() != Pieces)
            state.SkipWithError("lines missing");
    }
}

BENCHMARK_CAPTURE(BM_ReceiptWindowTakeOrder, SQLite, db::Engine::SQLite)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK_CAPTURE(BM_ReceiptWindowOpen, SQLite, db::Engine::SQLite)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK_CAPTURE(BM_ReceiptWindowTakeOrder, PostgreSQL, db::Engine::PostgreSQL)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5);
BENCHMARK_CAPTURE(BM_ReceiptWindowOpen, PostgreSQL, db::Engine::PostgreSQL)->Unit(benchmark::kMillisecond)->Repetitions(5);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Every box answers for itself: the save question is yes.
    ui::Dialogs::install(std::make_unique<ui::RecordingDialogs>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    db::Database::closeAll();
    return 0;
}
