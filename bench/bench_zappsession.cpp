// The web road: one part through the real Qt WebEngine against the local test portal, from
// Send until the portal has the message and the Messages tab is ready again. The first part
// is cold (the browser module is loaded and Chromium started), the later ones warm. The road's
// own pause at the end runs in fake time and is not counted.
#include "CoreFixture.h"
#include "EventWait.h"
#include "ProcessStatus.h"
#include "TestPortal.h"
#include "delivery/PortalBrowser.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QtTest>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int warmRounds = 5;

// The resident memory of this process's children (the browser's helper processes), in kB.
long childrenMemoryKb() {
    long total = 0;
    const QByteArray self = QByteArray::number(QCoreApplication::applicationPid());
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs))
        if (processStatusField("PPid", pid) == self)
            total += processStatusField("VmRSS", pid).split(' ').value(0).toLong();
    return total;
}

// Milliseconds from Send to the ready state; negative when the part did not arrive.
double sendOnePart(CoreFixture& fixture, TestPortal& portal, int round) {
    const auto before = portal.messagesSent().size();
    fixture.form().setRecipient(QStringLiteral("0788123456"));
    fixture.form().setMessage(QStringLiteral("Benchmark part %1").arg(round));
    QElapsedTimer timer;
    timer.start();
    fixture.funnel().Button1Click();
    const bool arrived = runEventsUntil(
        [&] {
            return portal.messagesSent().size() > before &&
                   !fixture.core->zapp->ZappSessionActive();
        },
        60000);
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    fixture.clock.advance(SendFunnel::zappSettleDelayMs);
    return arrived && fixture.funnel().idle() ? elapsed : -1;
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    PortalBrowser::prepareBeforeApplication();
    QApplication application(argc, argv);
    PortalBrowser::setModulePath(QStringLiteral(CORVEX_TOOL_CORVEX_WEBPORTAL));
    TestPortal portal(QStringLiteral("ana"), QStringLiteral("secret"));
    if (!portal.start()) return 1;
    CoreFixture fixture;
    fixture.core->accounts.setZapp(QStringLiteral("ana"), QStringLiteral("secret"));
    fixture.form().setOperator(Operator::Zapp);
    fixture.options().setValue("zappsite", portal.baseUrl().toString());

    const QByteArray memoryBefore = processStatusField("VmRSS");
    const double cold = sendOnePart(fixture, portal, 0);
    const QByteArray memoryAfterCold = processStatusField("VmRSS");
    QList<double> warm;
    for (int round = 1; round <= warmRounds; ++round)
        warm.append(sendOnePart(fixture, portal, round));
    std::sort(warm.begin(), warm.end());

    std::printf("one Zapp part, Send to ready, local portal, offscreen\n");
    std::printf("  cold (browser started):      %8.1f ms\n", cold);
    std::printf("  warm, median of %d:           %8.1f ms (min %.1f, max %.1f)\n", warmRounds,
                warm.at(warm.size() / 2), warm.first(), warm.last());
    std::printf("  memory (VmRSS) before:       %s\n", memoryBefore.constData());
    std::printf("  memory (VmRSS) after cold:   %s\n", memoryAfterCold.constData());
    std::printf("  memory (VmRSS) at the end:   %s\n", processStatusField("VmRSS").constData());
    std::printf("  peak memory (VmHWM):         %s\n", processStatusField("VmHWM").constData());
    std::printf("  browser processes (VmRSS):   %ld kB\n", childrenMemoryKb());
    return 0;
}
