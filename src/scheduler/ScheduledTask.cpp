/*
 * Turns a schedule task into its " | "-joined entry line and reads such a line back, and
 * classifies the message as a file path or plain text. entry writes the fields in a fixed order,
 * with the operator as one digit. readBack finds the first three bars by position, so only the
 * message may contain a bar, and it parses the date with the locale the line was written in.
 * whenText gives the scheduler's due check the date text without parsing it.
 */
#include "scheduler/ScheduledTask.h"

#include "common/DateFormat.h"
#include "delivery/MessageForm.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString separator = QStringLiteral(" | ");

} // namespace

QString ScheduledTask::entry(const QLocale& locale) const {
    // Only Zapp is written as "1"; any other operator is written as "0", which readBack reads as
    // MyX.
    const QString digit = account == Operator::Zapp ? QStringLiteral("1") : QStringLiteral("0");
    return QStringList{DateFormat::dateTimeToText(when, locale), phone, digit, accountName, message}
        .join(separator);
}

QDateTime ScheduledTask::wholeSecond(QDateTime moment) {
    const QTime time = moment.time();
    moment.setTime(QTime(time.hour(), time.minute(), time.second()));
    return moment;
}

QString ScheduledTask::whenText(const QString& entry) {
    const qsizetype firstBar = entry.indexOf(u'|');
    // Example: in "01.02.2030 10:00:00 | 0722 | ..." the first bar is at index 20, and left(19)
    // drops the blank before it; a bar at index 0 gives an empty text.
    return firstBar > 0 ? entry.left(firstBar - 1) : QString();
}

std::optional<ScheduledTask> ScheduledTask::readBack(const QString& entry, const QLocale& locale) {
    const qsizetype firstBar = entry.indexOf(u'|');
    if (firstBar < 1) return std::nullopt;
    const qsizetype secondBar = entry.indexOf(u'|', firstBar + 1);
    // The phone runs from two characters after the first bar to two before the second: bars
    // closer than that leave no place for it, and every field after it would shift.
    if (secondBar < firstBar + 3) return std::nullopt;
    // After the second bar come a blank, the digit, a blank, a bar and a blank, so the account
    // starts six characters on.
    const qsizetype accountStart = secondBar + 6; // the digit and the " | " behind it
    const qsizetype thirdBar = entry.indexOf(u'|', accountStart - 1);
    // indexOf gives -1 when no bar follows the account, which fails this check; passing it also
    // keeps the digit index below in range.
    if (thirdBar < accountStart - 1) return std::nullopt;

    ScheduledTask task;
    task.when = DateFormat::textToDateTime(whenText(entry), locale);
    if (!task.when.isValid()) return std::nullopt;
    // The phone lies between the blank after the first bar and the blank before the second.
    task.phone = entry.mid(firstBar + 2, secondBar - 1 - (firstBar + 2));
    const QChar digit = entry.at(secondBar + 2);
    if (digit != u'0' && digit != u'1') return std::nullopt;
    task.account = digit == u'1' ? Operator::Zapp : Operator::MyX;
    // With an empty account the line reads "1 |  | msg", the third bar is at accountStart + 1, and
    // the length is 0; the max keeps a shorter span from going negative.
    task.accountName = entry.mid(accountStart, std::max<qsizetype>(0, thirdBar - 1 - accountStart));
    task.message = entry.mid(thirdBar + 2);
    return task;
}

bool ScheduledTask::messageIsFile() const {
    // A message with a line break is text even when it begins like a path.
    if (message.contains(u'\n') || message.contains(u'\r')) return false;
    return QDir::isAbsolutePath(message) || isDrivePath(message);
}

bool ScheduledTask::messageFileExists() const {
    // A drive path names a readable file only where the system itself treats it as absolute.
    return messageIsFile() && QDir::isAbsolutePath(message) && QFileInfo(message).isFile();
}

bool ScheduledTask::isDrivePath(const QString& text) {
    // The code-point check keeps non-ASCII letters from counting as drive letters.
    return text.size() >= 3 && text[0].isLetter() && text[0].unicode() < 0x80 && text[1] == u':' &&
           (text[2] == u'\\' || text[2] == u'/');
}
