/*
 * Builds LIKE patterns from typed text, escaping its wildcards and the escape character.
 */
#include "platform/db/TextMatch.h"

namespace meridox::db {

QString likePattern(const QString& typed, Match match)
{
    QString p;
    p.reserve(typed.size() + 4);
    if (match == Match::Contains)
        p += u'%';
    for (QChar c : typed) {
        // For example, "50%" with Prefix gives "50\%%".
        if (c == QChar(LikeEscape) || c == u'%' || c == u'_')
            p += QChar(LikeEscape);
        p += c;
    }
    if (match != Match::Equal)
        p += u'%';
    return p;
}

} // namespace meridox::db
