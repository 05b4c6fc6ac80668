#include "delivery/HeldPartCheck.h"

#include "delivery/ModemManagerParts.h"
#include "delivery/ModemManagerTypes.h"
#include "delivery/SerialChannel.h"

#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <csignal>

namespace {

// MMSmsState's first value.
constexpr uint smsStateUnknown = 0;

// Beyond this ModemManager has given up on every part of the message itself.
int modemManagerPollLimit(int parts) {
    return (qMax(parts, 1) * ModemManagerParts::partConfirmMs + 60000) / HeldPartCheck::pollMs;
}

} // namespace

HeldPartCheck::HeldPartCheck(Clock& clock, const PartHold& hold, QObject* parent)
    : QObject(parent)
    , clock(clock)
    , hold(hold) {
    poll = clock.after(0, [this] {
        if (this->hold.road == PartHold::Road::SerialTool)
            checkTool();
        else
            askModemManager();
    });
}

HeldPartCheck::~HeldPartCheck() = default;

void HeldPartCheck::pollLater(void (HeldPartCheck::*next)()) {
    poll = clock.after(pollMs, [this, next] { (this->*next)(); });
}

// Its exit status goes to the parent that died with the program: that it ended is all that
// can be known.
void HeldPartCheck::checkTool() {
    if (!hold.tool.running()) return settle(Fate::Finished);
    if (++polls * pollMs <= SerialChannel::toolTimeoutMs)
        return pollLater(&HeldPartCheck::checkTool);
    // Given up on, as a send of this run gives up on it: it may have handed the message over.
    ::kill(pid_t(hold.tool.pid), SIGKILL);
    settle(Fate::Finished);
}

void HeldPartCheck::askModemManager() {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return settle(Fate::Unknown);
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetNameOwner"));
    call << ModemManagerBus::service;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* answer) {
                answer->deleteLater();
                const QDBusPendingReply<QString> reply = *answer;
                ownerAnswered(reply.isError() ? QString() : reply.value());
            });
}

// A restarted ModemManager numbers its messages anew: an object of the same path there is
// another message.
void HeldPartCheck::ownerAnswered(const QString& owner) {
    if (owner.isEmpty() || owner != hold.busOwner) return settle(Fate::Unknown);
    QDBusMessage call =
        QDBusMessage::createMethodCall(ModemManagerBus::service, hold.messagePath,
                                       ModemManagerBus::properties, QStringLiteral("Get"));
    call << ModemManagerBus::sms << QStringLiteral("State");
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::systemBus().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* answer) {
                answer->deleteLater();
                const QDBusPendingReply<QDBusVariant> reply = *answer;
                if (reply.isError()) return settle(Fate::Unknown);
                stateAnswered(reply.value().variant().toUInt());
            });
}

// ModemManager 1.20 shows no sending state: a message stays unknown while it is sent, and
// after a refusal too. Either is waited on for as long as ModemManager gives the send.
void HeldPartCheck::stateAnswered(uint state) {
    if (state == ModemManagerBus::smsSent) return settle(Fate::Sent);
    const bool maybeSending = state == smsStateUnknown || state == ModemManagerBus::smsSending;
    if (maybeSending && ++polls < modemManagerPollLimit(hold.parts))
        return pollLater(&HeldPartCheck::askModemManager);
    settle(Fate::NotConfirmed);
}

void HeldPartCheck::settle(Fate fate) {
    if (done) return;
    done = true;
    poll.reset();
    // The message object was left when the program ended: nothing of it stays on the modem.
    if (hold.road == PartHold::Road::ModemManager && fate != Fate::Unknown) {
        QDBusMessage remove =
            QDBusMessage::createMethodCall(ModemManagerBus::service, hold.modemPath,
                                           ModemManagerBus::messaging, QStringLiteral("Delete"));
        remove << QVariant::fromValue(QDBusObjectPath(hold.messagePath));
        QDBusConnection::systemBus().call(remove, QDBus::NoBlock);
    }
    Q_EMIT settled(fate);
}
