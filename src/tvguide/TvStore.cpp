/*
 * Reads and writes the TV guide's day files and keeps the one open table the listing view works
 * on. Reads go through listingAt, which compares the file's modification time and size with a
 * per-path cache and parses only on a change. A failed parse is cached as a null listing. Writes
 * go through writeTable, which drops the cache entry, shows a failure in the status line's
 * language and emits dayFileSaved on success. LoadXML and ProgramIncarcat move openPath and
 * openTable, and dayTable and saveDayTable keep the open table in step with its file.
 */
#include "tvguide/TvStore.h"

#include "common/ProgramFolder.h"
#include "common/StatusLine.h"
#include "common/UserPrompt.h"
#include "tvguide/DayFile.h"

#include <QDir>
#include <QFileInfo>

namespace {

TextPair unreadableNotice(const QString& path, const QString& why) {
    return {
        QStringLiteral("The TV listing %1 could not be read (%2); it is left out.").arg(path, why),
        QStringLiteral("Programul TV %1 nu a putut fi citit (%2); nu este afisat.").arg(path, why)};
}

TextPair unsavedNotice(const QString& path, const QString& why) {
    return {QStringLiteral("The TV listing %1 could not be saved: %2").arg(path, why),
            QStringLiteral("Programul TV %1 nu a putut fi salvat: %2").arg(path, why)};
}

} // namespace

TvStore::TvStore(Services services, QObject* parent)
    : QObject(parent)
    , services(std::move(services)) {
    // The member is tested, not the parameter, because the parameter has just been moved from. An
    // empty function falls back to "channels" in the program folder.
    if (!this->services.channelsFolder)
        this->services.channelsFolder = [] {
            return ProgramFolder::file(QStringLiteral("channels"));
        };
    // Starts with an empty table, so table() is usable before any listing is loaded.
    ListingTable::NewTable(openTable);
}

TvStore::~TvStore() = default;

QString TvStore::channelsFolder() const {
    return services.channelsFolder();
}

void TvStore::selectChannel(int position) {
    // Any out-of-range position becomes -1. For example, position 3 of three active channels gives
    // -1, and so does any position when the list is empty.
    selectedChannelPosition = position >= 0 && position < lists.active.size() ? position : -1;
}

QString TvStore::dayFilePath(const QString& channel, const QString& dayFileName) const {
    return DayFile::path(channelsFolder(), channel, dayFileName);
}

QString TvStore::selectedDayFilePath() const {
    return dayFilePath(selectedChannelName(), GetFileDate());
}

bool TvStore::ProgramIncarcat(const QStringList& lines) {
    return ProgramIncarcat(selectedChannelName(), GetFileDate(), lines);
}

bool TvStore::ProgramIncarcat(const QString& channel, const QString& dayFileName,
                              const QStringList& lines) {
    // The open table and path are replaced before the save, so they hold the new listing even if
    // the write fails.
    openTable = ListingTable::fromLines(lines, links);
    openPath = dayFilePath(channel, dayFileName);
    return SaveXML();
}

bool TvStore::SaveXML() {
    return writeTable(openPath, openTable);
}

bool TvStore::dayTable(const QString& path, DataPacket& table) {
    // An empty path is refused before the comparison, so it never matches an openPath that is also
    // empty.
    if (path.isEmpty()) return false;
    // The open table wins over the file, so edits made through table() but not yet saved are seen.
    if (path == openPath) {
        table = openTable;
        return true;
    }
    const std::shared_ptr<const DayListing> stored = listingAt(path);
    if (!stored) return false;
    table = stored->table;
    return true;
}

bool TvStore::saveDayTable(const QString& path, const DataPacket& table) {
    // Updated before the write, so the open table holds the change even when the write fails.
    if (path == openPath) openTable = table;
    return writeTable(path, table);
}

bool TvStore::writeTable(const QString& path, const DataPacket& table) {
    QString error;
    // Dropped before writing, so the next read parses the file whether or not the write succeeded.
    // The modification-time check alone could miss a rewrite of the same size within the same
    // timestamp.
    cache.remove(path);
    if (!DayFile::write(path, table, &error)) {
        services.prompt.showError(unsavedNotice(path, error).in(services.status.currentLanguage()));
        return false;
    }
    Q_EMIT dayFileSaved(path);
    return true;
}

QStringList TvStore::LoadXML() {
    return LoadXML(selectedChannelName(), GetFileDate());
}

QStringList TvStore::LoadXML(const QString& channel, const QString& dayFileName) {
    // openPath moves even when the file is missing, so a later SaveXML writes the fresh empty
    // table to that file.
    openPath = dayFilePath(channel, dayFileName);
    const std::shared_ptr<const DayListing> stored = listingAt(openPath);
    if (!stored) {
        ListingTable::NewTable(openTable);
        return {};
    }
    openTable = stored->table;
    // Only a file that was read updates the details links; when the file is missing, the links
    // keep what they had.
    links.takeFrom(openTable);
    return stored->viewLines();
}

std::shared_ptr<const DayListing> TvStore::listing(const QString& channel,
                                                   const QString& dayFileName) {
    return listingAt(dayFilePath(channel, dayFileName));
}

std::shared_ptr<const DayListing> TvStore::listingAt(const QString& path) {
    if (path.isEmpty()) return nullptr;
    const QFileInfo file(path);
    // A path that is not a regular file drops any cached entry and gives null without a parse.
    if (!file.isFile()) {
        cache.remove(path);
        return nullptr;
    }
    const QDateTime modified = file.lastModified();
    const qint64 size = file.size();
    const auto known = cache.constFind(path);
    // A hit needs both the time and the size unchanged. For example, a rewrite to a different size
    // parses again even within the same second.
    if (known != cache.cend() && known->modified == modified && known->size == size)
        return known->listing;

    CacheEntry entry{modified, size, nullptr};
    DataPacket table;
    QString error;
    // Counted before the read, so every attempt counts, including one that finds the file missing
    // or broken.
    ++parseCount;
    switch (DayFile::read(path, table, &error)) {
    case DayFile::ReadResult::Read:
        entry.listing = std::make_shared<const DayListing>(DayListing::fromTable(table));
        break;
    case DayFile::ReadResult::Unreadable:
        reportUnreadable(path, error);
        break;
    // A Missing result is neither cached nor reported, so the next call looks again.
    case DayFile::ReadResult::Missing:
        return nullptr;
    }
    // An unreadable file is cached with a null listing. Until its time or size changes, it gives
    // null with no new parse or notice.
    cache.insert(path, entry);
    return entry.listing;
}

void TvStore::reportUnreadable(const QString& path, const QString& why) {
    // A broken file stays in the cache until it changes, so it is told once.
    services.status.show(unreadableNotice(QDir::toNativeSeparators(path), why));
}

void TvStore::loadChannelLists() {
    if (!lists.load(channelsFolder())) services.status.show(ChannelLists::resetNotice());
    // Re-selecting the same position clamps it to the loaded list. For example, position 5 with
    // four active channels becomes -1.
    selectChannel(selectedChannelPosition);
}

bool TvStore::saveChannelLists() {
    QString error;
    if (lists.save(channelsFolder(), &error)) return true;
    // Unlike writeTable, the error text is shown as it comes, not wrapped in a notice.
    services.prompt.showError(error);
    return false;
}
