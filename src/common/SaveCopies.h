#pragma once

#include <QString>
#include <QStringList>

// Files are saved by writing a copy beside the file ("corvex.ini.Xy3kQa") and renaming it
// over the file in one step. A process killed in between leaves the copy behind; the next
// start removes such copies from the folders the program writes into, so they never pile up.
namespace SaveCopies {

// The folders of the program folder that hold saved files ("" = the program folder itself),
// relative to it.
QStringList savedFolders();
// Whether `fileName` is a save copy of one of the program's files: a name ending in one of
// the program's file kinds, then a dot and six letters or digits.
bool isSaveCopy(const QString& fileName);
// Removes the save copies in `folder` (not below it); returns how many went.
int removeIn(const QString& folder);
// Removes the save copies in every folder of savedFolders() in the program folder.
int removeStale();

} // namespace SaveCopies
