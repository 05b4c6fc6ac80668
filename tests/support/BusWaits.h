#pragma once

#include <QDBusConnection>
#include <QString>
#include <functional>

// Waits on a message bus that prove nothing more is on its way to this process, in place of
// a fixed wait after which a test checks that something did not happen.

// The interface of the call the stand-in daemons answer for settleWithStandIn; they never
// record it among the calls they took.
inline const QString standInSyncInterface = QStringLiteral("org.corvex.Test.StandIn");

// What a stand-in's sync call waits for before it is answered.
enum class HeldBack {
    NotAwaited, // answered in turn with the calls before it
    Awaited,    // answered once the answers and changes it holds back on a timer are out too
};

// Calls the stand-in that owns `service` (an object of it at `path`) on `caller` and waits for
// the answer; again and again until a round passes in which no other call of this process
// reached it (`callsTaken` unchanged). Then every answer and signal the stand-in sent before
// has been dispatched here, and nothing dispatched asked it anything more.
bool settleWithStandIn(const QDBusConnection& caller, const QString& service, const QString& path,
                       const std::function<qsizetype()>& callsTaken, HeldBack heldBack,
                       int timeoutMs = 20000);

// Makes a call on `caller` to a peer on the bus at `busAddress` that never answers, with the
// time limit `limitMs`, and waits until it has ended by that limit: every call made on `caller`
// before with the same limit or a shorter one has ended by then, answered or not, and its end
// has been dispatched here.
bool waitOutCallsLimitedTo(const QString& busAddress, const QDBusConnection& caller, int limitMs);

// Asks the bus itself on `caller` and waits for the answer: what the bus sent this connection
// before it (a peer's answers and signals, the bus's own errors) has been dispatched here.
bool busRoundTrip(const QDBusConnection& caller, int timeoutMs = 20000);

// Asks ModemManager on the system bus now, as the device road asks whether it holds the port
// after a failed serial send and with the same time limit, and waits for the answer: a failure
// the road was still to report after its own question has been reported by then.
bool waitOutAModemManagerQuestion();
