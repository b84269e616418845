/*
 * Copies each file found under the source tree, subfolders included, into the working directory's
 * forms folder at the same relative path. It then writes a small Form_GLAuto.frf at the top of the
 * working directory that includes forms/GLAuto.frf. The local writeFile skips any target that
 * already exists, so a second run counts only the files it newly created.
 */
#include "server/demo/Forms.h"

#include "platform/os/Errors.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace meridox::server {

namespace {

bool writeFile(const QString& path, const QByteArray& bytes)
{
    // An existing file is kept as it is, and the false result adds 0 to the caller's count.
    if (QFileInfo::exists(path))
        return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves no partial form behind.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw Error(QStringLiteral("The form %1 cannot be written: %2").arg(path, f.errorString()));
    return true;
}

} // namespace

int installForms(const QString& source, const QString& workingDirectory)
{
    const QDir from(source);
    const QDir to(QDir(workingDirectory).filePath(QStringLiteral("forms")));
    int written = 0;
    QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly))
            throw Error(QStringLiteral("The form %1 cannot be read").arg(file));
        // The bool adds 1 or 0, so with five source files of which two already exist, the loop
        // adds 3.
        written += writeFile(to.filePath(from.relativeFilePath(file)), in.readAll());
    }
    // The ledger voucher form lives with the others; the file the print window
    // looks for only points to it.
    written += writeFile(QDir(workingDirectory).filePath(QStringLiteral("Form_GLAuto.frf")),
                         "# The ledger voucher form: see forms/GLAuto.frf.\ninclude \"forms/GLAuto.frf\"\n");
    return written;
}

} // namespace meridox::server
