#pragma once

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

// The names and values of ModemManager's D-Bus interface (org.freedesktop.ModemManager1) that
// this program uses, and the compound types of its replies.
namespace ModemManagerBus {

inline const QString service = QStringLiteral("org.freedesktop.ModemManager1");
inline const QString rootPath = QStringLiteral("/org/freedesktop/ModemManager1");
inline const QString objectManager = QStringLiteral("org.freedesktop.DBus.ObjectManager");
inline const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
inline const QString modem = QStringLiteral("org.freedesktop.ModemManager1.Modem");
inline const QString messaging = QStringLiteral("org.freedesktop.ModemManager1.Modem.Messaging");
inline const QString sms = QStringLiteral("org.freedesktop.ModemManager1.Sms");
inline const QString errorPrefix = QStringLiteral("org.freedesktop.ModemManager1.Error.");

// MMModemState
enum ModemState : int {
    modemFailed = -1,
    modemUnknown = 0,
    modemInitializing = 1,
    modemLocked = 2,
    modemDisabled = 3,
    modemDisabling = 4,
    modemEnabling = 5,
    modemEnabled = 6,
    modemRegistered = 8
};
// MMModemStateFailedReason
enum ModemFailedReason : uint { failedSimMissing = 2 };
// MMModemLock: a value above this waits for a PIN or PUK.
constexpr uint lockNone = 1;
// MMSmsState
enum SmsState : uint { smsStored = 1, smsReceived = 3, smsSending = 4, smsSent = 5 };
// MMSmsPduType
enum PduType : uint { pduSubmit = 2, pduStatusReport = 3 };
// MMSmsDeliveryState: 0x00-0x02 are the completed deliveries; 0x100 is unknown.
constexpr uint deliveryCompletedLast = 0x02;
constexpr uint deliveryUnknown = 0x100;
// MMModemPortType
constexpr uint portTypeAt = 3;

// One entry of the modem's Ports property: a(su), the kernel name and its MMModemPortType.
struct Port {
    QString name;
    uint type = 0;
    bool operator==(const Port&) const = default;
};
using Ports = QList<Port>;
// a{sa{sv}}: an object's interfaces and their properties.
using InterfaceProperties = QMap<QString, QVariantMap>;
// a{oa{sa{sv}}}: what ObjectManager.GetManagedObjects answers.
using ManagedObjects = QMap<QDBusObjectPath, InterfaceProperties>;

inline QDBusArgument& operator<<(QDBusArgument& argument, const Port& port) {
    argument.beginStructure();
    argument << port.name << port.type;
    argument.endStructure();
    return argument;
}

inline const QDBusArgument& operator>>(const QDBusArgument& argument, Port& port) {
    argument.beginStructure();
    argument >> port.name >> port.type;
    argument.endStructure();
    return argument;
}

// Registers the types above with QtDBus; call before the first message that carries them.
void registerTypes();

} // namespace ModemManagerBus

Q_DECLARE_METATYPE(ModemManagerBus::Port)
Q_DECLARE_METATYPE(ModemManagerBus::Ports)
Q_DECLARE_METATYPE(ModemManagerBus::InterfaceProperties)
Q_DECLARE_METATYPE(ModemManagerBus::ManagedObjects)
