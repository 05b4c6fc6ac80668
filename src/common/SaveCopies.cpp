#include "common/SaveCopies.h"

#include "common/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace {

// Where the program saves files: its folder, the exchange tables, the channel lists and, one
// folder per channel below them, the day files.
const char* const folders[] = {"", "exchange", "channels"};
const char* const channelsFolder = "channels";

// A save copy's name ends in a dash and six letters or digits.
constexpr int suffixLength = 6;

bool isAsciiLetterOrDigit(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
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
    // The prefix, a name of at least one character, a dash, the suffix. Checked by hand: it
    // runs on every file of the program's folders at start.
    const qsizetype dash = fileName.size() - suffixLength - 1;
    if (!fileName.startsWith(prefix) || dash <= prefix.size() || fileName[dash] != u'-')
        return false;
    return std::all_of(fileName.cbegin() + dash + 1, fileName.cend(), isAsciiLetterOrDigit);
}

int SaveCopies::removeIn(const QString& folder, const QDateTime& startedAt) {
    int removed = 0;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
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
