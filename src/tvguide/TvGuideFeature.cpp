#include "tvguide/TvGuideFeature.h"

#include "app/CorvexCore.h"
#include "tvguide/ChannelSelection.h"
#include "tvguide/TvDownloadFeature.h"
#include "tvguide/TvGuide.h"
#include "tvguide/TvReminderFeature.h"
#include "tvguide/TvStore.h"

namespace {
constexpr OptionKey channelKey("combobox1");
}

TvGuideFeature::TvGuideFeature(CorvexCore& core)
    : core(core) {
    tvStore = std::make_unique<TvStore>(TvStore::Services{core.status, core.prompt});
    tvGuide = std::make_unique<TvGuide>(TvGuide::Services{*tvStore, core.clock, core.options});
    selection = std::make_unique<ChannelSelection>(tvStore->channels(),
                                                   [this] { tvGuide->FillCombobox1(); });
    tvDownloads = std::make_unique<TvDownloadFeature>(core, *tvStore, *tvGuide);
    tvReminders = std::make_unique<TvReminderFeature>(core, *tvStore, *tvGuide);
    dayListBuilt = [this] { tvReminders->start(); };
    tvGuide->hooks().showStatus = [&core](const TextPair& text) { core.status.show(text); };

    ProgramShell::Hooks& hooks = core.shell->featureHooks();
    hooks.firstShow = [this, before = hooks.firstShow] {
        before();
        firstShow();
    };
    hooks.startTvGuide = [this, before = hooks.startTvGuide] {
        before();
        firstPaint();
    };
    // The channel lists are written after the settings, which keep the selected channel. A
    // run without channels keeps the one stored, for the day the channels come back.
    hooks.saveAll = [this, &core, saveBefore = hooks.saveAll](ProgramShell::Hooks::SaveRun run) {
        if (tvStore->selectedChannel() >= 0)
            core.options.setValue(channelKey, tvStore->selectedChannel());
        const bool before = saveBefore(run);
        if (!before && run == ProgramShell::Hooks::SaveRun::StopAtFirstRefusal) return false;
        return tvStore->saveChannelLists() && before;
    };
}

TvGuideFeature::~TvGuideFeature() = default;

void TvGuideFeature::firstShow() {
    tvStore->loadChannelLists();
    tvGuide->FillCombobox1();
    tvGuide->applyStoredChannel(core.options.number(channelKey));
}

void TvGuideFeature::firstPaint() {
    tvGuide->RefreshZile();
    dayListBuilt();
    tvGuide->LoadXML();
}
