// The ModemManager road: from Send to the completion through D-Bus calls to the test's small
// ModemManager on a private bus, beside the serial road (gsmsendsms into the simulated modem)
// measured the same way in the same run.
#include "CoreFixture.h"
#include "PrivateBus.h"
#include "SimulatedModem.h"
#include "StandInModemManager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

namespace {

// An odd count, so the median is one real sample: the fourth of seven after sorting.
constexpr int rounds = 7;
const QString number = QStringLiteral("0722123456");
const QString text = QStringLiteral("Benchmark message through the device road");

// By value, so the caller's list stays unsorted; needs at least one value, since at(size/2) on an
// empty list is out of range.
double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// Completion is the moment the form re-enables its send controls; the loop blocks between events
// and has no timeout, so a send that never completes keeps it waiting.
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
    PrivateBus bus;
    if (!bus.isRunning()) {
        std::fprintf(stderr, "no dbus-daemon for the private bus\n");
        return 1;
    }
    bus.useAsSystemAndSession();
    StandInModemManager modemManager(bus.address());
    SimulatedModem serialModem;
    if (!modemManager.isReady() || !serialModem.isReady()) {
        std::fprintf(stderr, "stand-in modems: %s\n", qPrintable(serialModem.errorString()));
        return 1;
    }
    // A default-built Modem is registered; "mm:" plus its equipmentIdentifier in activesyncloc
    // makes the fixture send through it over D-Bus.
    const StandInModemManager::Modem modem;
    modemManager.addModem(modem);

    CoreFixture throughModemManager;
    throughModemManager.options().setValue(QStringLiteral("activesyncloc"),
                                           QStringLiteral("mm:") + modem.equipmentIdentifier);
    CoreFixture throughSerial;
    throughSerial.options().setValue(QStringLiteral("activesyncloc"), serialModem.devicePath());
    // The serial fixture's port runs gsmsendsms with the simulated modem's preload environment.
    throughSerial.core->device.serial().setEnvironment(SimulatedModem::preloadEnvironment());

    QList<double> modemManagerMs;
    QList<double> serialMs;
    for (int i = 0; i < rounds; ++i) { // interleaved, so both see the same machine load
        modemManagerMs.append(sendThroughCorvex(throughModemManager));
        serialMs.append(sendThroughCorvex(throughSerial));
    }
    const double viaModemManager = median(modemManagerMs);
    const double viaSerial = median(serialMs);
    std::printf("device road, Send to completion, %d sends each, medians\n", rounds);
    std::printf("  ModemManager (D-Bus):        %8.1f ms\n", viaModemManager);
    std::printf("  serial port (gsmsendsms):    %8.1f ms\n", viaSerial);
    // Below 1 means ModemManager is faster, e.g. 120 ms against 300 ms prints 0.400.
    std::printf("  ratio ModemManager / serial: %8.3f\n", viaModemManager / viaSerial);
    // With all sends accepted, both counts equal rounds, 7.
    std::printf("  messages sent: ModemManager %lld, serial %lld\n",
                qint64(modemManager.sentMessages().size()), qint64(serialModem.records().size()));
    return 0;
}
