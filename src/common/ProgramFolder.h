#pragma once

#include <QString>

// The folder that holds the program's own files (corvex.ini, log.txt, dev.txt, channels/,
// exchange/): $CORVEX_HOME when set, else the executable's folder when it is writable and
// not an installed copy (portable use), else the per-user data folder.
namespace ProgramFolder {

QString path();
// `name` inside the program folder.
QString file(const QString& name);
// Forgets the folder found so far (tests change CORVEX_HOME between cases).
void reset();

} // namespace ProgramFolder
