/*
 * Writes the delivery log. The lines of each new entry, stamped with the clock's time, go before
 * the file's earlier lines, and the whole text is written back in one replacement, joined with CR
 * LF. Dates are written and read in the system locale's form through DateFormat, so entryTime()
 * reads what dateLine() wrote. Read and write failures are shown to the user through UserPrompt.
 */
#include "delivery/DeliveryLog.h"

#include "common/Clock.h"
#include "common/DateFormat.h"
#include "common/FileReplace.h"
#include "common/ProgramFolder.h"
#include "common/TextCodec.h"
#include "common/UserPrompt.h"
#include "settings/IniDocument.h"
#include "settings/Options.h"

#include <QFile>

namespace {

const QString datePrefix = QStringLiteral("Date: ");

} // namespace

DeliveryLog::DeliveryLog(const Options& options, UserPrompt& prompt, Clock& clock)
    : options(options)
    , prompt(prompt)
    , clock(clock) {}

QString DeliveryLog::path() {
    return ProgramFolder::file(QStringLiteral("log.txt"));
}

QString DeliveryLog::dateLine(const QDateTime& when) {
    return datePrefix + DateFormat::dateTimeToText(when, QLocale::system());
}

QDateTime DeliveryLog::entryTime(const QString& line) {
    if (!line.startsWith(datePrefix)) return {};
    return DateFormat::textToDateTime(line.mid(datePrefix.size()), QLocale::system());
}

QStringList DeliveryLog::entryLines(const QDateTime& when, const QString& zappUser,
                                    const QString& recipientAsTyped, const QString& messageText) {
    QStringList lines{dateLine(when), QStringLiteral("Network: Zapp"),
                      QStringLiteral("Account Name: ") + zappUser,
                      QStringLiteral("Destination: ") + recipientAsTyped};
    // A message typed on several lines runs over several lines of the entry.
    lines += TextCodec::splitLines(QStringLiteral("Message: ") + messageText + u'\n');
    // The empty last line separates this entry from the next older one.
    lines.append(QString());
    return lines;
}

bool DeliveryLog::readLines(const QString& path, QStringList& lines) {
    QFile file(path);
    // A missing log is an empty log, not a failure, so the first entry creates the file.
    if (!file.exists()) {
        lines.clear();
        return true;
    }
    if (!file.open(QIODevice::ReadOnly)) return false;
    lines = TextCodec::fileLines(file.readAll());
    // A read that stops partway counts as a failure, so a partly read log is never written back
    // shortened.
    return file.error() == QFileDevice::NoError;
}

bool DeliveryLog::AddLogEntry(const QString& zappUser, const QString& recipientAsTyped,
                              const QString& messageText) {
    // With the "checkbox1" option off, nothing is written, and true lets the caller go on.
    if (!options.flag("checkbox1")) return true;
    const QString logPath = path();
    QStringList earlier;
    if (!readLines(logPath, earlier)) {
        prompt.showError(IniDocument::readErrorText(logPath));
        return false;
    }
    const QStringList lines =
        entryLines(clock.now(), zappUser, recipientAsTyped, messageText) + earlier;
    const QString text = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    // The log holds recipients, texts and the Zapp user name: owner only, as corvex.ini.
    if (FileReplace::write(logPath, text.toUtf8(), FileReplace::Access::OwnerOnly)) return true;
    prompt.showError(IniDocument::writeErrorText(logPath));
    return false;
}
