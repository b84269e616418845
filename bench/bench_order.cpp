// A purchase order of 10,000 lines taken from a requisition of 10,000 lines:
// opening it in the order window (data sets, calculation and grid), changing
// one quantity (the line and the document calculated), and saving it after
// every line was changed (the requisition closed again line by line), on
// each engine. PostgreSQL runs when MERIDOX_TEST_PG is set.
#include "data/Session.h"
#include "data/U_DM.h"
#include "framework/DocumentWindow.h"
#include "framework/WindowRegistry.h"
#include "orders/Fr_PoTran.h"
#include "orders/OrderWindows.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DataControls.h"
#include "support/DemoServer.h"
#include "support/TestServer.h"

#include <QApplication>
#include <benchmark/benchmark.h>

using namespace meridox;

namespace {

// Company writes one approved requisition of Lines lines in a single transaction, then builds a
// PurchaseOrder from it with addRequisition, saves it and keeps its trimmed number. window()
// creates the order window through the registry and shows it; openIn loads an order into it as a
// user does, by starting a new document and leaving the number field. The three benchmarks time
// that load, one quantity written through the window's line source, and the save of an order whose
// every quantity was changed and recalculated with timing paused.
constexpr int Lines = 10000;

#define S QStringLiteral

// A demo company holding one saved order of 10,000 lines of a requisition.
struct Company {
    explicit Company(db::Engine engine) : demo(engine)
    {
        demo.signIn(2, 1);
        Session& s = Session::current();
        s.AddRight = s.ModifyRight = s.DeleteRight = true;
        db::Database& db = TDM::instance().database();
        {
            db::Transaction tx(db);
            db::Query(db,
                      S("INSERT INTO PoRQHd (DelFlag, PoRQType, PoRQNo, PoRQDate, Vendor, Approved, Clear, CurrencyId, "
                        "Rate) VALUES ('N', 'A', 'RQ-BIG', '2026-12-10', 1, 'Y', 'N', :Cur, 1)"))
                .bind(S("Cur"), TDM::instance().MainCurrencyId)
                .exec();
            // The header's Id is read back by its number to be bound as PoRQHd of every line.
            const qint64 hd =
                db::Query(db, S("SELECT Id FROM PoRQHd WHERE PoRQNo = 'RQ-BIG'")).open().field(S("Id")).asInteger();
            // Line i is product 1 + i % 7 in that product's small unit, 20 pieces at 1.25 for 25;
            // i = 9 gives record 10 and product 3.
            db::Query line(
                db,
                S("INSERT INTO PoRQDt (PoRQHd, PoRQRecNo, PoRQDate, Product, ProductUnits, Fraction, Quantity, "
                  "Price, Total, Approved, Clear) VALUES (:Hd, :Rec, '2026-12-10', :P, (SELECT Id FROM ProductUnits "
                  "WHERE Product = :P AND SmallUnitFlag = 'Y'), 1, 20, 1.25, 25, 'Y', 'N')"));
            // One prepared statement is rebound with Hd, Rec and P for each line, all inside the
            // transaction.
            for (int i = 0; i < Lines; ++i)
                line.bind(S("Hd"), hd).bind(S("Rec"), i + 1).bind(S("P"), 1 + i % 7).exec();
            tx.commit();
        }
        // startNew and open with an empty number come before setVendor and addRequisition; vendor
        // 1 is also the requisition's vendor.
        orders::PurchaseOrder o(db, orders::OrderMode{});
        o.startNew();
        o.open(QString());
        o.setVendor(1);
        if (!o.addRequisition(S("RQ-BIG")))
            throw std::runtime_error("the requisition was not taken");
        // The thrown message carries the refusal text followed by the error text.
        if (const auto r = o.save(); !r.done())
            throw std::runtime_error(("the order could not be saved: " + r.refusal.message + r.error).toStdString());
        number = o.header().field(S("PoNo")).asString().trimmed();
    }
    test::DemoServer demo;
    QString number;
};

std::unique_ptr<TFrPoTran> window()
{
    registerOrderWindows();
    // registerOrderWindows runs first so the name TFrPoTran can be created; the unique_ptr owns
    // the result.
    std::unique_ptr<TFrPoTran> w(static_cast<TFrPoTran*>(createWindow(S("TFrPoTran"))));
    // DocKind is set before FormShow is called and the window shown.
    w->mode.DocKind = S("P");
    w->FormShow();
    w->resize(1366, 768);
    w->show();
    QApplication::processEvents();
    return w;
}

void openIn(TFrPoTran& w, const QString& number)
{
    // AcNewExecute runs before every load, so each timed open starts from the same step as the
    // first.
    w.AcNewExecute();
    // As typed into the number field and left.
    w.order().header().setField(S("PoNo"), number);
    w.documentWindow()->NumberExit();
    QApplication::processEvents();
}

void BM_OrderOpen(benchmark::State& state, db::Engine engine)
{
    if (!test::engineAvailable(engine)) {
        state.SkipWithError("no PostgreSQL server");
        return;
    }
    Company c(engine);
    auto w = window();
    for (auto _ : state) {
        openIn(*w, c.number);
        // A short load marks the run as failed instead of timing a smaller order.
        if (w->order().lines().recordCount() != Lines)
            state.SkipWithError("lines missing");
    }
}

void BM_OrderEditOneQuantity(benchmark::State& state, db::Engine engine)
{
    if (!test::engineAvailable(engine)) {
        state.SkipWithError("no PostgreSQL server");
        return;
    }
    Company c(engine);
    auto w = window();
    openIn(*w, c.number);
    ui::DataSource* lines = w->documentWindow()->lines();
    // The current line is the middle one, 5,000, away from both ends of the grid.
    lines->setRecNo(Lines / 2);
    double q = 3;
    for (auto _ : state) {
        // As the grid writes a typed quantity: the line and the document follow.
        lines->setField(S("Quantity"), q);
        // The quantity flips between 3 and 4, so every write is a change.
        q = q == 3 ? 4 : 3;
        QApplication::processEvents();
    }
}

void BM_OrderSaveEveryLineChanged(benchmark::State& state, db::Engine engine)
{
    if (!test::engineAvailable(engine)) {
        state.SkipWithError("no PostgreSQL server");
        return;
    }
    Company c(engine);
    orders::PurchaseOrder o(TDM::instance().database(), orders::OrderMode{});
    o.startNew();
    o.open(c.number);
    double q = 2;
    for (auto _ : state) {
        state.PauseTiming();
        {
            db::UpdateBatch batch(o.lines());
            for (int r = 0; r < o.lines().recordCount(); ++r)
                o.lines().setField(r, S("Quantity"), q + r % 5);
        }
        o.calculateAll();
        // q alternates 2 and 3 and row r gets q + r % 5: row 6 gets 3, then 4, so each save finds
        // every line changed.
        q = q == 2 ? 3 : 2;
        state.ResumeTiming();
        if (!o.save().done())
            state.SkipWithError("the save failed");
    }
}

BENCHMARK_CAPTURE(BM_OrderOpen, SQLite, db::Engine::SQLite)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK_CAPTURE(BM_OrderEditOneQuantity, SQLite, db::Engine::SQLite)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK_CAPTURE(BM_OrderSaveEveryLineChanged, SQLite, db::Engine::SQLite)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5);
BENCHMARK_CAPTURE(BM_OrderOpen, PostgreSQL, db::Engine::PostgreSQL)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK_CAPTURE(BM_OrderEditOneQuantity, PostgreSQL, db::Engine::PostgreSQL)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5);
BENCHMARK_CAPTURE(BM_OrderSaveEveryLineChanged, PostgreSQL, db::Engine::PostgreSQL)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5);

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
