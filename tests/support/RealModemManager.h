#pragma once

#include "SimulatedModem.h"

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <vector>

// Debian's ModemManager itself, in its test mode, on the message bus at `busAddress` (a
// PrivateBus): `ModemManager --test-session --test-enable --test-no-udev --no-auto-scan`,
// unprivileged, owning org.freedesktop.ModemManager1 there as it does on the system bus. Its
// modems are simulated modems on unix sockets, attached as AT ports with the daemon's own
// Test.SetProfile(id, "generic", [socket]) and enabled over D-Bus as a desktop would.
//
// Everything stops with this object: the daemon first, then its modems; their temporary
// folders go with them.
class RealModemManager {
public:
    explicit RealModemManager(const QString& busAddress);
    ~RealModemManager();
    RealModemManager(const RealModemManager&) = delete;
    RealModemManager& operator=(const RealModemManager&) = delete;

    // The daemon's program, empty when the modemmanager package is not installed.
    static QString program();

    // True once the daemon owns its name on the bus.
    bool isReady() const { return ready; }
    // Why something failed, with the end of the daemon's log.
    QString errorString() const;

    // Attaches a simulated modem and waits until ModemManager lists it, and with `enable` until
    // it is enabled and registered on the (simulated) network. Returns its object path, or an
    // empty string (see errorString()).
    QString addModem(const SimulatedModem::SocketOptions& options, bool enable = true);
    // The simulated modem attached `index`-th (0 first), until it is unplugged.
    SimulatedModem& modem(int index) { return *modems.at(static_cast<std::size_t>(index)); }
    // Stops the simulated modem: its port closes under ModemManager, as when it is unplugged.
    void unplug(int index);

    // The properties of `interfaceName` on `path`, read now.
    QVariantMap properties(const QString& path, const QString& interfaceName) const;
    // The modem's MMModemState.
    int modemState(const QString& path) const;
    // The daemon's log so far (debug level): what it asked and heard, for failure messages.
    QString log() const;

private:
    bool waitFor(const std::function<bool()>& condition, int timeoutMs) const;
    QString modemWithIdentifier(const QString& identifier) const;

    QTemporaryDir folder;
    QString connectionName;
    std::unique_ptr<QDBusConnection> bus;
    QProcess daemon;
    std::vector<std::unique_ptr<SimulatedModem>> modems;
    mutable QString error;
    bool ready = false;
};
