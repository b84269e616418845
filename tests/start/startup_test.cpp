#include "data/Session.h"
#include "data/U_DM.h"
#include "framework/Fr_Form.h"
#include "platform/chat/SendLine.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "server/Installer.h"
#include "start/Dm_Config.h"
#include "start/Startup.h"
#include "support/DemoServer.h"
#include "support/LocalHttpServer.h"
#include "support/TestServer.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

using namespace meridox;
using db::Query;

namespace {

class StartupTest : public ::testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override
    {
        MERIDOX_REQUIRE_ENGINE(GetParam());
        qputenv("MERIDOX_NO_SPLASH", "1");
        m_demo = std::make_unique<test::DemoServer>(GetParam());
        TDMConfig::reset();
        TDMConfig::instance().setServer(m_demo->server());
    }
    void TearDown() override
    {
        TDMConfig::reset();
        m_demo.reset();
    }

    // Starts the module as the menu program would; returns the main window's class or "".
    QString start(const QStringList& args, int* exitCode = nullptr)
    {
        int rc = 0;
        auto windows = startUp(args, rc);
        if (exitCode)
            *exitCode = rc;
        if (windows.empty())
            return {};
        QString cls = windows.front()->windowClass();
        m_title = windows.front()->windowTitle();
        delete windows.front();
        return cls;
    }
    void sql(const QString& s) { Query(m_demo->config(), s).exec(); }
    void companySql(const QString& s) { Query(m_demo->company(), s).exec(); }

    std::unique_ptr<test::DemoServer> m_demo;
    QString m_title;
};

const QString Today = QStringLiteral("11/12/2026");

TEST_P(StartupTest, OpensTheTitledWindowOfTheMenu)
{
    EXPECT_EQ(start({"2", "1", "demo", "0", "2", Today}), QStringLiteral("TFrPoTran"));
    EXPECT_EQ(m_title, QString::fromUtf8("ใบสั่งซื้อสินค้า [NORLA24.09.30]"));
    EXPECT_EQ(Session::current().CompanyDbName, QStringLiteral("DEMO"));
    EXPECT_TRUE(m_demo->dialogs().all().isEmpty()) << m_demo->dialogs().all().join(u'|').toStdString();
}

// Started by hand without arguments: how to start it, on standard error, and a failing status.
TEST(ProgramStart, WithoutArgumentsPrintsItsUsageAndFails)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("MERIDOX_NO_SPLASH"), QStringLiteral("1"));
    env.remove(QStringLiteral("MERIDOX_SCRIPT"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(MERIDOX_PROGRAM), {});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
    const QString err = QString::fromUtf8(p.readAllStandardError());
    // (Qt may say something of its own before it.)
    EXPECT_TRUE(
        err.contains(QStringLiteral("usage: meridox MENU-ID USER-ID COMPANY-DATABASE UNUSED MENU-NUMBER DD/MM/YYYY\n")))
        << err.toStdString();
}

TEST_P(StartupTest, RefusalsShowTheirOneMessage)
{
    int rc = -1;
    EXPECT_EQ(start({"2", "1", "NOPE", "0", "2", Today}, &rc), QString());
    EXPECT_EQ(m_demo->dialogs().informations, QStringList{QStringLiteral("Not Found Database : NOPE")});
    EXPECT_EQ(rc, 0);

    // The clerk's group has no right on menu 2 once its row goes.
    m_demo->dialogs().clear();
    sql(QStringLiteral("DELETE FROM UserRight WHERE UserName = 101 AND Menu = 2"));
    EXPECT_EQ(start({"2", "2", "DEMO", "0", "2", Today}), QString());
    EXPECT_EQ(m_demo->dialogs().informations, QStringList{QStringLiteral("No User Right Access !2")});

    // A menu number the module does not answer ends quietly (the menu entry itself is granted).
    m_demo->dialogs().clear();
    EXPECT_EQ(start({"2", "1", "DEMO", "0", "4", Today}), QString());
    EXPECT_TRUE(m_demo->dialogs().all().isEmpty());

    // A wrong argument: one message naming it, a failing exit status.
    m_demo->dialogs().clear();
    EXPECT_EQ(start({"2", "1", "DEMO", "0", "2", "12/31/2024"}, &rc), QString());
    ASSERT_EQ(m_demo->dialogs().informations.size(), 1);
    EXPECT_TRUE(m_demo->dialogs().informations[0].startsWith(QStringLiteral("Argument 6 (working date)")));
    EXPECT_NE(rc, 0);
}

// A window that refuses to open (a company without its branch row) has said
// why: start-up ends the run as the classic refusals do, with no window left
// behind and no close question.
TEST_P(StartupTest, AWindowRefusedAtItsOpeningEndsTheRun)
{
    sql(QStringLiteral("DELETE FROM Branch"));
    for (const char* menu : {"3", "5", "2", "8001"}) {
        SCOPED_TRACE(menu);
        m_demo->dialogs().clear();
        int rc = -1;
        EXPECT_EQ(start({"2", "1", "DEMO", "0", menu, Today}, &rc), QString());
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(m_demo->dialogs().informations, QStringList{QString::fromUtf8("ไม่พบข้อมูลสาขา ไม่สามารถใช้งานได้")});
        EXPECT_TRUE(m_demo->dialogs().questions.isEmpty());
    }
}

TEST_P(StartupTest, ProgramVersionIsCheckedAgainstTheCompany)
{
    auto stored = [&] {
        Query q(m_demo->company(), QStringLiteral("SELECT Version FROM CheckVersionProgramEXE WHERE ProgramEXE = 'MERIDOX.EXE'"));
        q.open();
        return q.isEmpty() ? -1 : q.field(QStringLiteral("Version")).asInt();
    };
    m_demo->signIn();
    companySql(QStringLiteral("DELETE FROM CheckVersionProgramEXE"));
    TDM& dm = TDM::instance();
    EXPECT_TRUE(dm.CheckVersionProgramEXE(QStringLiteral("MERIDOX.EXE"), 6));  // inserted and raised in one call
    EXPECT_EQ(stored(), 6);

    companySql(QStringLiteral("UPDATE CheckVersionProgramEXE SET Version = 5"));
    EXPECT_TRUE(dm.CheckVersionProgramEXE(QStringLiteral("MERIDOX.EXE"), 6));
    EXPECT_EQ(stored(), 6);

    companySql(QStringLiteral("UPDATE CheckVersionProgramEXE SET Version = 7"));
    EXPECT_FALSE(dm.CheckVersionProgramEXE(QStringLiteral("MERIDOX.EXE"), 6));
    EXPECT_EQ(m_demo->dialogs().informations.value(0),
              QString::fromUtf8("โปรแกรม MERIDOX.EXE เป็นตัวเก่า กรุณา Update Program ด้วย"));
    EXPECT_EQ(stored(), 7);

    m_demo->dialogs().clear();
    EXPECT_EQ(start({"2", "1", "DEMO", "0", "2", Today}), QString());
    EXPECT_EQ(m_demo->dialogs().informations.value(1), QStringLiteral("No User Right Access !2"));
}

TEST_P(StartupTest, RightsComeFromTheGroupRow)
{
    // The clerk's own row says yes; the group's row decides.
    sql(QStringLiteral("UPDATE UserName SET Approve_PO = 'Y', CanSeeCost = 'Y' WHERE Id = 2"));
    sql(QStringLiteral("UPDATE UserName SET Approved_PORQ = NULL, UserSeeImport = 'y ' WHERE Id = 101"));
    TDMConfig& cfg = TDMConfig::instance();
    cfg.CheckRight(2, 2);
    const Session& s = Session::current();
    EXPECT_TRUE(s.AccessRight);
    EXPECT_TRUE(s.AddRight);
    EXPECT_FALSE(s.DeleteRight);
    EXPECT_FALSE(s.Approve_PO);
    EXPECT_FALSE(s.CanSeeCost);
    EXPECT_FALSE(s.Approved_PORQ);
    EXPECT_TRUE(s.UserSeeImport);
    EXPECT_EQ(s.UserCode, QStringLiteral("SOMCHAI"));
    EXPECT_TRUE(s.LanguageThai);
    EXPECT_EQ(s.SavePrompt, QString::fromUtf8("จัดเก็บข้อมูล ?"));

    sql(QStringLiteral("UPDATE UserRight SET DeleteRight = NULL WHERE UserName = 100"));
    cfg.CheckRight(2, 4);  // JOHN: language 2
    EXPECT_FALSE(s.LanguageThai);
    EXPECT_FALSE(s.DeleteRight);
    EXPECT_TRUE(s.Approve_PO);
    EXPECT_EQ(s.SavePrompt, QStringLiteral("Save Data ?"));
    EXPECT_EQ(s.DeletePrompt, QStringLiteral("Delete Data ?"));
}

TEST_P(StartupTest, TheSuffixedConfigurationDatabaseWins)
{
    EXPECT_EQ(TDMConfig::instance().configDatabaseName(), QStringLiteral("VANTEL_CONFIG"));
    db::Database::create(m_demo->server(), QStringLiteral("VANTEL_CONFIG_NORLA"));
    EXPECT_EQ(TDMConfig::instance().configDatabaseName(), QStringLiteral("VANTEL_CONFIG_NORLA"));
    db::Database::drop(m_demo->server(), QStringLiteral("VANTEL_CONFIG_NORLA"));
}

// A notice an earlier run could not send goes at the next start, once, with its own retry key;
// the window opens without waiting for the answer.
TEST_P(StartupTest, WhatWaitsInTheChatOutboxGoesOnceAtTheNextStart)
{
    test::LocalHttpServer chat(test::LocalHttpServer::Mode::Answer, 200, "{}");
    qputenv(kChatNotifyEndpointVariable, chat.url("/v2/bot/message/push").toUtf8());
    struct Reset {
        ~Reset() { qunsetenv(kChatNotifyEndpointVariable); }
    } reset;
    const QString key = QStringLiteral("6f1d2c3b-4a59-4e7d-8c1b-2a3f4e5d6c7b");
    companySql(QStringLiteral("INSERT INTO ChatOutbox (Kind, DocNo, SendTo, Message, RetryKey, Status, Attempts, "
                              "CreatedAt, LastAnswer) VALUES ('PoApproved', 'PO2600000001', 'C-approvals', "
                              "'approved', '%1', 'W', 1, '2026-12-10 10:00:00', 'Connection refused')")
                   .arg(key));
    const auto status = [&] {
        return Query(m_demo->company(), QStringLiteral("SELECT Status, Attempts FROM ChatOutbox"))
            .open()
            .rowValues(0)
            .value(0)
            .toString()
            .trimmed();
    };
    EXPECT_EQ(start({"2", "1", "demo", "0", "2", Today}), QStringLiteral("TFrPoTran"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return status() == QLatin1String("S"); }, 3 * kSendLineTimeoutMs));
    ASSERT_EQ(chat.requests().size(), 1);
    EXPECT_EQ(chat.requests()[0].headers.value("x-line-retry-key"), key.toUtf8());
    EXPECT_EQ(chat.requests()[0].headers.value("authorization"), "Bearer demo-channel-access-token");

    TDM::reset();
    EXPECT_EQ(start({"2", "1", "demo", "0", "2", Today}), QStringLiteral("TFrPoTran"));
    QTest::qWait(300);
    EXPECT_EQ(chat.requests().size(), 1) << "a sent notice never goes again";
}

// A start with nothing to upgrade only reads: it passes while another user
// holds the database's upgrade lock. One with work to do waits for that lock
// before reading the catalogue, within the bound, and finishes once it is free.
TEST_P(StartupTest, AStartWithNothingToUpgradeOnlyReads)
{
    m_demo->signIn();
    const db::ConnectionLimits before = db::Database::limits();
    db::ConnectionLimits quick = before;
    quick.lockWaitMs = 500;
    db::Database::setLimits(quick);
    auto check = [&] {
        TDM::reset();
        TDM::instance().setServer(m_demo->server());
        return TDM::instance().CheckVersionProgramEXE(QStringLiteral("MERIDOX.EXE"), 6);
    };
    EXPECT_TRUE(check());  // the first start writes the version row
    companySql(QStringLiteral("UPDATE Config SET CheckUserWarehouseFlag = NULL"));
    {
        db::Database& other = db::Database::open(QStringLiteral("upgrading"), m_demo->server(), QStringLiteral("DEMO"));
        db::Transaction upgrading(other);
        for (const QString& s : other.dialect().lockForUpgrade())
            other.execute(s);
        EXPECT_THROW(check(), db::LockTimeoutError);  // a fill is pending: it waits for the lock
        upgrading.rollback();
        EXPECT_TRUE(check());
        EXPECT_EQ(TDM::instance().config(QStringLiteral("CheckUserWarehouseFlag")).asString(), QStringLiteral("N"));

        db::Transaction again(other);
        for (const QString& s : other.dialect().lockForUpgrade())
            other.execute(s);
        EXPECT_TRUE(check());  // nothing to do: never waits
    }
    db::Database::close(QStringLiteral("upgrading"));
    db::Database::setLimits(before);
}

// A start settles "nothing to upgrade" from the stamp the last upgrade left,
// but only while the schema is as stamped and the scripts are the same: a
// column dropped by another program, or a script this database has not seen,
// is still found and added. With nothing to do, nothing is committed.
TEST_P(StartupTest, TheUpgradeStampHoldsOnlyForTheSchemaAndScriptsItWasMadeFor)
{
    db::Database& company = m_demo->company();
    const auto& scripts = schema::companyUpgrades();
    const auto columns = [&] { return server::Catalogue(company); };
    server::upgradeAtStart(company, scripts);

    // Another program changed the schema; no version row is missing.
    company.execute(QStringLiteral("ALTER TABLE PoHd DROP COLUMN RemarkDel"));
    EXPECT_TRUE(server::upgradeAtStart(company, scripts).changed);
    EXPECT_TRUE(columns().has("C", QStringLiteral("PoHd"), QStringLiteral("RemarkDel")));

    // A script this database was not stamped with.
    auto more = scripts;
    more.push_back({"Probe", {schema::addColumn("Config", schema::text("StampProbe", 10))}});
    EXPECT_TRUE(server::upgradeAtStart(company, more).changed);
    EXPECT_TRUE(columns().has("C", QStringLiteral("Config"), QStringLiteral("StampProbe")));
    EXPECT_FALSE(server::upgradeAtStart(company, more).changed);
    // Back to the usual scripts: a different stamp, so a full check, which finds nothing to add.
    EXPECT_FALSE(server::upgradeAtStart(company, scripts).changed);

    if (GetParam() == db::Engine::SQLite) {
        // Another connection's view of the file moves on with every commit made by someone else.
        db::Database& watcher = db::Database::open(QStringLiteral("watcher"), m_demo->server(), QStringLiteral("DEMO"));
        const auto commits = [&] { return Query(watcher, QStringLiteral("PRAGMA data_version")).open().field(QStringLiteral("data_version")).asInt(); };
        const int before = commits();
        EXPECT_FALSE(server::upgradeAtStart(company, scripts).changed);
        EXPECT_EQ(commits(), before);
        company.execute(QStringLiteral("UPDATE Config SET CheckUserSubtypeFlag = NULL"));  // as an older program leaves a row
        EXPECT_NE(commits(), before);
        EXPECT_TRUE(server::upgradeAtStart(company, scripts).changed);  // the fill is still noticed

        // Gathering statistics counts as a schema change, yet keeps a valid stamp valid ...
        server::executeKeepingStamp(company, scripts, QStringLiteral("ANALYZE"));
        const int analysed = commits();
        EXPECT_FALSE(server::upgradeAtStart(company, scripts).changed);
        EXPECT_EQ(commits(), analysed);
        // ... and makes no stamp of one that did not hold.
        company.execute(QStringLiteral("ALTER TABLE PoHd DROP COLUMN RemarkDel"));
        server::executeKeepingStamp(company, scripts, QStringLiteral("ANALYZE"));
        EXPECT_TRUE(server::upgradeAtStart(company, scripts).changed);
        EXPECT_TRUE(columns().has("C", QStringLiteral("PoHd"), QStringLiteral("RemarkDel")));

        // A complete database without a stamp (made before there was one) starts even while
        // another user holds the write lock, as it did before; a later start stamps it.
        company.execute(QStringLiteral("PRAGMA user_version = 0"));
        const db::ConnectionLimits limits = db::Database::limits();
        db::ConnectionLimits quick = limits;
        quick.lockWaitMs = 300;
        db::Database::setLimits(quick);
        {
            db::Database& starting = db::Database::open(QStringLiteral("starting"), m_demo->server(), QStringLiteral("DEMO"));
            db::Transaction holding(watcher);
            EXPECT_FALSE(server::upgradeAtStart(starting, scripts).changed);
        }
        db::Database::close(QStringLiteral("starting"));
        db::Database::setLimits(limits);
        EXPECT_FALSE(server::upgradeAtStart(company, scripts).changed);  // stamps it
        const int stamped = commits();
        EXPECT_FALSE(server::upgradeAtStart(company, scripts).changed);
        EXPECT_EQ(commits(), stamped);
        db::Database::close(QStringLiteral("watcher"));
    }
}

// Eight users start the module at the same moment: on a company database
// nobody has opened yet (no version row), then on one whose upgrade steps are
// pending (a column, a table and the version row missing, and a column of
// the configuration database). Every one of them opens its window, and the
// database ends up upgraded once.
TEST_P(StartupTest, EightUsersStartingAtOnceAllOpenTheirWindow)
{
    auto startEight = [&] {
        std::vector<std::unique_ptr<QProcess>> users;
        for (int i = 0; i < 8; ++i) {
            auto p = std::make_unique<QProcess>();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            const db::ServerName& s = m_demo->server();
            env.insert(QStringLiteral("MERIDOX_WORKER_SERVER"),
                       s.engine == db::Engine::SQLite ? s.directory : qEnvironmentVariable("MERIDOX_TEST_PG"));
            env.insert(QStringLiteral("MERIDOX_WORKER_PREFIX"), s.databasePrefix);
            env.insert(QStringLiteral("MERIDOX_SERVER_TIME"), QStringLiteral("2026-12-11T10:30:00"));
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            p->setProcessEnvironment(env);
            p->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=StartWorker.DISABLED_Start")});
            users.push_back(std::move(p));
        }
        for (auto& p : users) {
            ASSERT_TRUE(p->waitForFinished(120000));
            const QString out = QString::fromUtf8(p->readAllStandardOutput());
            EXPECT_TRUE(p->exitCode() == 0 && out.contains(QStringLiteral("[  PASSED  ] 1 test")))
                << out.right(2000).toStdString() << p->readAllStandardError().right(2000).toStdString();
        }
    };
    auto version = [&] {
        Query q(m_demo->company(), QStringLiteral("SELECT COUNT(*) AS N, MAX(Version) AS V FROM CheckVersionProgramEXE"));
        q.open();
        return QStringLiteral("%1 row(s), version %2").arg(q.field(QStringLiteral("N")).asInt()).arg(q.field(QStringLiteral("V")).asInt());
    };

    startEight();
    EXPECT_EQ(version(), QStringLiteral("1 row(s), version 6"));

    m_demo->company().execute(QStringLiteral("ALTER TABLE PoHd DROP COLUMN RemarkDel"));
    m_demo->company().execute(QStringLiteral("DROP TABLE UserSubtype"));
    m_demo->company().execute(QStringLiteral("DELETE FROM CheckVersionProgramEXE"));
    m_demo->config().execute(QStringLiteral("ALTER TABLE softwareconfig DROP COLUMN ChatNotifyUrl"));
    startEight();
    EXPECT_EQ(version(), QStringLiteral("1 row(s), version 6"));
    const server::Catalogue company(m_demo->company());
    EXPECT_TRUE(company.has("C", QStringLiteral("PoHd"), QStringLiteral("RemarkDel")));
    EXPECT_TRUE(company.has("T", QStringLiteral("UserSubtype")));
    EXPECT_TRUE(server::Catalogue(m_demo->config()).has("C", QStringLiteral("softwareconfig"), QStringLiteral("ChatNotifyUrl")));
}

MERIDOX_ON_ENGINES(StartupTest);

// Run only as a child of the test above: one user's start, as main runs it.
TEST(StartWorker, DISABLED_Start)
{
    qputenv("MERIDOX_NO_SPLASH", "1");
    db::ServerName s = db::ServerName::parse(qEnvironmentVariable("MERIDOX_WORKER_SERVER"));
    s.databasePrefix = qEnvironmentVariable("MERIDOX_WORKER_PREFIX");
    auto recorder = std::make_unique<ui::RecordingDialogs>();
    ui::RecordingDialogs& shown = *recorder;
    auto previous = ui::Dialogs::install(std::move(recorder));
    TDMConfig::reset();
    TDMConfig::instance().setServer(s);
    TDM::reset();
    int rc = 0;
    const auto windows = startUp({"2", "1", "DEMO", "0", "2", Today}, rc);
    EXPECT_EQ(windows.size(), 2u) << shown.all().join(u'|').toStdString();
    EXPECT_TRUE(shown.all().isEmpty()) << shown.all().join(u'|').toStdString();
    if (!windows.empty())
        delete windows.front();
    TDM::reset();
    TDMConfig::reset();
    db::Database::closeAll();
    ui::Dialogs::install(std::move(previous));
}

// Upgrades run twice leave the database as the first run left it, starting
// from a database that has none of the objects they add.
class UpgradeTest : public ::testing::TestWithParam<db::Engine> {};

TEST_P(UpgradeTest, RunningTheScriptsTwiceChangesNothing)
{
    MERIDOX_REQUIRE_ENGINE(GetParam());
    for (bool company : {false, true}) {
        test::ScratchDatabase scratch(GetParam(), company ? QStringLiteral("upc") : QStringLiteral("upg"));
        db::Database& db = scratch.db();
        server::createSchema(db, company ? schema::companySchema() : schema::configSchema());
        const auto& scripts = company ? schema::companyUpgrades() : schema::configUpgrades();
        EXPECT_GT(server::runUpgrades(db, scripts), 0);
        const server::Catalogue after(db);  // read afresh from the database
        for (const auto& script : scripts)
            for (const auto& step : script.steps)
                if (step.kind == schema::UpgradeStep::Kind::AddColumn && after.has("T", QString::fromStdString(step.table)))
                    EXPECT_TRUE(after.has("C", QString::fromStdString(step.table), QString::fromStdString(step.column.name)))
                        << script.name << " " << step.table << "." << step.column.name;
        EXPECT_EQ(server::runUpgrades(db, scripts), 0);
    }
}

MERIDOX_ON_ENGINES(UpgradeTest);

} // namespace
