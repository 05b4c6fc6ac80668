#pragma once

#include <QStringList>
#include <functional>
#include <memory>

class CorvexCore;
class ListingDownload;
class TvStore;

// The TV listings downloads put into the program: Update Channel, Update and Update All
// Channels work on the store's selected channel and day and hand each page to the store,
// keeping the reminders already set on the shows of a listing downloaded again.
class TvDownloadFeature {
public:
    // What the TV Guide tab does for a download; the tab sets these.
    struct View {
        std::function<void(const QStringList& lines)> showLines = [](const QStringList&) {};
        // "Now on TV" and search give way to the day listing.
        std::function<void()> leaveSpecialViews = [] {};
        // A run moved the store's selected channel or day.
        std::function<void()> selectionChanged = [] {};
    };

    TvDownloadFeature(CorvexCore& core, TvStore& store);
    ~TvDownloadFeature();

    ListingDownload& download() { return *listingDownload; }
    View& view() { return viewHooks; }
    // `ProgramIncarcat` for a downloaded page, keeping the reminders of shows still listed.
    bool storeListing(const QStringList& lines);

private:
    TvStore& store;
    View viewHooks;
    std::unique_ptr<ListingDownload> listingDownload;
};
