#include "platform/text/NumberText.h"

#include <cmath>

namespace meridox {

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
            // A comma needs one to three digits before the first one and exactly three between
            // later ones: "1234,567" fails at the comma with 4, and ",5" fails with 0.
            if (group == 0 || group > 3 || (grouped && group != 3))
                return std::nullopt;
            grouped = true;
            group = 0;
        } else {
            return std::nullopt;
        }
    }
    // The last group must have three digits too: "1,250" passes, while "1,25" and "12,3456" fail.
    if (grouped && group != 3)
        return std::nullopt;
    if (i < n) { // the decimal point and the decimals
        clean += u'.';
        for (++i; i < n; ++i) {
            if (t[i] < u'0' || t[i] > u'9')
                return std::nullopt;
            clean += t[i];
            ++digits;
        }
    }
    // A sign or a point alone, such as "-" or ".", has no digits and is refused.
    if (digits == 0)
        return std::nullopt;
    bool ok = false;
    const double v = clean.toDouble(&ok);
    // Digits too many for a double give no finite value and are refused as well.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

bool withinAmountRange(double value)
{
    return std::isfinite(value) && std::fabs(value) <= kMaxAmount;
}

QString outOfRangeText(const QString& field, const QString& value)
{
    const QString quoted = u'"' + value.trimmed() + u'"';
    return (field.trimmed().isEmpty() ? quoted : field.trimmed() + u' ' + quoted)
        + QStringLiteral(" เกินขอบเขตที่รับได้ (-999,999,999.9999 ถึง 999,999,999.9999)");
}

} // namespace meridox
