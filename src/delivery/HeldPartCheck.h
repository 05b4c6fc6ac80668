#pragma once

#include "common/Clock.h"
#include "delivery/PartHold.h"

#include <QObject>

// What became of a part that a peer held when an earlier run of the program ended: asked of
// the peer at the next start, without blocking the window. A peer that is still at work is
// waited for: the phone tool until its process ends, ModemManager while the message is being
// sent (ModemManager gives up on a part after five minutes). A phone tool that runs on past
// the time the program gives it in a send of its own is ended, as the program would have.
class HeldPartCheck : public QObject {
    Q_OBJECT
public:
    enum class Fate {
        Sent,         // the peer says so: ModemManager's message is in state sent
        Finished,     // the peer finished its work and cannot say how: the phone tool ended
        NotConfirmed, // the peer holds the message and did not confirm that it sent it
        Unknown,      // the peer no longer knows the message (ModemManager restarted)
    };
    static constexpr int pollMs = 500;

    // The check starts once control is back in the event loop.
    HeldPartCheck(Clock& clock, const PartHold& hold, QObject* parent = nullptr);
    ~HeldPartCheck() override;

    // Still waiting for the peer.
    bool waiting() const { return !done; }
    // The phone tool of the held part runs: no other send may use its port meanwhile.
    bool holdsPort() const { return !done && hold.road == PartHold::Road::SerialTool; }

Q_SIGNALS:
    // Once.
    void settled(HeldPartCheck::Fate fate);

private:
    void checkTool();
    void askModemManager();
    void ownerAnswered(const QString& owner);
    void stateAnswered(uint state);
    void settle(Fate fate);
    void pollLater(void (HeldPartCheck::*next)());

    Clock& clock;
    PartHold hold;
    TimerHandle poll;
    int polls = 0;
    bool done = false;
};
