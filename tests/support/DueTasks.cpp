/*
 * Prepares and inspects settings files for runs of the program that find overdue scheduled tasks.
 * Tasks are stored under numbered keys, and "entries" holds the index of the last one. The same
 * convention is used for writing the tasks, reading their messages back, and deciding that the
 * schedule has been emptied.
 */
#include "DueTasks.h"

#include "ProcessStatus.h"

#include "delivery/MessageForm.h"
#include "scheduler/ScheduledTask.h"
#include "scheduler/Scheduler.h"

#include <QDateTime>

IniDocument dueTaskSettings(const QString& device, const QStringList& messages) {
    IniDocument settings;
    const QString options = QStringLiteral("Options");
    settings.writeString(options, QStringLiteral("activesyncloc"), device);
    settings.writeBool(options, QStringLiteral("checkbox11"), true);  // the scheduler is on
    settings.writeBool(options, QStringLiteral("checkbox26"), true);  // passed tasks go
    settings.writeBool(options, QStringLiteral("checkbox12"), false); // no exit question
    settings.writeBool(options, QStringLiteral("checkbox14"), false); // no update check
    settings.writeBool(options, QStringLiteral("getnews"), false);
    // The tasks are timed one second apart from yesterday on: yesterday +1 s, +2 s, and so on.
    // They keep their order and are all already due.
    const QDateTime yesterday = QDateTime::currentDateTime().addDays(-1);
    // "entries" stores the last index, not the count: three messages give 2, and no messages give
    // -1.
    settings.writeInt(Scheduler::section, QStringLiteral("entries"), int(messages.size()) - 1);
    for (int task = 0; task < messages.size(); ++task)
        settings.writeString(Scheduler::section, QString::number(task),
                             ScheduledTask{yesterday.addSecs(task + 1),
                                           QStringLiteral("0722123456"), Operator::MyX,
                                           QStringLiteral("ion"), messages[task]}
                                 .entry());
    return settings;
}

QStringList scheduledMessages(const IniDocument& settings, const QString& section) {
    QStringList messages;
    // A missing count reads as -1, so no entries are read.
    const int last = settings.readInt(section, QStringLiteral("entries"), -1);
    // An entry that does not read back as a task is skipped, not counted as an empty message.
    for (int key = 0; key <= last; ++key)
        if (const auto task =
                ScheduledTask::readBack(settings.readString(section, QString::number(key))))
            messages.append(task->message);
    return messages;
}

bool scheduleSentOut(const QString& settingsPath, qint64 pid) {
    // A file read while the program replaces it has no schedule section: not taken as empty.
    const IniDocument settings = IniDocument::load(settingsPath);
    // A missing count defaults to 0, not -1, so a half-written file does not pass. The schedule
    // also counts as not sent out while any gsmsendsms child of `pid` still runs.
    return settings.readInt(Scheduler::section, QStringLiteral("entries"), 0) == -1 &&
           runningChildren(QStringLiteral("gsmsendsms"), pid) == 0;
}
