/*
 * Sends one chat notice over HTTP and keeps the installation's transport and endpoint in two
 * globals under one mutex. sendChat wraps post so that no exception leaves it. post checks the
 * inputs and the endpoint, builds either a JSON push body or a form body, and waits for the reply
 * in a local event loop bounded by a single-shot timer. The endpoint is read again at each send,
 * so a later setChatNotifyEndpoint call or environment value applies to the next notice. SendLine
 * is the form post with the default timeout and no retry key.
 */
#include "platform/chat/SendLine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <QtDebug>

#include <algorithm>
#include <memory>

namespace meridox {

namespace {

// Every setter and getter below takes this lock before touching g_endpoint or g_transport, which
// lets sends on worker threads read settings that start-up writes.
QMutex g_settingsMutex;
QString g_endpoint;                              // guarded by g_settingsMutex
ChatTransport g_transport = ChatTransport::Push; // guarded by g_settingsMutex

// The endpoint without its query and credentials, for the log.
QString endpointForLog(const QUrl& url)
{
    // User info, query and fragment are dropped, so credentials carried in the URL stay out of
    // failure texts.
    return url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

// Kept back from the bound for aborting the request and tearing down the network objects.
constexpr int kTeardownReserveMs = 150;

// A failure with status 0, the value that also stands for no HTTP answer.
ChatAnswer failed(QString text)
{
    return {false, 0, std::move(text)};
}

// A bearer that could not travel in a header as it is.
bool unfitForAHeader(const QString& token)
{
    // Characters below 0x20 and DEL are refused, because they cannot be sent inside a header
    // value.
    return std::any_of(token.begin(), token.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

ChatAnswer post(const ChatSend& send)
{
    QElapsedTimer clock;
    clock.start();
    // The QNetworkAccessManager and QEventLoop below need an application object to run.
    if (!QCoreApplication::instance())
        return failed(QStringLiteral("no application object; the chat notice is not sent"));
    const bool push = send.transport == ChatTransport::Push;
    const QString to = send.to.trimmed();
    // For a push, the channel token authorizes and the group id goes in the body. For a form post,
    // the group's token is itself the bearer.
    const QString bearer = push ? send.channelToken.trimmed() : to;
    if (to.isEmpty())
        return failed(push ? QStringLiteral("the chat group id is empty; the chat notice is not sent")
                           : QStringLiteral("the chat token is empty; the chat notice is not sent"));
    if (bearer.isEmpty())
        return failed(QStringLiteral("the channel access token is empty; the chat notice is not sent"));
    // The retry key also travels in a header, so it gets the same check as the bearer.
    if (unfitForAHeader(bearer) || unfitForAHeader(send.retryKey))
        return failed(QStringLiteral("the chat token holds a control character; the chat notice is not sent"));
    if (send.text.isEmpty())
        return failed(QStringLiteral("the message is empty; the chat notice is not sent"));
    const QString endpoint = chatNotifyEndpoint();
    const QUrl url(endpoint, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return failed(QStringLiteral("the chat endpoint \"%1\" is not an http(s) address; the chat notice is not sent")
                          .arg(endpoint));

    QNetworkRequest request(url);
    QByteArray body;
    if (push) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        const QJsonObject message{{QStringLiteral("type"), QStringLiteral("text")},
                                  {QStringLiteral("text"), send.text}};
        body = QJsonDocument(QJsonObject{{QStringLiteral("to"), to}, {QStringLiteral("messages"), QJsonArray{message}}})
                   .toJson(QJsonDocument::Compact);
    } else {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
        body = "message=" + QUrl::toPercentEncoding(send.text);
    }
    request.setRawHeader("Authorization", "Bearer " + bearer.toUtf8());
    if (!send.retryKey.isEmpty())
        request.setRawHeader("X-Line-Retry-Key", send.retryKey.toUtf8());
    // The token must not follow a redirect to another address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // The reserve and the time already spent on the checks come off the caller's bound. For
    // example, a timeoutMs of 5000 with 3 ms spent leaves 5000 - 150 - 3 = 4847 ms for the reply.
    // The result never drops below 0.
    const int waitMs = int(qMax<qint64>(0, send.timeoutMs - kTeardownReserveMs - clock.elapsed()));

    // Everything lives on this thread and dies before the return: no event loop of the
    // caller is needed, and nothing is left running behind.
    QNetworkAccessManager manager;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    bool timedOut = false;
    std::unique_ptr<QNetworkReply> reply(manager.post(request, body));
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    deadline.start(waitMs);
    // A reply that has already finished would never send another finished signal, so the loop
    // would only end at the deadline.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    deadline.stop();

    const QString where = endpointForLog(url);
    // When the timer fired but the reply finished before this check, the reply's answer is still
    // used.
    if (timedOut && !reply->isFinished()) {
        // abort() emits finished. The link is cut first, so that signal no longer reaches the
        // loop.
        QObject::disconnect(reply.get(), nullptr, &loop, nullptr);
        reply->abort();
        return failed(QStringLiteral("no answer from %1 within %2 ms; the chat notice may not have arrived")
                          .arg(where)
                          .arg(send.timeoutMs));
    }
    // Without an HTTP status, for example after a connection error, toInt() gives 0, and the
    // notice is reported as failed.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // 409: a request with this retry key was accepted before.
    if ((status >= 200 && status <= 299) || (status == 409 && !send.retryKey.isEmpty()))
        return {true, status, {}};
    // At most 300 bytes of the body are kept, and the bearer is masked, so the failure text can be
    // logged.
    QString answer = reply->isReadable() ? QString::fromUtf8(reply->read(300)).simplified() : QString();
    answer.replace(bearer, QStringLiteral("***"));
    const QString http = status != 0 ? QStringLiteral(" (HTTP %1)").arg(status) : QString();
    return {false, status,
            QStringLiteral("the chat notice to %1 failed: %2%3%4")
                .arg(where, reply->errorString(), http, answer.isEmpty() ? QString() : QStringLiteral(": ") + answer)};
}

} // namespace

void setChatTransport(ChatTransport transport)
{
    QMutexLocker lock(&g_settingsMutex);
    g_transport = transport;
}

ChatTransport chatTransport()
{
    QMutexLocker lock(&g_settingsMutex);
    return g_transport;
}

bool chatTransportFromText(const QString& text, ChatTransport& transport)
{
    // Trimmed and lower-cased, so " Form " chooses Form. On false, `transport` is left as it was.
    const QString word = text.trimmed().toLower();
    if (word.isEmpty() || word == QLatin1String("push"))
        transport = ChatTransport::Push;
    else if (word == QLatin1String("form"))
        transport = ChatTransport::Form;
    else
        return false;
    return true;
}

void setChatNotifyEndpoint(const QString& url)
{
    QMutexLocker lock(&g_settingsMutex);
    g_endpoint = url.trimmed();
}

QString chatNotifyEndpoint()
{
    // The environment is read on every call and without the lock, so a value set there overrides
    // the stored one at once.
    const QString fromEnvironment = qEnvironmentVariable(kChatNotifyEndpointVariable).trimmed();
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    QMutexLocker lock(&g_settingsMutex);
    if (!g_endpoint.isEmpty())
        return g_endpoint;
    // g_transport is read here under the lock that was taken above.
    return QString::fromLatin1(g_transport == ChatTransport::Push ? kDefaultChatPushEndpoint
                                                                  : kDefaultChatNotifyEndpoint);
}

ChatAnswer sendChat(const ChatSend& send) noexcept
{
    try {
        return post(send);
    } catch (const std::exception& e) {
        return failed(QStringLiteral("the chat notice failed: %1").arg(QString::fromLocal8Bit(e.what())));
    } catch (...) {
        return failed(QStringLiteral("the chat notice failed"));
    }
}

// No retry key is set, so a 409 answer counts as a failure here.
bool SendLine(const QString& token, const QString& message) noexcept
{
    ChatSend send;
    send.transport = ChatTransport::Form;
    send.to = token;
    send.text = message;
    const ChatAnswer answer = sendChat(send);
    if (!answer.delivered)
        qWarning("SendLine: %s", qPrintable(answer.text));
    return answer.delivered;
}

} // namespace meridox
