#pragma once

#include "delivery/ModemManagerTypes.h"
#include "delivery/PhoneLink.h"

#include <QDBusConnection>
#include <functional>
#include <optional>

class QObject;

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
using Modems = QList<Modem>;

// How long a listing for the window waits for ModemManager before it counts as none.
constexpr int listingTimeoutMs = 5000;

bool isReference(const QString& target);
QString reference(const Modem& modem);
// "<manufacturer> <model>, IMEI …<last 4 digits> (ModemManager)": two modems of one model
// differ by the digits printed on their labels.
QString caption(const Modem& modem);

// The modems of a GetManagedObjects answer.
Modems fromManagedObjects(const ModemManagerBus::ManagedObjects& objects);
// Asks ModemManager for the modems present without waiting for it: `then` runs once, from the
// event loop (never before this returns), with the modems, or with none when there is no
// system bus, no ModemManager on it, or no answer within `timeoutMs`. Nothing runs once
// `context` is gone.
void ask(QObject* context, const std::function<void(const Modems&)>& then,
         int timeoutMs = listingTimeoutMs);
// The modems present now, waiting up to `timeoutMs` for the answer: for tools and tests,
// never for the window, which asks.
Modems present(int timeoutMs = 2000);
// The modems among `modems` that can send (with the Messaging interface), for the port box's
// drop-down.
PhoneLinks links(const Modems& modems);
// The same for the modems present now, waiting as present() does.
PhoneLinks links();
// The modem among `modems` that `reference` names, wherever it is plugged in now.
std::optional<Modem> find(const Modems& modems, const QString& reference);
// The modem among `modems` that has the serial device `portPath` ("/dev/ttyUSB2", a link to
// it, "COM3") among its ports.
std::optional<Modem> holding(const Modems& modems, const QString& portPath);

} // namespace ModemManagerModems
