#pragma once

#include <QByteArray>
#include <QString>

// Replaces a file in one step: the bytes go to a temporary copy beside it, written unbuffered
// and checked write by write, synced to disk, and the copy is renamed over the file only when
// every byte was written. A crash, a full disk or a refused write leaves the old file as it
// was. The copy's name begins with the program's own prefix (see SaveCopies), so that a copy
// a crash leaves behind can be told from the user's own files and swept at the next start.
//
// As QSaveFile did before, a symbolic link at the path is followed: the file it leads to is
// replaced, and the link stays.
namespace FileReplace {

enum class Access {
    Default,   // as the umask gives for a new file; an existing file keeps its permissions
    OwnerOnly, // 0600, whatever the umask or the old file's permissions: files with secrets
};

// False, with the reason in `error` when given, when the file was not replaced.
bool write(const QString& path, const QByteArray& bytes, Access access = Access::Default,
           QString* error = nullptr);

} // namespace FileReplace
