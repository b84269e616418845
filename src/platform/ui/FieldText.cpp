/*
 * Converts between the text a user types in a field and the stored QVariant, keyed by a FieldKind
 * chosen from the column's meta type. parseFieldText turns text into a value, or into nullopt when
 * the text is not one. refusalText explains such a nullopt to the user. fieldText renders a stored
 * value back as text. sameFieldValue compares two values through db::Value by kind, so a round
 * trip through text counts as unchanged. Dates pass through readDate and parseDate, which accept
 * only d/m/yyyy with a year in either allowed range.
 */
#include "platform/ui/FieldText.h"

#include "platform/db/Value.h"
#include "platform/text/NumberFormat.h"

#include <QDateTime>
#include <QRegularExpression>
#include <cmath>

namespace meridox::ui {

namespace {

const QString DateFormat = QStringLiteral("dd/MM/yyyy");

// Integers beyond this no longer survive the trip through a double.
constexpr double MaxWholeNumber = 9007199254740992.0;  // 2^53

bool isDate(FieldKind kind)
{
    return kind == FieldKind::Date || kind == FieldKind::DateTime;
}

// For a Date field "__/__/____" is blank and parses to NULL, while in a Text field the same
// characters count as text.
bool isBlank(const QString& text, FieldKind kind)
{
    // A date edit's mask leaves its separators and blanks in an empty field;
    // elsewhere "_" is text like any other.
    for (QChar c : text) {
        if (c.isSpace())
            continue;
        if (isDate(kind) && (c == u'/' || c == u':' || c == u'_'))
            continue;
        return false;
    }
    return true;
}

// The years a date may have: the Christian era from 1900 to 2200, or the
// Buddhist era (543 years ahead) from 2400 to 2700, as Thai clerks often type.
constexpr int FirstYear = 1900, LastYear = 2200, FirstBuddhistYear = 2400, LastBuddhistYear = 2700, BuddhistEra = 543;

struct TypedDate {
    // A default TypedDate has shaped false, which is how readDate reports text that does not fit
    // the pattern.
    int day = 0, month = 0, year = 0;
    bool shaped = false; // d/m/yyyy: digits where digits belong
};

TypedDate readDate(const QString& text)
{
    // Day and month take one or two digits and the year exactly four, so "2/6/2568" matches and
    // "02/06/68" does not. Day and month ranges are left to QDate.
    static const QRegularExpression shape(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    const QRegularExpressionMatch m = shape.match(text);
    if (!m.hasMatch())
        return {};
    return {m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), true};
}

bool yearTaken(int year)
{
    return (year >= FirstYear && year <= LastYear) || (year >= FirstBuddhistYear && year <= LastBuddhistYear);
}

QDate parseDate(const QString& text)
{
    const TypedDate t = readDate(text);
    if (!t.shaped || !yearTaken(t.year))
        return {};
    // For example, 2568 is at least 2400, so it becomes 2568 - 543 = 2025.
    const int year = t.year >= FirstBuddhistYear ? t.year - BuddhistEra : t.year;
    return QDate(year, t.month, t.day); // invalid for 31/02 and the like
}

} // namespace

// Bool, strings and every other type not listed fall through to Text.
FieldKind fieldKindOf(QMetaType::Type type)
{
    switch (type) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return FieldKind::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldKind::Number;
    case QMetaType::QDate:
        return FieldKind::Date;
    case QMetaType::QDateTime:
        return FieldKind::DateTime;
    default:
        return FieldKind::Text;
    }
}

std::optional<QVariant> parseFieldText(const QString& text, FieldKind kind)
{
    // Blankness is checked before the kind, so an empty entry is NULL for every kind, numbers and
    // dates included.
    if (isBlank(text, kind))
        return QVariant();
    switch (kind) {
    case FieldKind::Text:
        return QVariant(text);
    case FieldKind::Number: {
        const auto v = parseNumber(text);
        // A text that parses but lies outside the amount range is nullopt. refusalText later tells
        // this case apart from a non-number.
        return v && withinAmountRange(*v) ? std::optional<QVariant>(*v) : std::nullopt;
    }
    case FieldKind::Integer: {
        const auto v = parseNumber(text);
        // Fractions such as "3.5" and magnitudes past 2^53 are refused before the cast to qint64.
        // "3.0" passes and is stored as 3.
        if (!v || std::trunc(*v) != *v || std::fabs(*v) > MaxWholeNumber)
            return std::nullopt;
        return QVariant(static_cast<qint64>(*v));
    }
    case FieldKind::Date: {
        const QDate d = parseDate(text.trimmed());
        return d.isValid() ? std::optional<QVariant>(d) : std::nullopt;
    }
    case FieldKind::DateTime: {
        // simplified collapses runs of spaces, so the first space separates the date from the
        // clock. For example, "02/06/2568   9:05" splits into "02/06/2568" and "9:05".
        const QString t = text.trimmed().simplified();
        const int blank = t.indexOf(u' ');
        const QDate d = parseDate(blank < 0 ? t : t.left(blank));
        if (!d.isValid())
            return std::nullopt;
        if (blank < 0)
            return QVariant(d.startOfDay());
        const QString clock = t.mid(blank + 1);
        // The form with seconds is tried first, then hours and minutes. Any other clock text
        // refuses the whole value rather than dropping the time.
        QTime time = QTime::fromString(clock, QStringLiteral("H:mm:ss"));
        if (!time.isValid())
            time = QTime::fromString(clock, QStringLiteral("H:mm"));
        return time.isValid() ? std::optional<QVariant>(QDateTime(d, time)) : std::nullopt;
    }
    }
    // Reached only when kind holds a value outside the enumerators.
    return std::nullopt;
}

QString fieldText(const QVariant& value, FieldKind kind, const QString& picture)
{
    const db::Value v(value);
    if (v.isNull())
        return {};
    switch (kind) {
    case FieldKind::Number:
        return formatNumber(v.asFloat(), picture);
    case FieldKind::Integer:
        // Without a picture an integer is shown as plain digits with no pass through double. With
        // a picture it is formatted like a Number.
        return picture.isEmpty() ? QString::number(v.asInteger()) : formatNumber(double(v.asInteger()), picture);
    case FieldKind::Date:
        return v.asDate().toString(DateFormat);
    case FieldKind::DateTime: {
        const QDateTime dt = v.asDateTime();
        // A time of exactly midnight is shown as the date alone, the same form parseFieldText
        // accepts for a date typed without a clock.
        return dt.time() == QTime(0, 0) ? dt.toString(DateFormat) : dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case FieldKind::Text:
        break;
    }
    return v.asString();
}

QString badDateText()
{
    return QStringLiteral("วันที่ ไม่ถูกต้อง !!");
}

QString refusalText(const QString& text, FieldKind kind, const QString& field)
{
    const QString quoted = u'"' + text.trimmed() + u'"';
    switch (kind) {
    case FieldKind::Number:
        // A text that parses as a number was refused only for its range, so the message names the
        // field through outOfRangeText.
        if (parseNumber(text))
            return outOfRangeText(field, text);
        return quoted + QStringLiteral(" ไม่ใช่ตัวเลข");
    case FieldKind::Integer:
        return quoted + QStringLiteral(" ไม่ใช่จำนวนเต็ม");
    case FieldKind::Date:
        // A date-shaped text whose year is outside both ranges gets the year-range hint. Any other
        // bad date gets the format hint.
        if (const TypedDate t = readDate(text.trimmed()); t.shaped && !yearTaken(t.year))
            return badDateText() + u' ' + quoted + QStringLiteral(" (ปี ค.ศ. 1900 ถึง 2200 หรือ พ.ศ. 2400 ถึง 2700)");
        return badDateText() + u' ' + quoted + QStringLiteral(" (วว/ดด/ปปปป)");
    case FieldKind::DateTime:
        return quoted + QStringLiteral(" ไม่ใช่วันที่และเวลา (วว/ดด/ปปปป ชช:นน)");
    case FieldKind::Text:
        break;
    }
    return quoted;
}

bool sameFieldValue(const QVariant& a, const QVariant& b, FieldKind kind)
{
    const db::Value x(a), y(b);
    // NULL equals only NULL, and a NULL never equals a value.
    if (x.isNull() || y.isNull())
        return x.isNull() == y.isNull();
    switch (kind) {
    case FieldKind::Number:
        return x.asFloat() == y.asFloat();
    case FieldKind::Integer:
        return x.asInteger() == y.asInteger();
    case FieldKind::Date:
        return x.asDate() == y.asDate();
    case FieldKind::DateTime:
        return x.asDateTime() == y.asDateTime();
    case FieldKind::Text:
        break;
    }
    // Text, and any kind not handled above, is compared as strings.
    return x.asString() == y.asString();
}

} // namespace meridox::ui
