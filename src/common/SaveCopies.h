#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// Files are saved by writing a copy beside the file and renaming it over the file in one step
// (FileReplace). The copy is named ".corvex-save-<file name>-XXXXXX" (six letters or digits),
// a form no file of the user's takes by chance. A process killed in between leaves the copy
// behind; the next start removes such copies from the folders the program writes into, so
// they never pile up. Nothing else is ever removed: "corvex.ini.backup" or "notes.txt.bak123"
// are the user's.
namespace SaveCopies {

// The start of every copy's name.
inline const QString prefix = QStringLiteral(".corvex-save-");

// The name of a copy of `fileName` with the six characters `suffix`.
QString copyName(const QString& fileName, const QString& suffix);
// The folders of the program folder that hold saved files ("" = the program folder itself),
// relative to it.
QStringList savedFolders();
// Whether `fileName` is the name of a save copy.
bool isSaveCopy(const QString& fileName);
// Removes the save copies in `folder` (not below it) last written before `startedAt`; a copy
// written since may belong to a save that is still running. Returns how many went.
int removeIn(const QString& folder, const QDateTime& startedAt);
// Removes the save copies older than `startedAt` in every folder of savedFolders() in the
// program folder.
int removeStale(const QDateTime& startedAt);

} // namespace SaveCopies
