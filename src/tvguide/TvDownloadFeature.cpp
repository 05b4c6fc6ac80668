#include "tvguide/TvDownloadFeature.h"

#include "app/CorvexCore.h"
#include "delivery/DeliveryLogFeature.h"
#include "tvguide/ListingDownload.h"
#include "tvguide/ReminderRows.h"
#include "tvguide/TvStore.h"

TvDownloadFeature::TvDownloadFeature(CorvexCore& core, TvStore& store)
    : store(store) {
    ListingDownload::Guide guide{[&store] { return store.channels().active; },
                                 [&store] { return store.selectedChannel(); },
                                 [this, &store](int position) {
                                     store.selectChannel(position);
                                     viewHooks.selectionChanged();
                                 },
                                 [&store] { return store.days().selected(); },
                                 [this, &store](int position) {
                                     store.days().select(position);
                                     viewHooks.selectionChanged();
                                 },
                                 [this](const QStringList& lines) { viewHooks.showLines(lines); },
                                 [this](const QStringList& lines) { return storeListing(lines); },
                                 [this] { viewHooks.leaveSpecialViews(); }};
    listingDownload = std::make_unique<ListingDownload>(
        ListingDownload::Services{core.clock, core.status, core.options, core.prompt},
        std::move(guide));
    // The tray leaves its balloons alone while a run fills the status line.
    core.deliveryLog->tray().updatingAllChannels = [this] {
        return listingDownload->runInProgress();
    };
}

TvDownloadFeature::~TvDownloadFeature() = default;

bool TvDownloadFeature::storeListing(const QStringList& lines) {
    const std::shared_ptr<const DayListing> before =
        store.listing(store.selectedChannelName(), store.GetFileDate());
    if (!store.ProgramIncarcat(lines)) return false;
    if (before && ReminderRows::carryOver(before->table, store.table()) > 0) return store.SaveXML();
    return true;
}
