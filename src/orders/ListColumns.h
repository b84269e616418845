#pragma once
// A column of the order follow-up windows' lists (back-order clearing, the
// delivery schedule): a width in characters, read-only unless editable, and
// quantities shown without trailing zeros.
#include "platform/ui/DbGrid.h"

namespace meridox::orders {

inline ui::GridColumn listColumn(const char* field, const char* title, int chars,
                                 ui::GridColumn::Kind kind = ui::GridColumn::Text, bool editable = false)
{
    ui::GridColumn c;
    c.field = QString::fromLatin1(field);
    c.title = QString::fromUtf8(title);
    c.width = chars * 8 + 8;
    c.kind = kind;
    c.readOnly = !editable;
    if (kind == ui::GridColumn::Number)
        c.displayFormat = QStringLiteral("#,##0.##");
    return c;
}

} // namespace meridox::orders
