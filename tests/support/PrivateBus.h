#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A message bus of the test's own: a dbus-daemon listening on a socket in a temporary folder,
// stopped (and its folder removed) with this object. `address()` is what DBUS_SYSTEM_BUS_ADDRESS
// and DBUS_SESSION_BUS_ADDRESS take; `useAsSystemAndSession()` sets both for this process and the
// programs it starts. Qt reads them when a process first uses its system or session bus.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool isRunning() const { return !busAddress.isEmpty(); }
    QString address() const { return busAddress; }
    void useAsSystemAndSession() const;

private:
    QTemporaryDir folder;
    QProcess daemon;
    QString busAddress;
};
