#include "platform/db/Dialect.h"

#include "platform/db/Database.h"
#include "platform/db/Value.h"
#include "platform/os/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QUuid>
#include <sqlite3.h>

namespace meridox::db {

namespace {

QString statementVerb(const QString& sql)
{
    return sql.trimmed().section(u' ', 0, 0).toUpper();
}

QString failsClause(const QString& sql)
{
    const QString verb = statementVerb(sql);
    return (verb == QLatin1String("UPDATE") ? QStringLiteral("UPDATE") : QStringLiteral("INSERT")) + QStringLiteral(" fails.");
}

QString notNullMessage(const QString& table, const QString& column, const QString& sql)
{
    return QStringLiteral("Cannot insert the value NULL into column '%1', table '%2'; column does not allow nulls. %3")
        .arg(column, table, failsClause(sql));
}

QString duplicateMessage(const QString& table, const QString& index)
{
    return QStringLiteral("Cannot insert duplicate key row in object '%1' with unique index '%2'.").arg(table, index);
}

QString referenceMessage(const QString& sql, const QString& constraint, const QString& table)
{
    if (statementVerb(sql) == QLatin1String("DELETE"))
        return QStringLiteral("DELETE statement conflicted with COLUMN REFERENCE constraint '%1'. "
                              "The conflict occurred in table '%2'.")
            .arg(constraint, table);
    return QStringLiteral("%1 statement conflicted with COLUMN FOREIGN KEY constraint '%2'. "
                          "The conflict occurred in table '%3'.")
        .arg(statementVerb(sql), constraint, table);
}

// The size constraint's name carries what the refusal must say: "PoHd.Reference max 50".
const QRegularExpression& sizeLimitName()
{
    static const QRegularExpression name(QStringLiteral("(\\w+)\\.(\\w+) max (\\d+)"));
    return name;
}

QString truncationMessage(const QString& table, const QString& column, const QString& size)
{
    return QStringLiteral("String or binary data would be truncated in table '%1', column '%2'. "
                          "The column holds at most %3 characters.")
        .arg(table, column, size);
}

// The rest of the engine's words, or a text that still says what failed.
QString plainMessage(const QSqlError& error, const QString& sql)
{
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    if (text.isEmpty())
        text = QStringLiteral("The database engine reported an error without a text (code '%1') in: %2")
                   .arg(error.nativeErrorCode(), sql.simplified().left(120));
    return text;
}

// " AND column IN ('a', 'b')" for table names from the schema declaration
// (never typed), in lower case; nothing when no table is named.
QString onlyTables(const QString& column, const QStringList& tables)
{
    if (tables.isEmpty())
        return {};
    QStringList quoted;
    for (QString t : tables)
        quoted << u'\'' + t.replace(u'\'', QStringLiteral("''")).toLower() + u'\'';
    return QStringLiteral(" AND %1 IN (%2)").arg(column, quoted.join(u','));
}

// The names of the objects that serve contains matches on one column.
QString ftsName(const QString& table, const QString& column)
{
    return QStringLiteral("fts_%1_%2").arg(table, column).toLower();
}

QString indexName(Match match, const QString& table, const QString& column)
{
    return QStringLiteral("ix_%1_%2_%3")
        .arg(table, column, match == Match::Prefix ? QStringLiteral("prefix") : QStringLiteral("trgm"))
        .toLower();
}

// Typed text as one quoted FTS phrase: FTS syntax in it is the characters themselves.
QString ftsPhrase(const QString& typed)
{
    QString phrase = typed;
    phrase.replace(u'"', QStringLiteral("\"\""));
    return u'"' + phrase + u'"';
}

// --- Embedded engine ------------------------------------------------------

QString sqliteFile(const ServerName& server, const QString& databaseName)
{
    return QDir(server.directory).filePath(server.databasePrefix + databaseName + QStringLiteral(".db"));
}

// A column's declared type on the embedded engine, where it has one (an
// expression has none and keeps what the driver saw).
QMetaType::Type declaredType(const QString& declared, QMetaType::Type seen)
{
    const QString t = declared.toUpper();
    if (t.isEmpty())
        return seen;
    if (t.contains(QLatin1String("DATETIME")) || t.contains(QLatin1String("TIMESTAMP")))
        return QMetaType::QDateTime;
    if (t.contains(QLatin1String("DATE")))
        return QMetaType::QDate;
    if (t.contains(QLatin1String("INT")))
        return QMetaType::LongLong;
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("TEXT")) || t.contains(QLatin1String("CLOB")))
        return QMetaType::QString;
    if (t.contains(QLatin1String("BLOB")))
        return QMetaType::QByteArray;
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) || t.contains(QLatin1String("DOUB"))
        || t.contains(QLatin1String("NUM")) || t.contains(QLatin1String("DEC")) || t.contains(QLatin1String("MONEY")))
        return QMetaType::Double;
    return seen;
}

// The authorizer of a read-only transaction: reading, functions and
// recursive WITH; everything else (writes, PRAGMA, ATTACH, transaction
// control) is refused when the statement is prepared.
int onlyReads(void*, int action, const char*, const char*, const char*, const char*)
{
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE: return SQLITE_OK;
    default: return SQLITE_DENY;
    }
}

// Makes the folder and any missing folder above it, each new one readable by
// its owner only; folders already there are left as they are.
bool makeOwnerOnlyFolder(const QString& folder)
{
    QStringList missing;
    for (QString f = QDir::cleanPath(QDir(folder).absolutePath()); !QFileInfo::exists(f);
         f = QFileInfo(f).absolutePath()) {
        missing.prepend(f);
        if (QFileInfo(f).absolutePath() == f)
            break;
    }
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    for (const QString& f : missing)
        if (!QDir().mkdir(f, owner) && !QFileInfo(f).isDir())
            return false;
    return QFileInfo(folder).isDir();
}

class SqliteDialect final : public Dialect {
public:
    Engine engine() const override { return Engine::SQLite; }

    QString driverName() const override { return QStringLiteral("QSQLITE"); }
    QString describeDatabase(const ServerName& server, const QString& databaseName) const override
    {
        return QStringLiteral("database '%1' (file %2)").arg(databaseName, sqliteFile(server, databaseName));
    }
    void configure(QSqlDatabase& db, const ServerName& server, const QString& databaseName,
                   const ConnectionLimits& limits) const override
    {
        const QFileInfo dir(server.directory);
        if (!dir.isDir())
            throw DatabaseError(
                QStringLiteral("Cannot open the database folder %1: it does not exist or is not a folder "
                               "(file %2)")
                    .arg(server.directory, QDir::toNativeSeparators(sqliteFile(server, databaseName))));
        if (!dir.isReadable() || !dir.isExecutable())
            throw DatabaseError(QStringLiteral("Cannot open the database folder %1: permission denied (file %2)")
                                    .arg(server.directory, QDir::toNativeSeparators(sqliteFile(server, databaseName))));
        const QFileInfo file(sqliteFile(server, databaseName));
        if (!file.exists())
            throw DatabaseError(QStringLiteral("Database '%1' does not exist on %2 (file %3)")
                                    .arg(databaseName, server.directory, QDir::toNativeSeparators(file.filePath())));
        // The engine would take an empty file for a new database and fail later on a missing table.
        if (file.size() == 0)
            throw DatabaseError(QStringLiteral("Cannot open %1: the file is empty. It is not a company database; "
                                               "restore it from a backup or make it again.")
                                    .arg(describeDatabase(server, databaseName)));
        db.setDatabaseName(file.filePath());
        // Savers queue for the write lock this long before giving up.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(limits.lockWaitMs));
    }
    bool databaseExists(const ServerName& server, const QString& databaseName) const override
    {
        return QFileInfo::exists(sqliteFile(server, databaseName));
    }
    // The engine itself knows whether the file it holds open was unlinked,
    // renamed or replaced since it opened it.
    QString goneFile(const QSqlDatabase& db, const ServerName& server, const QString& databaseName) const override
    {
        if (!db.isValid() || !db.isOpen())
            return {};
        const QVariant h = db.driver()->handle();
        if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
            return {};
        sqlite3* handle = *static_cast<sqlite3* const*>(h.constData());
        int moved = 0;
        if (!handle || sqlite3_file_control(handle, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK || !moved)
            return {};
        return QStringLiteral("Database file missing: the file %1 of database '%2' was deleted or moved while the "
                              "program was running. Nothing was written. Put the data folder back (or restore it "
                              "from a backup) and try again.")
            .arg(QDir::toNativeSeparators(sqliteFile(server, databaseName)), databaseName);
    }
    bool readOnlyFile(const ServerName& server, const QString& databaseName) const override
    {
        const QFileInfo file(sqliteFile(server, databaseName));
        return file.exists() && (!file.isWritable() || !QFileInfo(file.absolutePath()).isWritable());
    }
    void createDatabase(const ServerName& server, const QString& databaseName) const override
    {
        // A company's data are for its owner alone: the folders made here are
        // the owner's only, and so is the file, made before the engine opens
        // it (the engine gives its -wal, -shm and journal files the
        // permissions of the database file).
        if (!makeOwnerOnlyFolder(server.directory))
            throw DatabaseError(QStringLiteral("Cannot create the database folder %1").arg(server.directory));
        QFile file(sqliteFile(server, databaseName));
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            throw DatabaseError(QStringLiteral("Cannot create database '%1' in %2: %3")
                                    .arg(databaseName, server.directory, file.errorString()));
        file.close();
        const QString name = QStringLiteral("create-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(driverName(), name);
            db.setDatabaseName(sqliteFile(server, databaseName));
            if (!db.open())
                throw DatabaseError(QStringLiteral("Cannot create database '%1' in %2: %3")
                                        .arg(databaseName, server.directory, db.lastError().text()));
            // Readers never wait for a writer.
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL")))
                throw DatabaseError(q.lastError().text());
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    void dropDatabase(const ServerName& server, const QString& databaseName) const override
    {
        const QString f = sqliteFile(server, databaseName);
        QFile::remove(f);
        QFile::remove(f + QStringLiteral("-wal"));
        QFile::remove(f + QStringLiteral("-shm"));
    }
    QStringList prepareConnection() const override
    {
        return {QStringLiteral("PRAGMA foreign_keys=ON"), QStringLiteral("PRAGMA synchronous=NORMAL"),
                QStringLiteral("SELECT COUNT(*) FROM sqlite_master")};
    }

    QString columnType(ColumnKind kind, int size) const override
    {
        switch (kind) {
        case ColumnKind::Id: return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
        case ColumnKind::Integer: return QStringLiteral("INTEGER");
        case ColumnKind::Double: return QStringLiteral("DOUBLE PRECISION");
        case ColumnKind::Text: return QStringLiteral("VARCHAR(%1) COLLATE NOCASE").arg(size > 0 ? size : 255);
        case ColumnKind::Memo: return QStringLiteral("TEXT COLLATE NOCASE");
        case ColumnKind::Flag: return QStringLiteral("VARCHAR(1) COLLATE NOCASE");
        case ColumnKind::Date: return QStringLiteral("DATE");
        case ColumnKind::DateTime: return QStringLiteral("DATETIME");
        case ColumnKind::Blob: return QStringLiteral("BLOB");
        }
        return {};
    }
    bool inlineReferences() const override { return true; }
    QString catalogueSql(const QStringList& tables) const override
    {
        const auto only = [&](const char* column) {
            return onlyTables(QStringLiteral("lower(%1)").arg(QLatin1String(column)), tables);
        };
        return QStringLiteral("SELECT 'T' AS Kind, name AS TableName, name AS ObjectName FROM sqlite_master "
                              "WHERE type = 'table'%1 "
                              "UNION ALL SELECT 'C', m.name, p.name FROM sqlite_master m, pragma_table_info(m.name) p "
                              "WHERE m.type = 'table'%2 "
                              "UNION ALL SELECT 'I', tbl_name, name FROM sqlite_master WHERE type = 'index'%3")
            .arg(only("name"), only("m.name"), only("tbl_name"));
    }
    // The file header's user version holds the stamp; its schema cookie is
    // the count of schema changes. Reading both costs no table access.
    QString upgradeStampSql() const override
    {
        return QStringLiteral("SELECT 'S' AS Kind, CAST(u.user_version AS TEXT) AS TableName, "
                              "CAST(s.schema_version AS TEXT) AS ObjectName "
                              "FROM pragma_user_version u, pragma_schema_version s");
    }
    QString writeUpgradeStamp(qint32 stamp) const override
    {
        return QStringLiteral("PRAGMA user_version = %1").arg(stamp);
    }
    QStringList resetIdentity(const QString&, const QString&) const override { return {}; }

    // IMMEDIATE takes the write lock at once, so two savers queue instead of
    // both reading and one failing at its first write.
    QString beginTransaction() const override { return QStringLiteral("BEGIN IMMEDIATE"); }
    // query_only makes the engine refuse every change; the authorizer keeps a
    // form's own statement from switching it off (or attaching another file)
    // before the next one writes, and the transaction gives every query one
    // view of the data.
    QStringList beginReadOnly() const override
    {
        return {QStringLiteral("PRAGMA query_only = ON"), QStringLiteral("BEGIN")};
    }
    QStringList endReadOnly() const override
    {
        return {QStringLiteral("ROLLBACK"), QStringLiteral("PRAGMA query_only = OFF")};
    }
    void guardReadOnly(QSqlDatabase& db, bool on) const override
    {
        const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
        if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
            throw DatabaseError(QStringLiteral("The connection to the database cannot be limited to reading"));
        sqlite3* handle = *static_cast<sqlite3* const*>(h.constData());
        if (sqlite3_set_authorizer(handle, on ? onlyReads : nullptr, nullptr) != SQLITE_OK)
            throw DatabaseError(QStringLiteral("The connection to the database cannot be limited to reading"));
    }
    // The write lock of BEGIN IMMEDIATE already keeps every other upgrade out.
    QStringList lockForUpgrade() const override { return {}; }
    QString lastIdentitySql() const override { return QStringLiteral("SELECT last_insert_rowid() AS New_Id"); }
    QString returningIdentity(const QString&) const override { return {}; }
    QString forUpdate() const override { return {}; }
    QString serverClockSql() const override { return {}; }
    // Dates as "yyyy-MM-dd" and date-times as "yyyy-MM-dd HH:mm:ss.zzz", so text comparison orders them.
    QVariant storedValue(const QVariant& v) const override { return toSqlValue(v); }

    QVector<QMetaType::Type> resultTypes(const QSqlQuery& query) const override
    {
        QVector<QMetaType::Type> types = Dialect::resultTypes(query);
        const QVariant h = query.result() ? query.result()->handle() : QVariant();
        if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3_stmt*") != 0)
            return types;
        sqlite3_stmt* stmt = *static_cast<sqlite3_stmt* const*>(h.constData());
        for (int c = 0; c < types.size(); ++c)
            types[c] = declaredType(QString::fromUtf8(sqlite3_column_decltype(stmt, c)), types[c]);
        return types;
    }
    // No round trip to save, and the driver binds many parameters of one statement slowly.
    int rowsPerInsert() const override { return 1; }
    // The file holds the company's tables only.
    QStringList analyseStatements(const QStringList&) const override { return {QStringLiteral("ANALYZE")}; }

    TextCondition matchCondition(const QString& expr, Match match, const QString& param,
                                 const QString& typed) const override
    {
        // LIKE ignores case for Latin letters (Thai has none); a prefix on a
        // NOCASE column is served by the column's index.
        return {QStringLiteral("%1 LIKE :%2 ESCAPE '\\'").arg(expr, param), likePattern(typed, match)};
    }
    // An FTS5 table of trigrams over the column, kept by triggers; any text of
    // three characters or more is found through it. A prefix needs nothing:
    // the column's own NOCASE index serves LIKE 'ABC%'.
    QStringList textIndexStatements(Match match, const QString& table, const QString& column,
                                    const QString& idColumn) const override
    {
        if (match != Match::Contains)
            return {};
        const QString fts = ftsName(table, column);
        return {
            QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(%2, content='%3', content_rowid='%4', "
                           "tokenize='trigram')")
                .arg(fts, column, table, idColumn),
            QStringLiteral("CREATE TRIGGER %1_ai AFTER INSERT ON %2 BEGIN "
                           "INSERT INTO %1 (rowid, %3) VALUES (new.%4, new.%3); END")
                .arg(fts, table, column, idColumn),
            QStringLiteral("CREATE TRIGGER %1_ad AFTER DELETE ON %2 BEGIN "
                           "INSERT INTO %1 (%1, rowid, %3) VALUES ('delete', old.%4, old.%3); END")
                .arg(fts, table, column, idColumn),
            QStringLiteral("CREATE TRIGGER %1_au AFTER UPDATE OF %3, %4 ON %2 BEGIN "
                           "INSERT INTO %1 (%1, rowid, %3) VALUES ('delete', old.%4, old.%3); "
                           "INSERT INTO %1 (rowid, %3) VALUES (new.%4, new.%3); END")
                .arg(fts, table, column, idColumn),
            QStringLiteral("INSERT INTO %1 (%1) VALUES ('rebuild')").arg(fts),
        };
    }
    QPair<QString, QString> textIndexObject(Match match, const QString& table, const QString& column) const override
    {
        if (match != Match::Contains)
            return {};
        return {QStringLiteral("T"), ftsName(table, column)};
    }
    // The trigram table lists matches in row order and can stop at the cap.
    TextCondition substringProbe(const QString& table, const QString& column, const QString& typed) const override
    {
        if (typed.size() < 3)
            return {};
        const QString fts = ftsName(table, column);
        return {QStringLiteral("SELECT COUNT(*) AS N FROM (SELECT rowid FROM %1 WHERE %1 MATCH :Text LIMIT :Cap) m")
                    .arg(fts),
                ftsPhrase(typed)};
    }
    TextCondition substringCondition(const QString& expr, const QString& idExpr, const QString& table,
                                     const QString& column, const QString& param, const QString& typed,
                                     bool common) const override
    {
        // A trigram needs three characters; a shorter text is looked for in
        // the column itself, and so is a common one: the rows are read in
        // the list's order, and the first screen of them is soon found.
        if (typed.size() < 3 || common)
            return matchCondition(expr, Match::Contains, param, typed);
        return {QStringLiteral("%1 IN (SELECT rowid FROM %2 WHERE %2 MATCH :%3)")
                    .arg(idExpr, ftsName(table, column), param),
                ftsPhrase(typed)};
    }

    ErrorKind classify(const QSqlError& error) const override
    {
        const int code = error.nativeErrorCode().toInt() & 0xff;
        const QString text = error.databaseText();
        // 23: refused by the guard of a transaction that may only read.
        if (code == 23)
            return ErrorKind::WriteRefused;
        if (code == 5 || code == 6 || text.contains(QLatin1String("database is locked"))
            || text.contains(QLatin1String("database table is locked")))
            return ErrorKind::LockTimeout;
        if (code == 26 || code == 11 || text.contains(QLatin1String("file is not a database"))
            || text.contains(QLatin1String("disk image is malformed")))
            return ErrorKind::DamagedFile;
        if (code == 8 || text.contains(QLatin1String("readonly database")))
            return ErrorKind::ReadOnly;
        // The folder went away (a network share): the file is opened afresh next time.
        if (code == 10 || code == 14 || text.contains(QLatin1String("disk I/O error"))
            || text.contains(QLatin1String("unable to open database")))
            return ErrorKind::ConnectionLost;
        return ErrorKind::Other;
    }

    QString classicMessage(const QSqlError& error, const QString& sql) const override
    {
        const QString text = plainMessage(error, sql);
        static const QRegularExpression notNull(QStringLiteral("NOT NULL constraint failed: (\\w+)\\.(\\w+)"));
        static const QRegularExpression unique(QStringLiteral("UNIQUE constraint failed: (\\w+)\\.([\\w., ]+)"));
        if (auto m = notNull.match(text); m.hasMatch())
            return notNullMessage(m.captured(1), m.captured(2), sql);
        if (auto m = unique.match(text); m.hasMatch())
            return duplicateMessage(m.captured(1), m.captured(2));
        if (text.contains(QLatin1String("FOREIGN KEY constraint failed"))) {
            static const QRegularExpression table(QStringLiteral("(?:FROM|INTO|UPDATE)\\s+(\\w+)"),
                                                  QRegularExpression::CaseInsensitiveOption);
            return referenceMessage(sql, QStringLiteral("FOREIGN KEY"), table.match(sql).captured(1));
        }
        if (text.contains(QLatin1String("CHECK constraint failed")))
            if (auto m = sizeLimitName().match(text); m.hasMatch())
                return truncationMessage(m.captured(1), m.captured(2), m.captured(3));
        if ((error.nativeErrorCode().toInt() & 0xff) == 13 || text.contains(QLatin1String("database or disk is full")))
            return diskFullMessage(text);
        switch (classify(error)) {
        case ErrorKind::LockTimeout: return lockTimeoutMessage();
        case ErrorKind::ConnectionLost: return networkMessage(text);
        case ErrorKind::WriteRefused: return writeRefusedMessage() + u' ' + text;
        default: return text;
        }
    }
};

// --- PostgreSQL -----------------------------------------------------------

QString pgName(const ServerName& server, const QString& databaseName)
{
    return (server.databasePrefix + databaseName).toLower();
}

QString quotedPgName(const QString& name)
{
    QString n = name;
    n.replace(u'"', QStringLiteral("\"\""));
    return u'"' + n.toLower() + u'"';
}

// libpq bounds each address of a host on its own: a name that resolves to two
// addresses would keep a person waiting twice the bound.
int perAddressConnectSeconds(const ServerName& server, int total)
{
    int addresses = 1;
    const QString host = server.host;
    if (!host.isEmpty() && !host.startsWith(u'/') && !host.contains(u','))
        addresses = std::max<int>(1, static_cast<int>(QHostInfo::fromName(host).addresses().size()));
    else if (host.contains(u','))
        addresses = static_cast<int>(host.count(u',')) + 1;
    return std::max(2, total / addresses);  // libpq treats anything below 2 as 2
}

class PostgresDialect final : public Dialect {
public:
    Engine engine() const override { return Engine::PostgreSQL; }

    QString driverName() const override { return QStringLiteral("QPSQL"); }
    QString describeDatabase(const ServerName& server, const QString& databaseName) const override
    {
        return QStringLiteral("database '%1' on %2").arg(databaseName, server.describe());
    }
    void configure(QSqlDatabase& db, const ServerName& server, const QString& databaseName,
                   const ConnectionLimits& limits) const override
    {
        db.setDatabaseName(pgName(server, databaseName));
        if (!server.host.isEmpty())
            db.setHostName(server.host);
        if (server.port)
            db.setPort(server.port);
        db.setUserName(server.user);
        if (!server.password.isEmpty())
            db.setPassword(server.password);
        // The session's own bounds: a save waits for another user's lock at
        // most lockWaitMs, and a transaction left idle (a frozen or dead
        // client) is ended by the server, releasing its locks.
        const QString session = QStringLiteral("-c client_min_messages=warning -c lock_timeout=%1 "
                                               "-c idle_in_transaction_session_timeout=%2")
                                    .arg(limits.lockWaitMs)
                                    .arg(limits.idleInTransactionMs);
        QMap<QString, QString> opts{
            {QStringLiteral("connect_timeout"),
             QString::number(perAddressConnectSeconds(server, limits.connectSeconds))},
            {QStringLiteral("keepalives"), QStringLiteral("1")},
            {QStringLiteral("keepalives_idle"), QString::number(limits.keepAliveIdleSeconds)},
            {QStringLiteral("keepalives_interval"), QStringLiteral("10")},
            {QStringLiteral("keepalives_count"), QStringLiteral("3")},
            {QStringLiteral("application_name"), QStringLiteral("meridox")},
        };
        // What the server name says itself wins, except that session options add up.
        for (auto it = server.options.begin(); it != server.options.end(); ++it)
            opts.insert(it.key(), it.value());
        opts.insert(QStringLiteral("options"),
                    u'\'' + session + (server.options.contains(QStringLiteral("options"))
                                           ? u' ' + server.options.value(QStringLiteral("options"))
                                           : QString()) + u'\'');
        QStringList list;
        for (auto it = opts.begin(); it != opts.end(); ++it)
            list << it.key() + u'=' + it.value();
        db.setConnectOptions(list.join(u';'));
    }
    bool databaseExists(const ServerName& server, const QString& databaseName) const override
    {
        Maintenance m(*this, server);
        QSqlQuery q(m.db());
        q.prepare(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"));
        q.addBindValue(pgName(server, databaseName));
        if (!q.exec())
            throw DatabaseError(plainMessage(q.lastError(), q.lastQuery()));
        return q.next();
    }
    void createDatabase(const ServerName& server, const QString& databaseName) const override
    {
        {
            Maintenance m(*this, server);
            QSqlQuery q(m.db());
            if (!q.exec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0")
                            .arg(quotedPgName(pgName(server, databaseName)))))
                throw DatabaseError(QStringLiteral("Cannot create database '%1' on %2: %3")
                                        .arg(databaseName, server.describe(), plainMessage(q.lastError(), q.lastQuery())));
        }
        Maintenance m(*this, server, pgName(server, databaseName));
        QSqlQuery q(m.db());
        // Text compared without regard to case, as on the classic server.
        if (!q.exec(QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext")))
            throw DatabaseError(plainMessage(q.lastError(), q.lastQuery()));
        // Trigrams, for the indexes that serve "contains" matches.
        if (!q.exec(QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm")))
            throw DatabaseError(plainMessage(q.lastError(), q.lastQuery()));
    }
    void dropDatabase(const ServerName& server, const QString& databaseName) const override
    {
        Maintenance m(*this, server);
        QSqlQuery q(m.db());
        if (!q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(quotedPgName(pgName(server, databaseName)))))
            throw DatabaseError(plainMessage(q.lastError(), q.lastQuery()));
    }
    // Everything a session needs is set in its connection options.
    QStringList prepareConnection() const override { return {}; }

    QString columnType(ColumnKind kind, int) const override
    {
        switch (kind) {
        case ColumnKind::Id: return QStringLiteral("INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
        case ColumnKind::Integer: return QStringLiteral("INTEGER");
        case ColumnKind::Double: return QStringLiteral("DOUBLE PRECISION");
        // citext: codes typed in any case find their row, as on the classic
        // server; the declared size is held by the size constraint.
        case ColumnKind::Text:
        case ColumnKind::Memo:
        case ColumnKind::Flag: return QStringLiteral("CITEXT");
        case ColumnKind::Date: return QStringLiteral("DATE");
        case ColumnKind::DateTime: return QStringLiteral("TIMESTAMP");
        case ColumnKind::Blob: return QStringLiteral("BYTEA");
        }
        return {};
    }
    bool inlineReferences() const override { return false; }
    QString catalogueSql(const QStringList& tables) const override
    {
        return QStringLiteral(
                   "SELECT 'T' AS Kind, c.relname::text AS TableName, c.relname::text AS ObjectName FROM pg_class c "
                   "JOIN pg_namespace n ON n.oid = c.relnamespace "
                   "WHERE n.nspname = current_schema() AND c.relkind = 'r'%1 "
                   "UNION ALL SELECT 'C', c.relname::text, a.attname::text FROM pg_attribute a "
                   "JOIN pg_class c ON c.oid = a.attrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
                   "WHERE n.nspname = current_schema() AND c.relkind = 'r' AND a.attnum > 0 AND NOT a.attisdropped%1 "
                   "UNION ALL SELECT 'I', tablename::text, indexname::text FROM pg_indexes "
                   "WHERE schemaname = current_schema()%2")
            .arg(onlyTables(QStringLiteral("c.relname"), tables), onlyTables(QStringLiteral("tablename"), tables));
    }
    QStringList resetIdentity(const QString& table, const QString& idColumn) const override
    {
        return {QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), COALESCE((SELECT MAX(%2) FROM %1), 0) + 1, false)")
                    .arg(table.toLower(), idColumn.toLower())};
    }

    QString beginTransaction() const override { return QStringLiteral("BEGIN"); }
    // No statement can make a read-only transaction read-write once it has run a query.
    QStringList beginReadOnly() const override { return {QStringLiteral("BEGIN READ ONLY")}; }
    QStringList endReadOnly() const override { return {QStringLiteral("ROLLBACK")}; }
    // Advisory locks belong to one database, so one key serves them all; the
    // lock goes with the transaction.
    QStringList lockForUpgrade() const override { return {QStringLiteral("SELECT pg_advisory_xact_lock(7464221)")}; }
    QString lastIdentitySql() const override { return QStringLiteral("SELECT lastval() AS New_Id"); }
    QString returningIdentity(const QString& idColumn) const override
    {
        return QStringLiteral(" RETURNING %1 AS New_Id").arg(idColumn);
    }
    QString forUpdate() const override { return QStringLiteral(" FOR UPDATE"); }
    QString serverClockSql() const override { return QStringLiteral("SELECT localtimestamp AS Now"); }
    QVariant storedValue(const QVariant& v) const override { return v; }
    // One round trip for many rows.
    int rowsPerInsert() const override { return 400; }
    QStringList analyseStatements(const QStringList& tables) const override
    {
        if (tables.isEmpty())
            return {};
        QStringList quoted;
        for (const QString& t : tables)
            quoted << quotedPgName(t);
        return {QStringLiteral("ANALYZE ") + quoted.join(QStringLiteral(", "))};
    }

    // A prefix is matched on the lower-cased text, which a prefix index serves.
    TextCondition matchCondition(const QString& expr, Match match, const QString& param,
                                 const QString& typed) const override
    {
        if (match == Match::Prefix)
            return {QStringLiteral("lower(%1::text) LIKE :%2 ESCAPE '\\'").arg(expr, param),
                    likePattern(typed.toLower(), match)};
        return {QStringLiteral("%1 ILIKE :%2 ESCAPE '\\'").arg(expr, param), likePattern(typed, match)};
    }
    // Contains: a trigram index over the column's text (pg_trgm), which serves
    // ILIKE. Prefix: the lower-cased text in byte order (text_pattern_ops),
    // which serves LIKE 'abc%' whatever the database's collation.
    QStringList textIndexStatements(Match match, const QString& table, const QString& column,
                                    const QString&) const override
    {
        if (match == Match::Prefix)
            return {QStringLiteral("CREATE INDEX %1 ON %2 (lower(%3::text) text_pattern_ops)")
                        .arg(indexName(match, table, column), table, column)};
        return {QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm"),
                QStringLiteral("CREATE INDEX %1 ON %2 USING gin ((%3::text) gin_trgm_ops)")
                    .arg(indexName(match, table, column), table, column)};
    }
    QPair<QString, QString> textIndexObject(Match match, const QString& table, const QString& column) const override
    {
        return {QStringLiteral("I"), indexName(match, table, column)};
    }
    TextCondition substringProbe(const QString&, const QString&, const QString&) const override { return {}; }
    TextCondition substringCondition(const QString& expr, const QString&, const QString&, const QString&,
                                     const QString& param, const QString& typed, bool) const override
    {
        return {QStringLiteral("%1::text ILIKE :%2 ESCAPE '\\'").arg(expr, param), likePattern(typed, Match::Contains)};
    }

    ErrorKind classify(const QSqlError& error) const override
    {
        const QString state = error.nativeErrorCode();
        const QString text = error.databaseText() + u' ' + error.driverText();
        // 55P03 lock wait ran out; 40P01 chosen as a deadlock victim; 40001 a concurrent update.
        if (state == QLatin1String("55P03") || state == QLatin1String("40P01") || state == QLatin1String("40001"))
            return ErrorKind::LockTimeout;
        if (state == QLatin1String("25006")) // a change in a read-only transaction
            return ErrorKind::WriteRefused;
        // 25P03 and 57P05: the server ended an idle session; 57P0x: shut down or terminated.
        if (state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P"))
            || state == QLatin1String("25P03") || error.type() == QSqlError::ConnectionError
            || text.contains(QLatin1String("server closed the connection"))
            || text.contains(QLatin1String("no connection to the server"))
            || text.contains(QLatin1String("terminating connection")) || text.contains(QLatin1String("could not connect"))
            || text.contains(QLatin1String("Connection refused")) || text.contains(QLatin1String("timeout expired"))
            || text.contains(QLatin1String("could not translate host name"))
            || text.contains(QLatin1String("could not send data")) || text.contains(QLatin1String("could not receive data")))
            return ErrorKind::ConnectionLost;
        return ErrorKind::Other;
    }

    // libpq asks for the password itself (its password file, PGPASSWORD);
    // the driver reports a missing one as a failed connection.
    QString loginRefused(const QSqlError& error, const ServerName& server) const override
    {
        const QString text = error.databaseText() + u' ' + error.driverText();
        const QString where = QStringLiteral("put the password of user '%1' in the password file (.pgpass), in "
                                             "PGPASSWORD, or in the server address of Server.Dat")
                                  .arg(server.user);
        if (text.contains(QLatin1String("no password supplied")))
            return QStringLiteral("Password missing: the server asks for a password and none was given; %1").arg(where);
        if (text.contains(QLatin1String("password authentication failed")))
            return QStringLiteral("Wrong password: the server refused the password given; %1").arg(where);
        return {};
    }

    QString classicMessage(const QSqlError& error, const QString& sql) const override
    {
        const QString state = error.nativeErrorCode();
        const QString text = plainMessage(error, sql);
        static const QRegularExpression quoted(QStringLiteral("\"([^\"]+)\""));
        QStringList names;
        for (auto it = quoted.globalMatch(text); it.hasNext();)
            names << it.next().captured(1);
        if (state == QLatin1String("23502"))  // column, relation
            return notNullMessage(names.value(1), names.value(0), sql);
        if (state == QLatin1String("23505"))  // constraint
            return duplicateMessage(tableOf(sql), names.value(0));
        if (state == QLatin1String("23503"))  // table, constraint, table
            return referenceMessage(sql, names.value(1), names.value(2).isEmpty() ? names.value(0) : names.value(2));
        if (state == QLatin1String("23514"))  // relation, constraint
            if (auto m = sizeLimitName().match(names.value(1)); m.hasMatch())
                return truncationMessage(m.captured(1), m.captured(2), m.captured(3));
        if (state == QLatin1String("57014"))
            return QStringLiteral("SQL Server connection timed out: %1").arg(text);
        if (state == QLatin1String("53100"))
            return diskFullMessage(text);
        switch (classify(error)) {
        case ErrorKind::LockTimeout: return lockTimeoutMessage();
        case ErrorKind::ConnectionLost: return networkMessage(text);
        case ErrorKind::WriteRefused: return writeRefusedMessage() + u' ' + text;
        default: return text;
        }
    }

private:
    static QString tableOf(const QString& sql)
    {
        static const QRegularExpression table(QStringLiteral("(?:INTO|UPDATE)\\s+(\\w+)"), QRegularExpression::CaseInsensitiveOption);
        return table.match(sql).captured(1);
    }

    // A short-lived connection for server-level work (listing, creating and removing databases).
    class Maintenance {
    public:
        Maintenance(const PostgresDialect& d, const ServerName& server, const QString& database = QStringLiteral("postgres"))
            : m_name(QStringLiteral("maint-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
        {
            m_db = QSqlDatabase::addDatabase(d.driverName(), m_name);
            ServerName s = server;
            s.databasePrefix.clear();
            d.configure(m_db, s, database, ConnectionLimits());
            if (!m_db.open()) {
                const QSqlError e = m_db.lastError();
                m_db = QSqlDatabase();
                QSqlDatabase::removeDatabase(m_name);
                raiseOpenFailure(d, e, server, QStringLiteral("the database server %1").arg(server.describe()));
            }
        }
        ~Maintenance()
        {
            m_db.close();
            m_db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_name);
        }
        QSqlDatabase& db() { return m_db; }

    private:
        QString m_name;
        QSqlDatabase m_db;
    };
};

} // namespace

// Trailing blanks do not count, as the classic server dropped them rather than refuse the text.
QString Dialect::sizeLimit(const QString& table, const QString& column, int size) const
{
    return QStringLiteral("CONSTRAINT \"%1.%2 max %3\" CHECK (length(rtrim(%2)) <= %3)").arg(table, column).arg(size);
}

QString lockTimeoutMessage()
{
    return QStringLiteral("Lock request time out period exceeded.");
}

QString writeRefusedMessage()
{
    return QStringLiteral("Only reading is allowed here: the database refused a statement that changes data, "
                          "and nothing was changed.");
}

QString networkMessage(const QString& detail)
{
    return QStringLiteral("General SQL error.\nPossible network error: %1").arg(detail.trimmed());
}

QString readOnlyMessage(const QString& database, const QString& detail)
{
    return QStringLiteral("Read-only database: %1 may not be written by this user (the file or its folder is "
                          "read-only). Nothing was written. Let this user write to the file and its folder. (%2)")
        .arg(database, detail.trimmed());
}

QString diskFullMessage(const QString& detail)
{
    return QStringLiteral("Disk full: %1. Nothing was written. Make room on the disk that holds the database, then "
                          "try again.")
        .arg(detail.trimmed());
}

QVector<QMetaType::Type> Dialect::resultTypes(const QSqlQuery& query) const
{
    const QSqlRecord rec = query.record();
    QVector<QMetaType::Type> types;
    types.reserve(rec.count());
    for (int c = 0; c < rec.count(); ++c)
        types << static_cast<QMetaType::Type>(rec.field(c).metaType().id());
    return types;
}

std::unique_ptr<Dialect> Dialect::create(Engine engine)
{
    if (engine == Engine::SQLite)
        return std::make_unique<SqliteDialect>();
    return std::make_unique<PostgresDialect>();
}

} // namespace meridox::db
