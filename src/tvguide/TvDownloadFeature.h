#pragma once

#include <QStringList>
#include <functional>
#include <memory>

class Clock;
class ListingDownload;
class Options;
class StatusLine;
class TrayFollower;
class TvGuide;
class TvStore;
class UserPrompt;

// The TV listings downloads put into the program: Update Channel, Update and Update All
// Channels work on the store's selected channel and day and hand each page to the store,
// keeping the reminders already set on the shows of a listing downloaded again.
class TvDownloadFeature {
public:
    struct Services {
        Clock& clock;
        StatusLine& status;
        Options& options;
        UserPrompt& prompt;
        TrayFollower& tray;
    };

    TvDownloadFeature(const Services& services, TvStore& store, TvGuide& guide);
    ~TvDownloadFeature();

    ListingDownload& download() { return *listingDownload; }
    // `ProgramIncarcat` for a downloaded page, keeping the reminders of shows still listed.
    bool storeListing(const QStringList& lines);

private:
    TvStore& store;
    std::unique_ptr<ListingDownload> listingDownload;
};
