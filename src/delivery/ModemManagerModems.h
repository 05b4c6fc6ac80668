#pragma once

#include "delivery/ModemManagerTypes.h"
#include "delivery/PhoneLink.h"

#include <QDBusConnection>
#include <optional>

// The modems ModemManager manages, as its object manager lists them on the system bus.
namespace ModemManagerModems {

struct Modem {
    QString path; // /org/freedesktop/ModemManager1/Modem/N: changes when the modem comes back
    QString manufacturer;
    QString model;
    QString equipmentIdentifier; // the IMEI: stays with the modem
    QStringList ports;           // kernel names ("ttyUSB2", "cdc-wdm0")
    int state = 0;               // MMModemState
    uint unlockRequired = 0;     // MMModemLock
    bool messaging = false;      // offers the Messaging interface (enabled, SIM unlocked)
};

bool isReference(const QString& target);
QString reference(const Modem& modem);
// "<manufacturer> <model> (ModemManager)"
QString caption(const Modem& modem);

// The modems of a GetManagedObjects answer.
QList<Modem> fromManagedObjects(const ModemManagerBus::ManagedObjects& objects);
// The modems present now; none when there is no system bus or no ModemManager on it. Waits
// at most `timeoutMs` for the answer.
QList<Modem> present(int timeoutMs = 2000);
// The modems that can send (with the Messaging interface), for the port box's drop-down.
PhoneLinks links();
// The modem among `modems` that `reference` names, wherever it is plugged in now.
std::optional<Modem> find(const QList<Modem>& modems, const QString& reference);
// The modem that has the serial device `portPath` ("/dev/ttyUSB2", a link to it, "COM3")
// among its ports.
std::optional<Modem> holding(const QString& portPath);

} // namespace ModemManagerModems
