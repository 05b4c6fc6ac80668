#include "common/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString& cachedFolder() {
    static QString folder;
    return folder;
}

QString findFolder() {
    const QString home = qEnvironmentVariable("CORVEX_HOME");
    if (!home.isEmpty()) return QDir(home).absolutePath();
    const QString executableFolder = QCoreApplication::applicationDirPath();
    // An installed copy (its metainfo lies under ../share) keeps its files per user, even
    // when run by someone who could write into the bin folder.
    const bool installed = QFileInfo::exists(
        executableFolder + QStringLiteral("/../share/metainfo/ro.corvex.Corvex.metainfo.xml"));
    if (!executableFolder.isEmpty() && !installed && QFileInfo(executableFolder).isWritable())
        return executableFolder;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

} // namespace

QString ProgramFolder::path() {
    QString& folder = cachedFolder();
    if (folder.isEmpty()) {
        folder = findFolder();
        QDir().mkpath(folder);
    }
    return folder;
}

QString ProgramFolder::file(const QString& name) {
    return QDir(path()).filePath(name);
}

void ProgramFolder::reset() {
    cachedFolder().clear();
}
