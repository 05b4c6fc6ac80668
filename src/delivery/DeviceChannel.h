#pragma once

#include "common/TextPair.h"
#include "delivery/PartHold.h"

#include <QObject>

// One way of handing a message to a mobile device. A send either hands the message over
// (handedOver, then completed, failed or mayHaveSent) or fails before the hand-over.
class DeviceChannel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // `target` is the device target as the user wrote it; `number` the ten-digit national form.
    virtual void send(const QString& target, const QString& number, const QString& text) = 0;
    // Gives up the send under way: nothing more is reported for it.
    virtual void cancel() = 0;
    // The part under way has reached a peer that may still send it (a modem that took the
    // PDU, ModemManager's Send called, the phone tool running): asked before a cancel, so
    // that Stop and the program's end say the message may have been sent, not that it was not.
    virtual bool partWithPeer() const { return false; }

Q_SIGNALS:
    void handedOver();
    // The part reached a peer that goes on with it without the program (the phone tool's
    // process, ModemManager's message): what tells a later start what became of it.
    void partHeld(const PartHold& hold);
    void completed();
    // Nothing reached a peer that could still send the message.
    void failed(const TextPair& error);
    // Given up after a peer took the part: it may have gone out (the reason says so).
    void mayHaveSent(const TextPair& reason);
};
