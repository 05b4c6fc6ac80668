#pragma once

#include <QByteArray>
#include <QString>

// How the update writes its files in the program folder: never through a symbolic link or
// into a file someone else made. A file is made afresh under a new name of its own (created
// exclusively, so nothing planted there is opened) and renamed over its final name, which
// replaces whatever stood there, a link too, without touching the link's target.
namespace UpdateFiles {

// The downloads and files being written carry this prefix and six random letters or digits
// (".corvex-update-Ab12Cd"); the copy that the fetch writes first adds its own six
// (".corvex-update-Ab12Cd.Xy34Zw"). No other file is named so.
inline constexpr const char* temporaryPrefix = ".corvex-update-";

// Makes a new empty file of its own in `folder`, readable by its owner only, and returns its
// path; empty, with the reason in `error`, when none could be made.
QString createFresh(const QString& folder, QString& error);
// Writes `bytes` into a fresh file beside `path` and renames it over `path`.
bool replaceWith(const QString& path, const QByteArray& bytes, QString& error);
// Renames `from` over `to`.
bool moveOver(const QString& from, const QString& to, QString& error);

// Whether a file name is one of the update's own temporary files.
bool isTemporaryName(const QString& fileName);
// Removes the temporary files that an update cut short (a crash, a kill) left in `folder`.
int removeLeftovers(const QString& folder);

} // namespace UpdateFiles
