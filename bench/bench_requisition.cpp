// The requisition's import of a 5,000-row workbook (.xlsx) on the large
// company (100,000 products), and the save of the requisition it made, on
// each engine. PostgreSQL runs when MERIDOX_TEST_PG is set.
#include "data/Session.h"
#include "data/U_DM.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/sheet/SheetFiles.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ui/Application.h"
#include "requisitions/document/PurchaseRequisition.h"
#include "server/demo/Demo.h"
#include "server/procedures/Procedures.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <vector>

using namespace meridox;

namespace {

// Products is the product count handed to createLargeCompany; Rows is both the number of workbook
// data rows and the line count imported() demands.
constexpr int Products = 100000;
constexpr int Rows = 5000;

// One database engine under test; vendor is filled in by prepare() with the Id of the vendor coded
// LV000000.
struct Engine {
    const char* name;
    db::ServerName server;
    qint64 vendor = 0;
};
// Benchmarks are registered with the address of an entry here, so the vector must stay unchanged
// and alive until RunSpecifiedBenchmarks returns.
std::vector<Engine> g_engines;
// Written by the first prepare() call only (the SQLite engine); a later engine reuses the same
// file because the isEmpty test skips the write.
QString g_workbook;

// Gives each benchmark a fresh data module and session on the LARGE company with add, modify and
// delete rights; the closing database() call opens the connection before any timing starts.
void useEngine(const Engine& e)
{
    TDM::reset();
    Session::current() = Session();
    Session& s = Session::current();
    s.CompanyDbName = QStringLiteral("LARGE");
    s.UserId = 1;
    s.AddRight = s.ModifyRight = s.DeleteRight = true;
    TDM::instance().setServer(e.server);
    TDM::instance().CompanyDbName = QStringLiteral("LARGE");
    TDM::instance().database();
}

// The first 5,000 goods a vendor sells, with their standard prices in baht;
// their bar codes, one per row with a quantity, in a workbook.
qint64 prepare(const db::ServerName& server, const sheet::test::SheetFiles* files)
{
    // A separate named connection for the setup, closed again before the workbook is written and
    // before TDM opens its own.
    db::Database& db = db::Database::open(QStringLiteral("bench-large"), server, QStringLiteral("LARGE"));
    const qint64 vendor = db::Query(db, QStringLiteral("SELECT Id FROM Vendor WHERE Code = 'LV000000'"))
                              .open()
                              .field(QStringLiteral("Id"))
                              .asInteger();
    // Ordering by Id makes "the first Rows goods" the same set on each run; only the small unit's
    // bar code is taken, one row per product.
    db::Query goods(db,
                    QStringLiteral("SELECT p.Id, u.BarCode FROM Product p JOIN ProductUnits u ON u.Product = p.Id "
                                   "AND u.SmallUnitFlag = 'Y' WHERE p.ProductType = 'P' AND p.Blocked = 'N' "
                                   "AND p.Code LIKE 'LP%' ORDER BY p.Id"));
    goods.open();
    QByteArray rows =
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>BarCode</t></is></c><c r=\"B1\" t=\"inlineStr\"><is><t>"
        "ThaiName</t></is></c><c r=\"C1\" t=\"inlineStr\"><is><t>UOM</t></is></c><c r=\"D1\" t=\"inlineStr\">"
        "<is><t>Order_Qty</t></is></c></row>";
    {
        // The vendor links and the price update run in one transaction, committed at the end of
        // the block.
        db::Transaction tx(db);
        // With fewer goods than Rows the workbook gets fewer rows, and imported() then throws
        // because the import cannot make Rows lines.
        for (int i = 0; i < Rows && i < goods.recordCount(); ++i) {
            const qint64 product = goods.field(i, QStringLiteral("Id")).asInteger();
            db::Query(db, QStringLiteral("INSERT INTO ProductVendorOther (Product, Vendor) VALUES (:P, :V)"))
                .bind(QStringLiteral("P"), product)
                .bind(QStringLiteral("V"), vendor)
                .exec();
            // Data rows start at spreadsheet row 2 because row 1 holds the headings: i = 0 fills
            // A2..D2. The quantity 1 + i % 9 runs 1..9, e.g. i = 10 gives 2.
            const QByteArray n = QByteArray::number(i + 2);
            rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"inlineStr\"><is><t>"
                + goods.field(i, QStringLiteral("BarCode")).asString().toUtf8() + "</t></is></c><c r=\"B" + n
                + "\" t=\"inlineStr\"><is><t>สินค้า</t></is></c><c r=\"C" + n
                + "\" t=\"inlineStr\"><is><t>ชิ้น</t></is></c>"
                  "<c r=\"D"
                + n + "\"><v>" + QByteArray::number(1 + i % 9) + "</v></c></row>";
        }
        // Fills PurcPriceBaht from PurcPrice wherever it is still NULL.
        db.execute(QStringLiteral("UPDATE ProductUnits SET PurcPriceBaht = PurcPrice WHERE PurcPriceBaht IS NULL"));
        tx.commit();
    }
    db::Database::close(QStringLiteral("bench-large"));
    if (files && g_workbook.isEmpty())
        g_workbook = files->writePackage(QStringLiteral("lines.xlsx"),
                                         sheet::test::workbook(sheet::test::sheetXml(rows)));
    return vendor;
}

// Builds one unsaved requisition for the prepared vendor and branch HQ from the shared workbook;
// throws if the import made any count other than Rows.
std::unique_ptr<requisitions::PurchaseRequisition> imported(const Engine& e)
{
    auto d = std::make_unique<requisitions::PurchaseRequisition>(TDM::instance().database());
    d->startNew();
    d->header().setField(QStringLiteral("Vendor"), e.vendor);
    d->vendorChanged();
    d->header().setField(QStringLiteral("ToBranchCode"), QStringLiteral("HQ"));
    const auto out = d->importFile(g_workbook);
    if (out.lines != Rows)
        throw std::runtime_error("the import made " + std::to_string(out.lines) + " lines");
    return d;
}

// The whole import is timed, including dropping the finished requisition when the returned pointer
// dies at the end of each iteration.
void BM_ImportXlsx5000(benchmark::State& state, const Engine* e)
{
    useEngine(*e);
    for (auto _ : state)
        benchmark::DoNotOptimize(imported(*e));
}

// Timing is paused while the requisition is built, so only save() and the requisition's
// destruction at the end of the loop body are measured.
void BM_SaveImported5000(benchmark::State& state, const Engine* e)
{
    useEngine(*e);
    for (auto _ : state) {
        state.PauseTiming();
        auto d = imported(*e);
        state.ResumeTiming();
        if (!d->save().done())
            state.SkipWithError("the requisition was not saved");
    }
}

// Errors are swallowed so a database that does not exist yet is no failure.
void dropLarge(const db::ServerName& server)
{
    for (const char* name : {"LARGE", "VANTEL_CONFIG"})
        try {
            db::Database::drop(server, QString::fromLatin1(name));
        } catch (...) {
        }
}

// Builds the large company, links the vendor's goods and writes the workbook, then reports the
// setup time on stderr.
Engine makeEngine(const char* name, db::ServerName server, const sheet::test::SheetFiles& files)
{
    QElapsedTimer t;
    t.start();
    server::createLargeCompany(server, Products, 2000, 20);
    Engine e{name, server};
    e.vendor = prepare(server, &files);
    std::fprintf(stderr, "bench_requisition: large company on %s made in %.1f s\n", name, t.elapsed() / 1000.0);
    return e;
}

} // namespace

int main(int argc, char** argv)
{
    // A platform chosen in the environment wins; otherwise windows go offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ui::Application app(argc, argv);
    server::registerProcedures();
    // Boxes go to the recorder: a bench never waits for a person.
    ui::Dialogs::install(std::make_unique<ui::RecordingDialogs>());
    // The temporary directory holds the SQLite files and lives until main returns.
    QTemporaryDir dir;
    sheet::test::SheetFiles files;
    g_engines.reserve(2);
    g_engines.push_back(makeEngine("SQLite", db::ServerName::parse(dir.path()), files));
    const QString pg = qEnvironmentVariable("MERIDOX_TEST_PG");
    if (!pg.isEmpty()) {
        db::ServerName s = db::ServerName::parse(pg);
        s.databasePrefix = QStringLiteral("benchrequisition_");
        dropLarge(s); // a run cut short leaves them behind
        g_engines.push_back(makeEngine("PostgreSQL", s, files));
    }
    const std::pair<const char*, void (*)(benchmark::State&, const Engine*)> benches[] = {
        {"BM_ImportXlsx5000", BM_ImportXlsx5000},
        {"BM_SaveImported5000", BM_SaveImported5000},
    };
    // Each pair is named like "BM_ImportXlsx5000/SQLite"; one iteration per repetition and five
    // repetitions, with only the aggregates reported.
    for (const Engine& e : g_engines)
        for (const auto& [name, f] : benches)
            benchmark::RegisterBenchmark((std::string(name) + '/' + e.name).c_str(), f, &e)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1)
                ->Repetitions(5)
                ->ReportAggregatesOnly(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The data module's connection is let go before every database is closed.
    TDM::reset();
    db::Database::closeAll();
    // Only PostgreSQL databases are dropped here; the SQLite files go with the temporary
    // directory.
    for (const Engine& e : g_engines)
        if (e.server.engine == db::Engine::PostgreSQL)
            dropLarge(e.server);
    return 0;
}
