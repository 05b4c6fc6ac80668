// "Now on TV" and Search over the day files of every built-in channel for the nine days of the
// day list: cold (a fresh store, every file read from disk) and warm (the same view again).
#include "FakeClock.h"
#include "ProcessStatus.h"
#include "ScriptedPrompt.h"
#include "common/StatusLine.h"
#include "settings/Options.h"
#include "tvguide/DayFile.h"
#include "tvguide/TvGuide.h"
#include "tvguide/TvStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

// Seven rounds, so the median below is the fourth of the sorted times.
constexpr int rounds = 7;
// Forty-eight half-hour slots fill one day: show n starts at n/2 hours and (n%2)*30 minutes, from
// 00:00 to 23:30.
constexpr int showsPerDay = 48;
// The fake clock is fixed at 14:30 on this day, so day-file names and "now" are the same in every
// run.
const QDate today(2026, 12, 16);
const QLocale british(QLocale::English, QLocale::UnitedKingdom);

// The list is a copy, sorted, and the value at index size/2 is taken; with seven values that is
// index 3.
double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// Builds a header line, a line of one space, then one line per show. A show whose number is a
// multiple of 3 is "Stiri", so 16 of the 48 match the search below. For example, show 5 gives
// "02:30   Film <channel>, episodul 5".
QStringList dayListing(const QString& channel, int day) {
    QStringList lines{channel + QStringLiteral(" - programul zilei %1").arg(day),
                      QStringLiteral(" ")};
    for (int show = 0; show < showsPerDay; ++show)
        lines.append(QStringLiteral("%1:%2   %3 %4, episodul %5")
                         .arg(show / 2, 2, 10, QLatin1Char('0'))
                         .arg(show % 2 * 30, 2, 10, QLatin1Char('0'))
                         .arg(show % 3 ? QStringLiteral("Film") : QStringLiteral("Stiri"))
                         .arg(channel)
                         .arg(show));
    return lines;
}

// `store` and `guide` are declared last, so they are destroyed before the services they were built
// over.
struct Setup {
    QTemporaryDir home;
    StatusLine status;
    ScriptedPrompt prompt;
    Options options;
    FakeClock clock{QDateTime(today, QTime(14, 30))};
    std::unique_ptr<TvStore> store;
    std::unique_ptr<TvGuide> guide;

    void freshStore() {
        // The guide is dropped first because it holds the old store, which the next assignment
        // destroys.
        guide.reset();
        const QString folder = home.filePath(QStringLiteral("channels"));
        // The folder is the same for every fresh store, so the day files written once in `main`
        // stay on disk and each new store has to read them again.
        store = std::make_unique<TvStore>(
            TvStore::Services{status, prompt, british, [folder] { return folder; }});
        store->channels().active = ChannelLists::builtInNames();
        store->channels().available.clear();
        guide = std::make_unique<TvGuide>(TvGuide::Services{*store, clock, options});
        // Selected without loading a listing, so the first view finds nothing read yet.
        store->days().RefreshZile(today, british);
        store->days().select(5);
        store->selectChannel(0);
    }
};

struct Timing {
    double milliseconds;
    int parsed;
};

// The count of parsed files is taken before and after, so a warm view that parses 0 files shows
// that it read nothing again.
template <typename View> Timing timed(Setup& setup, View view) {
    const int before = setup.store->parsedFiles();
    QElapsedTimer timer;
    timer.start();
    view();
    return {double(timer.nsecsElapsed()) / 1e6, setup.store->parsedFiles() - before};
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    Setup setup;
    setup.freshStore();
    // Each built-in channel gets one listing per day of the day list, with day offsets starting
    // two days before today.
    for (const QString& channel : ChannelLists::builtInNames())
        for (int day = 0; day < DayList::dayCount; ++day)
            setup.store->ProgramIncarcat(channel, DayFile::name(today.addDays(day - 2), british),
                                         dayListing(channel, day));

    // The line count is taken before the view is left, so the next call starts from the same
    // state.
    const auto nowOnTv = [&setup] {
        setup.guide->Button4Click();
        const qsizetype lines = setup.guide->lines().size();
        setup.guide->leaveNowOnTv();
        return lines;
    };
    const auto search = [&setup] { setup.guide->TVSearch(QStringLiteral("stiri")); };

    QList<double> coldNow, warmNow, coldSearch, warmSearch;
    int coldNowParsed = 0, warmNowParsed = 0, coldSearchParsed = 0, warmSearchParsed = 0;
    qsizetype nowLines = 0, searchLines = 0;
    // Every round rebuilds the store before each cold view. The parsed counts are overwritten each
    // round, so the counts printed are those of the last round.
    for (int round = 0; round < rounds; ++round) {
        setup.freshStore();
        Timing cold = timed(setup, [&] { nowLines = nowOnTv(); });
        Timing warm = timed(setup, nowOnTv);
        coldNow.append(cold.milliseconds);
        warmNow.append(warm.milliseconds);
        coldNowParsed = cold.parsed;
        warmNowParsed = warm.parsed;

        setup.freshStore();
        cold = timed(setup, search);
        // The cold search's lines are read here, before the warm search runs.
        searchLines = setup.guide->lines().size();
        warm = timed(setup, search);
        coldSearch.append(cold.milliseconds);
        warmSearch.append(warm.milliseconds);
        coldSearchParsed = cold.parsed;
        warmSearchParsed = warm.parsed;
    }

    std::printf("TV guide views, %lld channels x %d days of %d shows, medians of %d rounds\n",
                qint64(ChannelLists::builtInNames().size()), DayList::dayCount, showsPerDay,
                rounds);
    std::printf("  Now on TV cold: %8.2f ms  (%d files parsed, %lld lines)\n", median(coldNow),
                coldNowParsed, qint64(nowLines));
    std::printf("  Now on TV warm: %8.2f ms  (%d files parsed)\n", median(warmNow), warmNowParsed);
    std::printf("  Search cold:    %8.2f ms  (%d files parsed, %lld lines)\n", median(coldSearch),
                coldSearchParsed, qint64(searchLines));
    std::printf("  Search warm:    %8.2f ms  (%d files parsed)\n", median(warmSearch),
                warmSearchParsed);
    std::printf("  peak memory:    %s\n", processStatusField("VmHWM").constData());
    return 0;
}
