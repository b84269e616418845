/*
 * Assembles one SELECT from the caller-set select, from, groupBy, orderBy and limit, plus WHERE
 * conditions that are joined with AND. Each condition comes from where, match or contains and adds
 * its values to a shared parameter table. Generated parameters are named S1, S2 and so on from a
 * running counter. bindTo then copies those values into a prepared query by name.
 */
#include "framework/search/SearchQuery.h"

#include "platform/db/Query.h"

namespace meridox::search {

SearchQuery::SearchQuery(db::Database& db) : m_db(&db), m_dialect(&db.dialect()) {}

void SearchQuery::where(const QString& condition, const QVariantHash& params)
{
    // A blank condition is dropped together with its params. Keys are uppercased so bindTo's
    // uppercase lookup finds them.
    if (condition.trimmed().isEmpty())
        return;
    m_where << condition;
    for (auto it = params.begin(); it != params.end(); ++it)
        m_params.insert(it.key().toUpper(), it.value());
}

QString SearchQuery::param(const QVariant& value)
{
    const QString name = QStringLiteral("S%1").arg(++m_next);
    m_params.insert(name, value);
    return u':' + name;
}

void SearchQuery::match(const QStringList& exprs, db::Match match, const QString& typed)
{
    if (typed.isEmpty() || exprs.isEmpty())
        return;
    QStringList any;
    for (const QString& e : exprs) {
        const QString name = QStringLiteral("S%1").arg(++m_next);
        const db::TextCondition c = m_dialect->matchCondition(e, match, name, typed);
        any << c.sql;
        m_params.insert(name, c.value);
    }
    // Several expressions are ORed inside parentheses, so the outer AND applies to the whole
    // group.
    m_where << (any.size() == 1 ? any.first() : u'(' + any.join(QStringLiteral(" OR ")) + u')');
}

void SearchQuery::contains(const QString& expr, const QString& idExpr, const QString& table, const QString& column,
                           const QString& typed)
{
    if (typed.isEmpty())
        return;
    // Whether the text is common decides how its rows are best found.
    bool common = false;
    // When the dialect offers a probe, it counts matching rows capped at CommonRows, and reaching
    // the cap marks the text common. Without a probe the text counts as not common.
    const db::TextCondition probe = m_dialect->substringProbe(table, column, typed);
    if (!probe.sql.isEmpty()) {
        db::Query count(*m_db, probe.sql);
        count.bind(QStringLiteral("Text"), probe.value).bind(QStringLiteral("Cap"), CommonRows).open();
        common = count.field(QStringLiteral("N")).asInt() >= CommonRows;
    }
    const QString name = QStringLiteral("S%1").arg(++m_next);
    const db::TextCondition c = m_dialect->substringCondition(expr, idExpr, table, column, name, typed, common);
    m_where << c.sql;
    m_params.insert(name, c.value);
}

QString SearchQuery::sql() const
{
    QString s = QStringLiteral("SELECT ") + select + QStringLiteral(" FROM ") + from;
    if (!m_where.isEmpty())
        s += QStringLiteral(" WHERE ") + m_where.join(QStringLiteral(" AND "));
    if (!groupBy.isEmpty())
        s += QStringLiteral(" GROUP BY ") + groupBy;
    if (!orderBy.isEmpty())
        s += QStringLiteral(" ORDER BY ") + orderBy;
    if (limit > 0)
        s += QStringLiteral(" LIMIT %1").arg(limit);
    return s;
}

void SearchQuery::bindTo(db::Query& q) const
{
    // The leading colon is stripped and the name uppercased. Names with no stored value get a
    // default QVariant.
    for (const QString& name : q.paramNames())
        q.bind(name, m_params.value((name.startsWith(u':') ? name.mid(1) : name).toUpper()));
}

} // namespace meridox::search
