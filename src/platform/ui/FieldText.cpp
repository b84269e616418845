#include "platform/ui/FieldText.h"

#include "platform/db/Value.h"
#include "platform/text/NumberFormat.h"

#include <QDateTime>
#include <cmath>

namespace meridox::ui {

namespace {

const QString DateFormat = QStringLiteral("dd/MM/yyyy");

// Integers beyond this no longer survive the trip through a double.
constexpr double MaxWholeNumber = 9007199254740992.0;  // 2^53

bool isBlank(const QString& text, FieldKind kind)
{
    // A date edit's mask leaves its separators in an empty field.
    for (QChar c : text) {
        if (c.isSpace() || c == u'_')
            continue;
        if ((kind == FieldKind::Date || kind == FieldKind::DateTime) && (c == u'/' || c == u':'))
            continue;
        return false;
    }
    return true;
}

QDate parseDate(const QString& text)
{
    const QDate d = QDate::fromString(text, DateFormat);
    return d.isValid() ? d : QDate::fromString(text, QStringLiteral("d/M/yyyy"));
}

} // namespace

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

std::optional<double> parseNumber(const QString& typed)
{
    const QString t = typed.trimmed();
    int i = 0;
    const int n = t.size();
    QString clean;
    clean.reserve(n);
    if (i < n && (t[i] == u'-' || t[i] == u'+'))
        clean += t[i++];
    // The whole part: digits, with "," only between groups of three.
    int digits = 0, group = 0;
    bool grouped = false;
    for (; i < n && t[i] != u'.'; ++i) {
        const QChar c = t[i];
        if (c >= u'0' && c <= u'9') {
            clean += c;
            ++digits;
            ++group;
        } else if (c == u',') {
            if (group == 0 || group > 3 || (grouped && group != 3))
                return std::nullopt;
            grouped = true;
            group = 0;
        } else {
            return std::nullopt;
        }
    }
    if (grouped && group != 3)
        return std::nullopt;
    if (i < n) {  // the decimal point and the decimals
        clean += u'.';
        for (++i; i < n; ++i) {
            if (t[i] < u'0' || t[i] > u'9')
                return std::nullopt;
            clean += t[i];
            ++digits;
        }
    }
    if (digits == 0)
        return std::nullopt;
    bool ok = false;
    const double v = clean.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<QVariant> parseFieldText(const QString& text, FieldKind kind)
{
    if (isBlank(text, kind))
        return QVariant();
    switch (kind) {
    case FieldKind::Text:
        return QVariant(text);
    case FieldKind::Number: {
        const auto v = parseNumber(text);
        return v ? std::optional<QVariant>(*v) : std::nullopt;
    }
    case FieldKind::Integer: {
        const auto v = parseNumber(text);
        if (!v || std::trunc(*v) != *v || std::fabs(*v) > MaxWholeNumber)
            return std::nullopt;
        return QVariant(static_cast<qint64>(*v));
    }
    case FieldKind::Date: {
        const QDate d = parseDate(text.trimmed());
        return d.isValid() ? std::optional<QVariant>(d) : std::nullopt;
    }
    case FieldKind::DateTime: {
        const QString t = text.trimmed().simplified();
        const int blank = t.indexOf(u' ');
        const QDate d = parseDate(blank < 0 ? t : t.left(blank));
        if (!d.isValid())
            return std::nullopt;
        if (blank < 0)
            return QVariant(d.startOfDay());
        const QString clock = t.mid(blank + 1);
        QTime time = QTime::fromString(clock, QStringLiteral("H:mm:ss"));
        if (!time.isValid())
            time = QTime::fromString(clock, QStringLiteral("H:mm"));
        return time.isValid() ? std::optional<QVariant>(QDateTime(d, time)) : std::nullopt;
    }
    }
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
        return picture.isEmpty() ? QString::number(v.asInteger()) : formatNumber(double(v.asInteger()), picture);
    case FieldKind::Date:
        return v.asDate().toString(DateFormat);
    case FieldKind::DateTime: {
        const QDateTime dt = v.asDateTime();
        return dt.time() == QTime(0, 0) ? dt.toString(DateFormat) : dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case FieldKind::Text:
        break;
    }
    return v.asString();
}

QString refusalText(const QString& text, FieldKind kind)
{
    const QString quoted = u'"' + text.trimmed() + u'"';
    switch (kind) {
    case FieldKind::Number:
        return quoted + QStringLiteral(" ไม่ใช่ตัวเลข");
    case FieldKind::Integer:
        return quoted + QStringLiteral(" ไม่ใช่จำนวนเต็ม");
    case FieldKind::Date:
        return quoted + QStringLiteral(" ไม่ใช่วันที่ (วว/ดด/ปปปป)");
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
    return x.asString() == y.asString();
}

} // namespace meridox::ui
