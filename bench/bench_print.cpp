// The purchase order form of a stored order of 1,000 lines, on each engine:
// written whole to PDF, and shown in the preview window up to its first page
// (queries, layout of every page, the first page drawn). The parts: the
// queries and layout alone. PostgreSQL runs when MERIDOX_TEST_PG is set.
#include "data/Session.h"
#include "platform/db/Database.h"
#include "platform/report/ReportPreview.h"
#include "printing/DocumentReport.h"
#include "server/demo/Forms.h"
#include "start/Dm_Config.h"
#include "support/DemoDocuments.h"
#include "support/DemoServer.h"
#include "support/TestServer.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace meridox;

namespace {

// Company signs in, points the configuration and the report company at the demo server, installs
// the forms into a temporary directory made current, and inserts one order of Lines lines; its
// destructor restores the directory and clears what it set. report() builds a new report from the
// PO-P form for that order on every call, so each iteration prepares from scratch. The benchmarks
// differ in what they do with the prepared report: export it to PDF, open a preview, or only count
// its pages.
constexpr int Lines = 1000;

// A demo company with one stored order of 1,000 lines and the forms installed.
struct Company {
    explicit Company(db::Engine engine) : demo(engine)
    {
        demo.signIn(2, 1);
        Session::current().UserCode = QStringLiteral("ADMIN");
        // The configuration is reset here and again in the destructor, so nothing carries over
        // from an earlier Company.
        TDMConfig::reset();
        TDMConfig::instance().setServer(demo.server());
        TDMConfig::instance().GetCompanyConfig(QStringLiteral("DEMO"));
        // The lambda returns the QCompany of the configuration set up above.
        setReportCompany([] { return &TDMConfig::instance().QCompany(); });
        server::installForms(QStringLiteral(MERIDOX_FORMS_DIR), dir.path());
        previous = QDir::currentPath();
        // The forms were just installed under dir, which becomes the working directory; the
        // previous one is kept for the destructor.
        QDir::setCurrent(dir.path());
        number = test::insertDemoOrder(demo.company(), QStringLiteral("PO2600000001"), Lines).number;
    }
    ~Company()
    {
        // The working directory is restored before dir's destructor removes the directory.
        QDir::setCurrent(previous);
        setReportCompany({});
        TDMConfig::reset();
    }
    std::unique_ptr<report::Report> report() const
    {
        auto r = MakeDocumentReport(FormPath(QStringLiteral("forms/PO-P.frf")));
        r->setVariable(QStringLiteral("DocNo"), number);
        r->setVariable(QStringLiteral("UserCode"), QStringLiteral("ADMIN"));
        return r;
    }
    test::DemoServer demo;
    QTemporaryDir dir;
    QString previous;
    QString number;
};

// Skips the run with an error and returns false when the engine cannot be used.
bool available(benchmark::State& state, db::Engine engine)
{
    if (test::engineAvailable(engine))
        return true;
    state.SkipWithError("no PostgreSQL server");
    return false;
}

void BM_OrderToPdf(benchmark::State& state, db::Engine engine)
{
    if (!available(state, engine))
        return;
    Company c(engine);
    const QString pdf = c.dir.filePath(QStringLiteral("order.pdf"));
    int pages = 0;
    for (auto _ : state) {
        const report::PreparedReport prepared = c.report()->prepare();
        prepared.exportPdf(pdf);
        // pages keeps the count of the last iteration and is reported as a counter.
        pages = prepared.pageCount();
    }
    state.counters["pages"] = pages;
}

void BM_PreviewFirstPage(benchmark::State& state, db::Engine engine)
{
    if (!available(state, engine))
        return;
    Company c(engine);
    for (auto _ : state) {
        // The preview is built and destroyed within each iteration, so its teardown is timed too.
        report::ReportPreview preview(c.report()->prepare(), {true, true});
        benchmark::DoNotOptimize(preview.view()->currentPage());
    }
}

void BM_QueriesAndLayout(benchmark::State& state, db::Engine engine)
{
    if (!available(state, engine))
        return;
    Company c(engine);
    for (auto _ : state)
        benchmark::DoNotOptimize(c.report()->prepare().pageCount());
}

BENCHMARK_CAPTURE(BM_OrderToPdf, SQLite, db::Engine::SQLite)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK_CAPTURE(BM_PreviewFirstPage, SQLite, db::Engine::SQLite)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK_CAPTURE(BM_QueriesAndLayout, SQLite, db::Engine::SQLite)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK_CAPTURE(BM_OrderToPdf, PostgreSQL, db::Engine::PostgreSQL)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK_CAPTURE(BM_PreviewFirstPage, PostgreSQL, db::Engine::PostgreSQL)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5);
BENCHMARK_CAPTURE(BM_QueriesAndLayout, PostgreSQL, db::Engine::PostgreSQL)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5);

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
