#pragma once

#include <functional>
#include <memory>

class ChannelSelection;
class CorvexCore;
class TvDownloadFeature;
class TvGuide;
class TvReminderFeature;
class TvStore;

// The TV guide put into the program: the channel lists read at the first show and written at
// exit, the day list built and today's listing loaded at the first paint, the selected
// channel kept in the settings.
class TvGuideFeature {
public:
    explicit TvGuideFeature(CorvexCore& core);
    ~TvGuideFeature();

    TvStore& store() { return *tvStore; }
    TvGuide& guide() { return *tvGuide; }
    ChannelSelection& channelSelection() { return *selection; }
    TvDownloadFeature& downloads() { return *tvDownloads; }
    TvReminderFeature& reminders() { return *tvReminders; }

    // Run at the first paint once the day list is built, before today's listing is loaded:
    // where the reminders gather their list and start their minute check.
    std::function<void()> dayListBuilt = [] {};

private:
    void firstShow();
    void firstPaint();

    CorvexCore& core;
    std::unique_ptr<TvStore> tvStore;
    std::unique_ptr<TvGuide> tvGuide;
    std::unique_ptr<ChannelSelection> selection;
    std::unique_ptr<TvDownloadFeature> tvDownloads;
    std::unique_ptr<TvReminderFeature> tvReminders;
};
