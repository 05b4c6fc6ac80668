#include "delivery/ModemManagerModems.h"

#include "delivery/SerialChannel.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QFileInfo>

namespace ModemManagerBus {

void registerTypes() {
    static const bool registered = [] {
        qDBusRegisterMetaType<Port>();
        qDBusRegisterMetaType<Ports>();
        qDBusRegisterMetaType<InterfaceProperties>();
        qDBusRegisterMetaType<ManagedObjects>();
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace ModemManagerBus

namespace {

const QString referencePrefix = QStringLiteral("mm:");

// A property that holds a compound value arrives as the D-Bus argument itself.
ModemManagerBus::Ports portsOf(const QVariant& value) {
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<ModemManagerBus::Ports>(value.value<QDBusArgument>());
    return value.value<ModemManagerBus::Ports>();
}

} // namespace

bool ModemManagerModems::isReference(const QString& target) {
    return target.startsWith(referencePrefix);
}

QString ModemManagerModems::reference(const Modem& modem) {
    return referencePrefix + modem.equipmentIdentifier;
}

QString ModemManagerModems::caption(const Modem& modem) {
    return QStringLiteral("%1 %2 (ModemManager)").arg(modem.manufacturer, modem.model);
}

QList<ModemManagerModems::Modem>
ModemManagerModems::fromManagedObjects(const ModemManagerBus::ManagedObjects& objects) {
    QList<Modem> modems;
    for (auto object = objects.cbegin(); object != objects.cend(); ++object) {
        const auto properties = object.value().find(ModemManagerBus::modem);
        if (properties == object.value().cend()) continue;
        Modem modem;
        modem.path = object.key().path();
        modem.manufacturer = properties->value(QStringLiteral("Manufacturer")).toString();
        modem.model = properties->value(QStringLiteral("Model")).toString();
        modem.equipmentIdentifier =
            properties->value(QStringLiteral("EquipmentIdentifier")).toString();
        for (const ModemManagerBus::Port& port :
             portsOf(properties->value(QStringLiteral("Ports"))))
            modem.ports << port.name;
        modem.state = properties->value(QStringLiteral("State")).toInt();
        modem.unlockRequired = properties->value(QStringLiteral("UnlockRequired")).toUInt();
        modem.messaging = object.value().contains(ModemManagerBus::messaging);
        modems << modem;
    }
    return modems;
}

QList<ModemManagerModems::Modem> ModemManagerModems::present(int timeoutMs) {
    ModemManagerBus::registerTypes();
    const QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return {};
    // Asking a name nobody owns would have the bus try to start it: check first.
    if (!bus.interface()->isServiceRegistered(ModemManagerBus::service)) return {};
    const QDBusMessage call = QDBusMessage::createMethodCall(
        ModemManagerBus::service, ModemManagerBus::rootPath, ModemManagerBus::objectManager,
        QStringLiteral("GetManagedObjects"));
    const QDBusReply<ModemManagerBus::ManagedObjects> reply =
        bus.call(call, QDBus::Block, timeoutMs);
    if (!reply.isValid()) return {};
    return fromManagedObjects(reply.value());
}

PhoneLinks ModemManagerModems::links() {
    PhoneLinks found;
    for (const Modem& modem : present())
        if (modem.messaging && !modem.equipmentIdentifier.isEmpty())
            found << PhoneLink{reference(modem), caption(modem)};
    return found;
}

std::optional<ModemManagerModems::Modem> ModemManagerModems::find(const QList<Modem>& modems,
                                                                  const QString& reference) {
    for (const Modem& modem : modems)
        if (ModemManagerModems::reference(modem) == reference) return modem;
    return std::nullopt;
}

std::optional<ModemManagerModems::Modem> ModemManagerModems::holding(const QString& portPath) {
    const QString path = SerialChannel::portPath(portPath);
    // ModemManager names a port by its kernel name, the node's path below /dev.
    QStringList names{path, QFileInfo(path).canonicalFilePath()};
    for (QString& name : names)
        if (name.startsWith(QLatin1String("/dev/"))) name.remove(0, 5);
    for (const Modem& modem : present())
        for (const QString& port : modem.ports)
            if (names.contains(port)) return modem;
    return std::nullopt;
}
