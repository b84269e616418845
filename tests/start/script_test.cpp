// The built program driven by a window script, as an automated check or a
// user's own automation would run it: started with the menu program's six
// arguments on a demo server, the close question answered No, the window
// and its actions dumped, an order deleted with the reason the script gives,
// a cancelled one purged from its search row, and the run ended by the script
// with its status.
#include "platform/db/Query.h"
#include "server/demo/Demo.h"
#include "support/DemoServer.h"
#include "support/TestServer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace meridox;

namespace {

QJsonObject findNode(const QJsonObject& node, const QString& name)
{
    if (node[QStringLiteral("name")].toString() == name)
        return node;
    for (const QJsonValue& c : node[QStringLiteral("children")].toArray())
        if (QJsonObject hit = findNode(c.toObject(), name); !hit.isEmpty())
            return hit;
    return {};
}

class ScriptedRunTest : public ::testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override
    {
        MERIDOX_REQUIRE_ENGINE(GetParam());
        m_demo = std::make_unique<test::DemoServer>(GetParam());
        // The program's working folder names the demo server, as an installation's does.
        QFile dat(m_dir.filePath(QStringLiteral("Server.Dat")));
        ASSERT_TRUE(dat.open(QIODevice::WriteOnly));
        dat.write((GetParam() == db::Engine::SQLite ? m_demo->server().directory : qEnvironmentVariable("MERIDOX_TEST_PG"))
                      .toUtf8()
                  + "\n");
    }
    void TearDown() override { m_demo.reset(); }

    // Runs the purchase order menu with the script; returns the exit status.
    int runProgram(const QString& script)
    {
        const QString path = m_dir.filePath(QStringLiteral("run.script"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(script.toUtf8());
        f.close();
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("MERIDOX_NO_SPLASH"), QStringLiteral("1"));
        env.insert(QStringLiteral("MERIDOX_SCRIPT"), path);
        env.insert(QStringLiteral("MERIDOX_DATABASE_PREFIX"), m_demo->server().databasePrefix);
        env.remove(QStringLiteral("MERIDOX_DIALOGS_ECHO"));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(m_dir.path());
        p.start(QStringLiteral(MERIDOX_PROGRAM), {"2", "1", "DEMO", "0", "2", "11/12/2026"});
        EXPECT_TRUE(p.waitForFinished(120000));
        m_stderr = QString::fromUtf8(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    std::unique_ptr<test::DemoServer> m_demo;
    QTemporaryDir m_dir;
    QString m_stderr;
};

TEST_P(ScriptedRunTest, TheScriptAnswersDumpsAndEndsTheRun)
{
    const QString dump = m_dir.filePath(QStringLiteral("window.json"));
    const int rc = runProgram(QStringLiteral("answer No\nkey Esc\ndump %1\nquit\nkey Esc\n").arg(dump));
    EXPECT_EQ(rc, 0) << m_stderr.toStdString();
    // Esc asked the close question once; quit ended the run without it.
    EXPECT_EQ(m_stderr.count(QString::fromUtf8("meridox: ออกจากโปรแกรม ?")), 1) << m_stderr.toStdString();

    QFile f(dump);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << m_stderr.toStdString();
    const QJsonArray windows = QJsonDocument::fromJson(f.readAll()).object()[QStringLiteral("windows")].toArray();
    ASSERT_EQ(windows.size(), 1);
    const QJsonObject window = windows[0].toObject();
    EXPECT_EQ(window[QStringLiteral("name")].toString(), QStringLiteral("TFrPoTran"));
    EXPECT_EQ(window[QStringLiteral("title")].toString(), QString::fromUtf8("ใบสั่งซื้อสินค้า [NORLA24.09.30]"));
    EXPECT_TRUE(window[QStringLiteral("visible")].toBool());
    EXPECT_TRUE(window[QStringLiteral("dataSets")].isArray());
    EXPECT_FALSE(findNode(window, QStringLiteral("Panel0"))[QStringLiteral("text")].toString().isEmpty());
    const QJsonObject save = findNode(window, QStringLiteral("BSave"));
    EXPECT_EQ(save[QStringLiteral("text")].toString(), QStringLiteral("Save"));
    EXPECT_FALSE(save[QStringLiteral("enabled")].toBool());
    // The action behind the button, as the window has it.
    bool listed = false;
    for (const QJsonValue& a : window[QStringLiteral("actions")].toArray())
        if (a[QStringLiteral("name")].toString() == QStringLiteral("AcSave")) {
            listed = true;
            EXPECT_FALSE(a[QStringLiteral("enabled")].toBool(true));
            EXPECT_EQ(a[QStringLiteral("shortcut")].toString(), QStringLiteral("F10"));
        }
    EXPECT_TRUE(listed);
}

TEST_P(ScriptedRunTest, AnOrderIsDeletedWithTheReasonTheScriptGives)
{
    // The demo's order waiting for its approver.
    server::seedDemoRequisitions(m_demo->company(), QDate(2026, 12, 11));
    db::Query order(m_demo->company(), QStringLiteral("SELECT PoNo FROM PoHd WHERE PoNo LIKE '%90000002'"));
    order.open();
    const QString number = order.field(QStringLiteral("PoNo")).asString().trimmed();
    ASSERT_FALSE(number.isEmpty());
    const int rc = runProgram(QString::fromUtf8("focus FaGetDocNo1\ntype %1\nkey Enter\ninput ผู้ขายเลิกผลิต #3\n"
                                                "answer Yes\nkey F8\nquit\n")
                                  .arg(number));
    EXPECT_EQ(rc, 0) << m_stderr.toStdString();
    EXPECT_TRUE(m_stderr.contains(QString::fromUtf8("meridox: สาเหตุการลบ"))) << m_stderr.toStdString();
    db::Query deleted(m_demo->company(), QStringLiteral("SELECT DelFlag, RemarkDel FROM PoHd WHERE PoNo = :N"));
    deleted.bind(QStringLiteral("N"), order.field(QStringLiteral("PoNo")).variant()).open();
    EXPECT_EQ(deleted.field(QStringLiteral("DelFlag")).asString(), QStringLiteral("Y")) << m_stderr.toStdString();
    EXPECT_EQ(deleted.field(QStringLiteral("RemarkDel")).asString(), QString::fromUtf8("ผู้ขายเลิกผลิต #3"));
}

TEST_P(ScriptedRunTest, ACancelledOrderIsPurgedByCtrlShiftRightClickOnItsSearchRow)
{
    server::seedDemoRequisitions(m_demo->company(), QDate(2026, 12, 11));
    m_demo->company().execute(QStringLiteral("UPDATE PoHd SET DelFlag = 'Y' WHERE PoNo LIKE '%90000002'"));
    auto orders = [this] {
        db::Query q(m_demo->company(), QStringLiteral("SELECT COUNT(*) AS N FROM PoHd WHERE PoNo LIKE '%90000002'"));
        return q.open().field(QStringLiteral("N")).asInteger();
    };
    ASSERT_EQ(orders(), 1);
    // The search opened from the number field, narrowed to the order, and the purge's two questions answered.
    const int rc = runProgram(QStringLiteral("click BtSearchNo\nfocus Code\ntype 90000002\nkey Enter\n"
                                             "answer Yes\nanswer Yes\nclick DgSearch 1 PoNo right Ctrl+Shift\nquit\n"));
    EXPECT_EQ(rc, 0) << m_stderr.toStdString();
    EXPECT_TRUE(m_stderr.contains(QStringLiteral("meridox: Confirm Delete #2/2 ?"))) << m_stderr.toStdString();
    EXPECT_EQ(orders(), 0);
}

TEST_P(ScriptedRunTest, ABadScriptEndsTheRunWithStatusThree)
{
    EXPECT_EQ(runProgram(QStringLiteral("# no such control\nfocus FaGetNothing\nquit\n")), 3);
    EXPECT_TRUE(m_stderr.contains(QStringLiteral("meridox: script line 2: no control named FaGetNothing")))
        << m_stderr.toStdString();
}

MERIDOX_ON_ENGINES(ScriptedRunTest);

} // namespace
