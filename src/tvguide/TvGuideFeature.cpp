/*
 * Builds the TV guide's parts in an order where each one's references already exist: the store
 * first, then the guide that takes it, then the channel selection, downloads and reminders that
 * take one or both. firstShow reads the channel lists and then restores the stored channel.
 * firstPaint builds the day list, fires dayListBuilt and then loads the listing. At exit,
 * keepSelectedChannel and saveChannelLists write the selection and the lists.
 */
#include "tvguide/TvGuideFeature.h"

#include "common/StatusLine.h"
#include "settings/Options.h"
#include "tvguide/ChannelSelection.h"
#include "tvguide/TvDownloadFeature.h"
#include "tvguide/TvGuide.h"
#include "tvguide/TvReminderFeature.h"
#include "tvguide/TvStore.h"

namespace {
constexpr OptionKey channelKey("combobox1");
}

TvGuideFeature::TvGuideFeature(const Services& services)
    : options(services.options) {
    tvStore = std::make_unique<TvStore>(TvStore::Services{services.status, services.prompt});
    tvGuide =
        std::make_unique<TvGuide>(TvGuide::Services{*tvStore, services.clock, services.options});
    // Each change the selection reports refills the tab's channel list through the guide.
    selection = std::make_unique<ChannelSelection>(tvStore->channels(),
                                                   [this] { tvGuide->FillCombobox1(); });
    tvDownloads = std::make_unique<TvDownloadFeature>(
        TvDownloadFeature::Services{services.clock, services.status, services.options,
                                    services.prompt, services.tray},
        *tvStore, *tvGuide);
    tvReminders = std::make_unique<TvReminderFeature>(
        TvReminderFeature::Services{services.clock, services.status, services.prompt, services.tray,
                                    services.scheduler},
        *tvStore, *tvGuide);
    // Replaces the header's empty default, so the reminders start from firstPaint.
    dayListBuilt = [this] { tvReminders->start(); };
    tvGuide->hooks().showStatus = [&status = services.status](const TextPair& text) {
        status.show(text);
    };
}

TvGuideFeature::~TvGuideFeature() = default;

void TvGuideFeature::firstShow() {
    tvStore->loadChannelLists();
    tvGuide->FillCombobox1();
    // Applied only after the list is filled, because the stored position is checked against that
    // list.
    tvGuide->applyStoredChannel(options.number(channelKey));
}

void TvGuideFeature::keepSelectedChannel() {
    // With -1 (no channel selected), the stored value is left as it was.
    if (tvStore->selectedChannel() >= 0) options.setValue(channelKey, tvStore->selectedChannel());
}

bool TvGuideFeature::saveChannelLists() {
    return tvStore->saveChannelLists();
}

void TvGuideFeature::firstPaint() {
    tvGuide->RefreshZile();
    dayListBuilt();
    tvGuide->LoadXML();
}
