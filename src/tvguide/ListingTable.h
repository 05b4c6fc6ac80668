#pragma once

#include "common/DataPacket.h"

#include <QString>
#include <QStringList>
#include <array>

// The details pages that listing lines refer to: a line ending in "#" and one or two digits
// points at the entry of that number.
class DetailsLinks {
public:
    static constexpr int size = 100;
    struct Link {
        QString address;
        QString name;
    };

    const Link& at(int number) const { return links.at(number); }
    // Entries are overwritten, never cleared.
    void set(int number, const Link& link);
    // Every row of a listing table whose "tv_detailscount" is a number from 0 to 99.
    void takeFrom(const DataPacket& table);

private:
    std::array<Link, size> links;
};

// The TV listing table: one row per line of a channel's day listing, with the show's
// reminder settings. Tables made or read here always hold the thirteen columns in this order,
// so a row's values are found by column.
namespace ListingTable {

enum Column : int {
    Entry,               // the line as shown, without the reminder mark
    Schedule,            // a reminder is set
    Time,                // the reminder's minute, "hh:nn"
    LaunchProgram,       // program started by the reminder
    LaunchProgramParams, // and its parameters
    NotifyMethod,        // false: message window, true: tray balloon
    Message,             // the reminder's text
    Corvex,              // an SMS was asked for
    Tag,                 // the line's position in the listing, from 0
    Count,               // the listing's number of lines minus one
    Details,             // the details page's address
    DetailsName,         // and its name
    DetailsCount,        // the details link's number, as text
};
constexpr int columnCount = 13;
constexpr QChar reminderMark = QLatin1Char('@');

// `NewTable`: the given table made an empty table with the thirteen columns.
void NewTable(DataPacket& table);
DataPacket NewTable();

// Whether a read packet has the thirteen columns, by name and type, in any order; `why` says
// what is missing.
bool hasListingColumns(const DataPacket& packet, QString* why = nullptr);
// The packet's rows with their values in the table's own column order.
DataPacket inColumnOrder(const DataPacket& packet);

// The number of the details link a line ends with ("#" and one or two digits), or -1.
int detailsNumber(const QString& line);

// The table of a listing's lines as stored: rows added from the last line to the first, so
// the first row holds the highest "tv_tag"; a line ending in a details link carries that
// link.
DataPacket fromLines(const QStringList& lines, const DetailsLinks& links);

} // namespace ListingTable

// A stored listing in listing order: the line of each position and the table row it comes
// from.
struct DayListing {
    DataPacket table;
    QStringList lines;    // the stored lines, without reminder marks
    QList<int> rowOfLine; // for each line, its row in `table`

    // Lines in "tv_tag" order up to the last row's "tv_count"; each position shown once, the
    // later row winning when two share a position.
    static DayListing fromTable(const DataPacket& table);
    bool hasReminder(int line) const;
    // The lines as the listing view shows them: "@" before shows with a reminder.
    QStringList viewLines() const;
};
