/*
 * Finds what a path names with stat, and opens a file for reading only after its opened descriptor
 * is itself shown to be a regular file; the reason text goes under messages that refuse any other
 * path.
 */
#include "platform/os/Files.h"

#include <QFile>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace meridox::os {

FileKind fileKind(const QString& path)
{
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return FileKind::Missing;
    if (S_ISREG(st.st_mode))
        return FileKind::Regular;
    return S_ISDIR(st.st_mode) ? FileKind::Folder : FileKind::Other;
}

bool openRegularFile(QFile& file)
{
    if (fileKind(file.fileName()) != FileKind::Regular)
        return false;
    // Non-blocking, so a pipe put in the file's place meanwhile cannot hold the open.
    const int fd = ::open(QFile::encodeName(file.fileName()).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    // fstat checks the descriptor actually opened; clearing its status flags turns blocking back
    // on for reads, and QFile takes over closing it only once its own open succeeds.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::fcntl(fd, F_SETFL, 0) != 0
        || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

QString notRegularFileReason()
{
    return QStringLiteral("ไม่ใช่ไฟล์ข้อมูล (เป็นโฟลเดอร์ ไปป์ หรืออุปกรณ์) จึงไม่เปิดอ่าน กรุณาเลือกไฟล์อื่น");
}

} // namespace meridox::os
