#pragma once

#include "delivery/DeviceChannel.h"
#include "delivery/PhoneLink.h"

// An Android phone linked by KDE Connect (or GSConnect): its daemon on the session bus has the
// phone send the text from the user's own number. The daemon reports nothing after the hand-over,
// so the send is complete once the daemon has taken the call.
class KdeConnectChannel : public DeviceChannel {
    Q_OBJECT
public:
    using DeviceChannel::DeviceChannel;

    // `target` is a reference "kdeconnect:<device id>".
    void send(const QString& target, const QString& number, const QString& text) override;
    void cancel() override;
};

namespace KdeConnectDevices {

bool isReference(const QString& target);
// The reachable, paired devices whose SMS plugin is loaded, as "<device name> (KDE Connect)";
// none when there is no session bus or no daemon on it.
PhoneLinks links();

} // namespace KdeConnectDevices
