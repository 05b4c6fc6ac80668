/*
 * Moves reminder settings between a listing table's rows and ShowReminder values by the column
 * indexes of ListingTable. fromRow reads the seven settings columns and the entry; write puts the
 * seven settings back and leaves the entry and every other column as they were. rowOf and setIn
 * scan the rows in order. carryOver uses fromRow and write to copy settings from a stored table
 * into a downloaded one, matching rows by their entry text.
 */
#include "tvguide/ReminderRows.h"

#include "tvguide/ListingTable.h"

#include <QHash>

using namespace ListingTable;

namespace ReminderRows {

ShowReminder fromRow(const DataPacket::Row& row) {
    ShowReminder reminder;
    reminder.entry = row.value(Entry).toString();
    reminder.schedule = row.value(Schedule).toBool();
    reminder.time = row.value(Time).toString();
    reminder.program = row.value(LaunchProgram).toString();
    reminder.parameters = row.value(LaunchProgramParams).toString();
    reminder.balloon = row.value(NotifyMethod).toBool();
    reminder.message = row.value(Message).toString();
    reminder.sms = row.value(Corvex).toBool();
    return reminder;
}

// A linear scan: with duplicate entries the first row wins, and an entry that is not there gives
// nothing.
std::optional<qsizetype> rowOf(const DataPacket& table, const QString& entry) {
    for (qsizetype row = 0; row < table.rows.size(); ++row)
        if (table.rows.at(row).value(Entry).toString() == entry) return row;
    return std::nullopt;
}

void write(DataPacket& table, qsizetype row, const ShowReminder& settings) {
    // The existing row is copied, so columns outside the settings keep their values; row must be a
    // valid index.
    QList<QVariant> values = table.rows.at(row);
    values[Schedule] = settings.schedule;
    values[Time] = settings.time;
    values[LaunchProgram] = settings.program;
    values[LaunchProgramParams] = settings.parameters;
    values[NotifyMethod] = settings.balloon;
    values[Message] = settings.message;
    values[Corvex] = settings.sms;
    table.rows[row] = table.makeRow(values);
}

QList<ShowReminder> setIn(const DataPacket& table) {
    QList<ShowReminder> reminders;
    for (const DataPacket::Row& row : table.rows)
        if (row.value(Schedule).toBool()) reminders << fromRow(row);
    return reminders;
}

// Stored rows are indexed by entry text; when two rows have the same entry, QHash::insert keeps
// the later one.
int carryOver(const DataPacket& stored, DataPacket& downloaded) {
    // Rows the dialog's OK has written carry a "tv_schedule" value, ticked or not.
    QHash<QString, const DataPacket::Row*> withSettings;
    for (const DataPacket::Row& row : stored.rows)
        if (!row.value(Schedule).isNull()) withSettings.insert(row.value(Entry).toString(), &row);
    int carried = 0;
    // Only an exact entry match carries settings over, so a show whose time or title text changed
    // loses them. If stored has two rows with settings and downloaded still lists one of them, the
    // result is 1.
    for (qsizetype row = 0; row < downloaded.rows.size(); ++row) {
        const DataPacket::Row* old =
            withSettings.value(downloaded.rows.at(row).value(Entry).toString());
        if (!old) continue;
        write(downloaded, row, fromRow(*old));
        ++carried;
    }
    return carried;
}

} // namespace ReminderRows
