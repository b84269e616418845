#pragma once
// How the value of a field is shown in an edit or a grid cell, and how the
// text a user typed goes back into the field. Edits and grid cells share
// these rules, so a number typed in the header converts exactly as the same
// number typed in a line.
#include "platform/text/NumberText.h"

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <optional>

namespace meridox::ui {

// What typed text becomes.
enum class FieldKind { Text, Integer, Number, Date, DateTime };

// The kind for a column of this type; anything not a number or a date is text.
FieldKind fieldKindOf(QMetaType::Type type);

// A number as people type it (platform/text/NumberText).
using meridox::parseNumber;

// The typed text as a value of the kind. A blank text is NULL; anything else
// in a text field is stored as typed. A number is within ±999,999,999.9999
// (kMaxAmount). An integer is a whole number. A date is "dd/mm/yyyy" (a
// date-time may add "hh:mm" or "hh:mm:ss") of a year from 1900 to 2200; a
// year from 2400 to 2700 is the Buddhist era ("02/06/2568" is 2 June 2025).
// nullopt when the text is not a value of the kind.
std::optional<QVariant> parseFieldText(const QString& text, FieldKind kind);

// The text of a stored value: numbers by their picture (formatNumber; without
// one the plain number), dates as "dd/mm/yyyy". NULL is an empty text.
QString fieldText(const QVariant& value, FieldKind kind, const QString& picture = {});

// What the user is told when the typed text is not a value of the kind; a
// number out of range names the field (its caption, or its column).
QString refusalText(const QString& text, FieldKind kind, const QString& field = {});

// What a date edit says when a key would spoil the date: "วันที่ ไม่ถูกต้อง !!".
QString badDateText();

// Whether two values of a field are the same value (3 and 3.0, a date and its
// stored text), so that leaving a field unchanged writes nothing.
bool sameFieldValue(const QVariant& a, const QVariant& b, FieldKind kind);

} // namespace meridox::ui
