// The device road: from Send to the completion through gsmsendsms and the simulated modem,
// against gsmsendsms run directly against the same modem, in one run.
#include "CoreFixture.h"
#include "SimulatedModem.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int rounds = 7;
const QString number = QStringLiteral("0722123456");
const QString text = QStringLiteral("Benchmark message through the simulated modem");

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

double sendDirectly(const SimulatedModem& modem) {
    QProcess tool;
    tool.setProcessEnvironment(SimulatedModem::preloadEnvironment());
    QElapsedTimer timer;
    timer.start();
    tool.start(QStandardPaths::findExecutable(QStringLiteral("gsmsendsms")),
               {"-d", modem.devicePath(), "--", number, text});
    tool.waitForFinished(120000);
    return double(timer.nsecsElapsed()) / 1e6;
}

double sendThroughCorvex(CoreFixture& fixture) {
    fixture.form().setRecipient(number);
    fixture.form().setMessage(text);
    QElapsedTimer timer;
    timer.start();
    fixture.funnel().Button1Click();
    while (!fixture.form().sendControlsEnabled())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    SimulatedModem modem;
    if (!modem.isReady()) {
        std::fprintf(stderr, "simulated modem: %s\n", qPrintable(modem.errorString()));
        return 1;
    }
    CoreFixture fixture;
    fixture.options().setValue(QStringLiteral("activesyncloc"), modem.devicePath());
    fixture.core->device.serial().setEnvironment(SimulatedModem::preloadEnvironment());

    QList<double> direct;
    QList<double> corvex;
    for (int i = 0; i < rounds; ++i) { // interleaved, so both see the same machine load
        direct.append(sendDirectly(modem));
        corvex.append(sendThroughCorvex(fixture));
    }
    const double directMs = median(direct);
    const double corvexMs = median(corvex);
    std::printf("device road, %d sends each, medians\n", rounds);
    std::printf("  gsmsendsms directly:   %8.1f ms\n", directMs);
    std::printf("  Send to completion:    %8.1f ms\n", corvexMs);
    std::printf("  ratio Corvex / direct: %8.3f\n", corvexMs / directMs);
    std::printf("  messages the modem accepted: %lld\n", qint64(modem.records().size()));
    return 0;
}
