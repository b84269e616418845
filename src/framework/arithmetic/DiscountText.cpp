/*
 * Applies a line's discount text to an amount. ApplyDiscountText trims the text and splits it at
 * each "%" or "/". It turns every piece into a number through PieceValue and scales the running
 * amount by (100 - rate) / 100. Whatever follows the last separator is subtracted as a plain
 * amount. PieceValue accepts only an optional sign, digits and one point, and throws
 * ConversionError otherwise. DecimalValue then converts the collected digits exactly where it can,
 * and through std::from_chars beyond that.
 */
#include "framework/arithmetic/DiscountText.h"

#include "platform/os/Errors.h"

#include <charconv>
#include <cstdint>
#include <string>

namespace meridox::arithmetic {

namespace {

// Without the blanks (control characters and spaces) at either end.
QStringView Trimmed(QStringView t)
{
    // Only code units up to U+0020 count as blanks, so other Unicode spaces stay and later make
    // the piece invalid.
    const auto blank = [](QChar c) { return c.unicode() <= u' '; };
    qsizetype begin = 0;
    qsizetype end = t.size();
    while (begin < end && blank(t[begin]))
        ++begin;
    while (end > begin && blank(t[end - 1]))
        --end;
    return t.sliced(begin, end - begin);
}

// The value of a text of decimal digits with at most one ".". Up to 19
// digits the integer they make and 10^decimals are exact in extended
// precision, so one division gives the correctly rounded value, as the
// general conversion does.
bool DecimalValue(const std::string& number, long double& value)
{
    // Leading zeros add nothing to the mantissa, but after the point they still count as decimals:
    // "0.05" gives mantissa 5 with decimals 2, so the value is 5 / 100.
    std::uint64_t mantissa = 0;
    int digits = 0;
    int decimals = 0;
    bool point = false;
    for (char c : number) {
        if (c == '.') {
            point = true;
            continue;
        }
        if (mantissa == 0 && c == '0') {
            decimals += point ? 1 : 0;
            continue;
        }
        // Nineteen significant digits always fit in 64 bits, so the loop stops at the twentieth
        // and the text goes to the general conversion.
        if (++digits > 19)
            break;
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
        decimals += point ? 1 : 0;
    }
    // A longer mantissa or more than 27 decimals is handed to std::from_chars in fixed format, and
    // the result is accepted only if every character was consumed.
    if (digits <= 19 && decimals <= 27) {
        long double scale = 1.0L;
        for (int i = 0; i < decimals; ++i)
            scale *= 10.0L;
        value = static_cast<long double>(mantissa) / scale;
        return true;
    }
    const auto r = std::from_chars(number.data(), number.data() + number.size(), value, std::chars_format::fixed);
    return r.ec == std::errc() && r.ptr == number.data() + number.size();
}

// The value of one piece of a discount text.
long double PieceValue(QStringView rawPiece)
{
    const QStringView piece = Trimmed(rawPiece);
    qsizetype i = 0;
    const qsizetype end = piece.size();

    std::string number;
    number.reserve(static_cast<size_t>(end - i));
    bool negative = false;
    if (i < end && (piece[i] == u'+' || piece[i] == u'-')) {
        negative = piece[i] == u'-';
        ++i;
    }
    int digitCount = 0;
    bool point = false;
    // An empty or sign-only piece starts out invalid, so "", "+" and "-" all throw.
    bool valid = i < end;
    for (; i < end && valid; ++i) {
        const char16_t c = piece[i].unicode();
        if (c >= u'0' && c <= u'9') {
            ++digitCount;
            number += static_cast<char>(c);
        } else if (c == u'.' && !point) {
            point = true;
            number += '.';
        } else {
            valid = false;
        }
    }
    long double value = 0.0L;
    // digitCount > 0 rejects a piece that is only "." (or a sign and "."), even though the scan
    // let it through.
    if (valid && digitCount > 0)
        valid = DecimalValue(number, value);
    else
        valid = false;
    // The message quotes the piece before trimming, just as the text was typed.
    if (!valid)
        throw ConversionError(QStringLiteral("'%1' is not a valid floating point value").arg(rawPiece.toString()));
    return negative ? -value : value;
}

} // namespace

double ApplyDiscountText(const QString& text, double amount)
{
    const QStringView t = Trimmed(text);
    if (t.isEmpty())
        return amount;
    const auto isPercent = [](QChar c) { return c == u'%' || c == u'/'; };
    // A lone separator returns the amount unchanged. "%%" is longer, so it still reaches the loop
    // and throws on its empty first piece.
    if (t.size() == 1 && isPercent(t[0]))
        return amount; // "%" reads as "0%"

    double a = amount;
    qsizetype start = 0;
    // Each separator closes the piece that started after the previous one: in "10%5", the piece
    // "10" is closed at index 2 and the next start is 3.
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (!isPercent(t[i]))
            continue;
        const long double rate = PieceValue(t.sliced(start, i - start));
        // Each rate applies to what the earlier rates left: on 200, "10%5%" gives 200 * 90 / 100 =
        // 180, then 180 * 95 / 100 = 171.
        a = static_cast<double>(static_cast<long double>(a) * (100.0L - rate) / 100.0L);
        start = i + 1;
    }
    // Text after the last separator is an amount, not a rate: on 200, "10%5" gives 180 - 5 = 175.
    if (start < t.size())
        a = static_cast<double>(static_cast<long double>(a) - PieceValue(t.sliced(start)));
    return a;
}

QString DiscountTooLargeMessage(const QString& text, double amount)
{
    // The amount is shown with two decimals and no minimum width.
    return QStringLiteral("The discount '%1' is more than the amount of its line (%2)")
        .arg(text)
        .arg(amount, 0, 'f', 2);
}

} // namespace meridox::arithmetic
