#pragma once

#include <QByteArray>
#include <QString>

// Replaces a file in one step: the bytes go to a temporary file beside it, unbuffered, and it
// takes the file's place only when every byte was written. QSaveFile::commit() alone does not
// notice a write that the file system cut short (a full disk, a file size limit), and a
// buffered file would even commit the part written; a crash or a refused write leaves the old
// file as it was.
namespace FileReplace {

enum class Access {
    Default,   // as the umask gives
    OwnerOnly, // 0600, whatever the umask or the old file's permissions: files with secrets
};

// False, with the reason in `error` when given, when the file was not replaced.
bool write(const QString& path, const QByteArray& bytes, Access access = Access::Default,
           QString* error = nullptr);

} // namespace FileReplace
