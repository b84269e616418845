#pragma once
// Reading the first sheet of a spreadsheet file that a user picks for an import: the
// workbook formats (.xlsx, .xlsm, legacy .xls) and delimited text (.csv, .txt).
#include "platform/os/Errors.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <set>
#include <utility>
#include <functional>

namespace meridox::sheet {

// Why a file could not be read.
enum class SheetFault {
    Missing,        // no such file
    Unreadable,     // the file is there but cannot be opened (rights, in use)
    NotRegularFile, // a folder, a named pipe or a device: refused without opening it
    NotSpreadsheet, // neither a workbook nor delimited text
    Damaged,        // a workbook cut short or broken inside
    Encrypted,      // protected by a password
    Empty,          // an empty file, or a workbook without a worksheet
    TooLarge,       // more than a sheet may hold, or than we agree to unpack
    Stopped,        // the progress callback asked to stop
};

// The one error of the reader, worded for the user in Thai and naming the file:
// "ไม่สามารถอ่านไฟล์ <file> ได้" and, on a second line, the reason.
class SheetError : public Error {
public:
    SheetError(SheetFault fault, const QString& path);
    SheetFault fault() const { return m_fault; }
    const QString& path() const { return m_path; }

private:
    SheetFault m_fault;
    QString m_path;
};

// The used range of a sheet: from the first row and the first column that hold a value to
// the last ones, so a heading row is found wherever the user put it. A cell is what the
// user sees in it:
//   empty                  an invalid QVariant (an empty text counts as empty too)
//   text                   QString (shared, inline and formula texts; error values as "#N/A")
//   number                 double, with every digit the file holds
//   date, date-time, time  QDate, QDateTime, QTime, when the cell's number format shows one
//   true/false             bool
class Table {
public:
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    int columnCount() const { return m_columnCount; }
    bool isEmpty() const { return m_rows.isEmpty(); }
    // Row and column count from 0 at the top left of the used range; outside it a cell is empty.
    const QVariant& cell(int row, int column) const;
    // Where the used range starts in the sheet, counted from 1 (A1 is 1, 1); 0 when empty.
    int firstRow() const { return m_firstRow; }
    int firstColumn() const { return m_firstColumn; }
    // The name of the sheet read (the file's base name for delimited text).
    const QString& sheetName() const { return m_sheetName; }
    // The cell holds a formula the file keeps no result of (some writers save formulas without
    // computing them): it reads as empty, and only a spreadsheet program can compute it.
    bool formulaWithoutValue(int row, int column) const;
    // The cell's name as a spreadsheet shows it ("D5"), row and column counted as for cell().
    QString reference(int row, int column) const;

private:
    friend class TableBuilder;
    QList<QList<QVariant>> m_rows; // a row ends at its last value
    std::set<std::pair<int, int>> m_uncomputed; // sheet row and column, from 1
    int m_columnCount = 0;
    int m_firstRow = 0;
    int m_firstColumn = 0;
    QString m_sheetName;
};

// Told how far the reading has come: rows read so far and the rows of the sheet, or -1 when
// the file does not say. Called every few hundred rows and once at the end; answering false
// stops the reading with SheetFault::Stopped.
using Progress = std::function<bool(qint64 rowsRead, qint64 totalRows)>;

// Reads the first worksheet (in the workbook's tab order) of `path`. What the file is comes
// from its content first (a workbook package, a legacy workbook, text) and its extension
// second. Throws SheetError; never anything else for what the file holds.
Table readFirstSheet(const QString& path, const Progress& progress = {});

// A cell as text, as an import stores it in a text column: numbers in plain digits (up to
// 15 significant, never an exponent, so a bar code kept as a number reads back whole), dates
// as dd/mm/yyyy, date-times as dd/mm/yyyy hh:mm:ss, times as hh:mm:ss, TRUE or FALSE.
QString cellText(const QVariant& cell);

} // namespace meridox::sheet
