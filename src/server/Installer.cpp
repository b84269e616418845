#include "server/Installer.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "server/procedures/Procedures.h"

#include <QRegularExpression>
#include <QSet>

namespace meridox::server {

using schema::Column;
using schema::Type;

namespace {

db::ColumnKind kindOf(Type t)
{
    switch (t) {
    case Type::Id: return db::ColumnKind::Id;
    case Type::Integer: return db::ColumnKind::Integer;
    case Type::Double: return db::ColumnKind::Double;
    case Type::Text: return db::ColumnKind::Text;
    case Type::Memo: return db::ColumnKind::Memo;
    case Type::Flag: return db::ColumnKind::Flag;
    case Type::Date: return db::ColumnKind::Date;
    case Type::DateTime: return db::ColumnKind::DateTime;
    case Type::Blob: return db::ColumnKind::Blob;
    }
    return db::ColumnKind::Text;
}

QString q(const std::string& s) { return QString::fromStdString(s); }

QString columnDefinition(const db::Dialect& d, const std::string& table, const Column& c, bool inlineReference)
{
    QString def = q(c.name) + u' ' + d.columnType(kindOf(c.type), c.size);
    if (const int size = schema::declaredSize(c))
        def += u' ' + d.sizeLimit(q(table), q(c.name), size);
    if (c.type != Type::Id && c.notNull)
        def += QStringLiteral(" NOT NULL");
    if (!c.defaultValue.empty())
        def += QStringLiteral(" DEFAULT ") + q(c.defaultValue);
    if (inlineReference && !c.references.empty())
        def += QStringLiteral(" REFERENCES %1 (Id)").arg(q(c.references));
    return def;
}

QString indexName(const std::string& table, const schema::Index& index)
{
    QString n = QStringLiteral("ix_") + q(table);
    for (const auto& c : index.columns)
        n += u'_' + q(c);
    return n.toLower();
}

QString indexStatement(const std::string& table, const QString& name, const schema::Index& index)
{
    QStringList cols;
    for (const auto& c : index.columns)
        cols << q(c);
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
        .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(), name, q(table), cols.join(QStringLiteral(", ")));
}

// The embedded engine declares references inline; PostgreSQL adds them once
// every table exists, so declaration order does not matter.
QStringList referenceStatements(const db::Dialect& d, const schema::Table& t)
{
    QStringList out;
    if (d.inlineReferences())
        return out;
    for (const Column& c : t.columns)
        if (!c.references.empty())
            out << QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT fk_%2_%3 FOREIGN KEY (%3) REFERENCES %4 (Id)")
                       .arg(q(t.name), q(t.name).toLower(), q(c.name), q(c.references));
    return out;
}

} // namespace

QStringList createTableStatements(const db::Dialect& d, const schema::Table& t)
{
    QStringList cols;
    for (const Column& c : t.columns)
        cols << columnDefinition(d, t.name, c, d.inlineReferences());
    QStringList out{QStringLiteral("CREATE TABLE %1 (%2)").arg(q(t.name), cols.join(QStringLiteral(", ")))};
    for (const auto& i : t.indexes)
        out << indexStatement(t.name, indexName(t.name, i), i);
    return out;
}

void createSchema(db::Database& db, const schema::DatabaseSchema& s)
{
    db::Transaction tx(db);
    for (const auto& t : s.tables)
        for (const QString& st : createTableStatements(db.dialect(), t))
            db.execute(st);
    for (const auto& t : s.tables)
        for (const QString& st : referenceStatements(db.dialect(), t))
            db.execute(st);
    for (const auto& v : s.views)
        db.execute(QStringLiteral("CREATE VIEW %1 AS %2").arg(q(v.name), q(v.sql)));
    tx.commit();
}

Catalogue::Catalogue(db::Database& db) : Catalogue(db::Query(db, db.dialect().catalogueSql()).open())
{
}

Catalogue::Catalogue(const db::Query& c)
{
    const int kind = c.fieldIndex(QStringLiteral("Kind")), table = c.fieldIndex(QStringLiteral("TableName")),
              object = c.fieldIndex(QStringLiteral("ObjectName"));
    m_names.reserve(c.recordCount());
    for (int r = 0; r < c.recordCount(); ++r) {
        const QVector<QVariant>& row = c.rowValues(r);
        const QString k = row[kind].toString();
        if (k == u'T' || k == u'C' || k == u'I')
            m_names.insert(key(k, row[table].toString(), row[object].toString()));
    }
}

bool Catalogue::has(const char* kind, const QString& table, const QString& name) const
{
    return m_names.contains(key(QString::fromLatin1(kind), table, name.isEmpty() ? table : name));
}

void Catalogue::add(const char* kind, const QString& table, const QString& name)
{
    m_names.insert(key(QString::fromLatin1(kind), table, name.isEmpty() ? table : name));
}

QString Catalogue::key(const QString& kind, const QString& table, const QString& name)
{
    QString k;
    k.reserve(kind.size() + table.size() + name.size() + 2);
    k.append(kind).append(u'|').append(table).append(u'|').append(name);
    return std::move(k).toUpper();
}

int runUpgrade(db::Database& db, const schema::UpgradeScript& script)
{
    Catalogue catalogue(db);
    return runUpgrade(db, script, catalogue);
}

namespace {

db::Match matchOf(const schema::UpgradeStep& step)
{
    return step.prefix ? db::Match::Prefix : db::Match::Contains;
}

// The start of the names of a column's size limits ("Vendor.PaymentChannel max ").
QString sizeLimitPrefix(const schema::UpgradeStep& step)
{
    return QStringLiteral("%1.%2 max ").arg(q(step.table), q(step.column.name));
}

// True, on the catalogue alone, while the column of a resize step is limited
// to another size than the step's.
QString otherSizeLimit(const db::Dialect& d, const schema::UpgradeStep& step)
{
    const QString prefix = sizeLimitPrefix(step);
    const QString wanted = prefix + QString::number(schema::declaredSize(step.column));
    if (d.engine() == db::Engine::PostgreSQL)
        return QStringLiteral("EXISTS (SELECT 1 FROM pg_constraint c JOIN pg_namespace n ON n.oid = c.connamespace "
                              "WHERE n.nspname = current_schema() AND c.contype = 'c' "
                              "AND substr(c.conname, 1, %1) = '%2' AND c.conname <> '%3')")
            .arg(prefix.size())
            .arg(prefix, wanted);
    // The embedded engine keeps a table's declaration as its CREATE text only.
    return QStringLiteral("EXISTS (SELECT 1 FROM sqlite_master WHERE type = 'table' AND lower(name) = lower('%1') "
                          "AND instr(sql, '\"%2') > 0 AND instr(sql, '\"%3\"') = 0)")
        .arg(q(step.table), prefix, wanted);
}

// Gives the column of a resize step its size limit. PostgreSQL drops the old
// limit and adds the new one. The embedded engine cannot drop a constraint,
// so the table's declaration is rewritten in its catalogue, the way its own
// documentation gives for changing constraints only (the rows stay as they
// are), and its schema version is moved on so every connection reads it again.
void resizeText(db::Database& db, const schema::UpgradeStep& step)
{
    const db::Dialect& d = db.dialect();
    const QString table = q(step.table), column = q(step.column.name);
    const int size = schema::declaredSize(step.column);
    const QString limit = d.sizeLimit(table, column, size);
    if (d.engine() == db::Engine::PostgreSQL) {
        db::Query old(db,
                      QStringLiteral("SELECT c.conname::text AS Name FROM pg_constraint c "
                                     "JOIN pg_namespace n ON n.oid = c.connamespace "
                                     "WHERE n.nspname = current_schema() AND c.contype = 'c' "
                                     "AND substr(c.conname, 1, %1) = :Prefix")
                          .arg(sizeLimitPrefix(step).size()));
        old.bind(QStringLiteral("Prefix"), sizeLimitPrefix(step)).open();
        for (int r = 0; r < old.recordCount(); ++r)
            db.execute(QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT \"%2\"")
                           .arg(table, old.field(r, QStringLiteral("Name")).asString()));
        db.execute(QStringLiteral("ALTER TABLE %1 ADD %2").arg(table, limit));
        return;
    }
    db::Query read(
        db, QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' AND lower(name) = lower(:T)"));
    read.bind(QStringLiteral("T"), table).open();
    QString sql = read.field(QStringLiteral("sql")).asString();
    const QString name = read.field(QStringLiteral("name")).asString();
    const QString c = QRegularExpression::escape(column);
    sql.replace(
        QRegularExpression(QStringLiteral("\\b%1 VARCHAR\\(\\d+\\)").arg(c), QRegularExpression::CaseInsensitiveOption),
        column + u' ' + d.columnType(db::ColumnKind::Text, size));
    sql.replace(QRegularExpression(QStringLiteral("CONSTRAINT \"%1\\d+\" CHECK \\(length\\(rtrim\\(%2\\)\\) <= \\d+\\)")
                                       .arg(QRegularExpression::escape(sizeLimitPrefix(step)), c),
                                   QRegularExpression::CaseInsensitiveOption),
                limit);
    if (sql == read.field(QStringLiteral("sql")).asString())
        return; // declared otherwise than this program declares: left as it is
    const qint64 version = db::Query(db, QStringLiteral("SELECT schema_version AS V FROM pragma_schema_version"))
                               .open()
                               .field(QStringLiteral("V"))
                               .asInteger();
    db.execute(QStringLiteral("PRAGMA writable_schema = ON"));
    db::Query(db, QStringLiteral("UPDATE sqlite_master SET sql = :Sql WHERE type = 'table' AND name = :Name"))
        .bind(QStringLiteral("Sql"), sql)
        .bind(QStringLiteral("Name"), name)
        .exec();
    db.execute(QStringLiteral("PRAGMA schema_version = %1").arg(version + 1));
    db.execute(QStringLiteral("PRAGMA writable_schema = OFF"));
}

// Whether a step would change the database, judged on the catalogue: its
// object is missing, or it is a fill with rows pending. A step on a table of
// another module of the suite that this database lacks has nothing to do.
bool stepHasWork(const schema::UpgradeStep& step, const Catalogue& catalogue, bool fillPending, const db::Dialect& d)
{
    using K = schema::UpgradeStep::Kind;
    const QString table = q(step.table);
    if (step.kind == K::CreateTable)
        return !catalogue.has("T", table);
    if (!catalogue.has("T", table))
        return false;
    switch (step.kind) {
    case K::AddColumn: return !catalogue.has("C", table, q(step.column.name));
    case K::CreateIndex: return !catalogue.has("I", table, q(step.indexName));
    case K::Fill: return fillPending;
    case K::ResizeText: return fillPending && catalogue.has("C", table, q(step.column.name));
    case K::TextIndex: {
        const auto [kind, name] = d.textIndexObject(matchOf(step), table, q(step.column.name));
        return !name.isEmpty() && !catalogue.has(kind.toLatin1().constData(), kind == u'T' ? name : table, name);
    }
    case K::CreateTable: break;
    }
    return false;
}

} // namespace

int runUpgrade(db::Database& db, const schema::UpgradeScript& script, Catalogue& catalogue)
{
    // One transaction per script: one commit instead of one per statement,
    // and a step that fails leaves the script's earlier steps undone with it.
    db::Transaction tx(db);
    const db::Dialect& d = db.dialect();
    int changed = 0;
    for (const auto& step : script.steps) {
        // A fill runs whenever its table is there; its own condition picks the rows.
        if (!stepHasWork(step, catalogue, true, d))
            continue;
        const QString table = q(step.table);
        switch (step.kind) {
        case schema::UpgradeStep::Kind::CreateTable:
            for (const QString& st : createTableStatements(d, step.newTable))
                db.execute(st);
            for (const QString& st : referenceStatements(d, step.newTable))
                db.execute(st);
            catalogue.add("T", table);
            for (const auto& c : step.newTable.columns)
                catalogue.add("C", table, q(c.name));
            ++changed;
            break;
        case schema::UpgradeStep::Kind::AddColumn:
            db.execute(QStringLiteral("ALTER TABLE %1 ADD %2")
                           .arg(table, columnDefinition(d, step.table, step.column, true)));
            catalogue.add("C", table, q(step.column.name));
            ++changed;
            break;
        case schema::UpgradeStep::Kind::CreateIndex:
            db.execute(indexStatement(step.table, q(step.indexName), step.index));
            catalogue.add("I", table, q(step.indexName));
            ++changed;
            break;
        case schema::UpgradeStep::Kind::Fill:
            if (db::Query(db, q(step.sql)).exec() > 0)
                ++changed;
            break;
        case schema::UpgradeStep::Kind::ResizeText:
            if (db::Query(db, QStringLiteral("SELECT 1 AS Pending WHERE ") + otherSizeLimit(d, step)).open().isEmpty())
                break;
            resizeText(db, step);
            ++changed;
            break;
        case schema::UpgradeStep::Kind::TextIndex: {
            for (const QString& st : d.textIndexStatements(matchOf(step), table, q(step.column.name), q(step.idColumn)))
                db.execute(st);
            const auto [kind, name] = d.textIndexObject(matchOf(step), table, q(step.column.name));
            catalogue.add(kind.toLatin1().constData(), kind == u'T' ? name : table, name);
            ++changed;
            break;
        }
        }
    }
    tx.commit();
    return changed;
}

int runUpgrades(db::Database& db, const std::vector<schema::UpgradeScript>& scripts)
{
    Catalogue catalogue(db);
    int changed = 0;
    for (const auto& s : scripts)
        changed += runUpgrade(db, s, catalogue);
    return changed;
}

namespace {

// Everything in the scripts that shapes a database, folded into one number
// (FNV-1a): a step added, or a column's type, size or default changed, gives
// another number.
class Fingerprint {
public:
    void add(const std::string& s)
    {
        for (const unsigned char c : s)
            byte(c);
        byte(0xff);  // so "ab","c" and "a","bc" differ
    }
    void add(long long v)
    {
        for (int i = 0; i < 8; ++i)
            byte(static_cast<unsigned char>(v >> (8 * i)));
    }
    void add(const Column& c)
    {
        add(c.name);
        add(static_cast<long long>(c.type));
        add(c.size);
        add(c.notNull ? 1 : 0);
        add(c.defaultValue);
        add(c.references);
    }
    void add(const schema::Index& index)
    {
        add(static_cast<long long>(index.columns.size()));
        for (const auto& c : index.columns)
            add(c);
        add(index.unique ? 1 : 0);
    }
    quint64 value() const { return m_h; }

private:
    void byte(unsigned char c)
    {
        m_h ^= c;
        m_h *= 1099511628211ull;
    }
    quint64 m_h = 1469598103934665603ull;
};

quint64 fingerprint(const std::vector<schema::UpgradeScript>& scripts)
{
    Fingerprint f;
    f.add(std::string("upgrade stamp 1"));
    for (const auto& script : scripts) {
        f.add(script.name);
        f.add(static_cast<long long>(script.steps.size()));
        for (const auto& step : script.steps) {
            f.add(static_cast<long long>(step.kind));
            f.add(step.table);
            f.add(step.column);
            f.add(step.newTable.name);
            f.add(static_cast<long long>(step.newTable.columns.size()));
            for (const Column& c : step.newTable.columns)
                f.add(c);
            f.add(static_cast<long long>(step.newTable.indexes.size()));
            for (const auto& i : step.newTable.indexes)
                f.add(i);
            f.add(step.indexName);
            f.add(step.index);
            f.add(step.sql);
            f.add(step.pending);
            f.add(step.idColumn);
            f.add(step.prefix ? 1 : 0);
        }
    }
    return f.value();
}

// The stamp of `scripts` brought to a database whose schema count is
// `schemaCount`: never 0, the value of a database never stamped.
qint32 stampOf(quint64 fingerprint, qint64 schemaCount)
{
    Fingerprint f;
    f.add(static_cast<long long>(fingerprint));
    f.add(schemaCount);
    const quint64 h = f.value();
    const auto stamp = static_cast<qint32>((h ^ (h >> 31) ^ (h >> 62)) & 0x7fffffff);
    return stamp == 0 ? 1 : stamp;
}

struct StoredStamp {
    qint32 stamp = 0;
    qint64 schemaCount = 0;
};

StoredStamp readStamp(db::Database& db)
{
    db::Query read(db, db.dialect().upgradeStampSql());
    read.open();
    return {read.field(QStringLiteral("TableName")).asString().toInt(),
            read.field(QStringLiteral("ObjectName")).asString().toLongLong()};
}

// Inside the transaction that brought the database up to `scripts`: the
// stamp with the schema count as that transaction leaves it.
void writeStamp(db::Database& db, const std::vector<schema::UpgradeScript>& scripts)
{
    if (db.dialect().upgradeStampSql().isEmpty())
        return;
    db.execute(db.dialect().writeUpgradeStamp(stampOf(fingerprint(scripts), readStamp(db).schemaCount)));
}

void stampUpgrades(db::Database& db, const std::vector<schema::UpgradeScript>& scripts)
{
    db::Transaction tx(db);
    writeStamp(db, scripts);
    tx.commit();
}

// What a start settled without the lock: nothing to do. `staleStampAt`: the
// stamp did not hold but the catalogue, read with this schema count, showed
// every object the scripts add.
struct Settled {
    StartCheck check;
    std::optional<qint64> staleStampAt;
};

// The one read of a start: a row per fill that has work and the program's
// version row, with either the database's upgrade stamp (when its engine
// keeps one) or the catalogue of the tables the scripts touch. Fails (and the
// locked path decides) when a table or column it names is missing, which is
// work to do anyway. A stamp of other scripts, or one made before any program
// changed the schema since, costs a second read: the catalogue, as on an
// engine without a stamp.
std::optional<Settled> quickCheck(db::Database& db, const std::vector<schema::UpgradeScript>& scripts,
                                  const std::optional<ProgramVersion>& program)
{
    const QString stampSql = db.dialect().upgradeStampSql();
    // Listed only when the catalogue is read.
    const auto tables = [&] {
        QStringList names;
        for (const auto& script : scripts)
            for (const auto& step : script.steps) {
                if (!names.contains(q(step.table), Qt::CaseInsensitive))
                    names << q(step.table);
                // An index kept as a table of its own is listed under its own name.
                if (step.kind == schema::UpgradeStep::Kind::TextIndex) {
                    const auto [kind, name] = db.dialect().textIndexObject(matchOf(step), q(step.table),
                                                                           q(step.column.name));
                    if (kind == u'T')
                        names << name;
                }
            }
        return names;
    };
    QString sql = stampSql.isEmpty() ? db.dialect().catalogueSql(tables()) : stampSql;
    int n = 0;
    for (const auto& script : scripts)
        for (const auto& step : script.steps)
            if (step.kind == schema::UpgradeStep::Kind::Fill)
                sql += QStringLiteral(" UNION ALL SELECT 'F', '%1', '' WHERE EXISTS (SELECT 1 FROM %2 WHERE (%3))")
                           .arg(n++)
                           .arg(q(step.table), q(step.pending));
            else if (step.kind == schema::UpgradeStep::Kind::ResizeText)
                sql += QStringLiteral(" UNION ALL SELECT 'F', '%1', '' WHERE %2")
                           .arg(n++)
                           .arg(otherSizeLimit(db.dialect(), step));
    if (program)
        sql += QStringLiteral(" UNION ALL SELECT 'V', CAST(ProgramEXE AS TEXT), CAST(Version AS TEXT) "
                              "FROM CheckVersionProgramEXE WHERE ProgramEXE = :ProgramExe");
    db::Query read(db, sql);
    if (program)
        read.bind(QStringLiteral("ProgramExe"), program->programExe);
    try {
        read.open();
    } catch (const db::ConnectionLostError&) {
        throw;
    } catch (const DatabaseError&) {
        return std::nullopt;
    }
    QSet<int> pending;
    std::optional<int> stored;
    std::optional<qint32> stamp;
    qint64 schemaCount = 0;
    const auto takeStamp = [&](const db::Query& rows, int r) {
        stamp = rows.field(r, QStringLiteral("TableName")).asString().toInt();
        schemaCount = rows.field(r, QStringLiteral("ObjectName")).asString().toLongLong();
    };
    for (int r = 0; r < read.recordCount(); ++r) {
        const QString kind = read.field(r, QStringLiteral("Kind")).asString();
        if (kind == u'F')
            pending.insert(read.field(r, QStringLiteral("TableName")).asInt());
        else if (kind == u'V')
            stored = read.field(r, QStringLiteral("ObjectName")).asInt();
        else if (kind == u'S')
            takeStamp(read, r);
    }
    if (!pending.isEmpty() || (program && (!stored || *stored < program->version)))
        return std::nullopt;
    Settled settled{StartCheck{stored.value_or(0), false}, std::nullopt};
    // Stamped by these scripts, and no schema change since: every object they add is there.
    if (!stampSql.isEmpty() && stamp && *stamp == stampOf(fingerprint(scripts), schemaCount))
        return settled;
    std::optional<db::Query> own;
    const db::Query* catalogueRows = &read;
    if (!stampSql.isEmpty()) {
        // The catalogue and the schema count in one statement, so they agree.
        own.emplace(db, db.dialect().catalogueSql(tables()) + QStringLiteral(" UNION ALL ") + stampSql);
        try {
            own->open();
        } catch (const db::ConnectionLostError&) {
            throw;
        } catch (const DatabaseError&) {
            return std::nullopt;
        }
        for (int r = 0; r < own->recordCount(); ++r)
            if (own->field(r, QStringLiteral("Kind")).asString() == u'S')
                takeStamp(*own, r);
        catalogueRows = &*own;
        settled.staleStampAt = schemaCount;
    }
    const Catalogue catalogue(*catalogueRows);
    for (const auto& script : scripts)
        for (const auto& step : script.steps)
            if (stepHasWork(step, catalogue, false, db.dialect()))
                return std::nullopt;
    return settled;
}

// Stamps a database that the catalogue showed complete, under the write lock
// and only when no schema change came since that read. A database that cannot
// be written (a read-only file) or whose lock stays taken is left unstamped:
// the start goes on, as it would have without a stamp, and the next one tries again.
void restamp(db::Database& db, const std::vector<schema::UpgradeScript>& scripts, qint64 schemaCount)
{
    try {
        db::Transaction tx(db);
        if (readStamp(db).schemaCount == schemaCount)
            writeStamp(db, scripts);
        tx.commit();
    } catch (const db::ConnectionLostError&) {
        throw;
    } catch (const DatabaseError&) {
    }
}

} // namespace

StartCheck upgradeAtStart(db::Database& db, const std::vector<schema::UpgradeScript>& scripts,
                          const std::optional<ProgramVersion>& program)
{
    // A failed statement would spoil a caller's transaction on PostgreSQL.
    if (!db.inTransaction())
        if (auto settled = quickCheck(db, scripts, program)) {
            if (settled->staleStampAt)
                restamp(db, scripts, *settled->staleStampAt);
            return settled->check;
        }

    db::Transaction tx(db);
    for (const QString& s : db.dialect().lockForUpgrade())
        db.execute(s);
    // Read only now: another start may have changed it while this one waited.
    Catalogue catalogue(db);
    StartCheck result;
    for (const auto& script : scripts)
        if (runUpgrade(db, script, catalogue) > 0)
            result.changed = true;
    if (program) {
        const QDateTime now = serverTime(db);
        const QString name = QStringLiteral("ProgramExe");
        // Under the lock already; ON CONFLICT keeps even a writer without it from making this fail.
        db::Query insert(db, QStringLiteral("INSERT INTO CheckVersionProgramEXE (ProgramEXE, Version, LastUpdate) "
                                            "VALUES (:ProgramExe, 1, :Now) ON CONFLICT (ProgramEXE) DO NOTHING"));
        db::Query raise(db, QStringLiteral("UPDATE CheckVersionProgramEXE SET Version = :Version, LastUpdate = :Now "
                                           "WHERE ProgramEXE = :ProgramExe AND Version < :Version"));
        insert.bind(name, program->programExe).bind(QStringLiteral("Now"), now);
        raise.bind(name, program->programExe).bind(QStringLiteral("Now"), now);
        raise.bind(QStringLiteral("Version"), program->version);
        if (insert.exec() > 0)
            result.changed = true;
        if (raise.exec() > 0)
            result.changed = true;
        db::Query stored(db, QStringLiteral("SELECT Version FROM CheckVersionProgramEXE "
                                            "WHERE ProgramEXE = :ProgramExe"));
        result.storedVersion = stored.bind(name, program->programExe).open().field(QStringLiteral("Version")).asInt();
    }
    writeStamp(db, scripts);
    tx.commit();
    return result;
}

void executeKeepingStamp(db::Database& db, const std::vector<schema::UpgradeScript>& scripts,
                         const QString& statement)
{
    if (db.dialect().upgradeStampSql().isEmpty()) {
        db.execute(statement);
        return;
    }
    // One transaction, so no other program's change can slip in between.
    db::Transaction tx(db);
    const StoredStamp before = readStamp(db);
    const bool held = before.stamp == stampOf(fingerprint(scripts), before.schemaCount);
    db.execute(statement);
    if (held)
        writeStamp(db, scripts);
    tx.commit();
}

void installConfigDatabase(db::Database& db)
{
    createSchema(db, schema::configSchema());
    runUpgrades(db, schema::configUpgrades());
    stampUpgrades(db, schema::configUpgrades());
}

void installCompanyDatabase(db::Database& db)
{
    createSchema(db, schema::companySchema());
    runUpgrades(db, schema::companyUpgrades());
    stampUpgrades(db, schema::companyUpgrades());
}

void resetIdentities(db::Database& db, const schema::DatabaseSchema& s)
{
    for (const auto& t : s.tables)
        for (const Column& c : t.columns)
            if (c.type == Type::Id)
                for (const QString& st : db.dialect().resetIdentity(q(t.name), q(c.name)))
                    db::Query(db, st).open();
}

} // namespace meridox::server
