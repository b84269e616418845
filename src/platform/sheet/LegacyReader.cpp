// Legacy workbooks (.xls): a compound file read through freexl. A compound file may also be
// a password-protected workbook package, which is a compound file holding its encrypted
// archive.
#include "platform/sheet/SheetParts.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QSet>
#include <QTime>
#include <QtEndian>
#include <freexl.h>

namespace meridox::sheet {

// Reads the compound file's directory without freexl and returns false when any entry's 16-bit
// name length at offset 64 exceeds 64. A file that cannot be opened, is shorter than 512 bytes, or
// has a sector shift other than 9 or 12 is passed as true, so freexl reports it instead.
bool directoryNamesFit(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true;
    const QByteArray header = file.read(512);
    if (header.size() < 512)
        return true;
    const auto word = [](const QByteArray& bytes, qsizetype at) {
        return qFromLittleEndian<quint32>(bytes.constData() + at);
    };
    const quint16 shift = qFromLittleEndian<quint16>(header.constData() + 0x1E);
    if (shift != 9 && shift != 12)
        return true;
    const qint64 sectorSize = qint64(1) << shift;
    const qint64 sectorCount = (file.size() + sectorSize - 1) / sectorSize;
    const auto sector = [&](quint32 id) {
        // Sector ids are counted after the header's own sector-sized block, so id 0 starts at byte
        // sectorSize. An id past the file gives an empty array, and a short last sector is padded
        // with zeros.
        if (id >= sectorCount || !file.seek((qint64(id) + 1) * sectorSize))
            return QByteArray();
        QByteArray bytes = file.read(sectorSize);
        bytes.resize(sectorSize, '\0');
        return bytes;
    };

    // The allocation table, whose sectors the header lists (the first 109) and the chain of
    // list sectors after it.
    QList<quint32> fatSectors;
    for (int i = 0; i < 109; ++i)
        fatSectors.append(word(header, 0x4C + 4 * i));
    QSet<quint32> seen;
    for (quint32 id = word(header, 0x44); id < sectorCount && !seen.contains(id);) {
        seen.insert(id);
        const QByteArray list = sector(id);
        // Every word but the last is a table sector; the last links to the next list sector. A
        // 512-byte sector gives 127 ids plus the link.
        for (qint64 at = 0; at + 4 < sectorSize; at += 4)
            fatSectors.append(word(list, at));
        id = word(list, sectorSize - 4);
    }
    // Looks up an id's successor in the allocation table. Example: with 512-byte sectors there are
    // 128 entries per sector, so id 300 is entry 44 of table sector 2. Ids beyond the table end
    // the walk through the id < sectorCount check.
    const auto next = [&](quint32 id) -> quint32 {
        const qint64 perSector = sectorSize / 4;
        const qint64 index = id / perSector;
        if (index >= fatSectors.size())
            return 0xFFFFFFFE;
        const QByteArray fat = sector(fatSectors[index]);
        return fat.isEmpty() ? 0xFFFFFFFE : word(fat, (id % perSector) * 4);
    };

    seen.clear();
    // The seen sets stop a chain that loops back on itself from running forever.
    for (quint32 id = word(header, 0x30); id < sectorCount && !seen.contains(id); id = next(id)) {
        seen.insert(id);
        const QByteArray entries = sector(id);
        for (qint64 at = 0; at + 128 <= entries.size(); at += 128)
            if (qFromLittleEndian<quint16>(entries.constData() + at + 64) > 64)
                return false;
    }
    return true;
}

namespace {

class LegacyWorkbook {
public:
    explicit LegacyWorkbook(const QString& path) : m_path(path)
    {
        // Files failing the directory check are reported Damaged before freexl reads them.
        if (!directoryNamesFit(path))
            fail(SheetFault::Damaged, path);
        const int rc = freexl_open(QFile::encodeName(path).constData(), &m_handle);
        if (rc != FREEXL_OK) {
            const SheetFault fault = faultOf(rc);
            freexl_close(m_handle); // a failed open is closed too
            fail(fault, path);
        }
        // freexl opens a workbook with a password as a success without a handle.
        if (!m_handle)
            fail(SheetFault::Encrypted, path);
    }
    // Copying is deleted so the handle is closed exactly once.
    ~LegacyWorkbook() { freexl_close(m_handle); }
    LegacyWorkbook(const LegacyWorkbook&) = delete;
    LegacyWorkbook& operator=(const LegacyWorkbook&) = delete;

    const void* handle() const { return m_handle; }

    // Any failure to read a value ends the read as Damaged rather than returning 0.
    unsigned int info(unsigned short what) const
    {
        unsigned int value = 0;
        if (freexl_get_info(m_handle, what, &value) != FREEXL_OK)
            fail(SheetFault::Damaged, m_path);
        return value;
    }

private:
    // The encrypted package search runs only for open failures other than a missing file or lack
    // of memory.
    SheetFault faultOf(int rc) const
    {
        if (rc == FREEXL_FILE_NOT_FOUND)
            return SheetFault::Unreadable;
        if (rc == FREEXL_INSUFFICIENT_MEMORY)
            return SheetFault::TooLarge;
        // A compound file that is no workbook: a protected package, or another kind of document.
        if (holdsEncryptedPackage())
            return SheetFault::Encrypted;
        return rc == FREEXL_BIFF_WORKBOOK_NOT_FOUND ? SheetFault::NotSpreadsheet : SheetFault::Damaged;
    }

    // The compound file's directory names its streams in UTF-16.
    bool holdsEncryptedPackage() const
    {
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        // 32 bytes are the 16 UTF-16 code units of the name, without the terminator, in the host's
        // byte order.
        static const QByteArray name = QByteArray::fromRawData(reinterpret_cast<const char*>(u"EncryptedPackage"), 32);
        QByteArray tail;
        // Read in pieces that overlap by the name's length, so a name across two pieces is found.
        for (qint64 read = 0; !file.atEnd() && read < kMaxSheetBytes;) {
            const QByteArray piece = file.read(1024 * 1024);
            if (piece.isEmpty())
                break;
            read += piece.size();
            const QByteArray window = tail + piece;
            if (window.contains(name))
                return true;
            tail = window.right(name.size());
        }
        return false;
    }

    QString m_path;
    const void* m_handle = nullptr;
};

QVariant valueOf(const FreeXL_CellValue& cell)
{
    const auto text = [&] { return QString::fromUtf8(cell.value.text_value); };
    switch (cell.type) {
    // Integers become doubles, so every number read from a sheet has one type.
    case FREEXL_CELL_INT: return static_cast<double>(cell.value.int_value);
    case FREEXL_CELL_DOUBLE: return cell.value.double_value;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT: return text();
    case FREEXL_CELL_DATE: {
        const QDate day = QDate::fromString(text(), QStringLiteral("yyyy-MM-dd"));
        // freexl supplies dates as text; text that does not parse in the expected form is kept as
        // text.
        return day.isValid() ? QVariant(day) : QVariant(text());
    }
    case FREEXL_CELL_DATETIME: {
        const QDateTime moment = QDateTime::fromString(text(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return moment.isValid() ? QVariant(moment) : QVariant(text());
    }
    case FREEXL_CELL_TIME: {
        const QTime clock = QTime::fromString(text(), QStringLiteral("HH:mm:ss"));
        return clock.isValid() ? QVariant(clock) : QVariant(text());
    }
    // Empty cells and any other types become a null QVariant.
    default: return QVariant();
    }
}

} // namespace

Table readLegacy(const QString& path, const Progress& progress)
{
    const LegacyWorkbook book(path);
    if (book.info(FREEXL_BIFF_PASSWORD) == FREEXL_BIFF_OBFUSCATED)
        fail(SheetFault::Encrypted, path);
    if (book.info(FREEXL_BIFF_SHEET_COUNT) == 0)
        fail(SheetFault::Empty, path);
    // Only the first worksheet is read.
    if (freexl_select_active_worksheet(book.handle(), 0) != FREEXL_OK)
        fail(SheetFault::Damaged, path);
    const char* name = nullptr;
    freexl_get_worksheet_name(book.handle(), 0, &name);
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_worksheet_dimensions(book.handle(), &rows, &columns) != FREEXL_OK)
        fail(SheetFault::Damaged, path);

    // A null name pointer, for example when the name lookup fails, gives an empty table name.
    TableBuilder table(path, name ? QString::fromUtf8(name) : QString());
    ProgressTicker ticker(progress, path);
    ticker.setTotal(rows);
    for (unsigned int row = 0; row < rows; ++row) {
        for (unsigned short column = 0; column < columns; ++column) {
            FreeXL_CellValue cell;
            if (freexl_get_cell_value(book.handle(), row, column, &cell) != FREEXL_OK)
                fail(SheetFault::Damaged, path);
            // freexl rows and columns start at 0 and the table's start at 1. Every cell is set,
            // empty ones included.
            table.set(static_cast<int>(row) + 1, column + 1, valueOf(cell));
        }
        ticker.row();
    }
    ticker.finish();
    return table.take();
}

} // namespace meridox::sheet
