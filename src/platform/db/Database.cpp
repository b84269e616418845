/*
 * Keeps a process-wide registry of named connections, each Database owning one driver connection
 * and the dialect of its engine. open() reuses a registered entry only when it points at the same
 * server, prefix and database; otherwise it replaces it. get() throws for a name never opened.
 * Statements go through execute(), whose ensureOpen() reopens a lost connection under a fresh
 * driver name outside a transaction and throws inside one. Failures go through raise(), which
 * classifies the driver error, marks the connection lost where needed and throws the matching
 * error type.
 */
#include "platform/db/Database.h"

#include <QSqlQuery>
#include <map>

namespace meridox::db {

namespace {

// A function-local static, so the map exists before the first open() and is destroyed after main
// returns.
std::map<QString, std::unique_ptr<Database>>& registry()
{
    static std::map<QString, std::unique_ptr<Database>> r;
    return r;
}

ConnectionLimits& currentLimits()
{
    static ConnectionLimits l;
    return l;
}

// Names ignore case: "DmCfg" and "DMCFG" both map to "DMCFG" and so to one entry.
QString registryKey(const QString& name) { return name.toUpper(); }

// Two ServerNames with equal descriptions but different prefixes name different databases, so the
// prefix is compared on its own.
bool sameDatabase(const Database& db, const ServerName& server, const QString& databaseName)
{
    return db.databaseName().compare(databaseName, Qt::CaseInsensitive) == 0
        && db.server().describe() == server.describe() && db.server().databasePrefix == server.databasePrefix;
}

} // namespace

Database::Database(QString connectionName, ServerName server, QString databaseName)
    : m_connectionName(std::move(connectionName)), m_server(std::move(server)), m_databaseName(std::move(databaseName)),
      m_dialect(Dialect::create(m_server.engine))
{
}

// Each driver name this object ever used is removed here: the retired ones and the current one.
// The handle is released first, because removeDatabase expects no QSqlDatabase still referring to
// that name.
Database::~Database()
{
    QStringList names = m_retired;
    if (m_sql.isValid()) {
        names << m_sql.connectionName();
        m_sql.close();
    }
    m_sql = QSqlDatabase();
    for (const QString& n : names)
        QSqlDatabase::removeDatabase(n);
}

// Shared by every connection; connect() reads it at each open, so setLimits() affects only
// connections opened or reopened afterwards.
const ConnectionLimits& Database::limits()
{
    return currentLimits();
}

void Database::setLimits(const ConnectionLimits& limits)
{
    currentLimits() = limits;
}

// Opens the driver connection; each new one after a loss gets a name of its
// own, so statements prepared on the old one can never run on it.
void Database::connect()
{
    // For "DmCfg", generation 0 uses "DmCfg" and generation 2 uses "DmCfg#2".
    const QString physical =
        m_generation == 0 ? m_connectionName : m_connectionName + u'#' + QString::number(m_generation);
    QSqlDatabase sql = QSqlDatabase::addDatabase(m_dialect->driverName(), physical);
    // Drops the local handle before removing the name, so a failed open leaves no registered
    // driver connection behind.
    auto giveUp = [&] {
        sql = QSqlDatabase();
        QSqlDatabase::removeDatabase(physical);
    };
    try {
        m_dialect->configure(sql, m_server, m_databaseName, limits());
    } catch (...) {
        giveUp();
        throw;
    }
    if (!sql.open()) {
        const QSqlError e = sql.lastError();
        giveUp();
        raiseOpenFailure(*m_dialect, e, m_server, describe());
    }
    // m_lost is cleared before the preparation statements run, because execute() calls
    // ensureOpen(), and a still-set flag would make it reconnect again.
    m_sql = sql;
    m_lost = false;
    for (const QString& s : m_dialect->prepareConnection())
        execute(s);
}

void Database::ensureOpen()
{
    // Also catches a connection the driver closed without the engine reporting a loss.
    if (!m_lost && isLost())
        markLost();
    if (!m_lost) {
        // The moved-file check runs only between transactions.
        if (m_transactionDepth > 0)
            return;
        const QString gone = m_dialect->goneFile(m_sql, m_server, m_databaseName);
        if (gone.isEmpty())
            return;
        markLost();
        throw DatabaseFileGoneError(gone);
    }
    if (m_transactionDepth > 0)
        throw ConnectionLostError(networkMessage(QStringLiteral("the connection to %1 was lost during this transaction; "
                                                                "nothing of it was saved")
                                                     .arg(describe())));
    // The old driver name is kept in m_retired until the destructor removes it.
    if (m_sql.isValid()) {
        m_retired << m_sql.connectionName();
        m_sql.close();
    }
    m_sql = QSqlDatabase();
    // The generation stays raised when connect() fails, so the next retry takes the next name, for
    // example "DmCfg#3" after "DmCfg#2".
    ++m_generation;
    try {
        connect();
    } catch (...) {
        m_lost = true;  // still away: the next action tries again
        throw;
    }
}

void Database::markLost()
{
    m_lost = true;
    // The open transaction can no longer commit; the flag records that for its owner.
    if (m_transactionDepth > 0)
        m_transactionFailed = true;
}

void Database::begin()
{
    ensureOpen(); // a file gone under the program refuses here, before any retry
    // begin() leaves m_transactionDepth alone, so the retry's ensureOpen() sees depth 0 and
    // reopens the connection instead of throwing.
    try {
        execute(m_dialect->beginTransaction());
    } catch (const ConnectionLostError&) {
        // Nothing had started yet, so starting on a new connection is safe.
        execute(m_dialect->beginTransaction());
    }
}

Database& Database::open(const QString& connectionName, const ServerName& server, const QString& databaseName)
{
    auto& r = registry();
    auto it = r.find(registryKey(connectionName));
    if (it != r.end()) {
        if (sameDatabase(*it->second, server, databaseName))
            return *it->second;
        // Erasing destroys the old Database, which closes its driver connections before the new
        // one opens.
        r.erase(it);
    }
    std::unique_ptr<Database> db(new Database(connectionName, server, databaseName));
    // It connects before inserting, so a failed open leaves no entry under that name.
    db->connect();
    Database& ref = *db;
    r[registryKey(connectionName)] = std::move(db);
    return ref;
}

Database& Database::get(const QString& connectionName)
{
    auto& r = registry();
    auto it = r.find(registryKey(connectionName));
    if (it == r.end())
        throw DatabaseError(QStringLiteral("Connection '%1' is not open").arg(connectionName));
    return *it->second;
}

bool Database::isOpen(const QString& connectionName)
{
    return registry().count(registryKey(connectionName)) > 0;
}

// Erasing an unknown name does nothing; a known one is closed by its destructor.
void Database::close(const QString& connectionName)
{
    registry().erase(registryKey(connectionName));
}

void Database::closeAll()
{
    registry().clear();
}

bool Database::exists(const ServerName& server, const QString& databaseName)
{
    return Dialect::create(server.engine)->databaseExists(server, databaseName);
}

void Database::create(const ServerName& server, const QString& databaseName)
{
    if (exists(server, databaseName))
        throw DatabaseError(QStringLiteral("Database '%1' already exists on %2").arg(databaseName, server.describe()));
    Dialect::create(server.engine)->createDatabase(server, databaseName);
}

void Database::drop(const ServerName& server, const QString& databaseName)
{
    // Connections of this process to it go first.
    auto& r = registry();
    // The connections are erased first, so no open handle of this process holds the database when
    // the dialect removes it.
    for (auto it = r.begin(); it != r.end();) {
        if (sameDatabase(*it->second, server, databaseName))
            it = r.erase(it);
        else
            ++it;
    }
    Dialect::create(server.engine)->dropDatabase(server, databaseName);
}

void Database::execute(const QString& statement)
{
    ensureOpen();
    QSqlQuery q(m_sql);
    if (!q.exec(statement))
        raise(*this, q.lastError(), statement);
}

void raiseOpenFailure(const Dialect& dialect, const QSqlError& error, const ServerName& server, const QString& what)
{
    QString why = error.text().trimmed();
    if (why.isEmpty())
        why = QStringLiteral("the driver gave no reason");
    // With connectSeconds 15, the message becomes "the server did not answer within 15 s (timeout
    // expired ...)".
    if (why.contains(QLatin1String("timeout expired")))
        why = QStringLiteral("the server did not answer within %1 s (%2)")
                  .arg(Database::limits().connectSeconds)
                  .arg(why);
    // A refused login is reported in plain words and is never taken for a network loss.
    if (const QString refused = dialect.loginRefused(error, server); !refused.isEmpty())
        throw DatabaseError(QStringLiteral("Cannot open %1: %2 (%3)").arg(what, refused, why));
    const QString text = QStringLiteral("Cannot open %1: %2").arg(what, why);
    if (dialect.classify(error) == ErrorKind::ConnectionLost)
        throw ConnectionLostError(networkMessage(text));
    throw DatabaseError(text);
}

void raise(Database& db, const QSqlError& error, const QString& sql)
{
    const Dialect& d = db.dialect();
    QString message = d.classicMessage(error, sql);
    ErrorKind kind = d.classify(error);
    // Whatever the driver said (or did not say), a connection it has closed
    // is lost; a statement it refused to send has no text of its own.
    if (kind != ErrorKind::ConnectionLost && db.m_sql.isValid() && !db.m_sql.isOpen()) {
        kind = ErrorKind::ConnectionLost;
        if (error.type() == QSqlError::NoError)
            message = networkMessage(QStringLiteral("the connection to %1 was closed").arg(db.describe()));
        else
            message = networkMessage(message);
    }
    if (kind == ErrorKind::ConnectionLost || kind == ErrorKind::ReadOnly) {
        // The embedded engine's "cannot open" and "read-only" mean a file
        // that went away or cannot be written: say which, naming the file.
        if (const QString gone = d.goneFile(db.m_sql, db.m_server, db.m_databaseName); !gone.isEmpty()) {
            db.markLost();
            throw DatabaseFileGoneError(gone);
        }
        // A ReadOnly kind always ends here. A loss whose file or folder cannot be written is
        // reported as read-only too, not as a dropped connection.
        if (kind == ErrorKind::ReadOnly || d.readOnlyFile(db.m_server, db.m_databaseName))
            throw DatabaseError(readOnlyMessage(db.describe(), message));
    }
    switch (kind) {
    case ErrorKind::ConnectionLost:
        // Marked lost before throwing, so the next statement outside a transaction reconnects and
        // one inside a transaction is refused.
        db.markLost();
        throw ConnectionLostError(message);
    case ErrorKind::LockTimeout:
        throw LockTimeoutError(message);
    case ErrorKind::WriteRefused:
        throw WriteRefusedError(message);
    // The engine's text comes first, then the database's description with its file.
    case ErrorKind::DamagedFile:
        throw DatabaseError(QStringLiteral("%1: %2. The file is not a company database, or it is damaged; "
                                           "restore it from a backup.")
                                .arg(message, db.describe()));
    case ErrorKind::ReadOnly:
    case ErrorKind::Other:
        break;
    }
    throw DatabaseError(message);
}

} // namespace meridox::db
