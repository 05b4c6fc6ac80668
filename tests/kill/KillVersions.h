#pragma once

#include "ScriptedPrompt.h"
#include "common/DataPacket.h"
#include "common/ProgramFolder.h"
#include "delivery/DeliveryLog.h"
#include "online/UpdateScript.h"
#include "rates/ExchangeTable.h"
#include "settings/IniDocument.h"
#include "transfer/SettingsExport.h"
#include "tvguide/ChannelLists.h"
#include "tvguide/DayFile.h"
#include "tvguide/ListingTable.h"

#include <QDateTime>
#include <QStringList>

// The files the kill writer saves over and over, each big enough that a save takes a while:
// two versions of corvex.ini, of an exchange table, of the channel lists, of a downloaded
// program update and of the exported settings that it alternates, and log.txt that grows by
// one entry per save. The kill test checks the files against these.
namespace KillVersions {

inline QByteArray settingsFile(int version) {
    IniDocument settings;
    for (int key = 0; key < 20000; ++key)
        settings.writeString(QStringLiteral("Kill"), QString::number(key),
                             QStringLiteral("version %1 of value %2 ").arg(version).arg(key) +
                                 QString(40, QChar(u'a' + version)));
    return settings.toBytes();
}

inline QList<ExchangeRow> exchangeRows(int version) {
    QList<ExchangeRow> rows;
    for (int row = 0; row < 4000; ++row)
        rows.append({QStringLiteral("Moneda %1 versiunea %2").arg(row).arg(version),
                     QStringLiteral("C%1").arg(row % 100), QString::number(row * 10000 + version),
                     QStringLiteral("%1,%2").arg(row).arg(version), QStringLiteral("0")});
    return rows;
}

inline QByteArray exchangeFile(int version) {
    return ExchangeTable::toPacket(exchangeRows(version)).toXml();
}

// A TV day file: one channel's listing of a day, in the channel's folder.
inline const QString dayFileName = QStringLiteral("channels/TVR 1/16122026.xml");
inline DataPacket dayTable(int version) {
    QStringList lines;
    for (int show = 0; show < 3000; ++show)
        lines.append(QStringLiteral("%1:%2   Show %3 of version %4")
                         .arg(show / 60 % 24, 2, 10, QLatin1Char('0'))
                         .arg(show % 60, 2, 10, QLatin1Char('0'))
                         .arg(show)
                         .arg(version));
    return ListingTable::fromLines(lines, {});
}
inline QByteArray dayFile(int version) {
    return dayTable(version).toXml();
}

inline const QDateTime logTime = QDateTime(QDate(2026, 12, 16), QTime(12, 0));
inline const QString logUser = QStringLiteral("kill");
inline const QString logRecipient = QStringLiteral("0712345678");
inline QString logMessage(int entry) {
    return QStringLiteral("entry %1 ").arg(entry) + QString(200, u'x');
}
// The entries log.txt holds before the writer starts.
constexpr int logSeedEntries = 5000;
// log.txt after `entries` entries, the newest first.
inline QByteArray logFile(int entries) {
    QStringList lines;
    for (int entry = entries - 1; entry >= 0; --entry)
        lines += DeliveryLog::entryLines(logTime, logUser, logRecipient, logMessage(entry));
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

// Channel lists: the built-in channels split two ways between the available and the active
// list.
inline ChannelLists channelLists(int version) {
    ChannelLists lists;
    const QStringList names = ChannelLists::builtInNames();
    const qsizetype half = names.size() / 2;
    lists.available = version ? names.mid(half) : names.first(half);
    lists.active = version ? names.first(half) : names.mid(half);
    return lists;
}

// A downloaded update: a program file of a few megabytes, so that its transfer takes a while,
// and below the size the fetch layer takes by default.
inline QByteArray programFile(int version) {
    QByteArray program = "#!/bin/sh\necho version " + QByteArray::number(version) + "\n";
    for (int line = 0; program.size() < 3 * 1024 * 1024; ++line)
        program += "# line " + QByteArray::number(line) + " of version " +
                   QByteArray::number(version) + '\n';
    return program;
}
// The program file and the process the update script replaces and waits for: stand-ins,
// never the writer itself.
inline QString standInProgram() {
    return ProgramFolder::file(QStringLiteral("corvex"));
}
constexpr qint64 standInProcess = 999999999;
// update.sh as the writer's downloads leave it, for the program folder in force.
inline QByteArray updateScript() {
    const UpdateScript::Plan plan{
        standInProgram(), ProgramFolder::file(QString::fromLatin1(UpdateScript::newProgramName)),
        standInProcess};
    return UpdateScript::text(plan).toUtf8();
}

// The export: a password per version, whose length gives the key of the exported accounts,
// and many MyX accounts, so that the two versions differ all through their last section.
inline QString exportPassword(int version) {
    return version ? QStringLiteral("second password") : QStringLiteral("first");
}
// The accounts as the program holds them: passwords in their stored form.
inline QList<StoredList::Entry> myxAccounts(const PasswordCodec& codec) {
    QList<StoredList::Entry> accounts;
    for (int account = 0; account < 3000; ++account)
        accounts.append(
            {QStringLiteral("07%1").arg(account, 8, 10, QChar(u'0')),
             codec.Encode(QStringLiteral("password %1").arg(account)).value_or(QString())});
    return accounts;
}
// Exports the settings of the program folder in force to `target`, as the Export button does.
inline bool exportSettings(int version, const QString& target, QString& error) {
    PasswordCodec codec;
    ScriptedPrompt prompt;
    SettingsExport exporter({codec, prompt, [] { return true; },
                             [&codec] { return myxAccounts(codec); },
                             [target](const QString&) { return target; }});
    exporter.setPasswordBox(exportPassword(version));
    const bool exported = exporter.Button45Click();
    error = prompt.errors.join(u'\n');
    return exported;
}

} // namespace KillVersions
