#pragma once

#include "common/Clock.h"
#include "common/TextPair.h"
#include "tvguide/ListingPortal.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>

class Options;
class StatusLine;
class UserPrompt;
class WebFetch;
struct WebPage;

// Downloads of the TV listings: "Update Channel" fetches the selected channel's page for the
// selected day; "Update All Channels" walks on through the channels and the remaining days,
// one page at a time, until the last channel of the last day or Stop. A page is taken up as
// soon as it has come; one without show lines is asked for again by the 2 s poll, six times
// at most. A request that fails (no connection, an error status, a page too large or too
// slow) ends the step with its reason.
class ListingDownload : public QObject {
    Q_OBJECT
public:
    static constexpr int pollMilliseconds = 2000;
    // Polls that find a page without shows before it is asked for again.
    static constexpr int ticksBeforeRetry = 5;
    // Repeated requests of one page before the update gives up.
    static constexpr int retriesBeforeFailure = 6;
    // A channel's page for a day is some tens of KB; far more, or a page still coming after
    // a minute, is not a listing.
    static constexpr qint64 maxPageBytes = 4 * 1024 * 1024;
    static constexpr int requestTimeoutMilliseconds = 30000;
    static constexpr int requestDeadlineMilliseconds = 60000;

    struct Services {
        Clock& clock;
        StatusLine& status;
        Options& options;
        UserPrompt& prompt;
        int timeoutMilliseconds = requestTimeoutMilliseconds;
        int deadlineMilliseconds = requestDeadlineMilliseconds;
        qint64 maxBytes = maxPageBytes;
    };

    // The TV Guide tab the downloads work on: its channel list, its day list and the listing
    // view. A run keeps no position of its own: it is the selected channel and day.
    struct Guide {
        std::function<QStringList()> channels;
        std::function<int()> selectedChannel; // -1: none
        std::function<void(int)> selectChannel;
        std::function<int()> selectedDay; // -1: none
        std::function<void(int)> selectDay;
        std::function<void(const QStringList&)> showLines;
        // Stores a downloaded listing for the selected channel and day (`ProgramIncarcat`);
        // false when it could not be saved (the store has told the user).
        std::function<bool(const QStringList&)> storeListing;
        // The view leaves "Now on TV" and search.
        std::function<void()> leaveSpecialViews;
    };

    ListingDownload(Services services, Guide guide, QObject* parent = nullptr);
    ~ListingDownload() override;

    // Update Channel (and Update): one update step.
    void Button19Click();
    // Update All Channels, or Stop while a run is in progress.
    void Button20Click();

    bool runInProgress() const { return running; }
    bool waitingForPage() const;
    // Whether a request is on its way (tests and benchmarks wait for it in fake time).
    bool requestPending() const { return !fetch.isNull(); }
    TextPair runButtonCaption() const;
    // The request address of the selected channel and day.
    QUrl GetWeb() const;

    int ticks() const { return tickCount; }
    int retries() const { return retryCount; }

    static const TextPair updateAllText;
    static const TextPair stopText;
    static const TextPair downloadingText;
    static const TextPair receivedText;
    static const TextPair completeText;
    static const TextPair failedText;
    static TextPair retryText(int retries);
    static TextPair fetchFailedText(const QString& reason);

Q_SIGNALS:
    // A run started or ended: the button's caption and the tab's other controls follow.
    void runChanged(bool inProgress);

private:
    struct LoadedPage {
        QUrl url;
        QString text;
    };

    void request();
    void pageArrived(const WebPage& page);
    void Timer9Timer();
    // Takes up the loaded page when it is the selected channel and day's; true when it held
    // shows.
    bool takeUpLoadedPage();
    void pageStored(const QStringList& lines);
    void giveUp();
    // A request that failed ends the step, and a run with it, saying why.
    void requestFailed(const QString& reason);
    void endRun();
    Language language() const;

    Services services;
    Guide guide;
    TimerHandle poll;
    QPointer<WebFetch> fetch;
    LoadedPage loaded;
    int tickCount = 0;
    int retryCount = 0;
    bool running = false;
    qint64 runPagesDone = 0;
    qint64 runPagesTotal = 0;
};
