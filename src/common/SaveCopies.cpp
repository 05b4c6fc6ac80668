#include "common/SaveCopies.h"

#include "common/ProgramFolder.h"

#include <QDir>
#include <QRegularExpression>

namespace {

// Where the program saves files, and the kinds of file it saves there.
const char* const folders[] = {"", "exchange"};
const QRegularExpression& copyName() {
    static const QRegularExpression pattern(QStringLiteral("^.+\\.(ini|txt|xml)\\.[A-Za-z0-9]{6}$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

} // namespace

QStringList SaveCopies::savedFolders() {
    QStringList names;
    for (const char* folder : folders)
        names.append(QString::fromLatin1(folder));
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
