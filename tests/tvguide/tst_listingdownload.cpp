#include "EventWait.h"
#include "FakeClock.h"
#include "LocalHttpServer.h"
#include "ScriptedPrompt.h"
#include "TvListingPortal.h"
#include "common/StatusLine.h"
#include "settings/Options.h"
#include "tvguide/ListingDownload.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

namespace {

using Kind = TvListingPortal::PageKind;
using Request = QPair<QString, QString>;

// The TV Guide tab as the downloads see it: a channel list, a day list and the view.
struct GuideTab {
    QStringList channels;
    // -1 means no channel is selected; channels.value(-1) then gives the store callback an empty
    // name.
    int channel = -1;
    // Day index 2 is the default, the day the tests treat as today.
    int day = 2;
    // Holds the lines last passed to the view callback.
    QStringList view;
    // (channel, day, lines) of every stored listing, in order.
    QList<std::tuple<QString, int, QStringList>> stored;
    // Raised by one on each call of the Guide's last callback.
    int specialViewsLeft = 0;

    // The callbacks capture this, so the GuideTab must outlive any ListingDownload built from
    // them. In order, they read the channel list, read and set the channel, read and set the day,
    // show lines, store lines and count a special view.
    ListingDownload::Guide guide() {
        return {[this] { return channels; },
                [this] { return channel; },
                [this](int index) { channel = index; },
                [this] { return day; },
                [this](int index) { day = index; },
                [this](const QStringList& lines) { view = lines; },
                [this](const QStringList& lines) {
                    // Records the channel name selected at call time together with the day, and
                    // always reports success.
                    stored.append({channels.value(channel), day, lines});
                    return true;
                },
                [this] { ++specialViewsLeft; }};
    }
};

} // namespace

class ListingDownloadTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void updateChannelStoresThePage();
    void cellsOfARowMakeOneShowLine();
    void runFromDayFourCoversDaysFourToEight();
    void runFromTheLastChannelOfTheLastDayTakesOnePage();
    void pageWithoutShowsIsAskedForSixTimesMoreThenGivesUp();
    void failureStopsTheRun();
    void pageOfAnEarlierSelectionIsNotTakenUp();
    void redirectedPageIsNotTakenUp();
    void stopEndsTheRun();
    void failedRequestEndsTheStep_data();
    void failedRequestEndsTheStep();
    void romanianLettersOfAnIsoLatin10Page();

private:
    void waitForReply();
    void poll(int times);

    // Every init rebuilds these fields. cleanup resets download before portal and server, so the
    // download is gone before the server that answers it.
    std::unique_ptr<LocalHttpServer> server;
    std::unique_ptr<TvListingPortal> portal;
    std::unique_ptr<FakeClock> clock;
    std::unique_ptr<ScriptedPrompt> prompt;
    std::unique_ptr<Options> options;
    std::unique_ptr<StatusLine> status;
    std::unique_ptr<GuideTab> tab;
    std::unique_ptr<ListingDownload> download;
};

void ListingDownloadTest::init() {
    server = std::make_unique<LocalHttpServer>();
    // The server must be started before the portal and the tvsite option can use its address.
    QVERIFY(server->start());
    portal = std::make_unique<TvListingPortal>(*server);
    clock = std::make_unique<FakeClock>();
    prompt = std::make_unique<ScriptedPrompt>();
    options = std::make_unique<Options>();
    // tvsite points every request at the local server.
    options->setValue("tvsite", server->baseUrl().toString());
    status = std::make_unique<StatusLine>();
    tab = std::make_unique<GuideTab>();
    tab->channels = QStringList{"PRO TV", "HBO", "Jetix"};
    // These Services give only the four helpers; failedRequestEndsTheStep passes three more
    // numbers.
    download = std::make_unique<ListingDownload>(
        ListingDownload::Services{*clock, *status, *options, *prompt}, tab->guide());
}

void ListingDownloadTest::cleanup() {
    download.reset();
    portal.reset();
    server.reset();
}

// HTTP replies arrive through the real event loop, not the fake clock, so this waits up to ten
// real seconds until no request is pending.
void ListingDownloadTest::waitForReply() {
    QVERIFY(runEventsUntil([this] { return !download->requestPending(); }, 10000));
}

// Each round advances the fake clock by one poll period, letting one poll run, and then waits for
// any request that poll sent.
void ListingDownloadTest::poll(int times) {
    for (int i = 0; i < times; ++i) {
        clock->advance(ListingDownload::pollMilliseconds);
        waitForReply();
    }
}

void ListingDownloadTest::updateChannelStoresThePage() {
    tab->channel = 1;
    download->Button19Click();
    QCOMPARE(status->currentText(), QStringLiteral("Downloading, please wait..."));
    QVERIFY(download->waitingForPage());
    waitForReply();
    // Channel 1 on day index 2 asks for ("1", "3"). The first part is the day index less one. The
    // second is the channel's id, which is "7", "3" and "18" for the three channels in these
    // tests.
    QCOMPARE(portal->requested(), (QList<Request>{{"1", "3"}}));
    const QStringList expected = TvListingPortal::expectedLines("1", "3");
    QCOMPARE(tab->view, expected);
    QCOMPARE(tab->stored.size(), 1);
    // The stored entry carries the second channel's name and day 2, and the special-view count
    // rises to 1.
    QCOMPARE(tab->stored.first(), std::make_tuple(QStringLiteral("HBO"), 2, expected));
    QCOMPARE(status->currentText(), QStringLiteral("Data received..."));
    QCOMPARE(tab->specialViewsLeft, 1);
    // Taken up at once; the poll has nothing left to do.
    QVERIFY(!download->waitingForPage());
    // Three more polls must neither ask for a page nor store one again.
    poll(3);
    QCOMPARE(portal->requested().size(), 1);
    QCOMPARE(tab->stored.size(), 1);
    QVERIFY(prompt->messages.isEmpty());
}

void ListingDownloadTest::cellsOfARowMakeOneShowLine() {
    // A CellListing page spreads each show across the cells of a row. The download must join each
    // row into the time, three spaces, a tab and the title.
    portal->setPage("1", "7", Kind::CellListing);
    tab->channel = 0;
    download->Button19Click();
    waitForReply();
    QCOMPARE(tab->stored.size(), 1);
    const QStringList titles = TvListingPortal::shows("1", "7");
    // The stored lines start with the heading and a line holding one space.
    QStringList expected{TvListingPortal::heading("1", "7"), " "};
    expected << "06:00   \t" + titles.at(0) << "09:30   \t" + titles.at(1)
             << "13:05   \t" + titles.at(2) << "20:30   \t" + titles.at(3)
             << "23:45   \t" + titles.at(4);
    QCOMPARE(std::get<2>(tab->stored.first()), expected);
}

// Starting on the second channel of day 4, the run takes the rest of day 4 and then all three
// channels of days 5 to 8: 2 + 4 × 3 = 14 pages.
void ListingDownloadTest::runFromDayFourCoversDaysFourToEight() {
    tab->channel = 1;
    tab->day = 4;
    QSignalSpy runs(download.get(), &ListingDownload::runChanged);
    QSignalSpy progress(status.get(), &StatusLine::progressChanged);
    download->Button20Click();
    QVERIFY(download->runInProgress());
    QCOMPARE(download->runButtonCaption().english, QStringLiteral("Stop"));
    QVERIFY(runEventsUntil([this] { return !download->runInProgress(); }, 20000));

    QList<Request> expected{{"3", "3"}, {"3", "18"}};
    // Day strings "4" to "7" are day indexes 5 to 8 less one.
    for (const QString day : {"4", "5", "6", "7"})
        for (const QString id : {"7", "3", "18"})
            expected.append({day, id});
    QCOMPARE(portal->requested(), expected);
    QCOMPARE(tab->stored.size(), expected.size());
    QCOMPARE(std::get<0>(tab->stored.first()), QStringLiteral("HBO"));
    QCOMPARE(std::get<1>(tab->stored.first()), 4);
    QCOMPARE(std::get<2>(tab->stored.last()), TvListingPortal::expectedLines("7", "18"));
    // The run leaves the selection on the last page it took: the third channel on day 8.
    QCOMPARE(tab->channel, 2);
    QCOMPARE(tab->day, 8);
    QCOMPARE(prompt->messages, QStringList{"Update complete..."});
    // runChanged fires twice, at the start and at the end, and the last emission carries false.
    QCOMPARE(runs.size(), 2);
    QCOMPARE(runs.last().first().toBool(), false);
    QCOMPARE(download->runButtonCaption().english, QStringLiteral("Update All Channels"));
    // The bar counts the pages of the run and goes away at its end.
    const qint64 total = expected.size();
    // For 14 pages the bar goes from (0, 14) to (14, 14), and then (0, 0) clears it.
    QCOMPARE(progress.first(), (QVariantList{qint64(0), total}));
    QCOMPARE(progress.at(progress.size() - 2), (QVariantList{total, total}));
    QCOMPARE(progress.last(), (QVariantList{qint64(0), qint64(0)}));
}

// Nothing follows the third channel on day 8, so the run asks for one page and completes.
void ListingDownloadTest::runFromTheLastChannelOfTheLastDayTakesOnePage() {
    tab->channel = 2;
    tab->day = 8;
    download->Button20Click();
    QVERIFY(runEventsUntil([this] { return !download->runInProgress(); }, 10000));
    QCOMPARE(portal->requested(), (QList<Request>{{"7", "18"}}));
    QCOMPARE(tab->stored.size(), 1);
    QCOMPARE(prompt->messages, QStringList{"Update complete..."});
}

void ListingDownloadTest::pageWithoutShowsIsAskedForSixTimesMoreThenGivesUp() {
    portal->setPage("1", "7", Kind::WithoutShows);
    tab->channel = 0;
    download->Button19Click();
    waitForReply();
    // A page without shows is shown as its heading and a blank line but is not stored.
    QCOMPARE(tab->view, (QStringList{TvListingPortal::heading("1", "7"), " "}));
    QVERIFY(tab->stored.isEmpty());
    // Six polls make one retry. After five polls, ticks is 5 and the status says "Retry 0", but
    // nothing new is asked for; the sixth poll asks again, sets retries to 1 and resets ticks to
    // 0.
    poll(5);
    QCOMPARE(download->ticks(), 5);
    QCOMPARE(status->currentText(), QStringLiteral("Retry 0"));
    QCOMPARE(portal->requested().size(), 1);
    poll(1);
    QCOMPARE(portal->requested().size(), 2);
    QCOMPARE(download->retries(), 1);
    QCOMPARE(download->ticks(), 0);
    poll(1);
    QCOMPARE(status->currentText(), QStringLiteral("Retry 1"));
    // With the poll above, these 29 polls make 30 since the second request, which is five more
    // retries of six polls each: seven requests and retries 6.
    poll(5 + 6 * 4);
    QCOMPARE(portal->requested().size(), 7);
    QCOMPARE(download->retries(), 6);
    QVERIFY(prompt->messages.isEmpty());
    QVERIFY(download->waitingForPage());
    // Once retries is 6, the next poll gives up. It raises one message, stops waiting and sets
    // retries back to 0, and the ten polls after it ask for nothing.
    poll(1);
    QCOMPARE(prompt->messages, QStringList{"Connection failed..."});
    QVERIFY(!download->waitingForPage());
    QCOMPARE(download->retries(), 0);
    poll(10);
    QCOMPARE(portal->requested().size(), 7);
    QVERIFY(tab->stored.isEmpty());
}

void ListingDownloadTest::failureStopsTheRun() {
    // In this run the first page, from channel 0, is stored, and the second page has no shows. The
    // 6 × 6 + 1 = 37 polls use up six retries of six polls each and then give up, which also ends
    // the run and clears the status.
    portal->setPage("1", "3", Kind::WithoutShows);
    tab->channel = 0;
    download->Button20Click();
    QVERIFY(runEventsUntil([this] { return portal->requested().size() == 2; }, 10000));
    waitForReply();
    poll(6 * 6 + 1);
    QCOMPARE(prompt->messages, QStringList{"Connection failed..."});
    QVERIFY(!download->runInProgress());
    QCOMPARE(status->currentText(), QString());
    QCOMPARE(tab->stored.size(), 1);
    poll(3);
    // The first page is asked for once and the failing page seven times.
    QCOMPARE(portal->requested().size(), 1 + 7);
}

void ListingDownloadTest::pageOfAnEarlierSelectionIsNotTakenUp() {
    tab->channel = 0;
    download->Button19Click();
    // The user picks another channel while the page loads.
    tab->channel = 1;
    waitForReply();
    QCOMPARE(portal->requested(), (QList<Request>{{"1", "7"}}));
    // While the selection differs from the channel asked for, twenty polls neither take up the
    // page nor ask for it again, and the status keeps saying it downloads.
    poll(20);
    QVERIFY(tab->stored.isEmpty());
    QVERIFY(tab->view.isEmpty());
    QCOMPARE(portal->requested().size(), 1);
    QVERIFY(download->waitingForPage());
    QCOMPARE(status->currentText(), QStringLiteral("Downloading, please wait..."));
    // Back on the channel it asked for, the loaded page is taken up by the next poll.
    tab->channel = 0;
    poll(1);
    QCOMPARE(tab->stored.size(), 1);
}

void ListingDownloadTest::redirectedPageIsNotTakenUp() {
    // A Redirect answer is never shown, stored, retried or reported, even over 40 polls.
    portal->setPage("1", "7", Kind::Redirect);
    tab->channel = 0;
    download->Button19Click();
    waitForReply();
    poll(40);
    QVERIFY(tab->stored.isEmpty());
    QVERIFY(tab->view.isEmpty());
    QCOMPARE(portal->requested().size(), 1);
    QVERIFY(prompt->messages.isEmpty());
}

void ListingDownloadTest::stopEndsTheRun() {
    // A Silent page keeps the run's second request pending. A second Button20Click stops the run
    // at once: nothing is pending or awaited, the status is cleared, the caption comes back and
    // later polls ask for nothing.
    portal->setPage("1", "3", Kind::Silent);
    tab->channel = 0;
    download->Button20Click();
    QVERIFY(runEventsUntil([this] { return portal->requested().size() == 2; }, 10000));
    QVERIFY(download->requestPending());
    download->Button20Click();
    QVERIFY(!download->runInProgress());
    QVERIFY(!download->requestPending());
    QVERIFY(!download->waitingForPage());
    QCOMPARE(status->currentText(), QString());
    QCOMPARE(download->runButtonCaption().english, QStringLiteral("Update All Channels"));
    poll(5);
    QCOMPARE(portal->requested().size(), 2);
    QCOMPARE(tab->stored.size(), 1);
    QVERIFY(prompt->messages.isEmpty());
}

void ListingDownloadTest::failedRequestEndsTheStep_data() {
    QTest::addColumn<int>("kind"); // -1: nothing listens on the portal's port
    QTest::addColumn<bool>("run");
    QTest::addColumn<QString>("reason");
    // Five failures are each tried for a single channel and for a run, which gives ten rows.
    const auto rows = {std::make_tuple("unreachable", -1, "Connection refused"),
                       std::make_tuple("404", int(Kind::Missing), "Not Found"),
                       std::make_tuple("larger than the limit", int(Kind::Oversize),
                                       "the answer is larger than 16384 bytes"),
                       std::make_tuple("drips past the deadline", int(Kind::Dripping),
                                       "no complete answer within 2 seconds"),
                       std::make_tuple("unknown charset", int(Kind::UnknownCharset),
                                       "the page is written in the charset \"x-martian\", which "
                                       "no converter here knows")};
    for (const auto& [name, kind, reason] : rows)
        for (const bool run : {false, true})
            QTest::addRow("%s, %s", name, run ? "all channels" : "one channel")
                << kind << run << QString::fromLatin1(reason);
}

void ListingDownloadTest::failedRequestEndsTheStep() {
    QFETCH(int, kind);
    QFETCH(bool, run);
    QFETCH(QString, reason);
    // The extra numbers set limits. 16 * 1024 matches the 16384 bytes in the size reason, and 2000
    // matches the two seconds of the deadline reason.
    download = std::make_unique<ListingDownload>(
        ListingDownload::Services{*clock, *status, *options, *prompt, 5000, 2000, 16 * 1024},
        tab->guide());
    if (kind < 0) {
        // Listening on port 0 gets a free port from the system. The server is destroyed at the end
        // of the block, so a connection to that port is refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        options->setValue("tvsite", QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort()));
    }
    // HBO's page of today fails; in a run, PRO TV's page before it is stored.
    portal->setPage("1", "3", Kind(std::max(kind, 0)));
    // A run starts on channel 0, so the failing page is its second; a single fetch asks for
    // channel 1 directly.
    tab->channel = run ? 0 : 1;
    QSignalSpy runs(download.get(), &ListingDownload::runChanged);
    if (run)
        download->Button20Click();
    else
        download->Button19Click();
    // waitingForPage turns false once the failure ends the step.
    QVERIFY(runEventsUntil([this] { return !download->waitingForPage(); }, 10000));
    // The network layer's own text, which may name the address before the reason.
    const TextPair shown = status->current();
    QVERIFY2(shown.english.startsWith("The TV listings could not be fetched: ") &&
                 shown.english.endsWith(reason),
             qPrintable(shown.english));
    QVERIFY2(shown.romanian.startsWith("Programul TV nu a putut fi descarcat: ") &&
                 shown.romanian.endsWith(reason),
             qPrintable(shown.romanian));
    QVERIFY(!download->runInProgress());
    QCOMPARE(download->runButtonCaption().english, QStringLiteral("Update All Channels"));
    // Only a run emits runChanged, once at the start and once at the end.
    QCOMPARE(runs.size(), run ? 2 : 0);
    // With nothing listening, a run ends on its first page.
    const bool firstPageStored = run && kind >= 0;
    QCOMPARE(tab->stored.size(), firstPageStored ? 1 : 0);
    // The selection stays on channel 0 only when the run failed on its first page.
    QCOMPARE(tab->channel, run && !firstPageStored ? 0 : 1);
    QVERIFY(prompt->messages.isEmpty());
    // Nothing is asked for again.
    const qsizetype asked = portal->requested().size();
    // Ten more polls must not ask again or change the status.
    poll(10);
    QCOMPARE(portal->requested().size(), asked);
    QCOMPARE(status->current(), shown);
}

void ListingDownloadTest::romanianLettersOfAnIsoLatin10Page() {
    portal->setPage("1", "7", Kind::Latin10);
    tab->channel = 0;
    download->Button19Click();
    waitForReply();
    QCOMPARE(tab->stored.size(), 1);
    const QStringList expected = TvListingPortal::expectedLines("1", "7", Kind::Latin10);
    // The last line must end with the Romanian letters given here as Unicode escapes, so the
    // Latin-10 page's bytes were decoded in that charset.
    QVERIFY(
        expected.last().endsWith(QStringLiteral("\u0218tiri, \u021Bar\u0103, \u0219i \u021Ai")));
    QCOMPARE(std::get<2>(tab->stored.first()), expected);
    QCOMPARE(status->currentText(), QStringLiteral("Data received..."));
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, which supplies the event loop that
// the HTTP replies need.
QTEST_GUILESS_MAIN(ListingDownloadTest)
#include "tst_listingdownload.moc"
