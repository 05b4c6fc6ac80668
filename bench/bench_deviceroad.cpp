// The device road: from Send to the completion through gsmsendsms and the simulated modem,
// against gsmsendsms run directly against the same modem, and through D-Bus calls to the
// test's small ModemManager on a private bus, in one run.
#include "CoreFixture.h"
#include "PrivateBus.h"
#include "SimulatedModem.h"
#include "StandInModemManager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <cstdio>

namespace {

// Seven samples per road; with an odd count the median is one real sample, the fourth of seven
// after sorting.
constexpr int rounds = 7;
const QString number = QStringLiteral("0722123456");
const QString text = QStringLiteral("Benchmark message through the simulated modem");

// Takes the list by value, so sorting leaves the caller's list as it was, and returns the element
// at size/2, e.g. index 3 of 7. An empty list would put at() out of range, so each caller passes
// at least one value.
double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// Times one gsmsendsms run straight against the simulated modem's device path, from process start
// to exit, in milliseconds. It uses the same preload environment the serial fixture's port gets,
// so both serial runs reach the modem the same way.
double sendDirectly(const SimulatedModem& modem) {
    QProcess tool;
    tool.setProcessEnvironment(SimulatedModem::preloadEnvironment());
    QElapsedTimer timer;
    timer.start();
    // The number and text follow "--", so the tool takes them as arguments, not options, even if a
    // text began with a dash.
    tool.start(QStandardPaths::findExecutable(QStringLiteral("gsmsendsms")),
               {"-d", modem.devicePath(), "--", number, text});
    // Waits at most 120 seconds; the elapsed time is returned whether or not the tool has finished
    // by then.
    tool.waitForFinished(120000);
    return double(timer.nsecsElapsed()) / 1e6;
}

// Fills the form, presses Send through the funnel, then spins the event loop until the form
// enables its send controls again, which marks the completion. It returns milliseconds from the
// press.
double sendThroughCorvex(CoreFixture& fixture) {
    fixture.form().setRecipient(number);
    fixture.form().setMessage(text);
    QElapsedTimer timer;
    timer.start();
    fixture.funnel().Button1Click();
    // WaitForMoreEvents blocks between events instead of spinning. There is no timeout: if the
    // controls stay disabled, this loop does not end.
    while (!fixture.form().sendControlsEnabled())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    PrivateBus bus;
    if (!bus.isRunning()) {
        std::fprintf(stderr, "no dbus-daemon for the private bus\n");
        return 1;
    }
    bus.useAsSystemAndSession();
    SimulatedModem modem;
    StandInModemManager modemManager(bus.address());
    if (!modem.isReady() || !modemManager.isReady()) {
        std::fprintf(stderr, "stand-in modems: %s\n", qPrintable(modem.errorString()));
        return 1;
    }
    // A default-built Modem is registered; its equipmentIdentifier, after "mm:", is what the
    // ModemManager fixture sends through.
    const StandInModemManager::Modem managedModem;
    modemManager.addModem(managedModem);

    // One fixture per road. For the serial road, activesyncloc holds the modem's device path and
    // the port gets the preload environment; for the other road, it holds "mm:" plus the equipment
    // identifier.
    CoreFixture throughSerial;
    throughSerial.options().setValue("activesyncloc", modem.devicePath());
    throughSerial.core->device.serial().setEnvironment(SimulatedModem::preloadEnvironment());
    CoreFixture throughModemManager;
    throughModemManager.options().setValue("activesyncloc", QStringLiteral("mm:") +
                                                                managedModem.equipmentIdentifier);

    QList<double> direct;
    QList<double> serial;
    QList<double> viaModemManager;
    for (int i = 0; i < rounds; ++i) { // interleaved, so all see the same machine load
        direct.append(sendDirectly(modem));
        serial.append(sendThroughCorvex(throughSerial));
        viaModemManager.append(sendThroughCorvex(throughModemManager));
    }
    // Medians, so one outlying round of seven moves the result little.
    const double directMs = median(direct);
    const double serialMs = median(serial);
    const double modemManagerMs = median(viaModemManager);
    std::printf("device road, %d sends each, medians\n", rounds);
    std::printf("  gsmsendsms directly:              %8.1f ms\n", directMs);
    std::printf("  Send to completion, serial port:  %8.1f ms\n", serialMs);
    std::printf("  Send to completion, ModemManager: %8.1f ms\n", modemManagerMs);
    // Above 1 means the program's road takes longer than the bare tool, e.g. 330 ms against 300 ms
    // prints 1.100.
    std::printf("  ratio serial / direct:            %8.3f\n", serialMs / directMs);
    // The serial modem records both the direct runs and the serial fixture's sends, so a full run
    // shows 14 there and 7 for ModemManager.
    std::printf("  messages accepted: serial modem %lld, ModemManager %lld\n",
                qint64(modem.records().size()), qint64(modemManager.sentMessages().size()));
    return 0;
}
