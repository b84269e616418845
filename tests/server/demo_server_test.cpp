// The server tool's demo made by an account that may create databases but is
// no superuser, as the installation notes suggest: every table of the company
// and of the configuration database is analysed, and the server warns about
// nothing (analysing the whole database would warn once for every shared
// catalogue the account may not touch).
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "server/demo/Demo.h"
#include "support/TestServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryFile>
#include <QUuid>
#include <cstdio>
#include <unistd.h>

using namespace meridox;

namespace {

// What the process writes to standard error (the database client's warnings
// among it) while `f` runs.
QString standardErrorOf(const std::function<void()>& f)
{
    QTemporaryFile file;
    EXPECT_TRUE(file.open());
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(file.handle(), STDERR_FILENO);
    try {
        f();
    } catch (...) {
        std::fflush(stderr);
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
        throw;
    }
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    file.seek(0);
    return QString::fromUtf8(file.readAll());
}

} // namespace

TEST(DemoServer, AnAccountThatMayOnlyCreateDatabasesAnalysesTheCompanysOwnTablesWithoutWarnings)
{
    if (!test::engineAvailable(db::Engine::PostgreSQL))
        GTEST_SKIP() << "no PostgreSQL test server (MERIDOX_TEST_PG)";
    db::ServerName admin = db::ServerName::parse(qEnvironmentVariable("MERIDOX_TEST_PG"));
    {
        db::Database& d = db::Database::open(QStringLiteral("roles"), admin, QStringLiteral("postgres"));
        d.execute(QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'meridox_creator') "
                                 "THEN CREATE ROLE meridox_creator LOGIN CREATEDB; END IF; END $$"));
        db::Database::close(QStringLiteral("roles"));
    }
    db::ServerName creator = admin;
    creator.user = QStringLiteral("meridox_creator");
    creator.databasePrefix = QStringLiteral("a%1_").arg(QUuid::createUuid().toString(QUuid::Id128).left(8));

    const QString warnings = standardErrorOf([&] { server::createDemoServer(creator, QDate(2026, 12, 11)); });
    EXPECT_FALSE(warnings.contains(QStringLiteral("WARNING"))) << warnings.left(2000).toStdString();

    // The company's tables were analysed: the planner knows their rows.
    {
        db::Database& company = db::Database::open(QStringLiteral("analysed"), creator, QStringLiteral("DEMO"));
        db::Query q(company, QStringLiteral("SELECT reltuples FROM pg_class WHERE relname = 'product'"));
        EXPECT_GT(q.open().field(QStringLiteral("reltuples")).asFloat(), 0);
        db::Database::close(QStringLiteral("analysed"));
    }
    for (const char* name : {"VANTEL_CONFIG", "DEMO"})
        db::Database::drop(creator, QString::fromLatin1(name));
}
