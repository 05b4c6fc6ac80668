#pragma once

#include "common/TextPair.h"

#include <QObject>

// One way of handing a message to a mobile device. A send either hands the message over
// (handedOver, then completed or failed) or fails before the hand-over.
class DeviceChannel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // `target` is the device target as the user wrote it; `number` the ten-digit national form.
    virtual void send(const QString& target, const QString& number, const QString& text) = 0;
    // Gives up the send under way: nothing more is reported for it.
    virtual void cancel() = 0;

Q_SIGNALS:
    void handedOver();
    void completed();
    void failed(const TextPair& error);
};
