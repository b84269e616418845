#pragma once
// A one-file HTTP server on 127.0.0.1 for the tests: it keeps every request
// it gets and answers as told, so chat notices are tested over the wire.
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <memory>

namespace meridox::test {

struct HttpRequest {
    QByteArray method;
    QByteArray path;
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
};

// A one-file HTTP server for the tests, living on the thread that creates it.
class LocalHttpServer {
public:
    // Answer: a full HTTP answer to each request; NeverAnswer: reads and stays silent;
    // CloseAtOnce: hangs up on accepting; PlainAtOnce: an HTTP answer to the first bytes,
    // whatever they are (a TLS client gets no handshake).
    enum class Mode { Answer, NeverAnswer, CloseAtOnce, PlainAtOnce };

    explicit LocalHttpServer(Mode mode, int status = 200, QByteArray answer = R"({"status":200,"message":"ok"})")
        : m_mode(mode), m_status(status), m_answer(std::move(answer))
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] { acceptAll(); });
        if (!m_server.listen(QHostAddress::LocalHost, 0))
            ADD_FAILURE() << "the test server cannot listen: " << m_server.errorString().toStdString();
    }

    QString url(const char* path = "/api/notify") const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(QLatin1String(path));
    }

    QList<HttpRequest> requests() const
    {
        QMutexLocker lock(&m_mutex);
        return m_requests;
    }
    int connections() const { return m_connections; }

private:
    void acceptAll()
    {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            ++m_connections;
            socket->setParent(&m_server);
            if (m_mode == Mode::CloseAtOnce) {
                socket->abort();
                continue;
            }
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                buffer->append(socket->readAll());
                if (m_mode == Mode::PlainAtOnce) {
                    socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
                    socket->disconnectFromHost();
                    return;
                }
                HttpRequest request;
                if (parse(*buffer, request))
                    answer(socket, request);
            });
        }
    }

    static bool parse(const QByteArray& data, HttpRequest& request)
    {
        const qsizetype end = data.indexOf("\r\n\r\n");
        if (end < 0)
            return false;
        const QList<QByteArray> lines = data.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.path = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                       lines[i].mid(colon + 1).trimmed());
        }
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        if (data.size() - (end + 4) < length)
            return false;
        request.body = data.mid(end + 4, length);
        return true;
    }

    void answer(QTcpSocket* socket, const HttpRequest& request)
    {
        {
            QMutexLocker lock(&m_mutex);
            m_requests.append(request);
        }
        if (m_mode != Mode::Answer)
            return; // reads everything, says nothing
        QByteArray response = "HTTP/1.1 " + QByteArray::number(m_status) + " Test\r\n"
                              "Content-Type: application/json;charset=UTF-8\r\n"
                              "Content-Length: " + QByteArray::number(m_answer.size()) + "\r\n"
                              "Connection: close\r\n\r\n" + m_answer;
        socket->write(response);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    Mode m_mode;
    int m_status;
    QByteArray m_answer;
    mutable QMutex m_mutex;
    QList<HttpRequest> m_requests;
    int m_connections = 0;
};

} // namespace meridox::test
