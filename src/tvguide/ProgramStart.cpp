#include "tvguide/ProgramStart.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

// The executable the text names: a path to an executable file, or a bare name found on the
// search path; empty when it names none.
QString executableFor(const QString& program) {
    const QFileInfo file(program);
    if (file.isFile() && file.isExecutable()) return file.absoluteFilePath();
    if (!program.contains(u'/')) return QStandardPaths::findExecutable(program);
    return {};
}

} // namespace

bool ProgramStart::start(const QString& program, const QString& parameters,
                         const std::function<bool(const QString&)>& openDocument) {
    if (program.trimmed().isEmpty()) return false;
    const QString executable = executableFor(program);
    if (executable.isEmpty()) return openDocument(program);
    return QProcess::startDetached(executable, QProcess::splitCommand(parameters));
}
