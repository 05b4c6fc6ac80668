#include "scheduler/ScheduledTask.h"

#include "delivery/MessageForm.h"
#include "settings/IniDocument.h"

#include <QDir>

namespace {

const QString separator = QStringLiteral(" | ");

} // namespace

QString ScheduledTask::entry(const QLocale& locale) const {
    const QString digit = account == Operator::Zapp ? QStringLiteral("1") : QStringLiteral("0");
    return QStringList{IniDocument::dateTimeToText(when, locale), phone, digit, accountName,
                       message}
        .join(separator);
}

QDateTime ScheduledTask::wholeSecond(QDateTime moment) {
    const QTime time = moment.time();
    moment.setTime(QTime(time.hour(), time.minute(), time.second()));
    return moment;
}

QString ScheduledTask::whenText(const QString& entry) {
    const qsizetype firstBar = entry.indexOf(u'|');
    return firstBar > 0 ? entry.left(firstBar - 1) : QString();
}

std::optional<ScheduledTask> ScheduledTask::readBack(const QString& entry, const QLocale& locale) {
    const qsizetype firstBar = entry.indexOf(u'|');
    if (firstBar < 1) return std::nullopt;
    const qsizetype secondBar = entry.indexOf(u'|', firstBar + 1);
    if (secondBar < 0) return std::nullopt;
    const qsizetype accountStart = secondBar + 6; // the digit and the " | " behind it
    const qsizetype thirdBar = entry.indexOf(u'|', accountStart - 1);
    if (thirdBar < accountStart - 1) return std::nullopt;

    ScheduledTask task;
    task.when = IniDocument::textToDateTime(whenText(entry), locale);
    if (!task.when.isValid()) return std::nullopt;
    task.phone = entry.mid(firstBar + 2, secondBar - 1 - (firstBar + 2));
    const QChar digit = entry.at(secondBar + 2);
    if (digit != u'0' && digit != u'1') return std::nullopt;
    task.account = digit == u'1' ? Operator::Zapp : Operator::MyX;
    task.accountName = entry.mid(accountStart, std::max<qsizetype>(0, thirdBar - 1 - accountStart));
    task.message = entry.mid(thirdBar + 2);
    return task;
}

bool ScheduledTask::messageIsFile() const {
    return QDir::isAbsolutePath(message) && !message.contains(u'\n') && !message.contains(u'\r');
}
