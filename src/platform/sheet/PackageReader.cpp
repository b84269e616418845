// Workbook packages (.xlsx, .xlsm) and OpenDocument spreadsheets (.ods): a zip archive of XML parts found through their
// relationships. Parts are unpacked and parsed a piece at a time, so a large sheet never sits
// in memory whole, and every part is bounded in what it may unpack to.
#include "platform/sheet/SheetParts.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTime>
#include <QUrl>
#include <QXmlStreamReader>
#include <zip.h>

#include <algorithm>

namespace meridox::sheet {

using namespace Qt::Literals::StringLiterals;

namespace {

class Package {
public:
    explicit Package(const QString& path) : m_path(path)
    {
        int error = 0;
        m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
        if (!m_zip)
            fail(faultOf(error), path);
    }
    ~Package() { zip_discard(m_zip); }
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    const QString& path() const { return m_path; }
    bool has(const QString& part) const { return locate(part) >= 0; }

    // Opens a part for reading; a part that is missing is damage.
    zip_file_t* open(const QString& part, qint64 maxBytes) const
    {
        const zip_int64_t index = locate(part);
        if (index < 0)
            fail(SheetFault::Damaged, m_path);
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(m_zip, index, 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE)
            && stat.size > static_cast<zip_uint64_t>(maxBytes))
            fail(SheetFault::TooLarge, m_path);
        zip_file_t* file = zip_fopen_index(m_zip, index, 0);
        if (!file)
            fail(faultOf(zip_error_code_zip(zip_get_error(m_zip))), m_path);
        return file;
    }

private:
    zip_int64_t locate(const QString& part) const
    {
        // Part names compare without regard to case.
        return zip_name_locate(m_zip, part.toUtf8().constData(), ZIP_FL_NOCASE);
    }

    static SheetFault faultOf(int error)
    {
        switch (error) {
        case ZIP_ER_OPEN:
        case ZIP_ER_READ:
        case ZIP_ER_SEEK: return SheetFault::Unreadable;
        case ZIP_ER_NOPASSWD:
        case ZIP_ER_WRONGPASSWD:
        case ZIP_ER_ENCRNOTSUPP: return SheetFault::Encrypted;
        case ZIP_ER_MEMORY: return SheetFault::TooLarge;
        default: return SheetFault::Damaged; // it began as an archive, so it is a broken one
        }
    }

    QString m_path;
    zip_t* m_zip = nullptr;
};

// One XML part, fed to the parser a piece at a time. Anything the parser calls an error, and
// any document type declaration (no part has one; entity tricks need one), is damage.
class PartReader {
public:
    PartReader(const Package& package, const QString& part, qint64 maxBytes)
        : m_path(package.path()), m_file(package.open(part, maxBytes)), m_maxBytes(maxBytes)
    {
    }
    ~PartReader() { zip_fclose(m_file); }
    PartReader(const PartReader&) = delete;
    PartReader& operator=(const PartReader&) = delete;

    QXmlStreamReader::TokenType next()
    {
        for (;;) {
            const QXmlStreamReader::TokenType token = m_xml.readNext();
            if (token == QXmlStreamReader::Invalid) {
                if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && !m_atEnd) {
                    feed();
                    continue;
                }
                fail(SheetFault::Damaged, m_path);
            }
            if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference)
                fail(SheetFault::Damaged, m_path);
            return token;
        }
    }

    // Reads to the end of the document (true) or of the next start element (false).
    bool nextStart()
    {
        for (;;) {
            const auto token = next();
            if (token == QXmlStreamReader::StartElement)
                return false;
            if (token == QXmlStreamReader::EndDocument)
                return true;
        }
    }

    QStringView name() const { return m_xml.name(); }
    bool isEnd() const { return m_xml.tokenType() == QXmlStreamReader::EndElement; }
    bool isEnd(QStringView element) const { return isEnd() && m_xml.name() == element; }
    bool atEnd() const { return m_xml.tokenType() == QXmlStreamReader::EndDocument; }
    QXmlStreamAttributes attributes() const { return m_xml.attributes(); }

    // The text of the current element and of the elements inside it; ends on its end tag.
    QString text()
    {
        QString text;
        for (int depth = 0;;) {
            const auto token = next();
            if (token == QXmlStreamReader::Characters)
                text += m_xml.text();
            else if (token == QXmlStreamReader::StartElement)
                ++depth;
            else if (token == QXmlStreamReader::EndElement && depth-- == 0)
                return text;
            else if (token == QXmlStreamReader::EndDocument)
                fail(SheetFault::Damaged, m_path);
        }
    }

    // A string of the workbook (an <si> or an <is>): the text of its runs without the
    // phonetic guides, with the _xHHHH_ escapes of control characters undone.
    QString stringItem()
    {
        QString text;
        for (int depth = 0, phonetic = 0;;) {
            const auto token = next();
            if (token == QXmlStreamReader::StartElement) {
                ++depth;
                if (m_xml.name() == u"rPh")
                    ++phonetic;
                else if (m_xml.name() == u"t" && phonetic == 0) {
                    text += this->text();
                    --depth;
                }
            } else if (token == QXmlStreamReader::EndElement) {
                if (depth-- == 0)
                    return unescape(text);
                if (m_xml.name() == u"rPh")
                    --phonetic;
            } else if (token == QXmlStreamReader::EndDocument) {
                fail(SheetFault::Damaged, m_path);
            }
        }
    }

    void skipElement() { text(); }

    // The text of an OpenDocument paragraph (<text:p>): its characters, with the marks for
    // repeated blanks, tabs and line breaks written out; ends on its end tag.
    QString paragraphText()
    {
        QString text;
        for (int depth = 0;;) {
            const auto token = next();
            if (token == QXmlStreamReader::Characters) {
                text += m_xml.text();
            } else if (token == QXmlStreamReader::StartElement) {
                ++depth;
                if (m_xml.name() == u"s") {
                    const int count = std::clamp(m_xml.attributes().value(kTextNs, "c"_L1).toInt(), 1, 1024);
                    text += QString(count, u' ');
                } else if (m_xml.name() == u"tab") {
                    text += u'\t';
                } else if (m_xml.name() == u"line-break") {
                    text += u'\n';
                }
            } else if (token == QXmlStreamReader::EndElement && depth-- == 0) {
                return text;
            } else if (token == QXmlStreamReader::EndDocument) {
                fail(SheetFault::Damaged, m_path);
            }
        }
    }

    static constexpr QLatin1StringView kTextNs{"urn:oasis:names:tc:opendocument:xmlns:text:1.0"};

private:
    void feed()
    {
        char buffer[64 * 1024];
        const zip_int64_t n = zip_fread(m_file, buffer, sizeof buffer);
        if (n < 0)
            fail(SheetFault::Damaged, m_path); // a checksum that does not match, data cut short
        if (n == 0) {
            m_atEnd = true;
            return;
        }
        m_bytes += n;
        if (m_bytes > m_maxBytes)
            fail(SheetFault::TooLarge, m_path);
        m_xml.addData(QByteArray(buffer, static_cast<qsizetype>(n)));
    }

    static QString unescape(QString text)
    {
        qsizetype at = text.indexOf(u"_x");
        while (at >= 0) {
            bool ok = false;
            const uint code = at + 7 <= text.size() && text[at + 6] == u'_' ? text.mid(at + 2, 4).toUInt(&ok, 16) : 0;
            if (ok) {
                text.replace(at, 7, QChar(static_cast<char16_t>(code)));
                ++at;
            } else {
                at += 2;
            }
            at = text.indexOf(u"_x", at);
        }
        return text;
    }

    QString m_path;
    zip_file_t* m_file;
    qint64 m_maxBytes;
    qint64 m_bytes = 0;
    bool m_atEnd = false;
    QXmlStreamReader m_xml;
};

struct Relationship {
    QString type;
    QString part; // the target as a part name of the package
};

QString folderOf(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash);
}

// The relationships of a part (of the package itself for an empty name), by id.
QHash<QString, Relationship> relationshipsOf(const Package& package, const QString& part)
{
    QHash<QString, Relationship> relationships;
    const QString folder = folderOf(part);
    const QString name = part.mid(folder.isEmpty() ? 0 : folder.size() + 1);
    const QString rels = (folder.isEmpty() ? QString() : folder + u'/') + u"_rels/"_s + name + u".rels"_s;
    if (!package.has(rels))
        return relationships;
    PartReader xml(package, rels, kMaxSmallPartBytes);
    while (!xml.nextStart()) {
        if (xml.name() != u"Relationship")
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (a.value("TargetMode"_L1) == u"External")
            continue;
        QString target = QUrl::fromPercentEncoding(a.value("Target"_L1).toUtf8());
        target.replace(u'\\', u'/');
        target = target.startsWith(u'/') ? target.mid(1) : QDir::cleanPath(folder + u'/' + target);
        if (target.startsWith(u'/'))
            target.remove(0, 1);
        relationships.insert(a.value("Id"_L1).toString(), {a.value("Type"_L1).toString(), target});
    }
    return relationships;
}

// The relationship id of a <sheet>, whatever prefix its namespace carries.
QString relationshipId(const QXmlStreamAttributes& attributes)
{
    for (const QXmlStreamAttribute& a : attributes)
        if (a.name() == u"id" && !a.namespaceUri().isEmpty())
            return a.value().toString();
    return QString();
}

struct Workbook {
    bool from1904 = false;
    QString sheetName;
    QString sheetPart;
    QString stylesPart;
    QString stringsPart;
};

Workbook readWorkbook(const Package& package)
{
    QString workbookPart = QStringLiteral("xl/workbook.xml");
    for (const Relationship& r : relationshipsOf(package, QString()))
        if (r.type.endsWith(u"/officeDocument"))
            workbookPart = r.part;
    // An archive of something else (a document, a program, a binary workbook) has no
    // workbook part we read.
    if (!workbookPart.endsWith(u".xml", Qt::CaseInsensitive) || !package.has(workbookPart))
        fail(SheetFault::NotSpreadsheet, package.path());

    Workbook book;
    QList<std::pair<QString, QString>> sheets; // name and relationship id, in tab order
    {
        PartReader xml(package, workbookPart, kMaxSmallPartBytes);
        while (!xml.nextStart()) {
            if (xml.name() == u"workbookPr") {
                const auto value = xml.attributes().value("date1904"_L1);
                book.from1904 = value == u"1" || value == u"true";
            } else if (xml.name() == u"sheet") {
                sheets.append(
                    std::pair(xml.attributes().value("name"_L1).toString(), relationshipId(xml.attributes())));
            }
        }
    }
    const QHash<QString, Relationship> relationships = relationshipsOf(package, workbookPart);
    for (const Relationship& r : relationships) {
        if (r.type.endsWith(u"/styles"))
            book.stylesPart = r.part;
        else if (r.type.endsWith(u"/sharedStrings"))
            book.stringsPart = r.part;
    }
    // The first worksheet in tab order; chart sheets and dialog sheets are not worksheets.
    for (const auto& [name, id] : sheets) {
        const auto r = relationships.constFind(id);
        if (r == relationships.cend())
            fail(SheetFault::Damaged, package.path());
        if (r->type.endsWith(u"/worksheet")) {
            book.sheetName = name;
            book.sheetPart = r->part;
            return book;
        }
    }
    fail(SheetFault::Empty, package.path());
}

QStringList readStrings(const Package& package, const QString& part)
{
    QStringList strings;
    if (part.isEmpty())
        return strings;
    PartReader xml(package, part, kMaxSheetBytes);
    while (!xml.nextStart())
        if (xml.name() == u"si")
            strings.append(xml.stringItem());
    return strings;
}

// What each cell format (the cell's "s" attribute) shows of a number.
QList<NumberShown> readFormats(const Package& package, const QString& part)
{
    QList<NumberShown> formats;
    if (part.isEmpty())
        return formats;
    QHash<int, NumberShown> codes;
    PartReader xml(package, part, kMaxSmallPartBytes);
    bool inCellFormats = false;
    while (!xml.atEnd()) {
        const auto token = xml.next();
        if (token == QXmlStreamReader::EndElement && xml.name() == u"cellXfs")
            inCellFormats = false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (xml.name() == u"numFmt") {
            codes.insert(a.value("numFmtId"_L1).toInt(), formatCode(a.value("formatCode"_L1).toString()));
        } else if (xml.name() == u"cellXfs") {
            inCellFormats = true;
        } else if (xml.name() == u"xf" && inCellFormats) {
            const int id = a.value("numFmtId"_L1).toInt();
            formats.append(codes.value(id, builtInFormat(id)));
        }
    }
    return formats;
}

// "B3" as column 2, row 3; false for anything else.
bool parseReference(QStringView reference, int& column, int& row)
{
    qsizetype i = 0;
    qint64 c = 0;
    while (i < reference.size() && i < 4 && reference[i].isLetter() && reference[i].unicode() < 128) {
        c = c * 26 + (reference[i].toUpper().unicode() - u'A' + 1);
        ++i;
    }
    bool ok = false;
    const qint64 r = reference.sliced(i).toLongLong(&ok);
    if (i == 0 || !ok || c > kMaxColumns || r < 1 || r > kMaxRows || !reference[i].isDigit())
        return false;
    column = static_cast<int>(c);
    row = static_cast<int>(r);
    return true;
}

// A date or date-time written in ISO 8601 ("2024-02-29", "2024-02-29T18:00:00"); anything
// else stays the text it is.
QVariant isoDateValue(const QString& text)
{
    if (text.size() == 10) {
        const QDate day = QDate::fromString(text, Qt::ISODate);
        return day.isValid() ? QVariant(day) : QVariant(text);
    }
    QDateTime moment = QDateTime::fromString(text, Qt::ISODate);
    if (!moment.isValid())
        moment = QDateTime::fromString(text.left(19), Qt::ISODate); // finer parts Qt does not read
    return moment.isValid() ? QVariant(moment) : QVariant(text);
}

class SheetParser {
public:
    SheetParser(const Package& package, const Workbook& book, const Progress& progress)
        : m_path(package.path()), m_book(book), m_strings(readStrings(package, book.stringsPart)),
          m_formats(readFormats(package, book.stylesPart)), m_table(package.path(), book.sheetName),
          m_ticker(progress, package.path()), m_xml(package, book.sheetPart, kMaxSheetBytes)
    {
    }

    Table read()
    {
        while (!m_xml.nextStart()) {
            if (m_xml.name() == u"dimension")
                readDimension();
            else if (m_xml.name() == u"sheetData")
                break;
        }
        int row = 0;
        int column = 0;
        while (!m_xml.atEnd()) {
            const auto token = m_xml.next();
            if (token == QXmlStreamReader::EndElement) {
                if (m_xml.name() == u"sheetData")
                    break; // what follows (merged cells, page set-up) holds no value
                if (m_xml.name() == u"row")
                    m_ticker.row();
                continue;
            }
            if (token != QXmlStreamReader::StartElement)
                continue;
            if (m_xml.name() == u"row") {
                // Rows and cells may leave out their reference: each then follows the one before.
                const auto r = m_xml.attributes().value("r"_L1);
                row = r.isEmpty() ? row + 1 : r.toInt();
                if (row < 1 || row > kMaxRows)
                    fail(SheetFault::Damaged, m_path);
                column = 0;
            } else if (m_xml.name() == u"c") {
                readCell(row, column);
            }
        }
        m_ticker.finish();
        return m_table.take();
    }

private:
    void readDimension()
    {
        const QString range = m_xml.attributes().value("ref"_L1).toString();
        int firstColumn = 0, firstRow = 0, lastColumn = 0, lastRow = 0;
        const qsizetype colon = range.indexOf(u':');
        if (parseReference(QStringView(range).left(colon < 0 ? range.size() : colon), firstColumn, firstRow)
            && parseReference(QStringView(range).sliced(colon + 1), lastColumn, lastRow) && lastRow >= firstRow)
            m_ticker.setTotal(lastRow - firstRow + 1);
    }

    void readCell(int& row, int& column)
    {
        const QXmlStreamAttributes a = m_xml.attributes();
        const auto reference = a.value("r"_L1);
        if (reference.isEmpty()) {
            ++column;
        } else {
            int referencedRow = 0;
            if (!parseReference(reference, column, referencedRow))
                fail(SheetFault::Damaged, m_path);
            row = referencedRow;
        }
        if (row < 1 || column < 1 || column > kMaxColumns)
            fail(SheetFault::Damaged, m_path);
        const QString type = a.value("t"_L1).toString();
        const int style = a.value("s"_L1).toInt();

        QString value;
        bool inlineString = false, formula = false, hasValue = false;
        while (!m_xml.isEnd(u"c")) {
            if (m_xml.next() != QXmlStreamReader::StartElement)
                continue;
            if (m_xml.name() == u"v") {
                value = m_xml.text();
                hasValue = true;
            } else if (m_xml.name() == u"is") {
                value = m_xml.stringItem();
                inlineString = true;
            } else {
                formula = formula || m_xml.name() == u"f";
                m_xml.skipElement(); // a formula, an extension
            }
        }
        if (formula && !hasValue && !inlineString)
            m_table.setFormulaWithoutValue(row, column);
        m_table.set(row, column, cellValue(type, value, inlineString, style));
    }

    QVariant cellValue(const QString& type, const QString& value, bool inlineString, int style) const
    {
        if (inlineString || type == u"inlineStr" || type == u"str" || type == u"e")
            return value;
        if (value.trimmed().isEmpty())
            return QVariant(); // a cell with a format only
        if (type == u"s") {
            bool ok = false;
            const int index = value.trimmed().toInt(&ok);
            if (!ok || index < 0 || index >= m_strings.size())
                fail(SheetFault::Damaged, m_path);
            return m_strings[index];
        }
        if (type == u"b")
            return value.trimmed() == u"1" || value.trimmed() == u"true";
        if (type == u"d")
            return isoDateValue(value); // a date written as text, which some programs write
        bool ok = false;
        const double number = QStringView(value).trimmed().toDouble(&ok);
        if (!ok)
            fail(SheetFault::Damaged, m_path);
        const NumberShown shown = style >= 0 && style < m_formats.size() ? m_formats[style] : NumberShown::Number;
        return serialValue(number, shown, m_book.from1904);
    }

    QString m_path;
    const Workbook& m_book;
    QStringList m_strings;
    QList<NumberShown> m_formats;
    TableBuilder m_table;
    ProgressTicker m_ticker;
    PartReader m_xml;
};

// OpenDocument spreadsheets (.ods): the first table of content.xml. Rows and cells may stand
// for several (repeated); only repeats that carry a value are spread out, so the empty rows
// and columns a writer repeats to the sheet's end cost nothing.
class OpenDocumentParser {
public:
    OpenDocumentParser(const Package& package, const Progress& progress)
        : m_path(package.path()), m_ticker(progress, package.path()),
          m_xml(package, QStringLiteral("content.xml"), kMaxSheetBytes)
    {
    }

    Table read()
    {
        QString sheetName;
        while (!m_xml.nextStart())
            if (m_xml.name() == u"table") {
                sheetName = m_xml.attributes().value(kTableNs, "name"_L1).toString();
                break;
            }
        if (m_xml.atEnd())
            fail(SheetFault::Empty, m_path);
        TableBuilder table(m_path, sheetName);
        int row = 0;
        for (int depth = 0;;) {
            const auto token = m_xml.next();
            if (token == QXmlStreamReader::EndDocument)
                fail(SheetFault::Damaged, m_path);
            if (token == QXmlStreamReader::EndElement) {
                if (depth-- == 0)
                    break; // the end of the first table
                continue;
            }
            if (token != QXmlStreamReader::StartElement)
                continue;
            if (m_xml.name() == u"table-row") {
                const int repeat = repeated("number-rows-repeated");
                readRow(table, row + 1, repeat);
                row += repeat;
                if (row > kMaxRows)
                    row = kMaxRows; // empty rows a writer repeats to the sheet's end
                m_ticker.row();
            } else {
                ++depth; // column declarations, row groups and headers hold rows too
                if (m_xml.name() == u"table-column" || m_xml.name() == u"shapes")
                    m_xml.skipElement(), --depth;
            }
        }
        m_ticker.finish();
        return table.take();
    }

private:
    static constexpr QLatin1StringView kTableNs{"urn:oasis:names:tc:opendocument:xmlns:table:1.0"};
    static constexpr QLatin1StringView kOfficeNs{"urn:oasis:names:tc:opendocument:xmlns:office:1.0"};

    int repeated(const char* attribute) const
    {
        const auto value = m_xml.attributes().value(kTableNs, QLatin1StringView(attribute));
        return value.isEmpty() ? 1 : std::max(1, value.toInt());
    }

    // The cells of one row, which stands for `repeat` rows from `first` on.
    void readRow(TableBuilder& table, int first, int repeat)
    {
        int column = 0;
        while (!m_xml.isEnd(u"table-row")) {
            if (m_xml.next() != QXmlStreamReader::StartElement)
                continue;
            if (m_xml.name() != u"table-cell" && m_xml.name() != u"covered-table-cell") {
                m_xml.skipElement();
                continue;
            }
            const int columns = repeated("number-columns-repeated");
            const QXmlStreamAttributes a = m_xml.attributes();
            const bool formula = a.hasAttribute(kTableNs, "formula"_L1);
            const QVariant value = cellValue(a);
            const bool uncomputed = formula && a.value(kOfficeNs, "value-type"_L1).isEmpty();
            const bool filled = (value.isValid()
                                 && !(value.typeId() == QMetaType::QString && value.toString().isEmpty()))
                || uncomputed;
            if (filled) {
                if (first > kMaxRows || column + columns > kMaxColumns || first + repeat - 1 > kMaxRows)
                    fail(SheetFault::TooLarge, m_path);
                for (int r = first; r < first + repeat; ++r)
                    for (int c = column + 1; c <= column + columns; ++c) {
                        if (uncomputed)
                            table.setFormulaWithoutValue(r, c);
                        else
                            table.set(r, c, value);
                    }
            }
            column += columns;
            if (column > kMaxColumns)
                column = kMaxColumns; // empty cells a writer repeats to the row's end
        }
    }

    // The value the cell's attributes carry, or its paragraphs' text for a text; the reader
    // stands on the cell's end tag afterwards.
    QVariant cellValue(const QXmlStreamAttributes& a)
    {
        const QStringView type = a.value(kOfficeNs, "value-type"_L1);
        QStringList paragraphs;
        while (!m_xml.isEnd(u"table-cell") && !m_xml.isEnd(u"covered-table-cell")) {
            if (m_xml.next() != QXmlStreamReader::StartElement)
                continue;
            if (m_xml.name() == u"p")
                paragraphs << m_xml.paragraphText();
            else
                m_xml.skipElement(); // notes, shapes
        }
        if (type.isEmpty())
            return QVariant();
        if (type == u"string")
            return a.hasAttribute(kOfficeNs, "string-value"_L1) ? a.value(kOfficeNs, "string-value"_L1).toString()
                                                                : paragraphs.join(u'\n');
        if (type == u"boolean")
            return a.value(kOfficeNs, "boolean-value"_L1) == u"true";
        if (type == u"date")
            return isoDateValue(a.value(kOfficeNs, "date-value"_L1).toString());
        if (type == u"time") {
            // A duration such as PT18H30M00S.
            static const QRegularExpression duration(QStringLiteral("^-?PT(\\d+)H(\\d+)M(\\d+(?:\\.\\d+)?)S$"));
            const auto m = duration.match(a.value(kOfficeNs, "time-value"_L1));
            if (!m.hasMatch())
                return paragraphs.join(u'\n');
            const QTime t(m.captured(1).toInt() % 24, m.captured(2).toInt(),
                          static_cast<int>(m.captured(3).toDouble()));
            return t.isValid() ? QVariant(t) : QVariant(paragraphs.join(u'\n'));
        }
        // float, percentage, currency
        bool ok = false;
        const double number = a.value(kOfficeNs, "value"_L1).trimmed().toDouble(&ok);
        if (!ok)
            fail(SheetFault::Damaged, m_path);
        return number;
    }

    QString m_path;
    ProgressTicker m_ticker;
    PartReader m_xml;
};

// What an archive's "mimetype" member says it is (OpenDocument files begin with it).
QString mimeTypeOf(const Package& package)
{
    if (!package.has(QStringLiteral("mimetype")))
        return {};
    zip_file_t* file = package.open(QStringLiteral("mimetype"), 1024);
    char buffer[128];
    const zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
    zip_fclose(file);
    return n > 0 ? QString::fromLatin1(buffer, static_cast<qsizetype>(n)).trimmed() : QString();
}

} // namespace

Table readPackage(const QString& path, const Progress& progress)
{
    const Package package(path);
    const QString mime = mimeTypeOf(package);
    if (mime.startsWith(u"application/vnd.oasis.opendocument.")) {
        if (mime != u"application/vnd.oasis.opendocument.spreadsheet")
            fail(SheetFault::NotSpreadsheet, path); // a text document, a presentation
        return OpenDocumentParser(package, progress).read();
    }
    const Workbook book = readWorkbook(package);
    return SheetParser(package, book, progress).read();
}

} // namespace meridox::sheet
