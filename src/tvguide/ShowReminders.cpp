/*
 * Keeps one day's reminder list and fires its entries minute by minute. start gathers today's
 * list, marks the minute before now as handled and starts the repeating check. Each check walks
 * every whole minute after handledThrough up to now, switches the list when a minute falls on
 * another day, and fires the reminders whose time text equals that minute. GetScheduled reads the
 * list again without touching handledThrough.
 */
#include "tvguide/ShowReminders.h"

#include <QTimeZone>

namespace {

// Seconds and milliseconds are dropped so that minutes compare exactly; the time zone is kept.
QDateTime minuteOf(const QDateTime& moment) {
    const QTime time = moment.time();
    return QDateTime(moment.date(), QTime(time.hour(), time.minute()), moment.timeZone());
}

} // namespace

ShowReminders::ShowReminders(Services services, QObject* parent)
    : QObject(parent)
    , services(std::move(services)) {}

void ShowReminders::start() {
    const QDateTime now = minuteOf(services.clock.now());
    gather(now.date());
    // The minute of the start is still to come.
    handledThrough = now.addSecs(-60);
    timer = services.clock.createTimer();
    connect(timer.get(), &ClockTimer::timeout, this, &ShowReminders::Timer10Timer);
    timer->start(checkMilliseconds);
}

void ShowReminders::GetScheduled() {
    gather(day.isValid() ? day : services.clock.now().date());
}

void ShowReminders::gather(const QDate& forDay) {
    day = forDay;
    list = services.remindersOf(forDay);
}

void ShowReminders::Timer10Timer() {
    const QDateTime now = minuteOf(services.clock.now());
    QDateTime minute = handledThrough.addSecs(60);
    // The walk starts just after the last handled minute; when handledThrough is unset or more
    // than catchUpMinutes behind, it starts catchUpMinutes - 1 back, so at most 1440 minutes fire.
    // With 10:03 handled and now 10:06, the minutes 10:04, 10:05 and 10:06 fire.
    if (!handledThrough.isValid() || minute < now.addSecs(-60 * catchUpMinutes))
        minute = now.addSecs(-60 * (catchUpMinutes - 1));
    // Set back first: a reminder that opens a window cannot have this check fire it again.
    handledThrough = now;
    for (; minute <= now; minute = minute.addSecs(60)) {
        // A minute past midnight switches the list to the new day before that minute is checked.
        if (minute.date() != day) gather(minute.date());
        fireAt(minute.time());
    }
}

void ShowReminders::fireAt(const QTime& minute) {
    // Times are compared as text, so a stored "9:05" never matches "09:05".
    const QString due = minute.toString(QStringLiteral("HH:mm"));
    // A copy: what a reminder starts may gather the list again.
    const QList<ShowReminder> current = list;
    for (const ShowReminder& reminder : current) {
        if (reminder.time != due) continue;
        if (!reminder.program.isEmpty())
            services.startProgram(reminder.program, reminder.parameters);
        if (reminder.balloon)
            services.showBalloon(balloonTitle, reminder.message, balloonSeconds);
        else
            services.showMessageWindow(reminder.message);
        Q_EMIT fired(reminder);
    }
}
