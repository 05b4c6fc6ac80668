#pragma once

#include "common/Clock.h"

#include <QList>
#include <QPointer>

// A clock that stands still until the test moves it; timers fire in due order as it moves.
class FakeClock : public Clock {
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 12, 16), QTime(12, 0)));

    QDateTime now() const override { return current; }
    TimerHandle createTimer() override;

    // Moves time forward, firing every timer that falls due on the way, each at its moment.
    void advance(qint64 milliseconds);
    void advanceTo(const QDateTime& moment) { advance(current.msecsTo(moment)); }
    // Moves the wall time only, as a machine waking from suspend finds it: the timers stood
    // still meanwhile and fall due as late as that.
    void sleep(qint64 milliseconds) { current = current.addMSecs(milliseconds); }
    int activeTimers() const;

private:
    friend class FakeTimer;
    QDateTime current;
    qint64 elapsed = 0;
    QList<QPointer<class FakeTimer>> timers;
};
