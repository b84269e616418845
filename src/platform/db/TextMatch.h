#pragma once
// How typed text matches a column in the searches and lookup fields: a code
// matches as a prefix, a name anywhere in it, a key exactly. The typed text is
// always bound, never pasted into the statement: a quote, "%" or "_" typed by
// the user is the character itself. Case is ignored on both engines.
#include <QString>

namespace meridox::db {

enum class Match {
    Prefix,   // the column starts with the text
    Contains, // the text appears anywhere in the column
    Equal,    // the whole column, without regard to case
};

// The pattern to bind for LIKE ... ESCAPE '\': the typed text with "\", "%"
// and "_" escaped, and "%" where the match allows anything. Equal gives the
// text escaped, so it matches itself only.
QString likePattern(const QString& typed, Match match);

// The escape character every LIKE of the program declares.
inline constexpr char16_t LikeEscape = u'\\';

} // namespace meridox::db
