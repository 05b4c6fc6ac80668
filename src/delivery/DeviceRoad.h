#pragma once

#include "delivery/ActiveSyncChannel.h"
#include "delivery/KdeConnectChannel.h"
#include "delivery/ModemManagerChannel.h"
#include "delivery/ModemManagerModems.h"
#include "delivery/SerialChannel.h"

// The device road of the MyX operator: the device target chooses the channel. A reference
// "mm:<equipment identifier>" names a ModemManager modem, "kdeconnect:<device id>" a phone
// linked by KDE Connect; a target beginning with "COM" (upper case) or "/" (a device path, or
// a link to one) names a serial port; anything else, the empty text included, is the path of
// the companion program on an ActiveSync device (a Windows path, written with backslashes).
class DeviceRoad : public QObject {
    Q_OBJECT
public:
    explicit DeviceRoad(Clock& clock, QObject* parent = nullptr);

    static bool isSerialTarget(const QString& target);
    // A desktop service's phone link: it takes a long text whole (the phone or modem splits
    // it and picks the alphabet), so the text is neither cut nor folded for it.
    static bool isPhoneLink(const QString& target);
    // What the status line says once a message went out on the road of `target`; `phoneName`
    // names the KDE Connect phone it was handed for.
    static TextPair sentStatus(const QString& target, const QString& phoneName = QString());
    // The same for the last send on this road.
    TextPair lastSentStatus() const;
    void send(const QString& target, const QString& number, const QString& text);
    void cancel();
    // The part under way has reached a peer that may still send it.
    bool partWithPeer() const;

    SerialChannel& serial() { return serialChannel; }
    ActiveSyncChannel& activeSync() { return activeSyncChannel; }
    ModemManagerChannel& modemManager() { return modemManagerChannel; }
    KdeConnectChannel& kdeConnect() { return kdeConnectChannel; }

Q_SIGNALS:
    void handedOver();
    void partHeld(const PartHold& hold);
    void completed();
    void failed(const TextPair& error);
    void mayHaveSent(const TextPair& reason);
    // The network confirmed that a message reached `number`.
    void deliveryReported(const QString& number);

private:
    void serialFailed(const TextPair& error);
    void reportSerialFailure(const TextPair& error, const ModemManagerModems::Modems& modems);

    SerialChannel serialChannel;
    ActiveSyncChannel activeSyncChannel;
    ModemManagerChannel modemManagerChannel;
    KdeConnectChannel kdeConnectChannel;
    QString serialPort; // of the serial send under way
    QString lastTarget;
    // Counts sends and cancels: a ModemManager answer for an earlier one is dropped.
    quint64 sendNumber = 0;
};
