#pragma once
// Everything that differs between the embedded engine and PostgreSQL lives
// here: where a server keeps its databases and how they are made, opened and
// removed; column types and text sizes; identities; the catalogue; how a
// transaction starts and how an upgrade locks the database; the server clock;
// how values are bound; and what engine errors mean and how they are worded.
#include "platform/db/ServerName.h"
#include "platform/db/TextMatch.h"

#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QPair>
#include <QVector>
#include <memory>

class QSqlDatabase;
class QSqlQuery;

namespace meridox::db {

enum class ColumnKind { Id, Integer, Double, Text, Memo, Flag, Date, DateTime, Blob };

// What an engine error means for the program, beyond its words.
enum class ErrorKind {
    Other,
    ConnectionLost, // the server or the network went away: the connection is of no further use
    LockTimeout,    // another user held what this statement needed for longer than the bound
    DamagedFile,    // the database file is not a database or is damaged
    WriteRefused,   // a change refused in a transaction that may only read
    ReadOnly,       // the database may not be written (a read-only file or folder)
};

// A condition on typed text and the value its one parameter takes.
struct TextCondition {
    QString sql;
    QVariant value;
};

// The bounds every connection lives by. A person waits at most this long for
// a server or for another user's save; tests shorten them.
struct ConnectionLimits {
    int connectSeconds = 5;            // a server that accepts the connection and never answers
    int lockWaitMs = 10000;            // a row or file another user's save holds
    int idleInTransactionMs = 30000;   // a frozen or dead client's open transaction (PostgreSQL)
    int keepAliveIdleSeconds = 30;     // a peer gone from the network is noticed (PostgreSQL)
};

class Dialect {
public:
    virtual ~Dialect() = default;
    virtual Engine engine() const = 0;
    static std::unique_ptr<Dialect> create(Engine engine);

    // --- Databases of a server ------------------------------------------

    virtual QString driverName() const = 0;
    // The database as a person finds it: its name and its file or server.
    virtual QString describeDatabase(const ServerName& server, const QString& databaseName) const = 0;
    // Points a driver connection at one database, with the limits set. Throws
    // DatabaseError, naming the database, when it plainly cannot be opened.
    virtual void configure(QSqlDatabase& db, const ServerName& server, const QString& databaseName,
                           const ConnectionLimits& limits) const = 0;
    virtual bool databaseExists(const ServerName& server, const QString& databaseName) const = 0;
    // Creates an empty database ready for the installer.
    virtual void createDatabase(const ServerName& server, const QString& databaseName) const = 0;
    virtual void dropDatabase(const ServerName& server, const QString& databaseName) const = 0;
    // Why the file an open connection works on is no longer the database's
    // file: deleted, or moved or replaced, since it was opened (the embedded
    // engine goes on writing into a file nobody will find again). Empty when
    // it is still there, and on a server.
    virtual QString goneFile(const QSqlDatabase& /*db*/, const ServerName& /*server*/,
                             const QString& /*databaseName*/) const
    {
        return {};
    }
    // Whether the database's file or its folder may not be written by this user.
    virtual bool readOnlyFile(const ServerName& /*server*/, const QString& /*databaseName*/) const { return false; }
    // Statements run on every new connection; the last reads the database
    // itself, so a file that is not a database is reported at once.
    virtual QStringList prepareConnection() const = 0;

    // --- Schema ---------------------------------------------------------

    // SQL type for a column of this kind (`size` for Text).
    virtual QString columnType(ColumnKind kind, int size) const = 0;
    // The constraint that keeps a text column within its declared size; an
    // over-long value is refused and the refusal names the table and column.
    QString sizeLimit(const QString& table, const QString& column, int size) const;
    // Whether a column's reference is declared with the column (else added once every table exists).
    virtual bool inlineReferences() const = 0;
    // One query listing the catalogue: rows of Kind ('T' table, 'C' column,
    // 'I' index), TableName and ObjectName, all text; lets a script test it
    // once. With `tables`, only those tables and their columns and indexes.
    virtual QString catalogueSql(const QStringList& tables = {}) const = 0;
    // The stamp a database keeps of the upgrade scripts last brought to it,
    // with the engine's own count of changes to its schema (which any
    // program's CREATE, ALTER or DROP moves on): one row, Kind 'S', the stamp
    // as TableName and the count as ObjectName. Empty when the engine keeps
    // no such count; a start then reads the catalogue itself.
    virtual QString upgradeStampSql() const { return {}; }
    // Stores `stamp`, inside the transaction of an upgrade.
    virtual QString writeUpgradeStamp(qint32 /*stamp*/) const { return {}; }
    // Identity columns continue after explicitly inserted ids.
    virtual QStringList resetIdentity(const QString& table, const QString& idColumn) const = 0;

    // --- Statements -----------------------------------------------------

    virtual QString beginTransaction() const = 0;
    // A transaction in which the engine itself refuses every change (the
    // queries of a printed form): the statements that start it, those that
    // end it (always rolled back, the connection left as it was), and a
    // guard put on the connection in between where statements alone cannot
    // keep a later statement from lifting the refusal.
    virtual QStringList beginReadOnly() const = 0;
    virtual QStringList endReadOnly() const = 0;
    virtual void guardReadOnly(QSqlDatabase& /*db*/, bool /*on*/) const {}
    // Run first in the transaction of a schema upgrade: one upgrade at a time
    // per database, and the catalogue is read only once it is held.
    virtual QStringList lockForUpgrade() const = 0;
    // The id the last INSERT on this connection gave its identity column.
    virtual QString lastIdentitySql() const = 0;
    // Text appended to an INSERT so that it hands back the new identity as
    // New_Id; empty where the driver reports it without a result row.
    virtual QString returningIdentity(const QString& idColumn) const = 0;
    // Text appended to a SELECT that is read to be updated in the same transaction.
    virtual QString forUpdate() const = 0;
    // The query giving the server's clock as Now; empty when the server's clock is this machine's.
    virtual QString serverClockSql() const = 0;
    // A value as the engine stores it.
    virtual QVariant storedValue(const QVariant& value) const = 0;
    // The types of the columns of a result just run: the driver's, or where
    // the engine's driver reports less (the embedded engine reads DOUBLE
    // PRECISION and DATE as text), the columns' declared types.
    virtual QVector<QMetaType::Type> resultTypes(const QSqlQuery& query) const;
    // Rows one INSERT carries when many are written at once.
    virtual int rowsPerInsert() const = 0;
    // Gathers the planner's statistics of a database's own tables (`tables`,
    // as the catalogue lists them), and of nothing else: an account that may
    // create databases but is no superuser cannot analyse the server's shared
    // catalogues, and the server warns once for each.
    virtual QStringList analyseStatements(const QStringList& tables) const = 0;

    // --- Typed text -----------------------------------------------------

    // `expr` matches the typed text (bound as `param`, without its ':') by
    // `match`, without regard to case; "%", "_" and quotes are literal.
    virtual TextCondition matchCondition(const QString& expr, Match match, const QString& param,
                                         const QString& typed) const = 0;
    // An index made for the matches of one text column: a substring index
    // ("contains": the whole table is not read for a text anywhere in a name)
    // or a prefix index (a code from its start, where the engine's own index
    // on the column cannot serve it). The statements that make it on a
    // database holding the table (and keep it up to date as rows are
    // written), and the object the catalogue lists for it: its kind ('T' or
    // 'I') and name; no name when the engine needs no such index.
    virtual QStringList textIndexStatements(Match match, const QString& table, const QString& column,
                                            const QString& idColumn) const = 0;
    virtual QPair<QString, QString> textIndexObject(Match match, const QString& table, const QString& column) const = 0;
    // A statement counting, up to :Cap, the rows whose `column` holds the
    // typed text (the value to bind as :Text comes with it), where a search
    // should know whether a text is common before it picks how to look; no
    // statement where it need not.
    virtual TextCondition substringProbe(const QString& table, const QString& column, const QString& typed) const = 0;
    // The row of `table` whose identity is `idExpr` has the typed text
    // anywhere in `column` (`expr` in the statement), served by its substring
    // index; `common`: the probe found the text in many rows.
    virtual TextCondition substringCondition(const QString& expr, const QString& idExpr, const QString& table,
                                             const QString& column, const QString& param, const QString& typed,
                                             bool common = false) const = 0;

    // --- Errors ---------------------------------------------------------

    virtual ErrorKind classify(const QSqlError& error) const = 0;
    // Why the server would not let this user in, in plain words (a password
    // missing or wrong); empty for any other failure to connect.
    virtual QString loginRefused(const QSqlError& /*error*/, const ServerName& /*server*/) const { return {}; }
    // The engine's error in the classic server wording; never empty.
    virtual QString classicMessage(const QSqlError& error, const QString& sql) const = 0;
};

// The classic server's words for a lock wait that ran out.
QString lockTimeoutMessage();
// The classic server's words for a lost connection, with what happened.
QString networkMessage(const QString& detail);
// The words for a change the engine refused where only reading is allowed;
// the engine's own words follow them.
QString writeRefusedMessage();
// A database that may not be written, named as a person finds it, with the engine's words.
QString readOnlyMessage(const QString& database, const QString& detail);
// The words for a full disk, with the engine's own.
QString diskFullMessage(const QString& detail);

} // namespace meridox::db
