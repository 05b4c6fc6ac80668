#pragma once

#include "common/DataPacket.h"

#include <QDate>
#include <QLocale>
#include <QString>

// One channel's listing of one day, stored as "channels/<channel>/<day file name>.xml".
namespace DayFile {

// The day list's text of a day: the English day name, a space, the short date.
QString dayEntry(const QDate& day, const QLocale& locale);
// The day file name of a day: the English day name, a space, the short date with the day and
// the month as two digits (FileDate), without "/" and ".".
QString name(const QDate& day, const QLocale& locale);
// The file of a channel and day; empty for a channel that is not a built-in one or a name
// that would lead outside its folder.
QString path(const QString& channelsFolder, const QString& channel, const QString& dayFileName);

enum class ReadResult { Read, Missing, Unreadable };
// Reads a day file into a listing table (columns in the table's order). A file that is not
// a data packet, is cut short or lacks a column of the table is Unreadable, with `error`
// saying why.
ReadResult read(const QString& path, DataPacket& table, QString* error = nullptr);
// Writes a listing table, creating the channel's folder when missing; the file is replaced
// whole or not at all.
bool write(const QString& path, const DataPacket& table, QString* error = nullptr);

} // namespace DayFile
