#pragma once
// A named connection to one database of a server, and the registry that
// keeps them for the whole run ("DmCfg", "DMdata", ...). Windows never open
// connections of their own; they look them up here.
//
// A connection the server or the network dropped is marked lost; the next
// statement outside a transaction opens it again, once, and carries on.
#include "platform/db/Dialect.h"
#include "platform/db/ServerName.h"
#include "platform/os/Errors.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <memory>

namespace meridox::db {

// The connection went away (server restarted, session ended, network down).
// Whatever the transaction held is gone; the next action connects again.
class ConnectionLostError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// The database file was deleted or moved under the running program (embedded
// engine): what was done since is not in the file anyone will open again.
class DatabaseFileGoneError : public ConnectionLostError {
public:
    using ConnectionLostError::ConnectionLostError;
};

// Another user held what this statement needed for longer than the bound
// (ConnectionLimits::lockWaitMs). Nothing was written; saving again may succeed.
class LockTimeoutError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// The engine refused a change in a transaction that may only read
// (ReadOnlyTransaction); nothing was changed.
class WriteRefusedError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

class Database;
// Raises the failure to open a connection to `what` (a database, a server):
// a password missing or wrong in plain words, a server that cannot be reached
// in the network wording (ConnectionLostError), anything else as it came.
[[noreturn]] void raiseOpenFailure(const Dialect& dialect, const QSqlError& error, const ServerName& server,
                                   const QString& what);
// Raises the error of a failed engine call in the classic wording: a
// ConnectionLostError (the connection is marked lost), a LockTimeoutError, or
// a DatabaseError (a damaged database file named with its file). The text is never empty.
[[noreturn]] void raise(Database& db, const QSqlError& error, const QString& sql);

class Database {
public:
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens (or returns the already open) connection `connectionName` to the
    // database `databaseName` of `server`. Throws DatabaseError naming the
    // server and the database when it cannot be reached or does not exist.
    static Database& open(const QString& connectionName, const ServerName& server, const QString& databaseName);
    static Database& get(const QString& connectionName);
    static bool isOpen(const QString& connectionName);
    static void close(const QString& connectionName);
    static void closeAll();

    // Whether the server holds a database of that name.
    static bool exists(const ServerName& server, const QString& databaseName);
    // Creates an empty database; refuses (throws) when one of that name exists.
    static void create(const ServerName& server, const QString& databaseName);
    // Removes a database (tests and the installer's clean-up only).
    static void drop(const ServerName& server, const QString& databaseName);

    // The bounds of connections opened from now on.
    static const ConnectionLimits& limits();
    static void setLimits(const ConnectionLimits& limits);

    const QString& connectionName() const { return m_connectionName; }
    const QString& databaseName() const { return m_databaseName; }
    const ServerName& server() const { return m_server; }
    const Dialect& dialect() const { return *m_dialect; }
    Engine engine() const { return m_server.engine; }
    // The database as a person finds it: name and file, or name and server.
    QString describe() const { return m_dialect->describeDatabase(m_server, m_databaseName); }
    QSqlDatabase& sql() { return m_sql; }

    // Runs one statement without parameters (DDL, PRAGMA, COMMIT); throws on error.
    void execute(const QString& statement);

    // Transaction depth; see Transaction.
    bool inTransaction() const { return m_transactionDepth > 0; }

    // Whether the connection went away: the engine said so, or the driver
    // closed it on a failure it reported in other words (a drop while rows
    // were still arriving), or the database file went away under it.
    bool isLost() const { return m_lost || (m_sql.isValid() && !m_sql.isOpen()); }
    // Called before every statement: opens a lost connection again, outside a
    // transaction; inside one the work is gone and this throws ConnectionLostError.
    // Outside a transaction it also refuses a database file that was deleted
    // or moved since it was opened (the engine would go on writing into it).
    void ensureOpen();
    // Changes each time the connection is opened again; statements prepared
    // on an earlier one are prepared afresh.
    int generation() const { return m_generation; }

private:
    friend class Transaction;
    friend class ReadOnlyTransaction;
    friend void raise(Database& db, const QSqlError& error, const QString& sql);
    Database(QString connectionName, ServerName server, QString databaseName);
    void connect();
    void begin();
    void markLost();

    QString m_connectionName;
    ServerName m_server;
    QString m_databaseName;
    std::unique_ptr<Dialect> m_dialect;
    QSqlDatabase m_sql;
    QStringList m_retired;  // driver connections given up after a loss, removed with this one
    int m_generation = 0;
    bool m_lost = false;
    int m_transactionDepth = 0;
    bool m_transactionFailed = false;
};

} // namespace meridox::db
