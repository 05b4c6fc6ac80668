#pragma once

// The start-up benchmarks' large program folder: a phone book and a schedule as a heavy user
// has them, and a CSV file for the phone book to import.
#include "contacts/PhoneBook.h"
#include "delivery/MessageForm.h"
#include "scheduler/ScheduledTask.h"
#include "scheduler/Scheduler.h"
#include "settings/IniDocument.h"

#include <QDateTime>
#include <QFile>
#include <QString>

namespace LargeProgramFolder {

constexpr int phoneBookEntries = 10000;
constexpr int tasks = 1000;
constexpr int csvLines = 10000;

// Writes the folder's corvex.ini: the phone book, the tasks (all in the future) and the
// scheduler on.
inline bool writeSettings(const QString& folder) {
    IniDocument settings;
    settings.writeInt(PhoneBook::section, QStringLiteral("telefoane"), phoneBookEntries - 1);
    for (int n = 1; n <= phoneBookEntries; ++n)
        settings.writeString(PhoneBook::section, QString::number(n),
                             QStringLiteral("Name %1 | 07%2").arg(n).arg(22000000 + n));
    const QDateTime first(QDate(2099, 1, 1), QTime(8, 0));
    settings.writeInt(Scheduler::section, QStringLiteral("entries"), tasks - 1);
    for (int n = 0; n < tasks; ++n) {
        const ScheduledTask task{first.addSecs(qint64(n) * 3607),
                                 QStringLiteral("07%1").arg(23000000 + n), Operator(n % 2),
                                 QStringLiteral("Cont %1").arg(n % 20),
                                 QStringLiteral("Mesaj programat numarul %1").arg(n)};
        settings.writeString(Scheduler::section, QString::number(n), task.entry());
    }
    settings.writeBool(QStringLiteral("Options"), QStringLiteral("checkbox11"), true);
    return settings.save(folder + QStringLiteral("/corvex.ini"));
}

inline bool writeCsv(const QString& csvPath) {
    QFile csv(csvPath);
    if (!csv.open(QIODevice::WriteOnly)) return false;
    csv.write("Nickname;Mobile\r\n");
    for (int n = 0; n < csvLines; ++n)
        csv.write(QStringLiteral("Imported %1;07%2\r\n").arg(n).arg(24000000 + n).toUtf8());
    return true;
}

} // namespace LargeProgramFolder
