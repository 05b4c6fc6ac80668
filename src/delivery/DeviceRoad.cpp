/*
 * Chooses one of four device channels from the form of the target and passes their signals on as
 * its own. A serial failure is held back while ModemManager is asked, without blocking, whether it
 * holds that port; if it does, the error gains advice to send through it. A send counter ties each
 * answer to its send.
 */
#include "delivery/DeviceRoad.h"

namespace {

// How long a failed serial send waits for ModemManager to say whether it holds the port.
constexpr int holderTimeoutMs = 2000;

// gsmsendsms and ModemManager both talking to one port lose each other's answers.
TextPair heldByModemManager(const ModemManagerModems::Modem& modem) {
    // The advice names the modem by the same caption the port drop-down shows, so the user can
    // find that entry.
    const QString caption = ModemManagerModems::caption(modem);
    return {QStringLiteral("ModemManager manages the modem on this port and uses the port "
                           "itself. Choose \"%1\" in the drop-down of the port box (Settings > "
                           "Network) to send through ModemManager.")
                .arg(caption),
            QStringLiteral("ModemManager gestioneaza modemul de pe acest port si foloseste "
                           "portul. Alegeti \"%1\" din lista casetei portului (Setari > Retea) "
                           "pentru a trimite prin ModemManager.")
                .arg(caption)};
}

} // namespace

DeviceRoad::DeviceRoad(Clock& clock, QObject* parent)
    : QObject(parent)
    , serialChannel(clock)
    , activeSyncChannel(clock)
    , modemManagerChannel(clock) {
    for (DeviceChannel* channel : {static_cast<DeviceChannel*>(&serialChannel),
                                   static_cast<DeviceChannel*>(&activeSyncChannel),
                                   static_cast<DeviceChannel*>(&modemManagerChannel),
                                   static_cast<DeviceChannel*>(&kdeConnectChannel)}) {
        connect(channel, &DeviceChannel::handedOver, this, &DeviceRoad::handedOver);
        connect(channel, &DeviceChannel::partHeld, this, &DeviceRoad::partHeld);
        connect(channel, &DeviceChannel::completed, this, &DeviceRoad::completed);
        connect(channel, &DeviceChannel::mayHaveSent, this, &DeviceRoad::mayHaveSent);
        // Serial failures are not passed on directly; they go through serialFailed() for the
        // ModemManager check.
        if (channel != &serialChannel)
            connect(channel, &DeviceChannel::failed, this, &DeviceRoad::failed);
    }
    connect(&serialChannel, &DeviceChannel::failed, this, &DeviceRoad::serialFailed);
    connect(&modemManagerChannel, &ModemManagerChannel::delivered, this,
            &DeviceRoad::deliveryReported);
}

bool DeviceRoad::isSerialTarget(const QString& target) {
    // For example, "COM3" and "/dev/ttyUSB0" are serial targets, but "com3" is not, since the test
    // is case-sensitive.
    return target.startsWith(QLatin1String("COM")) || target.startsWith(u'/');
}

bool DeviceRoad::isPhoneLink(const QString& target) {
    return ModemManagerModems::isReference(target) || KdeConnectDevices::isReference(target);
}

TextPair DeviceRoad::sentStatus(const QString& target, const QString& phoneName) {
    // KDE Connect's answer only says that the daemon queued the message for the phone, which
    // reports nothing further.
    if (KdeConnectDevices::isReference(target)) {
        // With no phone name, the status names the phone by the device id taken from the
        // reference.
        const QString phone = phoneName.isEmpty() ? KdeConnectDevices::deviceId(target) : phoneName;
        return {QStringLiteral("Your message was handed to KDE Connect for %1, standing by...")
                    .arg(phone),
                QStringLiteral("Mesajul dvs. a fost predat KDE Connect pentru %1, standing by...")
                    .arg(phone)};
    }
    return {QStringLiteral("Your message was confirmed, standing by..."),
            QStringLiteral("Mesajul dvs. a fost confirmat, standing by...")};
}

TextPair DeviceRoad::lastSentStatus() const {
    return sentStatus(lastTarget, kdeConnectChannel.phoneName());
}

void DeviceRoad::send(const QString& target, const QString& number, const QString& text) {
    // Every send raises the counter, so an answer still pending for an earlier serial failure is
    // ignored.
    ++sendNumber;
    lastTarget = target;
    // A target that no test claims, the empty one included, goes to ActiveSync.
    if (ModemManagerModems::isReference(target))
        modemManagerChannel.send(target, number, text);
    else if (KdeConnectDevices::isReference(target))
        kdeConnectChannel.send(target, number, text);
    else if (isSerialTarget(target)) {
        // The port is remembered for the holder lookup in case this send fails.
        serialPort = target;
        serialChannel.send(target, number, text);
    } else
        activeSyncChannel.send(target, number, text);
}

// Whether ModemManager holds the port is asked without blocking the window; a ModemManager that
// does not answer in time holds nothing.
void DeviceRoad::serialFailed(const TextPair& error) {
    const quint64 forSend = sendNumber;
    ModemManagerModems::ask(
        this,
        [this, forSend, error](const ModemManagerModems::Modems& modems) {
            // An answer that comes after the counter has moved on, through a newer send or a
            // cancel, is dropped without any report.
            if (forSend == sendNumber) reportSerialFailure(error, modems);
        },
        holderTimeoutMs);
}

void DeviceRoad::reportSerialFailure(const TextPair& error,
                                     const ModemManagerModems::Modems& modems) {
    // When ModemManager holds the failed port, each language's error gets the advice on a new
    // line.
    const auto modem = ModemManagerModems::holding(modems, serialPort);
    if (!modem) {
        Q_EMIT failed(error);
        return;
    }
    const TextPair advice = heldByModemManager(*modem);
    Q_EMIT failed(
        {error.english + u'\n' + advice.english, error.romanian + u'\n' + advice.romanian});
}

bool DeviceRoad::partWithPeer() const {
    // Every channel is asked, so the answer does not depend on which channel took the last send.
    return serialChannel.partWithPeer() || activeSyncChannel.partWithPeer() ||
           modemManagerChannel.partWithPeer() || kdeConnectChannel.partWithPeer();
}

void DeviceRoad::cancel() {
    // A cancel also raises the counter, so a late ModemManager answer cannot report a failure
    // after Stop; every channel is cancelled, not only the last one used.
    ++sendNumber;
    serialChannel.cancel();
    activeSyncChannel.cancel();
    modemManagerChannel.cancel();
    kdeConnectChannel.cancel();
}
