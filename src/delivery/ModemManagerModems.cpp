/*
 * Turns ModemManager's object-manager listing on the system bus into Modem records, then answers
 * questions about them: the "mm:<IMEI>" reference, the caption, the modems that can send, and the
 * lookup by reference or by serial port. ask() and present() send the same GetManagedObjects call.
 * ask() answers later through a watcher owned by `context`; present() blocks until the answer
 * comes. In both, an error or timeout gives an empty list rather than a failure. Only objects that
 * carry the Modem interface become modems.
 */
#include "delivery/ModemManagerModems.h"

#include "delivery/SerialChannel.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QFileInfo>
#include <QTimer>

namespace ModemManagerBus {

// The function-local static makes C++ register the types once per process, and its initialization
// is thread-safe. Every listing call runs this first, so the reply can be unpacked into Ports and
// ManagedObjects. Q_UNUSED only silences the unused-variable warning.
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
    // A variant that still wraps the raw argument is unpacked with qdbus_cast. Otherwise it
    // already holds Ports.
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<ModemManagerBus::Ports>(value.value<QDBusArgument>());
    return value.value<ModemManagerBus::Ports>();
}

// Asking a name nobody owns would have the bus start ModemManager: a modem it found only then
// would not be ready to send anyway.
QDBusMessage listingCall() {
    ModemManagerBus::registerTypes();
    QDBusMessage call = QDBusMessage::createMethodCall(
        ModemManagerBus::service, ModemManagerBus::rootPath, ModemManagerBus::objectManager,
        QStringLiteral("GetManagedObjects"));
    call.setAutoStartService(false);
    return call;
}

} // namespace

bool ModemManagerModems::isReference(const QString& target) {
    return target.startsWith(referencePrefix);
}

QString ModemManagerModems::reference(const Modem& modem) {
    return referencePrefix + modem.equipmentIdentifier;
}

QString ModemManagerModems::caption(const Modem& modem) {
    // Trimming after the join leaves no stray space when manufacturer or model is empty: "" and
    // "X" give "X".
    const QString name = QStringList{modem.manufacturer, modem.model}.join(u' ').trimmed();
    if (modem.equipmentIdentifier.isEmpty()) return name + QStringLiteral(" (ModemManager)");
    // Only the last four characters are shown: "123456789012345" gives "…2345".
    return QStringLiteral("%1, IMEI \u2026%2 (ModemManager)")
        .arg(name, modem.equipmentIdentifier.right(4));
}

ModemManagerModems::Modems
ModemManagerModems::fromManagedObjects(const ModemManagerBus::ManagedObjects& objects) {
    Modems modems;
    for (auto object = objects.cbegin(); object != objects.cend(); ++object) {
        const auto properties = object.value().find(ModemManagerBus::modem);
        // Objects without the Modem interface are skipped.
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
        // A missing property converts to 0.
        modem.state = properties->value(QStringLiteral("State")).toInt();
        modem.unlockRequired = properties->value(QStringLiteral("UnlockRequired")).toUInt();
        modem.messaging = object.value().contains(ModemManagerBus::messaging);
        modems << modem;
    }
    return modems;
}

void ModemManagerModems::ask(QObject* context, const std::function<void(const Modems&)>& then,
                             int timeoutMs) {
    const QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        // Even with no bus, `then` runs from the event loop and never before ask() returns.
        // Binding it to `context` drops it if `context` goes first.
        QTimer::singleShot(0, context, [then] { then({}); });
        return;
    }
    // The watcher is parented to `context`, so it and its connection go away with `context`.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(listingCall(), timeoutMs), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [then](QDBusPendingCallWatcher* answer) {
                         // deleteLater, because the watcher is still emitting `finished` here.
                         answer->deleteLater();
                         const QDBusPendingReply<ModemManagerBus::ManagedObjects> reply = *answer;
                         // Absent ModemManager (autostart is off), an error or a timeout all give
                         // an invalid reply, and so no modems.
                         then(reply.isValid() ? fromManagedObjects(reply.value()) : Modems());
                     });
}

ModemManagerModems::Modems ModemManagerModems::present(int timeoutMs) {
    const QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return {};
    const QDBusReply<ModemManagerBus::ManagedObjects> reply =
        bus.call(listingCall(), QDBus::Block, timeoutMs);
    if (!reply.isValid()) return {};
    return fromManagedObjects(reply.value());
}

PhoneLinks ModemManagerModems::links(const Modems& modems) {
    PhoneLinks found;
    for (const Modem& modem : modems)
        if (modem.messaging && !modem.equipmentIdentifier.isEmpty())
            found << PhoneLink{reference(modem), caption(modem)};
    return found;
}

PhoneLinks ModemManagerModems::links() {
    return links(present());
}

std::optional<ModemManagerModems::Modem> ModemManagerModems::find(const Modems& modems,
                                                                  const QString& reference) {
    for (const Modem& modem : modems)
        if (ModemManagerModems::reference(modem) == reference) return modem;
    return std::nullopt;
}

std::optional<ModemManagerModems::Modem> ModemManagerModems::holding(const Modems& modems,
                                                                     const QString& portPath) {
    const QString path = SerialChannel::portPath(portPath);
    // ModemManager names a port by its kernel name, the node's path below /dev.
    QStringList names{path, QFileInfo(path).canonicalFilePath()};
    for (QString& name : names)
        if (name.startsWith(QLatin1String("/dev/"))) name.remove(0, 5);
    for (const Modem& modem : modems)
        for (const QString& port : modem.ports)
            if (names.contains(port)) return modem;
    return std::nullopt;
}
