#pragma once

#include <QDBusConnection>
#include <QStringList>
#include <memory>

// A daemon that has frozen: on the bus at `busAddress` it owns the given service names (such
// as org.freedesktop.ModemManager1 and org.kde.kdeconnect) and takes every call to any of its
// objects without ever answering, so callers wait for their own time limits.
class SilentBusPeer {
public:
    SilentBusPeer(const QString& busAddress, const QStringList& serviceNames);
    ~SilentBusPeer();
    SilentBusPeer(const SilentBusPeer&) = delete;
    SilentBusPeer& operator=(const SilentBusPeer&) = delete;

    // Connected and owning every name.
    bool isRunning() const { return running; }
    // The calls taken, as "<path> <interface>.<member>".
    QStringList calls() const;

private:
    class Swallower;
    QDBusConnection bus;
    QStringList names;
    std::unique_ptr<Swallower> swallower;
    bool running = false;
};
