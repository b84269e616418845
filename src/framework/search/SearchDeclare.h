#pragma once
// Internal: short builders for the declarations of the search family, so
// each window reads as its caption, fields, columns and rules.
#include "framework/search/SearchSpec.h"

#include <QStringList>

namespace meridox::search::declare {

inline QString S(const char* s)
{
    return QString::fromUtf8(s);
}

// A column of the list; `order` is its fixed order when the window sorts by fixed orders.
inline SearchColumn col(const char* field, const char* title, int width, const char* order = "")
{
    SearchColumn c;
    c.grid.field = QString::fromLatin1(field);
    c.grid.title = S(title);
    c.grid.width = width;
    c.order = QString::fromLatin1(order);
    return c;
}
inline SearchColumn money(const char* field, const char* title, int width, const char* picture = "#,##0.00")
{
    SearchColumn c = col(field, title, width);
    c.grid.kind = ui::GridColumn::Number;
    c.grid.displayFormat = QString::fromLatin1(picture);
    return c;
}
inline SearchColumn dateCol(const char* field, const char* title, int width = 80, const char* order = "")
{
    SearchColumn c = col(field, title, width, order);
    c.grid.kind = ui::GridColumn::Date;
    return c;
}
inline SearchColumn unsorted(SearchColumn c)
{
    c.sortable = false;
    return c;
}

// A text field matched against `columns` (any of them).
inline SearchField textField(const char* name, const char* caption, const char* captionEn, QStringList columns,
                             db::Match match, int width = 120, bool upper = false)
{
    SearchField f;
    f.name = QString::fromLatin1(name);
    f.caption = S(caption);
    f.captionEn = QString::fromLatin1(captionEn);
    f.columns = std::move(columns);
    f.match = match;
    f.width = width;
    f.upperCase = upper;
    return f;
}
// The window's code field.
inline SearchField codeField(QStringList columns, db::Match match = db::Match::Prefix, const char* caption = "รหัส",
                             const char* captionEn = "Code", bool upper = true)
{
    return textField("Code", caption, captionEn, std::move(columns), match, 120, upper);
}
// A name field served by the substring index of table.column.
inline SearchField indexedField(const char* name, const char* caption, const char* captionEn, const char* expr,
                                const char* identity, const char* table, const char* column, int width = 220)
{
    SearchField f = textField(name, caption, captionEn, {QString::fromLatin1(expr)}, db::Match::Contains, width);
    f.identity = QString::fromLatin1(identity);
    f.indexTable = QString::fromLatin1(table);
    f.indexColumn = QString::fromLatin1(column);
    return f;
}
// A drop-down list; `conditions` by value ("*" any value), `sql` adds choices read from the database.
inline SearchField comboField(const char* name, const char* caption, const char* captionEn, ui::ValueMap choices,
                              QHash<QString, QString> conditions, QString sql = {}, int width = 140)
{
    SearchField f;
    f.name = QString::fromLatin1(name);
    f.caption = S(caption);
    f.captionEn = QString::fromLatin1(captionEn);
    f.kind = SearchField::Combo;
    f.choices = std::move(choices);
    f.conditions = std::move(conditions);
    f.choicesSql = std::move(sql);
    f.width = width;
    return f;
}
// A check box; `whenTicked` / `whenNot` the conditions it adds.
inline SearchField checkField(const char* name, const char* caption, QString whenTicked, QString whenNot = {},
                              int width = 220)
{
    SearchField f;
    f.name = QString::fromLatin1(name);
    f.caption = S(caption);
    f.kind = SearchField::Check;
    if (!whenTicked.isEmpty())
        f.conditions.insert(QStringLiteral("Y"), whenTicked);
    if (!whenNot.isEmpty())
        f.conditions.insert(QStringLiteral("N"), whenNot);
    f.width = width;
    return f;
}
// A date limiting the rows to that single day.
inline SearchField dateField(const char* name, const char* caption, const char* captionEn, QString condition)
{
    SearchField f;
    f.name = QString::fromLatin1(name);
    f.caption = S(caption);
    f.captionEn = QString::fromLatin1(captionEn);
    f.kind = SearchField::Date;
    f.conditions.insert(QString(), std::move(condition));
    f.width = 90;
    return f;
}

// "ทั้งหมด" (all) and the flag's two values.
inline ui::ValueMap allYesNo(const char* no, const char* yes)
{
    return {{S("ทั้งหมด"), QString()}, {S(no), QStringLiteral("N")}, {S(yes), QStringLiteral("Y")}};
}

// The import vendors stay hidden from a user who may not see them.
void hideImportVendors(SearchContext& ctx, const QString& vendorAlias);

// Registration of each group of declarations.
void addMasterSearches();
void addDocumentSearches();

} // namespace meridox::search::declare
