#include "delivery/DeliveryLog.h"

#include "common/Clock.h"
#include "common/ProgramFolder.h"
#include "common/TextCodec.h"
#include "common/UserPrompt.h"
#include "settings/IniDocument.h"
#include "settings/Options.h"

#include <QFile>
#include <QSaveFile>

namespace {

const QString datePrefix = QStringLiteral("Date: ");

// Writes the new file beside the old one and puts it in its place in one step. Unbuffered,
// with every step checked: QSaveFile::commit() alone does not notice a write that the file
// system cut short (a full disk, a file size limit) and would replace the log with a
// truncated file. The log holds recipients, texts and the Zapp user name: owner only, as
// corvex.ini, whatever the umask or an older log's permissions.
bool replaceFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) &&
              file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
              file.write(bytes) == bytes.size() && file.flush();
    if (!ok) file.cancelWriting();
    return file.commit() && ok;
}

} // namespace

DeliveryLog::DeliveryLog(const Options& options, UserPrompt& prompt, Clock& clock)
    : options(options)
    , prompt(prompt)
    , clock(clock) {}

QString DeliveryLog::path() {
    return ProgramFolder::file(QStringLiteral("log.txt"));
}

QString DeliveryLog::dateLine(const QDateTime& when) {
    return datePrefix + IniDocument::dateTimeToText(when, QLocale::system());
}

QDateTime DeliveryLog::entryTime(const QString& line) {
    if (!line.startsWith(datePrefix)) return {};
    return IniDocument::textToDateTime(line.mid(datePrefix.size()), QLocale::system());
}

QStringList DeliveryLog::entryLines(const QDateTime& when, const QString& zappUser,
                                    const QString& recipientAsTyped, const QString& messageText) {
    QStringList lines{dateLine(when), QStringLiteral("Network: Zapp"),
                      QStringLiteral("Account Name: ") + zappUser,
                      QStringLiteral("Destination: ") + recipientAsTyped};
    // A message typed on several lines runs over several lines of the entry.
    lines += TextCodec::splitLines(QStringLiteral("Message: ") + messageText + u'\n');
    lines.append(QString());
    return lines;
}

bool DeliveryLog::readLines(const QString& path, QStringList& lines) {
    QFile file(path);
    if (!file.exists()) {
        lines.clear();
        return true;
    }
    if (!file.open(QIODevice::ReadOnly)) return false;
    lines = TextCodec::fileLines(file.readAll());
    return file.error() == QFileDevice::NoError;
}

bool DeliveryLog::AddLogEntry(const QString& zappUser, const QString& recipientAsTyped,
                              const QString& messageText) {
    if (!options.flag(QStringLiteral("checkbox1"))) return true;
    const QString logPath = path();
    QStringList earlier;
    if (!readLines(logPath, earlier)) {
        prompt.showError(IniDocument::readErrorText(logPath));
        return false;
    }
    const QStringList lines =
        entryLines(clock.now(), zappUser, recipientAsTyped, messageText) + earlier;
    const QString text = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    if (replaceFile(logPath, text.toUtf8())) return true;
    prompt.showError(IniDocument::writeErrorText(logPath));
    return false;
}
