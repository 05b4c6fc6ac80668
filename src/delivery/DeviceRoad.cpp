#include "delivery/DeviceRoad.h"

DeviceRoad::DeviceRoad(Clock& clock, QObject* parent)
    : QObject(parent)
    , serialChannel(clock)
    , activeSyncChannel(clock) {
    for (DeviceChannel* channel : {static_cast<DeviceChannel*>(&serialChannel),
                                   static_cast<DeviceChannel*>(&activeSyncChannel)}) {
        connect(channel, &DeviceChannel::handedOver, this, &DeviceRoad::handedOver);
        connect(channel, &DeviceChannel::completed, this, &DeviceRoad::completed);
        connect(channel, &DeviceChannel::failed, this, &DeviceRoad::failed);
    }
}

bool DeviceRoad::isSerialTarget(const QString& target) {
    return target.startsWith(QLatin1String("COM")) || target.startsWith(u'/');
}

void DeviceRoad::send(const QString& target, const QString& number, const QString& text) {
    if (isSerialTarget(target))
        serialChannel.send(target, number, text);
    else
        activeSyncChannel.send(target, number, text);
}

void DeviceRoad::cancel() {
    serialChannel.cancel();
    activeSyncChannel.cancel();
}
