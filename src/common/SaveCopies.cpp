#include "common/SaveCopies.h"

#include "common/ProgramFolder.h"

#include <QDir>
#include <QRegularExpression>

namespace {

// Where the program saves files: its folder, the exchange tables, the channel lists and, one
// folder per channel below them, the day files.
const char* const folders[] = {"", "exchange", "channels"};
const char* const channelsFolder = "channels";

// The kinds of file the program saves: settings (and exported settings), logs and task
// messages, data packets, the downloaded settings file, channel lists, the update script, and
// the downloaded new program.
const QRegularExpression& copyName() {
    static const QRegularExpression pattern(
        QStringLiteral("^(.+\\.(ini|txt|xml|htm|rtg|sh)|corvex_new)\\.[A-Za-z0-9]{6}$"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

} // namespace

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
    return copyName().match(fileName).hasMatch();
}

int SaveCopies::removeIn(const QString& folder) {
    int removed = 0;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (isSaveCopy(name) && QFile::remove(dir.filePath(name))) ++removed;
    return removed;
}

int SaveCopies::removeStale() {
    int removed = 0;
    for (const QString& folder : savedFolders())
        removed += removeIn(ProgramFolder::file(folder));
    return removed;
}
