/*
 * Builds the names and paths of a channel's day files and reads or writes them as listing tables.
 * `dayEntry` and `name` share the English day name. `path` returns empty for a channel outside the
 * built-in set or a name holding a path separator, and `write` then refuses the empty path. `read`
 * tells a missing file from one that fails to load or lacks the listing columns, and replaces the
 * caller's table only on success.
 */
#include "tvguide/DayFile.h"

#include "common/FileDate.h"
#include "tvguide/ChannelLists.h"
#include "tvguide/ListingTable.h"

#include <QDir>
#include <QFileInfo>

namespace {

// English in both interface languages.
constexpr const char* dayNames[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                    "Friday", "Saturday", "Sunday"};

QString dayName(const QDate& day) {
    // `dayOfWeek` runs from 1 for Monday to 7 for Sunday, so one less indexes `dayNames`.
    return QString::fromLatin1(dayNames[day.dayOfWeek() - 1]);
}

} // namespace

QString DayFile::dayEntry(const QDate& day, const QLocale& locale) {
    return dayName(day) + QLatin1Char(' ') + locale.toString(day, QLocale::ShortFormat);
}

QString DayFile::name(const QDate& day, const QLocale& locale) {
    QString name = dayName(day) + QLatin1Char(' ') + FileDate::shortDate(day, locale);
    // Removing the separators means a short date written with slashes or dots cannot add a
    // subfolder or extra dots to the file name.
    name.remove(QLatin1Char('/')).remove(QLatin1Char('.'));
    return name;
}

QString DayFile::path(const QString& channelsFolder, const QString& channel,
                      const QString& dayFileName) {
    // Each refusal returns an empty path, which `write` reports as "no day file for this channel".
    if (!ChannelLists::isBuiltIn(channel) || dayFileName.isEmpty() ||
        dayFileName.contains(QLatin1Char('/')) || dayFileName.contains(QLatin1Char('\\')))
        return {};
    return QDir(channelsFolder)
        .filePath(channel + QLatin1Char('/') + dayFileName + QLatin1String(".xml"));
}

DayFile::ReadResult DayFile::read(const QString& path, DataPacket& table, QString* error) {
    // Checked first, so an absent file is Missing rather than Unreadable; a folder at this path
    // also counts as Missing.
    if (!QFileInfo(path).isFile()) return ReadResult::Missing;
    DataPacket packet;
    // Loading into a local packet leaves the caller's table untouched when loading or the column
    // check fails.
    if (!DataPacket::load(path, packet, error) || !ListingTable::hasListingColumns(packet, error))
        return ReadResult::Unreadable;
    table = ListingTable::inColumnOrder(packet);
    return ReadResult::Read;
}

bool DayFile::write(const QString& path, const DataPacket& table, QString* error) {
    if (path.isEmpty()) {
        if (error) *error = QStringLiteral("no day file for this channel");
        return false;
    }
    const QString folder = QFileInfo(path).absolutePath();
    // `mkpath` also succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        if (error) *error = QStringLiteral("%1: cannot create the folder").arg(folder);
        return false;
    }
    return table.save(path, error);
}
