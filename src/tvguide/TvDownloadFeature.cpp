/*
 * Connects a ListingDownload to the TV store and the guide. The Guide callbacks read and move the
 * store's channel and day selection, show lines and leave Now on TV through the guide, and hand
 * each downloaded page to storeListing. storeListing keeps the listing stored before, lets the
 * store load the new page, then carries the earlier reminder settings over and saves again only
 * when any rows took them.
 */
#include "tvguide/TvDownloadFeature.h"

#include "base/TrayFollower.h"
#include "tvguide/ListingDownload.h"
#include "tvguide/ReminderRows.h"
#include "tvguide/TvGuide.h"
#include "tvguide/TvStore.h"

TvDownloadFeature::TvDownloadFeature(const Services& services, TvStore& store, TvGuide& guide)
    : store(store) {
    // A run moves the selection itself; the tab follows without loading the listing.
    const auto showSelection = [&guide] { Q_EMIT guide.selectionChanged(); };
    // The callbacks hold references to store and guide, and to this, so the store and the guide
    // must outlive this object and its download.
    ListingDownload::Guide tab{[&store] { return store.channels().active; },
                               [&store] { return store.selectedChannel(); },
                               [&store, showSelection](int position) {
                                   store.selectChannel(position);
                                   showSelection();
                               },
                               [&store] { return store.days().selected(); },
                               [&store, showSelection](int position) {
                                   store.days().select(position);
                                   showSelection();
                               },
                               [&guide](const QStringList& lines) { guide.showLines(lines); },
                               [this](const QStringList& lines) { return storeListing(lines); },
                               [&guide] { guide.leaveNowOnTv(); }};
    listingDownload = std::make_unique<ListingDownload>(
        ListingDownload::Services{services.clock, services.status, services.options,
                                  services.prompt},
        std::move(tab));
    // The tray leaves its balloons alone while a run fills the status line.
    services.tray.updatingAllChannels = [this] { return listingDownload->runInProgress(); };
}

TvDownloadFeature::~TvDownloadFeature() = default;

bool TvDownloadFeature::storeListing(const QStringList& lines) {
    // Fetched before ProgramIncarcat loads the new page; the shared_ptr keeps the earlier listing
    // readable afterwards.
    const std::shared_ptr<const DayListing> before =
        store.listing(store.selectedChannelName(), store.GetFileDate());
    if (!store.ProgramIncarcat(lines)) return false;
    // With no earlier listing, or no row carried over, no second save is needed; otherwise the
    // result of the save is returned.
    if (before && ReminderRows::carryOver(before->table, store.table()) > 0) return store.SaveXML();
    return true;
}
