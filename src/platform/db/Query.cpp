#include "platform/db/Query.h"

#include "platform/os/Errors.h"

#include <QSqlField>
#include <QSqlRecord>
#include <algorithm>

namespace meridox::db {

namespace {

bool isNameStart(QChar c) { return c.isLetter() || c == u'_'; }
bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// Control characters other than tab, CR and LF (a NUL pasted from elsewhere)
// are not text: PostgreSQL refuses them and other programs cut text at them.
bool isStrippedCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || (u >= 0x7f && u <= 0x9f);
}

QVariant withoutControlCharacters(const QVariant& v)
{
    if (v.metaType().id() != QMetaType::QString)
        return v;
    const QString s = v.toString();
    if (std::none_of(s.begin(), s.end(), isStrippedCharacter))
        return v;
    QString out;
    out.reserve(s.size());
    for (QChar c : s)
        if (!isStrippedCharacter(c))
            out += c;
    return out;
}

// Run again after a lost connection only when nothing can have changed (a
// WITH may end in a write, so only a plain SELECT counts).
bool isRead(const QString& sql)
{
    return sql.trimmed().section(u' ', 0, 0).compare(QLatin1String("SELECT"), Qt::CaseInsensitive) == 0;
}

} // namespace

ParsedSql parseNamedParameters(const QString& sql)
{
    ParsedSql out;
    out.text.reserve(sql.size());
    const int n = sql.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            // Copy a quoted literal or identifier untouched ('' doubles a quote).
            const QChar q = c;
            out.text += c;
            for (++i; i < n; ++i) {
                out.text += sql[i];
                if (sql[i] == q) {
                    if (i + 1 < n && sql[i + 1] == q) {
                        out.text += sql[++i];
                        continue;
                    }
                    break;
                }
            }
            continue;
        }
        if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            while (i < n && sql[i] != u'\n')
                out.text += sql[i++];
            if (i < n)
                out.text += sql[i];
            continue;
        }
        if (c == u':') {
            if (i + 1 < n && sql[i + 1] == u':') {  // PostgreSQL cast
                out.text += QStringLiteral("::");
                ++i;
                continue;
            }
            const bool afterName = i > 0 && isNameChar(sql[i - 1]);
            if (!afterName && i + 1 < n && isNameStart(sql[i + 1])) {
                int j = i + 1;
                while (j < n && isNameChar(sql[j]))
                    ++j;
                out.names << sql.mid(i + 1, j - i - 1);
                out.text += u'?';
                i = j - 1;
                continue;
            }
        }
        out.text += c;
    }
    return out;
}

Query::Query(Database& db, QString sql) : m_db(&db)
{
    setSql(sql);
}

void Query::setSql(const QString& sql)
{
    if (sql == m_sql && !m_parsed.text.isEmpty())
        return;
    close();
    m_sql = sql;
    m_parsed = parseNamedParameters(sql);
    m_keys.clear();
    m_keys.reserve(m_parsed.names.size());
    for (const QString& n : m_parsed.names)
        m_keys << n.toUpper();
    m_query.reset();
}

static QString key(const QString& name)
{
    QString k = name.startsWith(u':') ? name.mid(1) : name;
    return k.toUpper();
}

Query& Query::bind(const QString& name, const QVariant& value)
{
    m_params.insert(key(name), value);
    return *this;
}

QVariant Query::param(const QString& name) const
{
    return m_params.value(key(name));
}

QStringList Query::paramNames() const
{
    QStringList out;
    for (const QString& n : m_parsed.names) {
        bool seen = false;
        for (const QString& o : out)
            if (o.compare(n, Qt::CaseInsensitive) == 0)
                seen = true;
        if (!seen)
            out << n;
    }
    return out;
}

void Query::prepare()
{
    m_db->ensureOpen();
    if (m_query && m_generation == m_db->generation())
        return;
    m_query.reset();  // prepared on a connection that has since been lost
    m_generation = m_db->generation();
    m_query.emplace(m_db->sql());
    m_query->setForwardOnly(true);
    if (!m_query->prepare(m_parsed.text)) {
        const QSqlError e = m_query->lastError();
        m_query.reset();
        raise(*m_db, e, m_sql);
    }
}

void Query::bindAll()
{
    for (int i = 0; i < m_parsed.names.size(); ++i) {
        auto it = m_params.constFind(m_keys[i]);
        if (it == m_params.constEnd())
            throw DatabaseError(QStringLiteral("Parameter '%1' not found").arg(m_parsed.names[i]));
        m_query->bindValue(i, m_db->dialect().storedValue(withoutControlCharacters(*it)));
    }
}

void Query::bindPositions(const QVector<QVariant>& values)
{
    if (values.size() != m_parsed.names.size())
        throw DatabaseError(QStringLiteral("%1 values for %2 parameters").arg(values.size()).arg(m_parsed.names.size()));
    for (int i = 0; i < values.size(); ++i)
        m_query->bindValue(i, m_db->dialect().storedValue(withoutControlCharacters(values[i])));
}

void Query::run()
{
    if (!m_query->exec()) {
        const QSqlError e = m_query->lastError();
        m_query.reset();  // a failed statement may leave the prepared handle unusable
        raise(*m_db, e, m_sql);
    }
}

Query& Query::open()
{
    close();
    try {
        read();
    } catch (const DatabaseFileGoneError&) {
        throw; // reopening would only find the file missing
    } catch (const ConnectionLostError&) {
        // The server or the network dropped the connection since the last
        // statement: a read outside a transaction runs again on a new one.
        if (m_db->inTransaction() || !isRead(m_parsed.text))
            throw;
        read();
    }
    m_open = true;
    m_row = 0;
    return *this;
}

void Query::read()
{
    prepare();
    bindAll();
    run();
    const QSqlRecord rec = m_query->record();
    m_fieldNames.clear();
    m_fieldIndex.clear();
    m_fieldTypes = m_db->dialect().resultTypes(*m_query);
    for (int c = 0; c < rec.count(); ++c) {
        m_fieldNames << rec.fieldName(c);
        m_fieldIndex.insert(rec.fieldName(c).toUpper(), c);
    }
    const int cols = rec.count();
    while (m_query->next()) {
        QVector<QVariant> row(cols);
        for (int c = 0; c < cols; ++c)
            row[c] = m_query->value(c);
        m_rows.push_back(std::move(row));
    }
    // Rows arrive while they are read: a connection dropped meanwhile ends
    // the rows early, which must not pass for the whole answer.
    failIfFetchFailed();
    m_query->finish();
}

void Query::failIfFetchFailed()
{
    if (!m_query->lastError().isValid() && m_db->sql().isOpen())
        return;
    const QSqlError e = m_query->lastError();
    m_rows.clear();
    m_query.reset();
    raise(*m_db, e, m_sql);
}

int Query::exec()
{
    close();
    prepare();
    bindAll();
    return runChanging();
}

int Query::execPositional(const QVector<QVariant>& values)
{
    close();
    prepare();
    bindPositions(values);
    return runChanging();
}

int Query::runChanging()
{
    run();
    const int n = m_query->numRowsAffected();
    // PostgreSQL's driver would run a query of its own here, which fails
    // inside a transaction that used no sequence; it hands ids back through RETURNING.
    if (m_db->dialect().returningIdentity(QString()).isEmpty())
        m_lastInsertId = m_query->lastInsertId().toLongLong();
    m_query->finish();
    return n;
}

QVariant Query::scalarPositional(const QVector<QVariant>& values)
{
    close();
    prepare();
    bindPositions(values);
    run();
    QVariant v = m_query->next() ? m_query->value(0) : QVariant();
    if (v.isNull())
        failIfFetchFailed();
    m_query->finish();
    return v;
}

void Query::close()
{
    m_open = false;
    m_rows.clear();
    m_row = 0;
}

int Query::fieldIndex(const QString& name) const
{
    return m_fieldIndex.value(name.toUpper(), -1);
}

Value Query::field(const QString& name) const
{
    return field(m_row, name);
}

Value Query::field(int row, const QString& name) const
{
    const int c = fieldIndex(name);
    if (c < 0)
        throw DatabaseError(QStringLiteral("Field '%1' not found").arg(name));
    if (row < 0 || row >= m_rows.size())
        return {};
    return Value(m_rows[row][c]);
}

} // namespace meridox::db
