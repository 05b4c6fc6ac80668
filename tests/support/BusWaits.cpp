#include "BusWaits.h"

#include "SilentBusPeer.h"
#include "delivery/ModemManagerModems.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QtTest>

namespace {

// Sends the call and runs the event loop until its answer, or its end, is dispatched; the
// answer, or an invalid message when it did not come in `timeoutMs`.
QDBusMessage callAndWait(const QDBusConnection& caller, const QDBusMessage& call, int limitMs,
                         int timeoutMs) {
    // `limitMs` is the bus call's own time limit; `timeoutMs` only bounds how long this function
    // waits locally.
    QDBusPendingCallWatcher watcher(caller.asyncCall(call, limitMs));
    bool ended = false;
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, [&ended] { ended = true; });
    // If the watcher has not finished in time, a default message is returned; its type is not
    // ReplyMessage, so `answered` is false for it.
    if (!QTest::qWaitFor([&ended] { return ended; }, timeoutMs) || !ended) return {};
    return watcher.reply();
}

// Error replies and invalid messages both count as not answered.
bool answered(const QDBusMessage& reply) {
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace

bool settleWithStandIn(const QDBusConnection& caller, const QString& service, const QString& path,
                       const std::function<qsizetype()>& callsTaken, HeldBack heldBack,
                       int timeoutMs) {
    QElapsedTimer elapsed;
    elapsed.start();
    const QDBusMessage sync = QDBusMessage::createMethodCall(
        service, path, standInSyncInterface,
        heldBack == HeldBack::Awaited ? QStringLiteral("SyncAfterHeldBack")
                                      : QStringLiteral("Sync"));
    for (;;) {
        const qsizetype before = callsTaken();
        // Every round draws on one overall budget. For example, with 20000 ms and 19000 already
        // spent, the next sync gets 1000 ms as both its call limit and its wait.
        const int left = int(timeoutMs - elapsed.elapsed());
        if (left <= 0 || !answered(callAndWait(caller, sync, left, left))) return false;
        if (callsTaken() == before) return true;
    }
}

bool waitOutCallsLimitedTo(const QString& busAddress, const QDBusConnection& caller, int limitMs) {
    const QString name = QStringLiteral("org.corvex.Test.Unanswering");
    // The peer holds `name` on the bus and never replies; if it could not be started, the wait
    // cannot be proved.
    SilentBusPeer peer(busAddress, {name});
    if (!peer.isRunning()) return false;
    const QDBusMessage call = QDBusMessage::createMethodCall(
        name, QStringLiteral("/"), QStringLiteral("org.corvex.Test"), QStringLiteral("Wait"));
    // The local wait runs 20 s past the call's limit, so the bus-side timeout ends the call first.
    // Success requires exactly that end: a NoReply error.
    const QDBusMessage end = callAndWait(caller, call, limitMs, limitMs + 20000);
    return end.type() == QDBusMessage::ErrorMessage &&
           end.errorName() == QLatin1String("org.freedesktop.DBus.Error.NoReply");
}

bool busRoundTrip(const QDBusConnection& caller, int timeoutMs) {
    const QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId"));
    // GetId is answered by the bus daemon itself, so no peer has to be running.
    return answered(callAndWait(caller, call, timeoutMs, timeoutMs));
}

bool waitOutAModemManagerQuestion() {
    // The device road's own limit for the question (DeviceRoad.cpp).
    constexpr int holderTimeoutMs = 2000;
    QObject context;
    bool answered = false;
    ModemManagerModems::ask(
        &context, [&answered](const ModemManagerModems::Modems&) { answered = true; },
        holderTimeoutMs);
    // The callback only sets the flag, whatever modem list it receives. The local wait allows 20 s
    // beyond the question's own limit.
    return QTest::qWaitFor([&answered] { return answered; }, holderTimeoutMs + 20000);
}
