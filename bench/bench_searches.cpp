// The product and bar-code searches on the large company (100,000 products,
// 200,000 units, 2,000 vendors): the first screen of rows for a typed code
// prefix, for a name matched anywhere (from its substring index), and the
// same name match without the index for comparison; and opening a search,
// which reads nothing until the user searches. SQLite always; PostgreSQL
// when MERIDOX_TEST_PG is set.
#include "data/Session.h"
#include "data/U_DM.h"
#include "framework/search/Fr_Search.h"
#include "framework/search/SearchWindows.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "server/demo/Demo.h"
#include "server/procedures/Procedures.h"
#include "platform/ui/Application.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <vector>

using namespace meridox;

namespace {

constexpr int Products = 100000;

struct Engine {
    const char* name;
    db::ServerName server;
};
std::vector<Engine> g_engines;

void useEngine(const Engine& e)
{
    TDM::reset();
    Session::current() = Session();
    Session::current().CompanyDbName = QStringLiteral("LARGE");
    Session::current().UserId = 1;
    Session::current().UserSeeImport = true;
    TDM::instance().setServer(e.server);
    TDM::instance().database();
}

// A search window shown once; each iteration types into `field` and searches.
void runSearch(benchmark::State& state, const Engine* e, const char* window, const char* field,
               const std::function<QString(int)>& typed)
{
    useEngine(*e);
    std::unique_ptr<search::TFrSearch> w(search::createSearch(QString::fromLatin1(window), nullptr));
    w->show();
    QApplication::processEvents();
    int i = 0;
    long rows = 0;
    for (auto _ : state) {
        w->setFieldText(QString::fromLatin1(field), typed(++i));
        w->BtSearchClick();
        rows += w->QSearch->recordCount();
        if (qEnvironmentVariableIsSet("BENCH_SHOW_SQL") && i < 4)
            std::fprintf(stderr, "%s -> %d rows\n", qPrintable(typed(i)), w->QSearch->recordCount());
    }
    state.counters["rows"] = benchmark::Counter(double(rows), benchmark::Counter::kAvgIterations);
    w.reset();
}

// Prefixes spread over the table: a code prefix of 100 products (LP00879 for
// LP0087900 to LP0087999), a bar-code prefix of 10 products' 20 units
// (9900000879 for the units of products 8790 to 8799).
QString codePrefix(int i)
{
    return QStringLiteral("LP0%1").arg((i * 379) % 1000, 4, 10, QLatin1Char('0'));
}
QString barPrefix(int i)
{
    return QStringLiteral("9900000%1").arg((i * 379) % 9000 + 1000, 4, 10, QLatin1Char('0'));
}
// "รายการที่ 4567" is in eleven names (4567, 45670 to 45679).
QString rareName(int i)
{
    return QStringLiteral("รายการที่ %1").arg((i * 379) % 9000 + 1000);
}

void BM_ProductSearchCode(benchmark::State& s, const Engine* e)
{
    runSearch(s, e, "TFrSearchProductService", "Code", codePrefix);
}
void BM_BarCodeSearchCode(benchmark::State& s, const Engine* e)
{
    runSearch(s, e, "TFrSearchBarCode", "Code", barPrefix);
}
void BM_ProductSearchName(benchmark::State& s, const Engine* e)
{
    runSearch(s, e, "TFrSearchProductService", "EdName", rareName);
}
// A name in every product: the first screen only.
void BM_ProductSearchNameCommon(benchmark::State& s, const Engine* e)
{
    runSearch(s, e, "TFrSearchProductService", "EdName", [](int) { return QStringLiteral("ทดสอบ"); });
}

// The same rare name matched by reading every name, as before the index.
void BM_ProductNameWithoutIndex(benchmark::State& state, const Engine* e)
{
    useEngine(*e);
    db::Database& db = TDM::instance().database();
    const QString like = db.engine() == db::Engine::SQLite ? QStringLiteral("LIKE") : QStringLiteral("ILIKE");
    db::Query q(db,
                QStringLiteral("SELECT p.Id, p.Code, p.ThaiName FROM Product p WHERE p.ThaiName %1 :Name "
                               "ORDER BY p.Code LIMIT 100")
                    .arg(like));
    int i = 0;
    for (auto _ : state) {
        q.bind(QStringLiteral("Name"), u'%' + rareName(++i) + u'%').open();
        benchmark::DoNotOptimize(q.recordCount());
    }
}

// Making and showing the product search: nothing is read before a search.
void BM_OpenProductSearch(benchmark::State& state, const Engine* e)
{
    useEngine(*e);
    long read = 0;
    for (auto _ : state) {
        std::unique_ptr<search::TFrSearch> w(search::createSearch(QStringLiteral("TFrSearchProductService"), nullptr));
        w->show();
        QApplication::processEvents();
        read += w->QSearch->isOpen() ? w->QSearch->recordCount() : 0;
    }
    state.counters["rows_read"] = benchmark::Counter(double(read), benchmark::Counter::kAvgIterations);
}

void dropLarge(const db::ServerName& server)
{
    for (const char* name : {"LARGE", "VANTEL_CONFIG"})
        try {
            db::Database::drop(server, QString::fromLatin1(name));
        } catch (...) {
        }
}

Engine makeEngine(const char* name, db::ServerName server)
{
    QElapsedTimer t;
    t.start();
    server::createLargeCompany(server, Products, 2000, 20);
    std::fprintf(stderr, "bench_searches: large company on %s made in %.1f s\n", name, t.elapsed() / 1000.0);
    return {name, server};
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ui::Application app(argc, argv);
    server::registerProcedures();
    search::registerSearchWindows();
    QTemporaryDir dir;
    g_engines.reserve(2);
    g_engines.push_back(makeEngine("SQLite", db::ServerName::parse(dir.path())));
    const QString pg = qEnvironmentVariable("MERIDOX_TEST_PG");
    if (!pg.isEmpty()) {
        db::ServerName s = db::ServerName::parse(pg);
        s.databasePrefix = QStringLiteral("benchsearches_");
        dropLarge(s); // a run cut short leaves them behind
        g_engines.push_back(makeEngine("PostgreSQL", s));
    }
    const std::pair<const char*, void (*)(benchmark::State&, const Engine*)> benches[] = {
        {"BM_ProductSearchCode", BM_ProductSearchCode},
        {"BM_BarCodeSearchCode", BM_BarCodeSearchCode},
        {"BM_ProductSearchName", BM_ProductSearchName},
        {"BM_ProductSearchNameCommon", BM_ProductSearchNameCommon},
        {"BM_ProductNameWithoutIndex", BM_ProductNameWithoutIndex},
        {"BM_OpenProductSearch", BM_OpenProductSearch},
    };
    for (const Engine& e : g_engines)
        for (const auto& [name, f] : benches)
            benchmark::RegisterBenchmark((std::string(name) + '/' + e.name).c_str(), f, &e)
                ->Unit(benchmark::kMillisecond)
                ->Repetitions(5)
                ->ReportAggregatesOnly(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    TDM::reset();
    db::Database::closeAll();
    for (const Engine& e : g_engines)
        if (e.server.engine == db::Engine::PostgreSQL)
            dropLarge(e.server);
    return 0;
}
