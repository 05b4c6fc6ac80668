#pragma once

#include <functional>
#include <memory>

class ChannelSelection;
class Clock;
class Options;
class SchedulerFeature;
class StatusLine;
class TrayFollower;
class TvDownloadFeature;
class TvGuide;
class TvReminderFeature;
class TvStore;
class UserPrompt;

// The TV guide put into the program: the channel lists read at the first show and written at
// exit, the day list built and today's listing loaded at the first paint, the selected
// channel kept in the settings. The program's steps call each at its time.
class TvGuideFeature {
public:
    struct Services {
        Clock& clock;
        StatusLine& status;
        Options& options;
        UserPrompt& prompt;
        // Where reminders and the downloads' runs show their balloons.
        TrayFollower& tray;
        // A reminder that asks for an SMS opens the scheduler.
        SchedulerFeature& scheduler;
    };

    explicit TvGuideFeature(const Services& services);
    ~TvGuideFeature();

    TvStore& store() { return *tvStore; }
    TvGuide& guide() { return *tvGuide; }
    ChannelSelection& channelSelection() { return *selection; }
    TvDownloadFeature& downloads() { return *tvDownloads; }
    TvReminderFeature& reminders() { return *tvReminders; }

    // Run at the first paint once the day list is built, before today's listing is loaded:
    // where the reminders gather their list and start their minute check.
    std::function<void()> dayListBuilt = [] {};

    // The first show: the channel lists and the stored channel.
    void firstShow();
    // The first paint: the day list, the reminders' start and today's listing.
    void firstPaint();
    // Before the settings are written: they keep the selected channel. A run without
    // channels keeps the one stored, for the day the channels come back.
    void keepSelectedChannel();
    // The channel lists, written after the settings; false when the system refused.
    bool saveChannelLists();

private:
    Options& options;
    std::unique_ptr<TvStore> tvStore;
    std::unique_ptr<TvGuide> tvGuide;
    std::unique_ptr<ChannelSelection> selection;
    std::unique_ptr<TvDownloadFeature> tvDownloads;
    std::unique_ptr<TvReminderFeature> tvReminders;
};
