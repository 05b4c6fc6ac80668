#pragma once

#include "delivery/ActiveSyncChannel.h"
#include "delivery/SerialChannel.h"

// The device road of the MyX operator: the device target chooses the channel. A target
// beginning with "COM" (upper case) or "/" (a device path, or a link to one) names a serial
// port; anything else, the empty text included, is the path of the companion program on an
// ActiveSync device (a Windows path, written with backslashes).
class DeviceRoad : public QObject {
    Q_OBJECT
public:
    explicit DeviceRoad(Clock& clock, QObject* parent = nullptr);

    static bool isSerialTarget(const QString& target);
    void send(const QString& target, const QString& number, const QString& text);
    void cancel();

    SerialChannel& serial() { return serialChannel; }
    ActiveSyncChannel& activeSync() { return activeSyncChannel; }

Q_SIGNALS:
    void handedOver();
    void completed();
    void failed(const TextPair& error);

private:
    SerialChannel serialChannel;
    ActiveSyncChannel activeSyncChannel;
};
