// SendLine against a real HTTP server on 127.0.0.1: what goes over the wire, the endpoint
// choice, and that every failure (refused, silent, closed, rejected) returns within the bound,
// without throwing, with a line in the application log.
#include "platform/chat/SendLine.h"
#include "support/LocalHttpServer.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

using namespace meridox;
using meridox::test::HttpRequest;
using meridox::test::LocalHttpServer;

namespace {

// Keeps the warnings written while it lives (from any thread).
class LogCapture {
public:
    // The constructor sets s_current before it installs the handler, so a warning that arrives
    // just after installation already finds this capture. Only the capture constructed most
    // recently receives warnings, because s_current is a single static pointer.
    LogCapture()
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&LogCapture::handler);
    }
    // The destructor puts back the handler that was active before, so later tests do not route
    // their messages into a capture that no longer exists.
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    // Returns a copy taken under the mutex, because the handler may append from another thread at
    // the same time, such as the worker in WorksFromAThreadWithoutAnEventLoop.
    QStringList warnings() const
    {
        QMutexLocker lock(&m_mutex);
        return m_warnings;
    }
    // Joins the warnings with newlines so that a failing expectation can print all of them.
    QString all() const { return warnings().join(QLatin1Char('\n')); }

private:
    // Other message types are dropped, and so are warnings that arrive while no capture is live.
    // None of them is forwarded to the previous handler.
    static void handler(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (type == QtWarningMsg && s_current) {
            QMutexLocker lock(&s_current->m_mutex);
            s_current->m_warnings.append(text);
        }
    }
    // This pointer is static because a QtMessageHandler is a plain function pointer and carries no
    // object of its own.
    static inline LogCapture* s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    // The mutex is mutable so that the const warnings() can lock it.
    mutable QMutex m_mutex;
    QStringList m_warnings;
};

// Sets MERIDOX_CHAT_NOTIFY_URL for one test and restores it afterwards.
class EndpointVariable {
public:
    // The constructor reads the old state before it changes anything. A null QString removes the
    // variable, while an empty but non-null one would set it to an empty value. For example,
    // EndpointVariable unset{QString()} removes it.
    explicit EndpointVariable(const QString& value)
        : m_had(qEnvironmentVariableIsSet(kChatNotifyEndpointVariable)),
          m_old(qgetenv(kChatNotifyEndpointVariable))
    {
        if (value.isNull())
            qunsetenv(kChatNotifyEndpointVariable);
        else
            qputenv(kChatNotifyEndpointVariable, value.toUtf8());
    }
    // The destructor also clears the stored endpoint setting. A setChatNotifyEndpoint call made
    // inside a test, as in UsesTheEndpointSetAtStartUp, therefore does not carry over into the
    // tests that follow.
    ~EndpointVariable()
    {
        if (m_had)
            qputenv(kChatNotifyEndpointVariable, m_old);
        else
            qunsetenv(kChatNotifyEndpointVariable);
        setChatNotifyEndpoint(QString());
    }

private:
    // m_had is kept apart from m_old because qgetenv returns an empty array both for an unset
    // variable and for one set to empty.
    bool m_had;
    QByteArray m_old;
};

// The time a call may take: the bound, and a little for a busy machine running the tests
// (SendLine itself aims below the bound).
constexpr qint64 kBoundWithSlackMs = kSendLineTimeoutMs + 500;

// A port on 127.0.0.1 where nothing listens.
quint16 closedPort()
{
    // Listening on port 0 lets the system pick a free port. Once the probe is closed, nothing
    // listens there, so a connection to that port is refused.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// The tests expect this token verbatim after "Bearer " in the request header, and never inside a
// logged warning.
const QString kToken = QStringLiteral("tok-ABC123xyz");
// The message mixes CR LF, leading spaces, non-ASCII text and the characters &, %, = and +, all of
// which a form body must escape. The tests check that decoding the body gives back these exact
// UTF-8 bytes.
const QString kMessage = QString::fromUtf8(" PO6700012\r\n  Vendor Code : V-001\r\n"
                                           "  ยอดสั่งซื้อ : 1,250.50\r\n  อนุมัติแล้ว & 100% = +ok");

// Sends kMessage to the current endpoint, expecting it not to arrive: the call returns within
// the bound, says so, and throws nothing.
void expectUndeliveredWithinTheBound()
{
    QElapsedTimer clock;
    clock.start();
    // delivered starts as true, so the expectation below sees false only if SendLine itself
    // returned false.
    bool delivered = true;
    EXPECT_NO_THROW(delivered = SendLine(kToken, kMessage));
    // kBoundWithSlackMs is kSendLineTimeoutMs plus 500 ms.
    EXPECT_LE(clock.elapsed(), kBoundWithSlackMs);
    EXPECT_FALSE(delivered);
}

} // namespace

TEST(SendLine, PostsTheMessageAsAFormWithTheBearerToken)
{
    LocalHttpServer server(LocalHttpServer::Mode::Answer);
    EndpointVariable env(server.url());
    LogCapture log;

    // delivered starts as false, so that only a true returned by SendLine passes.
    bool delivered = false;
    EXPECT_NO_THROW(delivered = SendLine(kToken, kMessage));
    EXPECT_TRUE(delivered) << log.all().toStdString();

    const QList<HttpRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 1);
    const HttpRequest& r = requests.first();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/api/notify");
    EXPECT_EQ(r.headers.value("authorization"), "Bearer tok-ABC123xyz");
    EXPECT_EQ(r.headers.value("content-type"), "application/x-www-form-urlencoded");
    // "message=" is 8 characters long, which is why body.mid(8) further down is exactly the
    // encoded value.
    ASSERT_TRUE(r.body.startsWith("message="));
    // Having no raw '&' proves that the '&' inside kMessage was percent-encoded, so the body holds
    // a single field.
    EXPECT_FALSE(r.body.contains('&')) << "one field only";
    // CR LF is expected as %0D%0A, which shows the line breaks were not rewritten to LF before
    // encoding.
    EXPECT_TRUE(r.body.contains("%0D%0A")) << "the line breaks travel as CR LF";
    const QByteArray utf8 = QByteArray::fromPercentEncoding(r.body.mid(8));
    EXPECT_EQ(utf8, kMessage.toUtf8());
    // Besides the bytes, the decoded text is compared, so an encoding mix-up that happens to keep
    // the byte count would still be caught.
    EXPECT_EQ(QString::fromUtf8(utf8), kMessage);
    EXPECT_TRUE(log.warnings().isEmpty()) << log.all().toStdString();
}

// The endpoint order is traced step by step. With no variable and no setting, the default depends
// on the transport. A setting wins over that default and is trimmed of spaces. The variable wins
// over the setting. An empty variable counts as absent. Clearing the setting falls back to the
// default of the transport in force.
TEST(SendLine, EndpointComesFromTheEnvironmentThenTheSettingThenTheDefault)
{
    EndpointVariable unset{QString()};
    EXPECT_EQ(chatNotifyEndpoint(), QStringLiteral("https://api.line.me/v2/bot/message/push"));
    setChatTransport(ChatTransport::Form);
    EXPECT_EQ(chatNotifyEndpoint(), QStringLiteral("https://notify-api.line.me/api/notify"));
    setChatNotifyEndpoint(QStringLiteral(" https://chat.example.test/notify "));
    EXPECT_EQ(chatNotifyEndpoint(), QStringLiteral("https://chat.example.test/notify"));
    qputenv(kChatNotifyEndpointVariable, "https://override.example.test/api");
    EXPECT_EQ(chatNotifyEndpoint(), QStringLiteral("https://override.example.test/api"));
    qputenv(kChatNotifyEndpointVariable, "");
    EXPECT_EQ(chatNotifyEndpoint(), QStringLiteral("https://chat.example.test/notify"));
    setChatNotifyEndpoint(QString());
    EXPECT_EQ(chatNotifyEndpoint(), QStringLiteral("https://notify-api.line.me/api/notify"));
    // Puts back the Push transport that the other tests assume. EXPECT_EQ does not abort the test,
    // so this line runs even when an expectation above fails.
    setChatTransport(ChatTransport::Push);
}

TEST(SendLine, TheTransportSettingTakesItsTwoWordsAndRefusesOthers)
{
    // An empty word means Push, and surrounding spaces and letter case are ignored. An unknown
    // word reports false, and t is expected to still hold Push afterwards.
    const struct {
        const char* text;
        bool known;
        ChatTransport transport;
    } cases[] = {{"", true, ChatTransport::Push},
                 {" Push ", true, ChatTransport::Push},
                 {"form", true, ChatTransport::Form},
                 {"FORM", true, ChatTransport::Form},
                 {"notify", false, ChatTransport::Push}};
    for (const auto& c : cases) {
        // t is reset for every case so that one case's result cannot carry into the next.
        ChatTransport t = ChatTransport::Push;
        EXPECT_EQ(chatTransportFromText(QString::fromLatin1(c.text), t), c.known) << c.text;
        EXPECT_EQ(t, c.transport) << c.text;
    }
}

namespace {

// Builds a complete push request whose fields are all valid. Tests that need a shorter wait pass
// their own timeoutMs.
ChatSend aPush(int timeoutMs = kSendLineTimeoutMs)
{
    ChatSend send;
    send.channelToken = QStringLiteral("channel-SECRET");
    send.to = QStringLiteral("C0123456789abcdef");
    send.text = kMessage;
    send.retryKey = QStringLiteral("0b4a3f7e-5d1c-4e8a-9f2b-7c6d5e4f3a21");
    send.timeoutMs = timeoutMs;
    return send;
}

} // namespace

TEST(ChatPush, PostsTheMessageToTheGroupWithTheChannelTokenAndTheRetryKey)
{
    LocalHttpServer server(LocalHttpServer::Mode::Answer, 200, "{}");
    EndpointVariable env(server.url("/v2/bot/message/push"));
    const ChatAnswer answer = sendChat(aPush());
    EXPECT_TRUE(answer.delivered) << answer.text.toStdString();
    EXPECT_EQ(answer.status, 200);

    ASSERT_EQ(server.requests().size(), 1);
    const HttpRequest& r = server.requests().first();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/v2/bot/message/push");
    EXPECT_EQ(r.headers.value("authorization"), "Bearer channel-SECRET");
    EXPECT_EQ(r.headers.value("content-type"), "application/json");
    EXPECT_EQ(r.headers.value("x-line-retry-key"), "0b4a3f7e-5d1c-4e8a-9f2b-7c6d5e4f3a21");
    QJsonParseError error;
    const QJsonObject body = QJsonDocument::fromJson(r.body, &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << r.body.toStdString();
    // QJsonObject keeps its keys sorted, so this comparison also proves that no key other than
    // these two was sent.
    EXPECT_EQ(body.keys(), (QStringList{QStringLiteral("messages"), QStringLiteral("to")}));
    EXPECT_EQ(body.value(QStringLiteral("to")).toString(), QStringLiteral("C0123456789abcdef"));
    const QJsonArray messages = body.value(QStringLiteral("messages")).toArray();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].toObject().value(QStringLiteral("type")).toString(), QStringLiteral("text"));
    EXPECT_EQ(messages[0].toObject().value(QStringLiteral("text")).toString(), kMessage)
        << "the text travels as it is, line breaks kept";
}

TEST(ChatPush, AnswersOfTheServiceAndItsSilence)
{
    // Status 409 counts as delivered. For the silent server, the expected status is 0, because no
    // answer ever arrives.
    const struct {
        LocalHttpServer::Mode mode;
        int status;
        const char* answer;
        bool delivered;
    } cases[] = {
        {LocalHttpServer::Mode::Answer, 200, "{}", true},
        // The same retry key was accepted before: delivered, and not again.
        {LocalHttpServer::Mode::Answer, 409, R"({"message":"The retry key is already accepted"})", true},
        {LocalHttpServer::Mode::Answer, 410, R"({"message":"Gone"})", false},
        {LocalHttpServer::Mode::Answer, 429, R"({"message":"Too Many Requests"})", false},
        {LocalHttpServer::Mode::NeverAnswer, 0, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        LocalHttpServer server(c.mode, c.status, c.answer);
        EndpointVariable env(server.url("/v2/bot/message/push"));
        QElapsedTimer clock;
        clock.start();
        // The send is given 1000 ms, and the clock check allows 300 ms more. In the silent case,
        // this shows that the timeout passed in ChatSend is the one that governs the wait.
        const ChatAnswer answer = sendChat(aPush(1000));
        EXPECT_LE(clock.elapsed(), 1000 + 300);
        EXPECT_EQ(answer.delivered, c.delivered) << answer.text.toStdString();
        EXPECT_EQ(answer.status, c.status);
        // Exactly one request is expected in each case, so a refusal such as 429, or silence, is
        // not retried here.
        EXPECT_EQ(server.requests().size(), 1);
        if (!c.delivered) {
            // The answer received is kept for the error log, the token never.
            EXPECT_TRUE(answer.text.contains(QString::fromLatin1(c.answer))) << answer.text.toStdString();
            EXPECT_FALSE(answer.text.contains(QStringLiteral("channel-SECRET")));
            // This check is skipped for status 0, since the silent server produced no status that
            // could appear in the text.
            if (c.status)
                EXPECT_TRUE(answer.text.contains(QString::number(c.status))) << answer.text.toStdString();
        }
    }
}

TEST(ChatPush, NothingGoesWithoutAChannelTokenOrAGroup)
{
    LocalHttpServer server(LocalHttpServer::Mode::Answer);
    EndpointVariable env(server.url());
    ChatSend noToken = aPush();
    noToken.channelToken.clear();
    ChatSend noGroup = aPush();
    // A group made only of spaces counts as no group at all.
    noGroup.to = QStringLiteral("  ");
    for (const ChatSend& send : {noToken, noGroup}) {
        const ChatAnswer answer = sendChat(send);
        EXPECT_FALSE(answer.delivered);
        EXPECT_FALSE(answer.text.isEmpty());
    }
    // The short wait runs the event loop so that the server can accept any connection that had
    // been started, before the connections are counted.
    QTest::qWait(50);
    EXPECT_EQ(server.connections(), 0);
}

TEST(SendLine, UsesTheEndpointSetAtStartUp)
{
    LocalHttpServer server(LocalHttpServer::Mode::Answer);
    // With the variable removed, the stored setting is the only source of the endpoint, and its
    // path /custom/path must reach the server unchanged.
    EndpointVariable unset{QString()};
    setChatNotifyEndpoint(server.url("/custom/path"));
    EXPECT_TRUE(SendLine(kToken, QStringLiteral("hello")));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().path, "/custom/path");
    EXPECT_EQ(server.requests().first().body, "message=hello");
}

TEST(SendLine, ARejectedTokenIsLoggedWithoutTheToken)
{
    LocalHttpServer server(LocalHttpServer::Mode::Answer, 401, R"({"status":401,"message":"Invalid access token"})");
    EndpointVariable env(server.url());
    LogCapture log;
    bool delivered = true;
    EXPECT_NO_THROW(delivered = SendLine(kToken, kMessage));
    EXPECT_FALSE(delivered);
    EXPECT_EQ(server.requests().size(), 1);
    // Exactly one warning is expected. It must carry the status 401 but not the token.
    ASSERT_EQ(log.warnings().size(), 1);
    EXPECT_TRUE(log.all().contains(QLatin1String("401"))) << log.all().toStdString();
    EXPECT_FALSE(log.all().contains(kToken));
}

TEST(SendLine, AnUnreachableEndpointReturnsWithinTheBound)
{
    EndpointVariable env(QStringLiteral("http://127.0.0.1:%1/api/notify").arg(closedPort()));
    LogCapture log;
    expectUndeliveredWithinTheBound();
    ASSERT_EQ(log.warnings().size(), 1);
    // The warning is expected to begin with the "SendLine:" prefix.
    EXPECT_TRUE(log.all().startsWith(QLatin1String("SendLine:"))) << log.all().toStdString();
}

TEST(SendLine, AServerThatNeverAnswersIsLeftAfterTheBound)
{
    LocalHttpServer server(LocalHttpServer::Mode::NeverAnswer);
    EndpointVariable env(server.url());
    LogCapture log;
    expectUndeliveredWithinTheBound();
    // The request is recorded in full, so the failure comes from waiting for the answer and not
    // from connecting.
    EXPECT_EQ(server.requests().size(), 1) << "the request reached the server";
    ASSERT_EQ(log.warnings().size(), 1) << log.all().toStdString();
}

TEST(SendLine, AServerThatHangsUpReturnsWithinTheBound)
{
    LocalHttpServer server(LocalHttpServer::Mode::CloseAtOnce);
    EndpointVariable env(server.url());
    LogCapture log;
    expectUndeliveredWithinTheBound();
    EXPECT_GE(server.connections(), 1);
    // Only "at least one warning" is checked here, not an exact count.
    EXPECT_FALSE(log.warnings().isEmpty());
}

TEST(SendLine, WorksFromAThreadWithoutAnEventLoop)
{
    // The server lives on this thread, and qWaitFor runs its events while the worker thread, which
    // has no event loop, waits inside SendLine.
    for (const auto mode : {LocalHttpServer::Mode::Answer, LocalHttpServer::Mode::NeverAnswer}) {
        SCOPED_TRACE(mode == LocalHttpServer::Mode::Answer ? "answering server" : "silent server");
        // The server answers on this thread while the call waits on its own.
        LocalHttpServer server(mode);
        EndpointVariable env(server.url());
        std::atomic<bool> done{false};
        std::atomic<bool> delivered{false};
        std::atomic<qint64> elapsed{0};
        std::thread worker([&] {
            QElapsedTimer clock;
            clock.start();
            delivered = SendLine(kToken, kMessage);
            elapsed = clock.elapsed();
            done = true;
        });
        // The test waits up to three bounds, and join comes after, so a call that never returns
        // would block the test at join.
        const bool returned = QTest::qWaitFor([&] { return done.load(); }, 3 * kSendLineTimeoutMs);
        worker.join();
        EXPECT_TRUE(returned);
        EXPECT_LE(elapsed.load(), kBoundWithSlackMs);
        EXPECT_EQ(delivered.load(), mode == LocalHttpServer::Mode::Answer);
        ASSERT_EQ(server.requests().size(), 1);
        // mid(8) skips "message=", as in the first test.
        EXPECT_EQ(QByteArray::fromPercentEncoding(server.requests().first().body.mid(8)), kMessage.toUtf8());
    }
}

// Four calls are refused: a null token, a token made only of spaces, a null message, and a token
// containing CR LF that would start a new header line. Each refusal logs one warning, which gives
// four in all, and none of them connects.
TEST(SendLine, NothingIsSentWithoutATokenOrAMessage)
{
    LocalHttpServer server(LocalHttpServer::Mode::Answer);
    EndpointVariable env(server.url());
    LogCapture log;
    EXPECT_FALSE(SendLine(QString(), kMessage));
    EXPECT_FALSE(SendLine(QStringLiteral("   "), kMessage));
    EXPECT_FALSE(SendLine(kToken, QString()));
    EXPECT_FALSE(SendLine(QStringLiteral("tok\r\nX-Injected: 1"), kMessage));
    QTest::qWait(50);
    EXPECT_EQ(server.connections(), 0);
    EXPECT_EQ(log.warnings().size(), 4);
}

TEST(SendLine, AnEndpointThatIsNoWebAddressIsLogged)
{
    // The three bad endpoints are text with no scheme, a scheme that is not HTTP, and a scheme
    // with no host.
    for (const char* bad : {"not a url", "ftp://127.0.0.1/notify", "http://"}) {
        SCOPED_TRACE(bad);
        EndpointVariable env(QString::fromLatin1(bad));
        LogCapture log;
        bool delivered = true;
        EXPECT_NO_THROW(delivered = SendLine(kToken, kMessage));
        EXPECT_FALSE(delivered);
        EXPECT_EQ(log.warnings().size(), 1);
    }
}

TEST(SendLine, WorksFromInsideARunningEventLoop)
{
    // The window's thread calls it from an event handler while its own loop runs.
    LocalHttpServer server(LocalHttpServer::Mode::Answer);
    EndpointVariable env(server.url());
    bool done = false;
    bool delivered = false;
    // A zero-delay timer fires inside qWaitFor's event processing. SendLine is therefore called
    // while this thread's loop is already running, and it must still come back delivered.
    QTimer::singleShot(0, [&] {
        delivered = SendLine(kToken, QStringLiteral("from a handler"));
        done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 2 * kSendLineTimeoutMs));
    EXPECT_TRUE(delivered);
    ASSERT_EQ(server.requests().size(), 1);
    // The spaces are expected as %20, not as '+'.
    EXPECT_EQ(server.requests().first().body, "message=from%20a%20handler");
}

TEST(SendLine, AnHttpsEndpointThatSpeaksNoTlsFailsWithinTheBound)
{
    LocalHttpServer server(LocalHttpServer::Mode::PlainAtOnce);
    QString url = server.url();
    // Switching the scheme to https makes the TLS handshake meet the plain reply this server
    // sends, which must end in a single warning within the bound.
    url.replace(QLatin1String("http://"), QLatin1String("https://"));
    EndpointVariable env(url);
    LogCapture log;
    expectUndeliveredWithinTheBound();
    EXPECT_GE(server.connections(), 1);
    EXPECT_EQ(log.warnings().size(), 1) << log.all().toStdString();
}
