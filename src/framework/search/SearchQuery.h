#pragma once
// The statement of a search, built afresh at every search from fixed pieces
// (columns, tables, the window's own conditions, the order) and the texts
// the user typed, which are always bound.
#include "platform/db/Database.h"
#include "platform/db/Dialect.h"
#include "platform/db/TextMatch.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace meridox::db {
class Query;
} // namespace meridox::db

namespace meridox::search {

class SearchQuery {
public:
    explicit SearchQuery(db::Database& db);

    QString select;  // the column list
    QString from;    // tables and joins
    QString groupBy; // optional
    QString orderBy; // without "ORDER BY"
    int limit = 0;   // rows fetched; 0: all

    const db::Dialect& dialect() const { return *m_dialect; }
    db::Database& database() const { return *m_db; }

    // A condition ANDed to the others; its ":Name" parameters take `params`.
    void where(const QString& condition, const QVariantHash& params = {});
    // A value bound under a fresh name; returns ":Name" to put in a condition.
    QString param(const QVariant& value);
    // The typed text matches one of `exprs` (OR); nothing when the text is empty.
    void match(const QStringList& exprs, db::Match match, const QString& typed);
    // The typed text appears in the column served by a substring index
    // (`idExpr` is the row's identity in the statement).
    void contains(const QString& expr, const QString& idExpr, const QString& table, const QString& column,
                  const QString& typed);

    const QStringList& conditions() const { return m_where; }
    const QVariantHash& params() const { return m_params; }
    QString sql() const;
    // Binds every parameter to a query holding sql().
    void bindTo(db::Query& q) const;

    // Texts found in at least this many rows count as common (see Dialect::substringProbe).
    static constexpr int CommonRows = 1000;

private:
    db::Database* m_db;
    const db::Dialect* m_dialect;
    QStringList m_where;
    QVariantHash m_params;
    int m_next = 0;
};

} // namespace meridox::search
