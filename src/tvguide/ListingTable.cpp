/*
 * Defines the thirteen listing columns once, in the `Column` order. That one definition builds
 * empty tables, checks read packets, reorders them and turns listing lines into rows.
 * `columnPositions` finds each column's index in a packet by name and type and returns empty at
 * the first mismatch; both `hasListingColumns` and `inColumnOrder` rely on it. `fromLines` writes
 * each line's position and the listing's last position, which `DayListing::fromTable` uses to
 * restore the line order.
 */
#include "tvguide/ListingTable.h"

#include <QMap>
#include <QRegularExpression>

namespace {

using FieldType = DataPacket::FieldType;

constexpr int wideText = 250;

struct ColumnDef {
    const char* name;
    FieldType type;
    int width;
};
// An entry's index here must equal its `Column` value, because rows are read by column. Width 0 is
// given to columns that are not strings.
constexpr ColumnDef columns[ListingTable::columnCount] = {
    {"tv_entry", FieldType::String, wideText},
    {"tv_schedule", FieldType::Boolean, 0},
    {"tv_time", FieldType::String, 10},
    {"tv_launchprogram", FieldType::String, wideText},
    {"tv_launchprogramparams", FieldType::String, wideText},
    {"tv_notifymethod", FieldType::Boolean, 0},
    {"tv_message", FieldType::String, wideText},
    {"tv_corvex", FieldType::Boolean, 0},
    {"tv_tag", FieldType::Integer, 0},
    {"tv_count", FieldType::Integer, 0},
    {"tv_details", FieldType::String, wideText},
    {"tv_detailsname", FieldType::String, wideText},
    {"tv_detailscount", FieldType::String, wideText},
};

// The column indexes of the table's columns in a read packet, in the table's order.
QList<qsizetype> columnPositions(const DataPacket& packet, QString* why) {
    QList<qsizetype> positions;
    for (const ColumnDef& column : columns) {
        const qsizetype at = packet.fieldIndex(QString::fromLatin1(column.name));
        // A column with the right name but another type counts as a mismatch.
        if (at < 0 || packet.fields[at].type != column.type) {
            if (why)
                *why = QStringLiteral("the column \"%1\" is %2")
                           .arg(QLatin1String(column.name),
                                at < 0 ? QStringLiteral("missing") : QStringLiteral("mistyped"));
            // An empty list means failure; a match always yields thirteen positions.
            return {};
        }
        positions.append(at);
    }
    return positions;
}

} // namespace

void DetailsLinks::set(int number, const Link& link) {
    // A number outside 0 to 99 is ignored.
    if (number >= 0 && number < size) links[number] = link;
}

void DetailsLinks::takeFrom(const DataPacket& table) {
    for (const DataPacket::Row& row : table.rows) {
        const QString count = row.value(ListingTable::DetailsCount).toString();
        bool isNumber = false;
        const int number = count.toInt(&isNumber);
        // For example, "07" sets entry 7. Empty or non-numeric text is skipped, and a later row
        // with the same number overwrites an earlier one.
        if (isNumber && number >= 0 && number < size)
            set(number, {row.value(ListingTable::Details).toString(),
                         row.value(ListingTable::DetailsName).toString()});
    }
}

void ListingTable::NewTable(DataPacket& table) {
    // Any earlier fields and rows are dropped first.
    table = DataPacket();
    for (const ColumnDef& column : columns)
        table.fields.append({QString::fromLatin1(column.name), column.type, column.width});
}

DataPacket ListingTable::NewTable() {
    DataPacket table;
    NewTable(table);
    return table;
}

bool ListingTable::hasListingColumns(const DataPacket& packet, QString* why) {
    return !columnPositions(packet, why).isEmpty();
}

DataPacket ListingTable::inColumnOrder(const DataPacket& packet) {
    const QList<qsizetype> positions = columnPositions(packet, nullptr);
    DataPacket table = NewTable();
    // A packet without the columns gives the empty table, with columns but no rows.
    if (positions.isEmpty()) return table;
    table.rows.reserve(packet.rows.size());
    for (const DataPacket::Row& row : packet.rows) {
        DataPacket::Row ordered;
        ordered.reserve(columnCount);
        for (qsizetype at : positions)
            ordered.append(row.value(at));
        table.rows.append(ordered);
    }
    return table;
}

int ListingTable::detailsNumber(const QString& line) {
    // Only one or two digits right at the end count. For example, "20:30 News #7" gives 7, while
    // "News #123" gives -1.
    static const QRegularExpression detailsEnd(QStringLiteral("#([0-9]{1,2})$"));
    const QRegularExpressionMatch match = detailsEnd.match(line);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

DataPacket ListingTable::fromLines(const QStringList& lines, const DetailsLinks& links) {
    DataPacket table = NewTable();
    const qsizetype last = lines.size() - 1;
    table.rows.reserve(lines.size());
    // Rows go in from the last line to the first, while `Tag` keeps each line's position so that
    // the order can be restored.
    for (qsizetype position = last; position >= 0; --position) {
        QList<QVariant> values(columnCount);
        values[Entry] = lines[position];
        values[Tag] = int(position);
        // Every row holds the same last index; for example, 40 lines give 39.
        values[Count] = int(last);
        const QString& line = lines[position];
        if (const int number = detailsNumber(line); number >= 0) {
            // The digits are stored as written, such as "07", while the parsed number picks the
            // link.
            values[DetailsCount] = line.mid(line.lastIndexOf(QLatin1Char('#')) + 1);
            values[Details] = links.at(number).address;
            values[DetailsName] = links.at(number).name;
        }
        table.rows.append(table.makeRow(values));
    }
    return table;
}

DayListing DayListing::fromTable(const DataPacket& table) {
    DayListing listing;
    listing.table = table;
    if (table.rows.isEmpty()) return listing;
    // The last row's `Count` sets the highest position that is accepted.
    const qint64 lastPosition = table.rows.last().value(ListingTable::Count).toLongLong();
    QMap<qint64, int> rowAt;
    for (int row = 0; row < table.rows.size(); ++row) {
        const QVariant tag = table.rows[row].value(ListingTable::Tag);
        // Rows with a null, negative or too-high tag are skipped, and `insert` lets a later row
        // replace an earlier one with the same tag.
        if (!tag.isNull() && tag.toLongLong() >= 0 && tag.toLongLong() <= lastPosition)
            rowAt.insert(tag.toLongLong(), row);
    }
    listing.lines.reserve(rowAt.size());
    // QMap iterates in key order, so the lines come out in tag order.
    for (const int row : std::as_const(rowAt)) {
        listing.lines.append(table.rows[row].value(ListingTable::Entry).toString());
        listing.rowOfLine.append(row);
    }
    return listing;
}

bool DayListing::hasReminder(int line) const {
    // A line outside the listing finds no row and reads as having no reminder.
    return table.rows.value(rowOfLine.value(line, -1)).value(ListingTable::Schedule).toBool();
}

QStringList DayListing::viewLines() const {
    QStringList shown = lines;
    for (int line = 0; line < shown.size(); ++line)
        if (hasReminder(line)) shown[line].prepend(ListingTable::reminderMark);
    return shown;
}
