#pragma once

#include "common/DataPacket.h"
#include "tvguide/ShowReminders.h"

#include <optional>

// The reminder settings of a listing table's rows (the columns from "tv_schedule" to
// "tv_corvex"). Tables are in the listing table's own column order.
namespace ReminderRows {

ShowReminder fromRow(const DataPacket::Row& row);
// The row of `entry` in the table, when there is one.
std::optional<qsizetype> rowOf(const DataPacket& table, const QString& entry);
// Writes the settings into a row, cut to the columns' widths.
void write(DataPacket& table, qsizetype row, const ShowReminder& settings);
// The reminders set in a table (rows whose "tv_schedule" is true), in row order.
QList<ShowReminder> setIn(const DataPacket& table);
// A listing downloaded again keeps the reminder settings the user gave its shows: every row
// of `downloaded` whose line was in `stored` with settings takes them over. The number of
// rows that did.
int carryOver(const DataPacket& stored, DataPacket& downloaded);

} // namespace ReminderRows
