/*
 * Turns a picked file into a Table. readFirstSheet checks the path and the file's first bytes,
 * then hands workbooks to the package or legacy readers and text to the delimited reader; each of
 * these fills a TableBuilder and reports through a ProgressTicker. TableBuilder keeps cells by
 * sheet row and, in take, cuts them to the used range, which the Table then serves with 0-based
 * coordinates while keeping sheet coordinates for formula marks and references. Every failure
 * leaves through fail, which throws a SheetError whose Thai message comes from reason. The
 * number-format helpers decide whether a workbook number becomes a QDate, QDateTime or QTime, and
 * cellText writes any cell back as text.
 */
#include "platform/sheet/SheetParts.h"

#include "platform/os/Files.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTime>
#include <cmath>

namespace meridox::sheet {

namespace {

// Returns an empty text for a value outside the enumeration, which the switch does not cover.
QString reason(SheetFault fault)
{
    switch (fault) {
    case SheetFault::Missing: return QStringLiteral("ไม่พบไฟล์");
    case SheetFault::Unreadable: return QStringLiteral("เปิดไฟล์ไม่ได้ ไฟล์อาจถูกใช้งานอยู่หรือไม่มีสิทธิ์อ่าน");
    case SheetFault::NotRegularFile: return os::notRegularFileReason();
    case SheetFault::NotSpreadsheet: return QStringLiteral("ไฟล์นี้ไม่ใช่ไฟล์ตารางข้อมูลที่อ่านได้ (.xlsx .xlsm .xls .csv .txt)");
    case SheetFault::Damaged: return QStringLiteral("ไฟล์เสียหายหรือไม่สมบูรณ์");
    case SheetFault::Encrypted: return QStringLiteral("ไฟล์ถูกป้องกันด้วยรหัสผ่าน กรุณาเอารหัสผ่านออกแล้วบันทึกไฟล์ใหม่");
    case SheetFault::Empty: return QStringLiteral("ไฟล์ไม่มีข้อมูล หรือไม่มีแผ่นงาน");
    case SheetFault::TooLarge: return QStringLiteral("ไฟล์มีข้อมูลมากเกินกว่าจะอ่านได้");
    case SheetFault::Stopped: return QStringLiteral("ยกเลิกการอ่านไฟล์");
    }
    return QString();
}

bool isDelimitedSuffix(const QString& suffix)
{
    // A legacy workbook name also covers the tab-separated text that many programs export
    // under it, which the spreadsheet programs open too.
    return suffix == u"csv" || suffix == u"txt" || suffix == u"xls";
}

} // namespace

SheetError::SheetError(SheetFault fault, const QString& path)
    : Error(QStringLiteral("ไม่สามารถอ่านไฟล์ %1 ได้\n%2").arg(QDir::toNativeSeparators(path), reason(fault))),
      m_fault(fault), m_path(path)
{
}

void fail(SheetFault fault, const QString& path)
{
    throw SheetError(fault, path);
}

const QVariant& Table::cell(int row, int column) const
{
    // One shared empty value, so a reference can be returned for any cell outside the range.
    static const QVariant empty;
    if (row < 0 || row >= m_rows.size() || column < 0)
        return empty;
    const QList<QVariant>& cells = m_rows[row];
    // Rows are stored only up to their last value, so a column past a row's end reads as empty
    // even when it is below columnCount().
    return column < cells.size() ? cells[column] : empty;
}

void TableBuilder::set(int row, int column, QVariant value)
{
    // Checked before the bounds, so an empty value at an impossible position is dropped rather
    // than reported as damage.
    if (!value.isValid() || (value.typeId() == QMetaType::QString && value.toString().isEmpty()))
        return;
    if (row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns)
        fail(SheetFault::Damaged, m_path);
    QList<QVariant>& cells = m_rows[row];
    // Growing a row counts every cell added, the empty ones before the value too: a lone value in
    // column 16384 costs 16384 cells towards kMaxCells.
    if (cells.size() < column) {
        m_cells += column - cells.size();
        if (m_cells > kMaxCells)
            fail(SheetFault::TooLarge, m_path);
        cells.resize(column);
    }
    cells[column - 1] = std::move(value);
}

bool Table::formulaWithoutValue(int row, int column) const
{
    // The set holds sheet coordinates, so the 0-based position is shifted by the start of the used
    // range: with the range starting at C3, cell (0, 1) looks up sheet row 3, column 4.
    return m_uncomputed.count({m_firstRow + row, m_firstColumn + column}) > 0;
}

QString Table::reference(int row, int column) const
{
    QString letters;
    // Base 26 with no zero digit: for column 28, (27 % 26) gives B, then c becomes 1 and gives A,
    // so the letters read AB.
    for (int c = m_firstColumn + column; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(m_firstRow + row);
}

Table TableBuilder::take()
{
    Table table;
    table.m_sheetName = m_sheetName;
    table.m_uncomputed = std::move(m_uncomputed);
    // Without any value the table stays empty with first row and column 0, but it still carries
    // the sheet name and the formula marks.
    if (m_rows.empty())
        return table;
    const int firstRow = m_rows.begin()->first;
    const int lastRow = m_rows.rbegin()->first;
    qsizetype firstColumn = kMaxColumns;
    qsizetype lastColumn = 0;
    for (const auto& [row, cells] : m_rows) {
        qsizetype first = 0;
        // Each row that set finished holds a valid value, so this scan stops inside the row.
        while (!cells[first].isValid())
            ++first;
        firstColumn = std::min(firstColumn, first);
        // firstColumn is a 0-based index and lastColumn a size, so their difference is the width:
        // values only in C and E give 2 and 5, three columns.
        lastColumn = std::max(lastColumn, cells.size());
    }
    // Sheet rows without any value between the first and the last become empty lists.
    table.m_rows.resize(lastRow - firstRow + 1);
    for (auto& [row, cells] : m_rows) {
        // Cutting the same leading columns from every row makes index 0 the first used column.
        cells.remove(0, firstColumn);
        table.m_rows[row - firstRow] = std::move(cells);
    }
    m_rows.clear();
    m_cells = 0;
    table.m_firstRow = firstRow;
    // Back to counting from 1 for the position in the sheet.
    table.m_firstColumn = static_cast<int>(firstColumn) + 1;
    table.m_columnCount = static_cast<int>(lastColumn - firstColumn);
    return table;
}

void ProgressTicker::row()
{
    ++m_rows;
    // Only every 256th row calls the callback, which keeps its cost low on large sheets; finish
    // reports the final count.
    if (m_rows % 256 == 0)
        tell();
}

void ProgressTicker::finish()
{
    tell();
}

void ProgressTicker::tell()
{
    // A workbook may understate its rows; the total never falls behind what was read.
    if (m_progress && !m_progress(m_rows, m_total < 0 ? -1 : std::max(m_total, m_rows)))
        fail(SheetFault::Stopped, m_path);
}

NumberShown builtInFormat(int id)
{
    // The ids the workbook formats fix for dates and times, the Asian and Thai ones included.
    if ((id >= 18 && id <= 21) || id == 32 || id == 33 || (id >= 45 && id <= 47) || id == 55 || id == 56 || id == 75
        || id == 76 || (id >= 78 && id <= 80))
        return NumberShown::Time;
    if (id == 22 || id == 77)
        return NumberShown::DateTime;
    // Tested after the times because ids 32, 33, 55 and 56 fall inside these ranges and must stay
    // times.
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 36) || (id >= 50 && id <= 58) || (id >= 71 && id <= 74)
        || id == 81)
        return NumberShown::Date;
    return NumberShown::Number;
}

NumberShown formatCode(const QString& code)
{
    bool date = false;
    bool time = false;
    bool month = false; // "m" is a month, or a minute beside hours or seconds
    const auto at = [&](qsizetype i, QLatin1StringView word) {
        return QStringView(code).mid(i, word.size()).compare(word, Qt::CaseInsensitive) == 0;
    };
    // Scans the code once, passing over everything that cannot name a date part, and only after
    // the loop settles what an m means.
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i].toLower();
        if (c == u';') {
            break; // the positive section decides
        } else if (c == u'"') {
            while (++i < code.size() && code[i] != u'"') {
            }
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i; // a literal, a space as wide as, a fill with: the next character
        } else if (c == u'[') {
            const qsizetype end = code.indexOf(u']', i);
            if (end < 0)
                break;
            // Elapsed hours, minutes or seconds; anything else in brackets is a colour, a
            // condition or a locale.
            const QString inner = code.mid(i + 1, end - i - 1).toLower();
            // One letter repeated, such as [h] or [mm], is elapsed time; [Red] or [$-1070000] is
            // skipped together with its letters.
            if (!inner.isEmpty() && (inner.count(inner[0]) == inner.size())
                && (inner[0] == u'h' || inner[0] == u'm' || inner[0] == u's'))
                time = true;
            i = end;
        } else if (at(i, QLatin1StringView("general"))) {
            i += 6;
        } else if (at(i, QLatin1StringView("am/pm"))) {
            time = true;
            i += 4;
        } else if (at(i, QLatin1StringView("a/p"))) {
            time = true;
            i += 2;
        } else if (c == u'e' && i + 1 < code.size() && (code[i + 1] == u'+' || code[i + 1] == u'-')) {
            ++i; // a scientific number's exponent
        } else if (c == u'd' || c == u'y' || c == u'b' || c == u'e' || c == u'g') {
            date = true; // day, year, Buddhist year, era year, era
        } else if (c == u'h' || c == u's') {
            time = true;
        } else if (c == u'm') {
            month = true;
        }
    }
    // m counts as a month only when no hour or second is present: "dd/mm/yyyy" and "mm/yyyy" are
    // dates, "h:mm" and "mm:ss" are times.
    if (month && !time)
        date = true;
    if (date && time)
        return NumberShown::DateTime;
    if (date)
        return NumberShown::Date;
    return time ? NumberShown::Time : NumberShown::Number;
}

QVariant serialValue(double serial, NumberShown shown, bool from1904)
{
    // 2958466 is 1 January 10000, the first day the workbook calendar does not hold.
    if (shown == NumberShown::Number || !std::isfinite(serial) || serial < 0 || serial >= 2958466)
        return serial;
    // The fraction of a day becomes milliseconds. Rounding can reach a full day, as 0.99999999999
    // does, and that day is carried over so the clock stays below 24:00.
    double whole = std::floor(serial);
    qint64 ms = std::llround((serial - whole) * 86400000.0);
    if (ms >= 86400000) {
        whole += 1;
        ms -= 86400000;
    }
    const qint64 days = static_cast<qint64>(whole);
    // In the 1900 system serial 1 is 1 January 1900 and serial 0 is 31 December 1899; because a
    // day that never was is counted, serials 60 and 61 both come out as 1 March 1900.
    QDate day;
    if (from1904)
        day = QDate(1904, 1, 1).addDays(days);
    else if (days < 61)
        day = QDate(1899, 12, 31).addDays(days); // the 1900 system counts a 29 February 1900
    else
        day = QDate(1899, 12, 30).addDays(days);
    const QTime clock = QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms));
    switch (shown) {
    case NumberShown::Date: return day;
    case NumberShown::Time:
        // A time format yields a bare QTime only for serials under one day; 1.25 shown as a time
        // keeps its date and becomes a date-time.
        if (days == 0)
            return clock;
        break;
    case NumberShown::DateTime:
    case NumberShown::Number: break;
    }
    return QDateTime(day, clock);
}

QString cellText(const QVariant& cell)
{
    switch (cell.typeId()) {
    case QMetaType::Double: {
        // Rounded to 15 significant digits first, so binary noise such as 0.30000000000000004
        // does not show, then written without an exponent.
        const double value = QString::number(cell.toDouble(), 'g', 15).toDouble();
        // Zero, negative zero included, is written as 0; infinities and NaN keep the spelling that
        // QString::number gives them.
        if (value == 0 || !std::isfinite(value))
            return value == 0 ? QStringLiteral("0") : QString::number(value);
        // Shortest digits in fixed notation write 1e20 as 100000000000000000000.
        return QString::number(value, 'f', QLocale::FloatingPointShortest);
    }
    case QMetaType::Bool: return cell.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case QMetaType::QDate: return cell.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: return cell.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    case QMetaType::QTime: return cell.toTime().toString(QStringLiteral("HH:mm:ss"));
    default: return cell.toString();
    }
}

Table readFirstSheet(const QString& path, const Progress& progress)
{
    const QFileInfo info(path);
    // The kind is checked before the file is opened, so a pipe or a device is never opened; fail
    // does not return, so no case falls through.
    switch (os::fileKind(path)) {
    case os::FileKind::Missing: fail(SheetFault::Missing, path);
    case os::FileKind::Regular: break;
    default: fail(SheetFault::NotRegularFile, path);
    }
    QFile file(path);
    if (!os::openRegularFile(file))
        fail(SheetFault::Unreadable, path);
    // A file of zero bytes is reported as empty rather than as not a spreadsheet.
    if (file.size() == 0)
        fail(SheetFault::Empty, path);
    const QByteArray head = file.peek(8);
    // Content decides first: a ZIP local file header, or the end record of an empty ZIP archive,
    // is a workbook package whatever the file is called.
    if (head.startsWith("PK\x03\x04") || head.startsWith("PK\x05\x06"))
        return readPackage(path, progress);
    // The compound file signature of legacy workbooks sends the file to the legacy reader before
    // its suffix is looked at.
    if (head == QByteArray::fromHex("d0cf11e0a1b11ae1"))
        return readLegacy(path, progress);
    // Only text is judged by its name, so a .xls that is neither a package nor a compound file is
    // read as delimited text.
    if (!isDelimitedSuffix(info.suffix().toLower()))
        fail(SheetFault::NotSpreadsheet, path);
    // The size limit is checked before readAll, so an oversized text file is refused without being
    // loaded.
    if (file.size() > kMaxSheetBytes)
        fail(SheetFault::TooLarge, path);
    const QByteArray bytes = file.readAll();
    // Fewer bytes than the reported size count as unreadable rather than as a shorter table.
    if (bytes.size() != file.size())
        fail(SheetFault::Unreadable, path);
    return readDelimited(path, bytes, progress);
}

} // namespace meridox::sheet
