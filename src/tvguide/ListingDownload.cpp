/*
 * Runs listing downloads of one page at a time, driven by a fetch and a 2 s poll timer.
 * `Button19Click` starts a step; during a run it first moves the selection on by one channel, and
 * from the last channel to the next day. `request` starts the fetch. `pageArrived` decodes the
 * page and keeps it, and takes it up at once while the poll runs. `takeUpLoadedPage` stores a page
 * that has shows, and `pageStored` then starts the next step of a run. On each tick the poll asks
 * again for a page without shows, or gives up. The running flag and the tick and retry counters
 * are the state these methods share.
 */
#include "tvguide/ListingDownload.h"

#include "common/HtmlText.h"
#include "common/ProxySnapshot.h"
#include "common/SiteAddress.h"
#include "common/StatusLine.h"
#include "common/TextCodec.h"
#include "common/UserPrompt.h"
#include "common/WebFetch.h"
#include "settings/Options.h"
#include "settings/ProxySettings.h"
#include "tvguide/DayList.h"

namespace {

// The last day list position, 8.
constexpr int lastDay = DayList::dayCount - 1;

} // namespace

const TextPair ListingDownload::updateAllText = {QStringLiteral("Update All Channels"),
                                                 QStringLiteral("Actualizeaza toate")};
const TextPair ListingDownload::stopText = TextPair::same(QStringLiteral("Stop"));
const TextPair ListingDownload::downloadingText = {
    QStringLiteral("Downloading, please wait..."),
    QStringLiteral("Descarc programul, va rog asteptati...")};
const TextPair ListingDownload::receivedText = {QStringLiteral("Data received..."),
                                                QStringLiteral("Programul a fost descarcat...")};
const TextPair ListingDownload::completeText = {QStringLiteral("Update complete..."),
                                                QStringLiteral("Sincronizare completa...")};
const TextPair ListingDownload::failedText = {
    QStringLiteral("Connection failed..."),
    QStringLiteral("Nu am reusit sa contactez serverul...")};

TextPair ListingDownload::retryText(int retries) {
    return {QStringLiteral("Retry ") + QString::number(retries),
            QStringLiteral("Incercarea ") + QString::number(retries)};
}

TextPair ListingDownload::fetchFailedText(const QString& reason) {
    return {QStringLiteral("The TV listings could not be fetched: %1").arg(reason),
            QStringLiteral("Programul TV nu a putut fi descarcat: %1").arg(reason)};
}

ListingDownload::ListingDownload(Services services, Guide guide, QObject* parent)
    : QObject(parent)
    , services(services)
    , guide(std::move(guide))
    , poll(services.clock.createTimer()) {
    // Every poll tick runs `Timer9Timer`.
    connect(poll.get(), &ClockTimer::timeout, this, &ListingDownload::Timer9Timer);
}

ListingDownload::~ListingDownload() {
    // `fetch` is a QPointer, so `data()` is null once the fetch has gone, and deleting null does
    // nothing.
    delete fetch.data();
}

Language ListingDownload::language() const {
    return interfaceLanguage(services.options);
}

bool ListingDownload::waitingForPage() const {
    // The poll starts with each step. It stops when the page is taken up, fails or is given up, or
    // when the run is stopped.
    return poll->isActive();
}

TextPair ListingDownload::runButtonCaption() const {
    return running ? stopText : updateAllText;
}

QUrl ListingDownload::GetWeb() const {
    const QStringList channels = guide.channels();
    const int channel = guide.selectedChannel();
    // With no channel selected, or one outside the list, the name is empty and so is the address's
    // channel identifier.
    const QString name =
        channel >= 0 && channel < channels.size() ? channels.at(channel) : QString();
    return ListingPortal::GetWeb(SiteAddress::base(services.options.text("tvsite")), name,
                                 guide.selectedDay());
}

void ListingDownload::Button19Click() {
    guide.leaveSpecialViews();
    if (running) {
        const int channelCount = int(guide.channels().size());
        const int lastChannel = channelCount - 1;
        // This test sees the position of the step just finished, before any move. A run therefore
        // ends after it has stored the last channel of the last day, or at once when there are no
        // channels.
        if ((guide.selectedDay() == lastDay && guide.selectedChannel() == lastChannel) ||
            channelCount == 0) {
            endRun();
            services.prompt.showMessage(completeText.in(language()));
            return;
        }
        // After the last channel the run goes to the next day, with channel -1 so that the +1
        // below gives channel 0. For example, with 5 channels, day 3 channel 4 becomes day 4
        // channel 0.
        if (guide.selectedChannel() == lastChannel) {
            guide.selectDay(guide.selectedDay() + 1);
            guide.selectChannel(-1);
        }
        // With no day selected, the run starts from position 0.
        if (guide.selectedDay() < 0) guide.selectDay(0);
        guide.selectChannel(guide.selectedChannel() + 1);
    }
    // Each page gets its own repeats, also after a run or an update that was stopped.
    tickCount = 0;
    retryCount = 0;
    services.status.show(downloadingText);
    guide.showLines({});
    // Clearing the kept page stops a page of the earlier selection from being taken up by the
    // poll.
    loaded = {};
    request();
    poll->start(pollMilliseconds);
}

void ListingDownload::Button20Click() {
    guide.leaveSpecialViews();
    if (running) {
        // Deleting the fetch means no late reply arrives. With the poll stopped, a failure report
        // would also be ignored.
        delete fetch.data();
        poll->stop();
        endRun();
        services.status.show({});
        return;
    }
    const int channelCount = int(guide.channels().size());
    const int firstChannel = std::max(guide.selectedChannel(), 0);
    const int firstDay = std::max(guide.selectedDay(), 0);
    // This counts the rest of the first day's channels plus every channel on each later day. For
    // example, 5 channels starting at channel 2 on day 6 give (5-2) + 5*(8-6) = 13 pages.
    runPagesTotal = (channelCount - firstChannel) + qint64(channelCount) * (lastDay - firstDay);
    runPagesDone = 0;
    // The first step moves on by one channel, so it lands on the selected one.
    guide.selectChannel(guide.selectedChannel() - 1 < 0 ? -1 : guide.selectedChannel() - 1);
    running = true;
    Q_EMIT runChanged(true);
    services.status.showProgress(0, runPagesTotal);
    Button19Click();
}

void ListingDownload::request() {
    // Dropping any earlier fetch leaves only one reply that can arrive.
    delete fetch.data();
    WebFetch::Request get;
    get.url = GetWeb();
    get.proxy = proxySettings(services.options);
    get.timeoutMilliseconds = services.timeoutMilliseconds;
    get.deadlineMilliseconds = services.deadlineMilliseconds;
    get.maxBytes = services.maxBytes;
    fetch = WebFetch::start(get, this);
    connect(fetch, &WebFetch::finished, this, &ListingDownload::pageArrived);
    connect(fetch, &WebFetch::failed, this, &ListingDownload::requestFailed);
}

void ListingDownload::pageArrived(const WebPage& page) {
    // The fetch that reports ends itself; the next step may start another.
    fetch = nullptr;
    QString whyNot;
    const std::optional<QString> text = TextCodec::decodePage(page.contentType, page.body, &whyNot);
    // Read in a charset it is not written in, the titles would be stored wrong.
    if (!text) return requestFailed(whyNot);
    loaded = {page.url, HtmlText::fromHtml(*text)};
    // When the poll is no longer running, the page is only kept, not stored.
    if (poll->isActive()) takeUpLoadedPage();
}

void ListingDownload::requestFailed(const QString& reason) {
    fetch = nullptr;
    loaded = {};
    // Stopped or given up already: nothing waits for this page.
    if (!poll->isActive()) return;
    poll->stop();
    // The counters are reset so the next step starts with its own repeats.
    tickCount = 0;
    retryCount = 0;
    endRun();
    services.status.show(fetchFailedText(reason));
}

bool ListingDownload::takeUpLoadedPage() {
    // Another channel or day was selected while it loaded, or the portal sent us elsewhere.
    if (loaded.url.isEmpty() || loaded.url != GetWeb()) return false;
    if (loaded.text.isEmpty()) return false;
    const ListingPortal::Listing listing = ListingPortal::listingFrom(loaded.text);
    // The lines are shown even without shows, so the page's first line is visible while the poll
    // retries.
    guide.showLines(listing.lines);
    // A page without shows stays kept, and the poll asks for it again.
    if (!listing.hasShows) return false;
    poll->stop();
    services.status.show(receivedText);
    tickCount = 0;
    retryCount = 0;
    // This comes last because `pageStored` may start the next step, which resets the counters and
    // the kept page.
    pageStored(listing.lines);
    return true;
}

void ListingDownload::pageStored(const QStringList& lines) {
    const bool saved = guide.storeListing(lines);
    // A single update ends once the page is stored. A run also ends when storing failed; the store
    // has already told the user.
    if (!running) return;
    if (!saved) {
        endRun();
        return;
    }
    services.status.showProgress(++runPagesDone, runPagesTotal);
    Button19Click();
}

void ListingDownload::Timer9Timer() {
    // Ticks count only while a page of the current selection is kept; a request still on its way
    // is left to the fetch's own timeouts.
    if (loaded.url.isEmpty() || loaded.url != GetWeb() || loaded.text.isEmpty()) return;
    if (takeUpLoadedPage()) return;
    // Each repeat comes on the sixth tick since the last request, about 12 s later; the tick after
    // the sixth repeat gives up.
    if (retryCount == retriesBeforeFailure) {
        giveUp();
    } else if (tickCount == ticksBeforeRetry) {
        ++retryCount;
        request();
        tickCount = 0;
    } else {
        ++tickCount;
        services.status.show(retryText(retryCount));
    }
}

void ListingDownload::giveUp() {
    // Outside a run, giving up only stops the poll and shows the message.
    poll->stop();
    services.prompt.showMessage(failedText.in(language()));
    if (running) {
        delete fetch.data();
        endRun();
        services.status.show({});
    }
    retryCount = 0;
}

void ListingDownload::endRun() {
    // Outside a run this does nothing, so callers can call it freely; `runChanged` is emitted only
    // when a run really ends.
    if (!running) return;
    running = false;
    services.status.hideProgress();
    Q_EMIT runChanged(false);
}
