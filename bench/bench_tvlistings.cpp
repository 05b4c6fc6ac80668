// An all-channel TV listings run: 64 channels x 9 days from the local listings portal, each
// page fetched, turned into text, parsed and saved as a day file in a temporary program
// folder. Reports pages per second and the peak memory of the process.
// Usage: bench_tvlistings [runs]
#include "CoreFixture.h"
#include "EventWait.h"
#include "LocalHttpServer.h"
#include "ProcessStatus.h"
#include "TvListingPortal.h"
#include "tvguide/ChannelLists.h"
#include "tvguide/ListingDownload.h"
#include "tvguide/TvDownloadFeature.h"
#include "tvguide/TvGuide.h"
#include "tvguide/TvGuideFeature.h"
#include "tvguide/TvStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

// Seconds for one run from the first channel of the first day; negative when it failed.
double oneRun(int& pages) {
    CoreFixture fixture;
    LocalHttpServer server;
    if (!server.start()) return -1;
    TvListingPortal portal(server);
    fixture.options().setValue("tvsite", server.baseUrl().toString());
    TvGuideFeature& feature = *fixture.core->tvGuide;
    TvStore& store = feature.store();
    feature.guide().RefreshZile();
    store.days().select(0);
    store.channels().active = ChannelLists::builtInNames();
    store.selectChannel(0);
    TvDownloadFeature& downloads = feature.downloads();

    QElapsedTimer timer;
    timer.start();
    downloads.download().Button20Click();
    if (!runEventsUntil([&] { return !downloads.download().runInProgress(); }, 600000)) return -1;
    const double seconds = timer.nsecsElapsed() / 1e9;
    pages = int(portal.requested().size());
    if (!fixture.prompt.messages.contains(QStringLiteral("Update complete..."))) return -1;
    return seconds;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? QByteArray(argv[1]).toInt() : 3;
    for (int run = 1; run <= runs; ++run) {
        int pages = 0;
        const double seconds = oneRun(pages);
        if (seconds < 0) {
            std::printf("run %d: the run did not complete\n", run);
            return 1;
        }
        std::printf("run %d: %d pages in %.2f s, %.1f pages/s\n", run, pages, seconds,
                    pages / seconds);
    }
    std::printf("peak memory (VmHWM): %s\n", processStatusField("VmHWM").constData());
    return 0;
}
