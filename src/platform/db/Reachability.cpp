/*
 * Tests whether a database server answers by connecting a socket and dropping it at once, timing
 * the attempt. A hook set through setEchoFunction replaces the single echo, and the retrying
 * overload repeats it until an answer or -2 comes back.
 */
#include "platform/db/Reachability.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTcpSocket>

namespace meridox::db {

namespace {

EchoFunction& override()
{
    // A function-local static, so the hook exists on first use; while it is empty, the real echo
    // runs.
    static EchoFunction f;
    return f;
}

int elapsedOrNothing(bool answered, const QElapsedTimer& t)
{
    return answered ? static_cast<int>(t.elapsed()) : -1;
}

} // namespace

int echoServer(const ServerName& server, int timeoutMs)
{
    if (override())
        return override()(server, timeoutMs);
    if (server.engine == Engine::SQLite) {
        const QFileInfo dir(server.directory);
        return dir.isDir() && dir.isReadable() ? 0 : -1;
    }
    // A port of 0 or less falls back to PostgreSQL's default 5432.
    const int port = server.port > 0 ? server.port : 5432;
    QElapsedTimer t;
    t.start();
    if (server.host.isEmpty() || server.host.startsWith(u'/')) {
        // libpq's local socket: the folder named as the host, or its default one.
        const QString folder = server.host.isEmpty() ? QStringLiteral("/var/run/postgresql") : server.host;
        QLocalSocket s;
        s.connectToServer(QStringLiteral("%1/.s.PGSQL.%2").arg(folder).arg(port));
        const bool answered = s.waitForConnected(timeoutMs);
        s.abort();
        return elapsedOrNothing(answered, t);
    }
    QTcpSocket s;
    s.connectToHost(server.host, static_cast<quint16>(port));
    const bool answered = s.waitForConnected(timeoutMs);
    s.abort();
    return elapsedOrNothing(answered, t);
}

int echoServer(const ServerName& server, int timeoutMs, int tries)
{
    // With tries of 0 or less the loop never runs and -2 comes back; a -2 from an echo also stops
    // the loop at once.
    int r = -2;
    for (int i = 0; i < tries; ++i) {
        r = echoServer(server, timeoutMs);
        if (r >= 0 || r == -2)
            return r;
    }
    return r;
}

EchoFunction setEchoFunction(EchoFunction f)
{
    EchoFunction previous = std::move(override());
    override() = std::move(f);
    return previous;
}

} // namespace meridox::db
