#pragma once
// A search window declared as data: its caption, the fields of its header
// panel and how each narrows the list, the columns of the list, its orders,
// the column it hands back and, for document searches, the header table.
// One window class (TFrSearch) shows any of them; a window with a rule no
// table can say gives it as a function of the declaration.
#include "framework/search/SearchQuery.h"
#include "platform/ui/DbGrid.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace meridox::search {

class TFrSearch;

// One control of the header panel.
struct SearchField {
    enum Kind { Text, Combo, Check, Date };
    QString name;      // object name ("Code" for the window's code field)
    QString caption;   // Thai label; none when empty
    QString captionEn; // English label (LanguageThai not set); the Thai one when empty
    Kind kind = Text;
    // Text: the expressions the typed text is matched with (any of them).
    QStringList columns;
    db::Match match = db::Match::Contains;
    bool upperCase = false;
    // Text, Contains: served by the substring index of this table's column;
    // `columns` holds the one expression, `identity` the row's id in the statement.
    QString indexTable, indexColumn, identity;
    // Combo: the choices (shown text, value); the first is selected when shown.
    ui::ValueMap choices;
    // Combo: further choices read when the window is made (columns Text and Value).
    QString choicesSql;
    // Combo: the condition for each value (value -> SQL; "*" for any value not
    // listed but the empty one); a value without one adds nothing.
    // Check: the condition while ticked ("Y") or not ("N"). Date: the condition ("" key) with :Value.
    QHash<QString, QString> conditions;
    int width = 120;
    // A text kept for the session and offered again (the name fields of the stand-alone searches).
    bool remembered = false;
    // The caller's setting (TFrSearch::setSetting) that presets the field when shown.
    QString preset;
};

// A column of the list and how a click on its title sorts.
struct SearchColumn {
    ui::GridColumn grid;
    // The ORDER BY text a click on its title gives (fixed orders); empty: by
    // the column's position in the result, when the window sorts that way.
    QString order;
    bool sortable = true;
};

// What a caller's settings and the fields add at every search.
struct SearchContext {
    TFrSearch& window;
    SearchQuery& query;
    QVariant setting(const QString& name) const;
    bool flag(const QString& name) const; // a setting that is true or "Y"
    // The typed text (trimmed) or the chosen value of a header field.
    QString text(const QString& field) const;
    QVariant value(const QString& field) const;
};

struct SearchSpec {
    QString windowClass; // "TFrSearchVendor"
    QString caption;     // title
    QString select, from, groupBy;
    QString order; // the order when shown (ORDER BY text)
    // Title sort: Position rewrites the order to the clicked column's position
    // (again: descending, again: ascending); Fixed uses the columns' `order` only.
    enum class Sort { Position, Fixed } sort = Sort::Position;
    QList<SearchField> fields; // the code field first, named "Code", unless the window has none
    QList<SearchColumn> columns;
    QString resultColumn; // the value handed back ("MrNo")
    QString idColumn;     // the id handed back with it, when the window gives one
    QString headerTable;  // document searches: the table a cancelled row may be purged from
    bool ownRows = true;  // rows of the company database itself (the purge is offered only then)
    bool searchWhenShown = false;
    bool viewOnly = false; // a list to look at: no search or choose button, Esc or the button closes it
    int pageRows = 100;    // rows fetched at a time (0: every row; windows whose rows are ticked)
    int typingPauseMs = 0; // > 0: the search runs by itself this long after the user stops typing
    QString checkColumn;   // a column the user ticks ("Chk"): several rows are handed back
    // Filled fields one of which must be given, and what is said when none is.
    QStringList required;
    QString requiredText;
    // Conditions of the caller's settings and of rules beyond the fields.
    std::function<void(SearchContext&)> conditions;
    // The database the rows are read from; the company database when not set.
    // nullptr: the installation lacks it, and `unavailable` names it.
    std::function<db::Database*(TFrSearch&)> database;
    QString unavailable;
    // After the window's own show (fields preset from the caller's settings, ...).
    std::function<void(TFrSearch&)> onShow;
    // Asked when a row is chosen; false keeps the window open.
    std::function<bool(TFrSearch&, int row)> onChoose;
    int width = 820, height = 520;
};

// The declarations of the family, by window class.
const SearchSpec* findSearchSpec(const QString& windowClass);
void addSearchSpec(SearchSpec spec);
QStringList searchWindowClasses();

} // namespace meridox::search
