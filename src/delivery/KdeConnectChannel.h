#pragma once

#include "delivery/DeviceChannel.h"
#include "delivery/PhoneLink.h"

#include <QDBusConnection>
#include <functional>
#include <optional>

class QDBusMessage;

// An Android phone linked by KDE Connect: its daemon (kdeconnectd) on the session bus has the
// phone send the text from the user's own number. The send is handed over as soon as the calls
// to the daemon are under way (they are asynchronous: the window stays live while a slow daemon
// thinks) and completes once the daemon has answered sendSms. That answer only says the daemon
// queued the message for the phone, which reports nothing further; a sendSms that is not
// answered in time may still have been queued, so it may have been sent.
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
    void cancel() override;
    // True while sendSms has been asked and not answered: the daemon may already have queued it.
    bool partWithPeer() const override { return smsInFlight; }
    // The name of the phone of the last send, as KDE Connect knows it (its id until known).
    QString phoneName() const { return knownPhoneName; }

private:
    QDBusConnection bus();
    void call(const QDBusMessage& message, std::function<void(const QDBusMessage&)> then);
    void sendTo(const QString& deviceId, const QString& number, const QString& text);
    void fail(const TextPair& error);
    void smsAnswered(const QDBusMessage& reply);

    std::optional<QDBusConnection> chosenBus;
    int callTimeoutMs = defaultCallTimeoutMs;
    quint64 attempt = 0;
    bool smsInFlight = false;
    QString knownPhoneName;
};

namespace KdeConnectDevices {

bool isReference(const QString& target);
// The device id of a reference, empty when `target` is none.
QString deviceId(const QString& target);
// How long a listing for the window waits for the daemon's answers.
constexpr int listingTimeoutMs = 5000;

// Lists, without waiting for the daemon, the reachable, paired devices whose SMS plugin is
// loaded, as "<device name> (KDE Connect)" in the daemon's order. `then` runs once, from the
// event loop (never before this returns), with the phones found by the time every answer came
// or `timeoutMs` passed; none when there is no session bus or no daemon on it (a daemon that
// is not running is not started for the listing). Nothing runs once `context` is gone.
void ask(QObject* context, const std::function<void(const PhoneLinks&)>& then,
         int timeoutMs = listingTimeoutMs);
void ask(const QDBusConnection& bus, QObject* context,
         const std::function<void(const PhoneLinks&)>& then, int timeoutMs = listingTimeoutMs);

} // namespace KdeConnectDevices
