/*
 * Implements Clock on the system time and QTimer, with precise timers forwarding their timeout
 * signal. after() builds a single-shot timer, and the handle's deleter makes dropping a timer safe
 * even from inside its own timeout.
 */
#include "common/Clock.h"

#include <QTimer>

namespace {

class SystemTimer final : public ClockTimer {
public:
    SystemTimer() {
        timer.setTimerType(Qt::PreciseTimer);
        connect(&timer, &QTimer::timeout, this, &ClockTimer::timeout);
    }
    void start(int milliseconds) override { timer.start(milliseconds); }
    void stop() override { timer.stop(); }
    bool isActive() const override { return timer.isActive(); }
    void setSingleShot(bool singleShot) override { timer.setSingleShot(singleShot); }

private:
    QTimer timer;
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    TimerHandle createTimer() override { return TimerHandle(new SystemTimer); }
};

} // namespace

TimerHandle Clock::after(int milliseconds, std::function<void()> then) {
    auto timer = createTimer();
    timer->setSingleShot(true);
    // The connection's context is the timer itself, so deleting the timer also drops the callback.
    QObject::connect(timer.get(), &ClockTimer::timeout, timer.get(), std::move(then));
    timer->start(milliseconds);
    return timer;
}

void ClockTimerDeleter::operator()(ClockTimer* timer) const {
    timer->stop();
    // Disconnecting keeps a timeout already queued from reaching any slot before deleteLater frees
    // the timer.
    timer->disconnect();
    timer->deleteLater();
}

Clock& Clock::system() {
    // Made on first use and shared for the rest of the run.
    static SystemClock clock;
    return clock;
}
