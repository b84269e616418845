#pragma once
// What the readers of the different file formats share: the bounds put on user files, the
// table they fill, the progress they report and the number formats that make a date.
#include "platform/sheet/SheetReader.h"

#include <QByteArray>
#include <map>

namespace meridox::sheet {

// A sheet holds at most this many rows and columns; a reference beyond is damage.
inline constexpr int kMaxRows = 1048576;
inline constexpr int kMaxColumns = 16384;
// Cells kept in memory (empty cells before a row's last value included): far above any
// import, far below what would exhaust the computer.
inline constexpr qint64 kMaxCells = 4'000'000;
// Unpacked bytes of one part of a workbook, and of a text file: a small archive that unpacks
// to gigabytes is refused instead of filling the memory.
inline constexpr qint64 kMaxSheetBytes = 512LL * 1024 * 1024;
inline constexpr qint64 kMaxSmallPartBytes = 32LL * 1024 * 1024;

[[noreturn]] void fail(SheetFault fault, const QString& path);

// Collects the values of a sheet by their sheet position and makes the used range of them.
class TableBuilder {
public:
    TableBuilder(const QString& path, const QString& sheetName) : m_path(path), m_sheetName(sheetName) {}
    // Row and column count from 1. An empty value (invalid, or an empty text) is left out.
    void set(int row, int column, QVariant value);
    // A formula cell the file keeps no result of.
    void setFormulaWithoutValue(int row, int column) { m_uncomputed.insert({row, column}); }
    Table take();

private:
    std::set<std::pair<int, int>> m_uncomputed;
    QString m_path;
    QString m_sheetName;
    std::map<int, QList<QVariant>> m_rows; // each row from column 1 up to its last value
    qint64 m_cells = 0;
};

// Counts rows for the Progress callback, telling it every few hundred rows.
class ProgressTicker {
public:
    ProgressTicker(const Progress& progress, const QString& path) : m_progress(progress), m_path(path) {}
    void setTotal(qint64 total) { m_total = total; }
    void row();
    void finish();

private:
    void tell();
    const Progress& m_progress;
    QString m_path;
    qint64 m_rows = 0;
    qint64 m_total = -1;
};

// What a cell's number format shows of a number.
enum class NumberShown { Number, Date, DateTime, Time };

// The kind of a built-in number format of the workbook formats, by its id.
NumberShown builtInFormat(int id);
// The kind of a format code such as "dd/mm/yyyy", "[$-1070000]d/m/bbbb;@" or "#,##0.00".
NumberShown formatCode(const QString& code);
// A day serial number of a workbook (days since 1900, or 1904 in the other date system) as
// the format shows it; a number outside the calendar stays a number.
QVariant serialValue(double serial, NumberShown shown, bool from1904);

// Whether every entry of a compound file's directory keeps its name within the 64 bytes the
// entry has for it. freexl converts a name by the length the entry states, so a damaged length
// would have it read far past the entry. Only what can be read is checked; anything else wrong
// with the file is left for freexl to find.
bool directoryNamesFit(const QString& path);

// The readers of the formats.
Table readPackage(const QString& path, const Progress& progress);
Table readLegacy(const QString& path, const Progress& progress);
Table readDelimited(const QString& path, const QByteArray& bytes, const Progress& progress);

} // namespace meridox::sheet
