#pragma once

#include "delivery/DeviceChannel.h"
#include "delivery/PhoneLink.h"

#include <QDBusConnection>
#include <optional>

class QDBusMessage;

// An Android phone linked by KDE Connect: its daemon (kdeconnectd) on the session bus has the
// phone send the text from the user's own number. The send is handed over as soon as the calls
// to the daemon are under way (they are asynchronous: the window stays live while a slow daemon
// thinks) and complete once the daemon has taken sendSms, as the daemon reports nothing after.
class KdeConnectChannel : public DeviceChannel {
    Q_OBJECT
public:
    static constexpr int defaultCallTimeoutMs = 10000;

    using DeviceChannel::DeviceChannel;

    // The session bus unless a bus is given here.
    void useBus(const QDBusConnection& bus) { chosenBus = bus; }
    // How long each call to the daemon may take before the send fails.
    void setCallTimeout(int milliseconds) { callTimeoutMs = milliseconds; }

    // `target` is a reference "kdeconnect:<device id>". The number goes to the phone as the
    // road gives it (the ten-digit national form, which the phone dials in its home network) and
    // the text whole: the phone splits a long text and chooses its alphabet itself.
    void send(const QString& target, const QString& number, const QString& text) override;
    void cancel() override { ++attempt; }

private:
    QDBusConnection bus();
    void call(const QDBusMessage& message, std::function<void(const QDBusMessage&)> then);
    void sendTo(const QString& deviceId, const QString& number, const QString& text);
    void fail(const TextPair& error);

    std::optional<QDBusConnection> chosenBus;
    int callTimeoutMs = defaultCallTimeoutMs;
    quint64 attempt = 0;
    QString phoneName;
};

namespace KdeConnectDevices {

bool isReference(const QString& target);
// The device id of a reference, empty when `target` is none.
QString deviceId(const QString& target);
// The reachable, paired devices whose SMS plugin is loaded, as "<device name> (KDE Connect)";
// none when there is no session bus or no daemon on it. A daemon that is not running is not
// started for the listing, and the whole listing gives up after a few seconds.
PhoneLinks links();
PhoneLinks links(const QDBusConnection& bus);

} // namespace KdeConnectDevices
