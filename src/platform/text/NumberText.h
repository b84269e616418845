#pragma once
// Numbers as people type them, and the range a quantity, a price or an
// amount may take. The edits, the grid cells and the spreadsheet import read
// numbers through these, so a figure is accepted or refused alike wherever
// it comes from.
#include <QString>
#include <optional>

namespace meridox {

// A number as people type it: blanks around it, an optional sign, "," between
// groups of three digits of the whole part and "." as the decimal point,
// whatever the locale ("1,250.5", "-3", ".75"). nullopt for anything else,
// "1,25" included: it is not a grouped number, and reading it as 125 or 1.25
// would be a guess.
std::optional<double> parseNumber(const QString& text);

// The largest quantity, price or amount taken, either sign: nine digits of
// whole part and four decimals, well inside what a double holds exactly to
// the satang and what every report prints.
inline constexpr double kMaxAmount = 999999999.9999;

bool withinAmountRange(double value);

// "<field> \"<value>\" เกินขอบเขต ..." naming the range.
QString outOfRangeText(const QString& field, const QString& value);

} // namespace meridox
