#pragma once
// Files a user names (a file box, an included form part) are read only when
// they are regular files: opening a named pipe waits for a writer for good,
// and a device or a folder is no file to read.
#include <QString>

class QFile;

namespace meridox::os {

enum class FileKind { Missing, Regular, Folder, Other };

// What a path names (links followed), found without opening it.
FileKind fileKind(const QString& path);

// Opens the file for reading when it is a regular file, without ever waiting
// in open: anything else, also one put in its place since it was looked at,
// is refused. False when refused or when it cannot be opened.
bool openRegularFile(QFile& file);

// Why such a path is refused, in Thai, for the second line of a message.
QString notRegularFileReason();

} // namespace meridox::os
