#include "SilentBusPeer.h"

#include <QDBusMessage>
#include <QDBusVirtualObject>

class SilentBusPeer::Swallower : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
        // Signals and other messages that are not calls are left to QtDBus.
        if (message.type() != QDBusMessage::MethodCallMessage) return false;
        calls << QStringLiteral("%1 %2.%3")
                     .arg(message.path(), message.interface(), message.member());
        // Taken, never answered.
        message.setDelayedReply(true);
        return true;
    }

    QStringList calls;
};

SilentBusPeer::SilentBusPeer(const QString& busAddress, const QStringList& serviceNames)
    : bus(QDBusConnection::connectToBus(busAddress,
                                        QStringLiteral("silent-peer-%1").arg(quintptr(this))))
    , names(serviceNames)
    , swallower(std::make_unique<Swallower>()) {
    running = bus.isConnected() &&
              bus.registerVirtualObject(QStringLiteral("/"), swallower.get(),
                                        QDBusConnection::VirtualObjectRegisterOption::SubPath);
    for (const QString& name : names)
        running = running && bus.registerService(name);
}

SilentBusPeer::~SilentBusPeer() {
    bus.unregisterObject(QStringLiteral("/"), QDBusConnection::UnregisterTree);
    for (const QString& name : names)
        bus.unregisterService(name);
    QDBusConnection::disconnectFromBus(bus.name());
}

QStringList SilentBusPeer::calls() const {
    return swallower->calls;
}
