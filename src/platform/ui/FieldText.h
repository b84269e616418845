#pragma once
// How the value of a field is shown in an edit or a grid cell, and how the
// text a user typed goes back into the field. Edits and grid cells share
// these rules, so a number typed in the header converts exactly as the same
// number typed in a line.
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <optional>

namespace meridox::ui {

// What typed text becomes.
enum class FieldKind { Text, Integer, Number, Date, DateTime };

// The kind for a column of this type; anything not a number or a date is text.
FieldKind fieldKindOf(QMetaType::Type type);

// A number as people type it: blanks around it, an optional sign, "," between
// groups of three digits of the whole part and "." as the decimal point,
// whatever the locale ("1,250.5", "-3", ".75"). nullopt for anything else,
// "1,25" included: it is not a grouped number, and reading it as 125 or 1.25
// would be a guess.
std::optional<double> parseNumber(const QString& text);

// The typed text as a value of the kind: a blank text is NULL, a date is
// "dd/mm/yyyy" (a date-time may add "hh:mm" or "hh:mm:ss"), an integer is a
// whole number. nullopt when the text is not a value of the kind.
std::optional<QVariant> parseFieldText(const QString& text, FieldKind kind);

// The text of a stored value: numbers by their picture (formatNumber; without
// one the plain number), dates as "dd/mm/yyyy". NULL is an empty text.
QString fieldText(const QVariant& value, FieldKind kind, const QString& picture = {});

// What the user is told when the typed text is not a value of the kind.
QString refusalText(const QString& text, FieldKind kind);

// Whether two values of a field are the same value (3 and 3.0, a date and its
// stored text), so that leaving a field unchanged writes nothing.
bool sameFieldValue(const QVariant& a, const QVariant& b, FieldKind kind);

} // namespace meridox::ui
