// A goods receipt of 10,000 serial-numbered pieces against one order line:
// saving it (10,000 serial rows found or made, the order line fulfilled, all
// in one transaction) and opening it again; and a receipt of 1,000 lines
// saved with its posting (stock, cost, voucher, what is owed) and without,
// on each engine. PostgreSQL runs when MERIDOX_TEST_PG is set.
#include "data/Session.h"
#include "data/U_DM.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/dialogs/Dialogs.h"
#include "receipts/document/GoodsReceipt.h"
#include "ReceiptCompany.h"
#include "support/DemoServer.h"
#include "support/TestServer.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace meridox;

namespace {

// Company adds to ReceiptCompany a counter for fresh order numbers and a receipt() that takes a
// serial order of Pieces pieces and gives each line its own serial. BM_ReceiptSaveSerials makes a
// new order and receipt with timing paused and times only the save; BM_ReceiptOpenSerials saves
// one receipt before its loop and times reopening it by MrNo. BM_ReceiptSavePosting turns on
// automatic vouchers, builds a 1,000-line order and receipt per iteration, and times the save with
// or without the kind's last after-lines step, which UnpostedReceipt removes.
constexpr int Pieces = 10000;

#define S QStringLiteral

struct Company : bench::ReceiptCompany {
    using ReceiptCompany::ReceiptCompany;
    void order(const QString& number) { serialOrder(number, Pieces); }
    // A receipt of the whole order, every piece with its serial.
    std::unique_ptr<receipts::GoodsReceipt> receipt(const QString& orderNo)
    {
        // startNew and open with an empty number come before chooseOrder; anything but Pieces
        // lines throws.
        auto r = std::make_unique<receipts::GoodsReceipt>(TDM::instance().database(), receipts::ReceiptMode{});
        r->startNew();
        r->open(QString());
        if (!r->chooseOrder(orderNo) || r->lines().recordCount() != Pieces)
            throw std::runtime_error("the order was not taken");
        // The serial writes are grouped in one batch, which closes when receipt() returns.
        db::UpdateBatch batch(r->lines());
        // Serials are the order number and the piece index padded to five digits: piece 42 of
        // PO-SN3 gets PO-SN3-00042.
        for (int i = 0; i < Pieces; ++i)
            r->lines().setField(i, S("Serial"), S("%1-%2").arg(orderNo).arg(i, 5, 10, QLatin1Char('0')));
        return r;
    }
    // Counts the orders made so far, so each iteration gets a new order number and its serials
    // never repeat.
    int orders = 0;
};

void BM_ReceiptSaveSerials(benchmark::State& state, db::Engine engine)
{
    if (!test::engineAvailable(engine)) {
        state.SkipWithError("no PostgreSQL server");
        return;
    }
    Company c(engine);
    for (auto _ : state) {
        state.PauseTiming();
        // Order numbers run PO-SN1, PO-SN2 and on, so each receipt takes an order made just for
        // it.
        const QString no = S("PO-SN%1").arg(++c.orders);
        c.order(no);
        auto r = c.receipt(no);
        state.ResumeTiming();
        // Only the save is timed; a failed save marks the run with the refusal and error text.
        if (const auto result = r->save(); !result.done())
            state.SkipWithError(("the save failed: " + result.refusal.message + result.error).toStdString().c_str());
    }
}

void BM_ReceiptOpenSerials(benchmark::State& state, db::Engine engine)
{
    if (!test::engineAvailable(engine)) {
        state.SkipWithError("no PostgreSQL server");
        return;
    }
    Company c(engine);
    // The receipt to reopen is made and saved once, before the loop, under the order number PO-SN.
    c.order(S("PO-SN"));
    auto saved = c.receipt(S("PO-SN"));
    if (const auto result = saved->save(); !result.done()) {
        state.SkipWithError(("the save failed: " + result.refusal.message + result.error).toStdString().c_str());
        return;
    }
    const QString number = saved->header().field(S("MrNo")).asString();
    receipts::GoodsReceipt r(TDM::instance().database(), receipts::ReceiptMode{});
    for (auto _ : state) {
        // The same GoodsReceipt is reused; startNew precedes each open, as in receipt(), and a
        // short load marks the run as failed.
        r.startNew();
        if (!r.open(number) || r.lines().recordCount() != Pieces)
            state.SkipWithError("lines missing");
    }
}

// The receipt without its effects on the books (stock, cost, voucher, what
// is owed): the save as it would be if posting were left to someone else.
class UnpostedReceipt : public receipts::GoodsReceipt {
public:
    using GoodsReceipt::GoodsReceipt;
    // Removes the last afterLines step from this receipt's kind; the Unposted runs take that step
    // to be the posting.
    void withoutPosting() { mutableKind().afterLines.pop_back(); }
};

// A receipt of 1,000 goods lines (100 products, 10 lines each) against one
// order, with every effect on (vouchers too) or with the posting left out.
void BM_ReceiptSavePosting(benchmark::State& state, db::Engine engine, bool posting)
{
    if (!test::engineAvailable(engine)) {
        state.SkipWithError("no PostgreSQL server");
        return;
    }
    Company c(engine);
    db::Database& db = TDM::instance().database();
    // AutoGenGL is set and the configuration reloaded before the loop, so the posted runs also
    // make vouchers.
    db::Query(db, S("UPDATE Config SET AutoGenGL = 'Y'")).exec();
    TDM::instance().ReloadConfig();
    for (auto _ : state) {
        state.PauseTiming();
        const QString no = S("PO-BK%1").arg(++c.orders);
        db::Query(db, S("INSERT INTO PoHd (DelFlag, PoType, PoNo, PoDate, Vendor, TaxCode, TaxRate, Price_IE, Total, "
                        "Rate, CurrencyId, Approved, CheckIn, Clear) VALUES ('N', 'P', :No, '2026-12-01', 1, "
                        "(SELECT MIN(Id) FROM Tax WHERE Rate = 7), 7, 'E', 0, 1, :Cur, 'Y', 'Y', 'N')"))
            .bind(S("No"), no)
            .bind(S("Cur"), TDM::instance().MainCurrencyId)
            .exec();
        // Line i takes the (i % 10 + 1)th product by Id with no serial, no lot control and type P,
        // 5 pieces at 12.5 for 62.5; i = 23 skips 3 products and is record 24.
        db::Query line(db, S("INSERT INTO PoDt (PoHd, PoRecNo, PoDate, Product, ProductUnits, Fraction, TaxCode, "
                             "TaxRate, Quantity, Price, Total, Received, BackOrder, Clear, Warehouse) SELECT h.Id, :Rec, "
                             "h.PoDate, p.Id, (SELECT MIN(u.Id) FROM ProductUnits u WHERE u.Product = p.Id), 1, "
                             "h.TaxCode, 7, 5, 12.5, 62.5, 0, 5, 'N', (SELECT MIN(Id) FROM Warehouse) FROM PoHd h, "
                             "(SELECT Id FROM Product WHERE COALESCE(UseSerial, 'N') <> 'Y' AND COALESCE(LotControl, 'N') "
                             "<> 'Y' AND COALESCE(ProductType, 'P') = 'P' ORDER BY Id LIMIT 1 OFFSET :Skip) p "
                             "WHERE h.PoNo = :No"));
        for (int i = 0; i < 1000; ++i)
            line.bind(S("Rec"), i + 1).bind(S("Skip"), i % 10).bind(S("No"), no).exec();
        UnpostedReceipt r(db, receipts::ReceiptMode{});
        // withoutPosting is called before startNew and before the order is chosen.
        if (!posting)
            r.withoutPosting();
        r.startNew();
        r.open(QString());
        // A short receipt ends the benchmark at once rather than timing a smaller save.
        if (!r.chooseOrder(no) || r.lines().recordCount() != 1000) {
            state.SkipWithError("the order was not taken");
            return;
        }
        // Each line receives the 5 pieces its order line holds.
        for (int i = 0; i < 1000; ++i)
            r.setQuantity(i, 5);
        state.ResumeTiming();
        if (const auto result = r.save(); !result.done())
            state.SkipWithError(("the save failed: " + result.refusal.message + result.error).toStdString().c_str());
    }
}

// Each repetition runs one iteration, so five saves are timed per variant, each on a newly built
// order.
BENCHMARK_CAPTURE(BM_ReceiptSavePosting, SQLite_Posted, db::Engine::SQLite, true)
    ->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK_CAPTURE(BM_ReceiptSavePosting, SQLite_Unposted, db::Engine::SQLite, false)
    ->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK_CAPTURE(BM_ReceiptSavePosting, PostgreSQL_Posted, db::Engine::PostgreSQL, true)
    ->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK_CAPTURE(BM_ReceiptSavePosting, PostgreSQL_Unposted, db::Engine::PostgreSQL, false)
    ->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK_CAPTURE(BM_ReceiptSaveSerials, SQLite, db::Engine::SQLite)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK_CAPTURE(BM_ReceiptSaveSerials, PostgreSQL, db::Engine::PostgreSQL)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5);
BENCHMARK_CAPTURE(BM_ReceiptOpenSerials, SQLite, db::Engine::SQLite)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK_CAPTURE(BM_ReceiptOpenSerials, PostgreSQL, db::Engine::PostgreSQL)->Unit(benchmark::kMillisecond)->Repetitions(5);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Every box answers for itself: the save question is yes.
    ui::Dialogs::install(std::make_unique<ui::RecordingDialogs>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    db::Database::closeAll();
    return 0;
}
