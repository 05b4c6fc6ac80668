#pragma once

#include <QDateTime>
#include <QObject>
#include <functional>
#include <memory>

// A timer created by a Clock. Single-shot timers fire once per start; repeating ones until
// stopped. Destroying the timer stops it.
class ClockTimer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void start(int milliseconds) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    virtual void setSingleShot(bool singleShot) = 0;

Q_SIGNALS:
    void timeout();
};

// Owns a timer: stops it at once and frees it once control is back in the event loop, so a
// timer may be dropped or replaced from inside its own timeout.
struct ClockTimerDeleter {
    void operator()(ClockTimer* timer) const;
};
using TimerHandle = std::unique_ptr<ClockTimer, ClockTimerDeleter>;

// Wall time and timers. The program runs on the system clock; tests move a fake clock
// through seconds and days without sleeping.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    virtual TimerHandle createTimer() = 0;

    // A single-shot timer that calls `then` after `milliseconds`; it stops (and never calls)
    // when the returned handle is destroyed.
    TimerHandle after(int milliseconds, std::function<void()> then);

    // The clock of the running program.
    static Clock& system();
};
