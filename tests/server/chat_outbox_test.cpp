// The chat outbox on both engines, against a stand-in chat service on 127.0.0.1: a notice
// exists exactly when the transaction that wrote it was committed, goes out once with one
// retry key for all its tries, keeps what the service answered, and the wait for it is bounded.
#include "platform/chat/ChatOutbox.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "server/Installer.h"
#include "server/procedures/Procedures.h"
#include "tool/Notify.h"
#include "support/LocalHttpServer.h"
#include "support/TestServer.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QUuid>

using namespace meridox;
using db::Query;
using meridox::test::LocalHttpServer;

namespace {

// Converts the UTF-8 literals, the Thai notice text among them, into QString.
QString S(const char* s)
{
    return QString::fromUtf8(s);
}

// A port on 127.0.0.1 where nothing listens: the chat service is down.
QString nowhere()
{
    QTcpServer probe;
    // Port 0 makes the system choose a free port; reading it and closing the probe at once leaves
    // an address where nothing listens, so a try against it fails without any answer.
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1/v2/bot/message/push").arg(port);
}

// Each test gets a fresh scratch company database on the engine it runs with, with one Config row
// and the push transport set before anything is queued.
class ChatOutboxTest : public ::testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override
    {
        MERIDOX_REQUIRE_ENGINE(GetParam());
        server::registerProcedures();
        m_scratch = std::make_unique<test::ScratchDatabase>(GetParam(), QStringLiteral("chat"));
        server::installCompanyDatabase(db());
        Query(db(), S("DELETE FROM Config")).exec();
        // The channel token stored here is what DeliveredOnceAndMarkedSent expects to see as
        // "Bearer channel-T" in the authorization header.
        Query(db(), S("INSERT INTO Config (LineChannelToken) VALUES ('channel-T')")).exec();
        setChatTransport(ChatTransport::Push);
    }
    void TearDown() override
    {
        qunsetenv(kChatNotifyEndpointVariable);
        setChatNotifyEndpoint(QString());
    }
    db::Database& db() { return m_scratch->db(); }
    void pointAt(const QString& url) { qputenv(kChatNotifyEndpointVariable, url.toUtf8()); }

    // With commit false the transaction leaves scope uncommitted, so the notice is rolled back;
    // the text has leading blanks and a CRLF to show it is stored unchanged.
    qint64 queue(const char* docNo = "PO6700001", bool commit = true)
    {
        db::Transaction t(db());
        const qint64 id = queueChatNotice(db(), {S("PoApproved"), S(docNo), S("C-group"), S(" PO\r\n  อนุมัติแล้ว ")});
        if (commit)
            t.commit();
        return id;
    }
    ChatOutboxRow row(qint64 id)
    {
        // The listing with false still holds sent notices, so a row can be read after it went out;
        // an id that is not found gives a default row.
        for (const ChatOutboxRow& r : chatOutbox(db(), false))
            if (r.id == id)
                return r;
        return {};
    }
    // waitMs bounds how long the call waits for answers; each failure text the outbox reports is
    // collected in m_log for the tests to inspect.
    ChatDelivery send(int waitMs = 3000, const QList<qint64>& ids = {})
    {
        return sendChatOutbox(db(), ids, waitMs, [this](const QString& text) { m_log << text; });
    }

    std::unique_ptr<test::ScratchDatabase> m_scratch;
    QStringList m_log;
};

TEST_P(ChatOutboxTest, ANoticeIsKeptWithACommitAndGoneWithARollback)
{
    // An id comes back even though the rollback later removes the row.
    EXPECT_GT(queue("PO-ROLLED", false), 0);
    EXPECT_TRUE(chatOutbox(db(), false).empty()) << "rolled back with its transaction";

    const qint64 id = queue();
    const ChatOutboxRow r = row(id);
    EXPECT_EQ(r.kind, S("PoApproved"));
    EXPECT_EQ(r.docNo, S("PO6700001"));
    EXPECT_EQ(r.sendTo, S("C-group"));
    EXPECT_EQ(r.text, S(" PO\r\n  อนุมัติแล้ว ")) << "kept exactly, blanks and line breaks too";
    EXPECT_EQ(r.status.trimmed(), S("W"));
    EXPECT_EQ(r.attempts, 0);
    EXPECT_FALSE(QUuid::fromString(r.retryKey).isNull()) << r.retryKey.toStdString();
    EXPECT_NE(queue(), id);
    EXPECT_NE(chatOutbox(db(), false).back().retryKey, r.retryKey) << "a key of its own per notice";

    // A notice with nowhere to go is not written.
    db::Transaction t(db());
    // A blank recipient gives 0 and writes nothing, so the two committed notices remain.
    EXPECT_EQ(queueChatNotice(db(), {S("PoApproved"), S("PO1"), S("  "), S("text")}), 0);
    t.commit();
    EXPECT_EQ(chatOutbox(db(), false).size(), 2u);
}

TEST_P(ChatOutboxTest, DeliveredOnceAndMarkedSent)
{
    LocalHttpServer chat(LocalHttpServer::Mode::Answer, 200, "{}");
    pointAt(chat.url("/v2/bot/message/push"));
    const qint64 id = queue();
    const ChatDelivery d = send();
    EXPECT_EQ(d.delivered, 1);
    EXPECT_EQ(d.failed + d.pending, 0);
    ASSERT_EQ(chat.requests().size(), 1);
    EXPECT_EQ(chat.requests()[0].headers.value("authorization"), "Bearer channel-T");
    // The header carries the stored key, which lets the service recognise a repeated try.
    EXPECT_EQ(chat.requests()[0].headers.value("x-line-retry-key"), row(id).retryKey.toUtf8());
    EXPECT_EQ(row(id).status.trimmed(), S("S"));
    EXPECT_TRUE(row(id).sentAt.isValid());
    EXPECT_TRUE(chatOutbox(db(), true).empty());
    EXPECT_TRUE(m_log.isEmpty());

    // The sent notice is no longer waiting, so this second run delivers nothing and makes no
    // request.
    EXPECT_EQ(send().delivered, 0);
    EXPECT_EQ(chat.requests().size(), 1) << "a sent notice is never sent again";
}

TEST_P(ChatOutboxTest, AFailedTryIsLoggedWithTheAnswerAndCountedUntilGivenUp)
{
    const qint64 id = queue();
    // A 410 and a 429 each count as one failed try and leave the notice waiting, so after the loop
    // attempts is 2.
    for (const int status : {410, 429}) {
        LocalHttpServer chat(LocalHttpServer::Mode::Answer, status, R"({"message":"refused here"})");
        pointAt(chat.url());
        m_log.clear();
        EXPECT_EQ(send().failed, 1);
        ASSERT_EQ(m_log.size(), 1);
        EXPECT_TRUE(m_log[0].contains(QString::number(status)) && m_log[0].contains(S("refused here"))
                    && m_log[0].contains(S("PO6700001")))
            << m_log[0].toStdString();
        EXPECT_EQ(row(id).status.trimmed(), S("W"));
        EXPECT_TRUE(row(id).lastAnswer.contains(S("refused here")));
    }
    EXPECT_EQ(row(id).attempts, 2);

    // Starting one below the limit means the single 500 answer takes attempts to kChatMaxAttempts
    // and the status to G.
    Query(db(), S("UPDATE ChatOutbox SET Attempts = :A")).bind(S("A"), kChatMaxAttempts - 1).exec();
    LocalHttpServer chat(LocalHttpServer::Mode::Answer, 500, "{}");
    pointAt(chat.url());
    EXPECT_EQ(send().failed, 1);
    EXPECT_EQ(row(id).status.trimmed(), S("G"));
    EXPECT_EQ(row(id).attempts, kChatMaxAttempts);
    EXPECT_EQ(chatOutbox(db(), true).size(), 1u) << "a given-up notice is still listed";
    // A given-up notice is never tried again: the failure count is 0 and the request count stays
    // at 1.
    EXPECT_EQ(send().failed, 0);
    EXPECT_EQ(chat.requests().size(), 1) << "nor is it tried again";
}

TEST_P(ChatOutboxTest, WhatWaitsIsDeliveredOnceAtTheNextTry)
{
    // The service is down: the notice waits.
    pointAt(nowhere());
    const qint64 id = queue();
    // A refused connection counts as a failure too: attempt 1.
    EXPECT_EQ(send().failed, 1);
    EXPECT_EQ(row(id).status.trimmed(), S("W"));

    // The service took the request but its answer never came: the next try carries the same
    // key, and the service says it was delivered already.
    const QString key = row(id).retryKey;
    {
        LocalHttpServer silent(LocalHttpServer::Mode::NeverAnswer);
        pointAt(silent.url());
        // The server reads the request but never answers, so the 800 ms wait runs out and this is
        // attempt 2; the block closes the server before the next try.
        EXPECT_EQ(send(800).failed, 1);
        ASSERT_EQ(silent.requests().size(), 1);
        EXPECT_EQ(silent.requests()[0].headers.value("x-line-retry-key"), key.toUtf8());
    }
    // A 409 whose message says the key was already accepted counts as delivered, which makes this
    // attempt 3 and marks the notice S.
    LocalHttpServer again(LocalHttpServer::Mode::Answer, 409, R"({"message":"The retry key is already accepted"})");
    pointAt(again.url());
    EXPECT_EQ(send().delivered, 1);
    ASSERT_EQ(again.requests().size(), 1);
    EXPECT_EQ(again.requests()[0].headers.value("x-line-retry-key"), key.toUtf8());
    EXPECT_EQ(row(id).status.trimmed(), S("S"));
    EXPECT_EQ(row(id).attempts, 3);

    // The command an installation runs from a timer: nothing more to send.
    EXPECT_EQ(server::notify(m_scratch->server(), m_scratch->name(), false), 0);
    EXPECT_EQ(again.requests().size(), 1);
}

TEST_P(ChatOutboxTest, TheNotifyCommandSendsWhatWaitsOnce)
{
    pointAt(nowhere());
    const qint64 id = queue();
    EXPECT_EQ(server::notify(m_scratch->server(), m_scratch->name(), false), 1) << "it still waits";
    EXPECT_EQ(row(id).attempts, 1);
    EXPECT_EQ(server::notify(m_scratch->server(), m_scratch->name(), true), 0);

    LocalHttpServer chat(LocalHttpServer::Mode::Answer, 200, "{}");
    pointAt(chat.url());
    EXPECT_EQ(server::notify(m_scratch->server(), m_scratch->name(), false), 0);
    // Two runs against a live service still make only one request.
    EXPECT_EQ(server::notify(m_scratch->server(), m_scratch->name(), false), 0);
    EXPECT_EQ(chat.requests().size(), 1);
    EXPECT_EQ(row(id).status.trimmed(), S("S"));
}

TEST_P(ChatOutboxTest, TheWaitIsBoundedAndKeepsTheEventLoopRunning)
{
    LocalHttpServer silent(LocalHttpServer::Mode::NeverAnswer);
    pointAt(silent.url());
    const qint64 id = queue();
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    // A 50 ms ticker firing at least 5 times during a 1000 ms wait shows that events were
    // processed while the call waited.
    ticker.start(50);
    QElapsedTimer clock;
    clock.start();
    const ChatDelivery d = send(1000);
    EXPECT_LE(clock.elapsed(), 1000 + 200);
    EXPECT_GE(ticks, 5) << "the window kept its event loop while it waited";
    EXPECT_EQ(d.delivered, 0);
    EXPECT_EQ(row(id).status.trimmed(), S("W"));

    // Without waiting at all, the answer is recorded when it comes.
    LocalHttpServer chat(LocalHttpServer::Mode::Answer, 200, "{}");
    pointAt(chat.url());
    clock.restart();
    // With no wait the call returns at once and reports the notice as pending; the status turns S
    // only when the answer arrives, which qWaitFor polls for up to 5000 ms.
    EXPECT_EQ(send(0).pending, 1);
    EXPECT_LT(clock.elapsed(), 200);
    EXPECT_TRUE(QTest::qWaitFor([&] { return row(id).status.trimmed() == S("S"); }, 5000));
    EXPECT_EQ(chat.requests().size(), 1);
}

MERIDOX_ON_ENGINES(ChatOutboxTest);

} // namespace
