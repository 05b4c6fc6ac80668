#pragma once

#include "common/DataPacket.h"
#include "delivery/DeliveryLog.h"
#include "rates/ExchangeTable.h"
#include "settings/IniDocument.h"
#include "tvguide/ChannelLists.h"

#include <QDateTime>
#include <QStringList>

// The files the kill writer saves over and over, each big enough that a save takes a while:
// two versions of corvex.ini and of an exchange table that it alternates, and log.txt that
// grows by one entry per save. The kill test checks the files against these.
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

} // namespace KillVersions
