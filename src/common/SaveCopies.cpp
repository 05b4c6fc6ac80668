#include "common/SaveCopies.h"

#include "common/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Where the program saves files: its folder, the exchange tables, the channel lists and, one
// folder per channel below them, the day files.
const char* const folders[] = {"", "exchange", "channels"};
const char* const channelsFolder = "channels";

const QRegularExpression& copyPattern() {
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(SaveCopies::prefix) + QStringLiteral(".+-[A-Za-z0-9]{6}")));
    return pattern;
}

} // namespace

QString SaveCopies::copyName(const QString& fileName, const QString& suffix) {
    return prefix + fileName + u'-' + suffix;
}

QStringList SaveCopies::savedFolders() {
    QStringList names;
    for (const char* folder : folders)
        names.append(QString::fromLatin1(folder));
    const QString channels = QString::fromLatin1(channelsFolder);
    for (const QString& channel :
         QDir(ProgramFolder::file(channels)).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        names.append(channels + u'/' + channel);
    return names;
}

bool SaveCopies::isSaveCopy(const QString& fileName) {
    return copyPattern().match(fileName).hasMatch();
}

int SaveCopies::removeIn(const QString& folder, const QDateTime& startedAt) {
    int removed = 0;
    const QDir dir(folder);
    const QStringList copies =
        dir.entryList({prefix + u'*'}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : copies) {
        if (!isSaveCopy(name)) continue;
        const QString path = dir.filePath(name);
        if (QFileInfo(path).lastModified() < startedAt && QFile::remove(path)) ++removed;
    }
    return removed;
}

int SaveCopies::removeStale(const QDateTime& startedAt) {
    int removed = 0;
    for (const QString& folder : savedFolders())
        removed += removeIn(ProgramFolder::file(folder), startedAt);
    return removed;
}
