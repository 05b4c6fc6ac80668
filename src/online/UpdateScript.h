#pragma once

#include <QString>

// The script that puts a downloaded program file in place of the running one once the
// program has ended, and starts it: "update.sh", a POSIX shell script in the program folder.
namespace UpdateScript {

inline constexpr const char* scriptName = "update.sh";
inline constexpr const char* newProgramName = "corvex_new";
// The copy of the new program staged beside the program file: this and six random characters.
inline constexpr const char* stagedPrefix = ".corvex-staged-";

struct Plan {
    QString programFile;  // full path of the running program file, to be replaced
    QString newFile;      // full path of the downloaded, verified program file
    qint64 processId = 0; // the running program, waited for
};

// The script's text. Its steps: remove the script itself (the shell reads on from the file
// it opened), wait until the process has ended, copy the new file beside
// the program into a file made afresh under a new name, make it executable, rename it over
// the program (one rename within the folder, so the program file is never missing or half
// written), and only then delete the download and start the new program. When a step fails,
// the old program is left in place and started again, and the download is kept.
QString text(const Plan& plan);
// Writes the script to `path`, replacing an earlier one (or a link planted there, never
// written through). False with `error` when it cannot.
bool write(const QString& path, const Plan& plan, QString& error);
// Starts the script, detached, as an argument of the system's POSIX shell (by its full path,
// which the script removes), in the program folder. False when it could not be started.
bool start(const QString& path);

// `value` as one word for the shell, in single quotes.
QString quoted(const QString& value);

} // namespace UpdateScript
