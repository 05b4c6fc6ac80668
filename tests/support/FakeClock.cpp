/*
 * Simulates time for the code under test. It keeps an elapsed-millisecond count and a wall-clock
 * time side by side, and hands out fake timers that it tracks through guarded pointers. `advance`
 * fires the due timers in order of due time, moving both clocks to each due point before emitting.
 */
#include "FakeClock.h"

class FakeTimer final : public ClockTimer {
public:
    explicit FakeTimer(FakeClock& clock)
        : clock(clock) {}
    void start(int milliseconds) override {
        interval = milliseconds;
        // The due time is measured on the clock's elapsed count.
        due = clock.elapsed + milliseconds;
        active = true;
    }
    void stop() override { active = false; }
    bool isActive() const override { return active; }
    void setSingleShot(bool single) override { singleShot = single; }

    FakeClock& clock;
    qint64 interval = 0;
    qint64 due = 0;
    bool active = false;
    bool singleShot = false;
};

FakeClock::FakeClock(QDateTime start)
    : current(std::move(start)) {}

TimerHandle FakeClock::createTimer() {
    auto* timer = new FakeTimer(*this);
    timers.append(timer);
    return TimerHandle(timer);
}

void FakeClock::advance(qint64 milliseconds) {
    // The end point is fixed up front, so a timer rearmed within the window fires again within it.
    const qint64 end = elapsed + milliseconds;
    for (;;) {
        FakeTimer* next = nullptr;
        for (const QPointer<FakeTimer>& timer : std::as_const(timers))
            if (timer && timer->active && timer->due <= end && (!next || timer->due < next->due))
                next = timer;
        if (!next) break;
        current = current.addMSecs(next->due - elapsed);
        elapsed = next->due;
        if (next->singleShot)
            next->active = false;
        else
            next->due = elapsed + std::max<qint64>(next->interval, 1);
        // The timer's state is updated before it fires, so a slot can stop or restart it.
        Q_EMIT next->timeout();
    }
    // Timers destroyed meanwhile are dropped from the list.
    timers.removeIf([](const QPointer<FakeTimer>& timer) { return timer.isNull(); });
    current = current.addMSecs(end - elapsed);
    elapsed = end;
}

int FakeClock::activeTimers() const {
    return std::count_if(timers.begin(), timers.end(),
                         [](const QPointer<FakeTimer>& timer) { return timer && timer->active; });
}
