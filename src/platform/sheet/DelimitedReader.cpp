// Delimited text (.csv, .txt): the encoding and the separator are found in the file itself.
#include "platform/sheet/SheetParts.h"

#include <QFileInfo>
#include <QStringDecoder>

namespace meridox::sheet {

namespace {

// Windows code page 874 from 0x80 on: Thai letters at U+0E01.., a few typographic marks,
// and U+FFFD where the code page leaves a byte undefined.
QString fromThaiCodePage(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        char16_t u = 0xFFFD;
        if (b < 0x80)
            u = b;
        else if (b == 0x80)
            u = 0x20AC;
        else if (b == 0x85)
            u = 0x2026;
        else if (b >= 0x91 && b <= 0x97)
            u = u"\u2018\u2019\u201C\u201D\u2022\u2013\u2014"[b - 0x91];
        else if (b == 0xA0)
            u = 0x00A0;
        else if ((b >= 0xA1 && b <= 0xDA) || (b >= 0xDF && b <= 0xFB))
            u = static_cast<char16_t>(0x0E01 + (b - 0xA1));
        text.append(QChar(u));
    }
    return text;
}

// UTF-16 or UTF-8 when a byte order mark says so, UTF-8 when the bytes are valid UTF-8,
// else the Thai code page that older programs write.
QString decode(const QString& path, const QByteArray& bytes)
{
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        QString text = decoder(QByteArrayView(bytes).sliced(2));
        if (decoder.hasError())
            fail(SheetFault::NotSpreadsheet, path);
        return text;
    }
    const QByteArrayView body = bytes.startsWith("\xEF\xBB\xBF") ? QByteArrayView(bytes).sliced(3) : bytes;
    // Text holds no NUL; a binary file named like text does.
    if (body.contains('\0'))
        fail(SheetFault::NotSpreadsheet, path);
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8(body);
    if (!utf8.hasError())
        return text;
    return fromThaiCodePage(body.toByteArray());
}

// The separator most used in the first line outside quotes; a comma when there is none.
QChar separatorOf(const QString& text)
{
    int counts[3] = {0, 0, 0};
    const QChar candidates[3] = {u',', u'\t', u';'};
    bool quoted = false;
    for (const QChar c : text) {
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && (c == u'\n' || c == u'\r'))
            break;
        else if (!quoted)
            for (int i = 0; i < 3; ++i)
                counts[i] += c == candidates[i];
    }
    int best = 0;
    for (int i = 1; i < 3; ++i)
        if (counts[i] > counts[best])
            best = i;
    return candidates[best];
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// A field written as a plain number ("12", "-3.5", ".5", "1,250.75") is a number. Digits
// with a leading zero or more than 15 of them (codes, bar codes) and exponents ("12E3" is a
// product code as often as a number) stay text, so no digit of a code is lost.
QVariant fieldValue(const QString& field)
{
    qsizetype i = 0;
    const qsizetype n = field.size();
    if (i < n && (field[i] == u'-' || field[i] == u'+'))
        ++i;
    const qsizetype wholeStart = i;
    bool grouped = false;
    while (i < n && (isDigit(field[i]) || field[i] == u',')) {
        grouped = grouped || field[i] == u',';
        ++i;
    }
    const QStringView whole = QStringView(field).sliced(wholeStart, i - wholeStart);
    qsizetype fractionDigits = 0;
    if (i < n && field[i] == u'.') {
        ++i;
        while (i < n && isDigit(field[i])) {
            ++i;
            ++fractionDigits;
        }
        if (fractionDigits == 0)
            return field;
    }
    if (i != n || (whole.isEmpty() && fractionDigits == 0))
        return field;
    if (whole.size() > 1 && whole[0] == u'0')
        return field;
    if (grouped) {
        // Groups of three after one to three leading digits.
        const auto groups = whole.split(u',');
        if (groups[0].isEmpty() || groups[0].size() > 3 || groups[0][0] == u'0')
            return field;
        for (qsizetype g = 1; g < groups.size(); ++g)
            if (groups[g].size() != 3)
                return field;
    }
    qsizetype significant = 0;
    bool leading = true;
    for (const QChar c : field) {
        if (!isDigit(c))
            continue;
        leading = leading && c == u'0';
        significant += leading ? 0 : 1;
    }
    if (significant > 15)
        return field;
    QString plain = field;
    plain.remove(u',');
    return plain.toDouble();
}

} // namespace

Table readDelimited(const QString& path, const QByteArray& bytes, const Progress& progress)
{
    const QString text = decode(path, bytes);
    // Markup (a web page saved under a spreadsheet name) is not delimited data.
    if (text.trimmed().startsWith(u'<'))
        fail(SheetFault::NotSpreadsheet, path);
    const QChar separator = separatorOf(text);

    // Records first, so the progress knows how many rows there are.
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    bool wasQuoted = false;
    const qsizetype n = text.size();
    const auto endField = [&] {
        record.append(field);
        field.clear();
        wasQuoted = false;
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c != u'"')
                field.append(c);
            else if (i + 1 < n && text[i + 1] == u'"')
                field.append(text[++i]);
            else
                quoted = false;
        } else if (c == u'"' && field.isEmpty() && !wasQuoted) {
            quoted = wasQuoted = true;
        } else if (c == separator) {
            endField();
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            endField();
            records.append(std::move(record));
            record.clear();
        } else {
            field.append(c);
        }
    }
    // The last line may lack its line break; a quote left open runs to the end of the file.
    if (!field.isEmpty() || !record.isEmpty() || wasQuoted) {
        endField();
        records.append(std::move(record));
    }

    TableBuilder builder(path, QFileInfo(path).completeBaseName());
    ProgressTicker ticker(progress, path);
    ticker.setTotal(records.size());
    for (qsizetype r = 0; r < records.size(); ++r) {
        if (r >= kMaxRows)
            fail(SheetFault::TooLarge, path);
        const QStringList& fields = records[r];
        if (fields.size() > kMaxColumns)
            fail(SheetFault::TooLarge, path);
        for (qsizetype c = 0; c < fields.size(); ++c)
            if (!fields[c].isEmpty())
                builder.set(static_cast<int>(r + 1), static_cast<int>(c + 1), fieldValue(fields[c]));
        ticker.row();
    }
    ticker.finish();
    return builder.take();
}

} // namespace meridox::sheet
