#pragma once

#include "common/Clock.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

// A show's reminder, as its row of the day file holds it.
struct ShowReminder {
    QString entry;
    QString time; // "hh:mm"
    QString program;
    QString parameters;
    bool balloon = false; // false: a message window
    QString message;
    bool sms = false;
    // The reminder is on; rows without it are not in the reminder list.
    bool schedule = false;

    bool operator==(const ShowReminder&) const = default;
};

// The reminders of today's listings, checked once a minute: each check fires the reminders
// of every minute since the previous one, so a late timer, a suspended machine or the turn of
// the day skips none and fires none twice.
class ShowReminders : public QObject {
    Q_OBJECT
public:
    static constexpr int checkMilliseconds = 60000;
    // A check after a longer pause (days of suspend) catches up this far back only.
    static constexpr int catchUpMinutes = 24 * 60;
    static inline const QString balloonTitle = QStringLiteral("Corvex TV Guide");
    static constexpr int balloonSeconds = 10;

    struct Services {
        Clock& clock;
        // The reminders set in that day's listings of the active channels.
        std::function<QList<ShowReminder>(const QDate& day)> remindersOf;
        std::function<void(const QString& program, const QString& parameters)> startProgram;
        std::function<void(const QString& title, const QString& text, int seconds)> showBalloon;
        // A window that does not wait for the user, so the next reminder still comes.
        std::function<void(const QString& text)> showMessageWindow;
    };

    explicit ShowReminders(Services services, QObject* parent = nullptr);

    // At the first paint: gathers today's reminders and starts the minute check.
    void start();
    // `GetScheduled`: gathers the reminders of the day in force again (after a reminder was
    // changed). Minutes already checked do not fire again.
    void GetScheduled();
    // `Timer10Timer`: the minute check.
    void Timer10Timer();

    const QList<ShowReminder>& reminders() const { return list; }
    QDate gatheredDay() const { return day; }
    bool checking() const { return timer && timer->isActive(); }

Q_SIGNALS:
    void fired(const ShowReminder& reminder);

private:
    void gather(const QDate& forDay);
    void fireAt(const QTime& minute);

    Services services;
    TimerHandle timer;
    QList<ShowReminder> list;
    QDate day;
    // The last minute whose reminders have been fired.
    QDateTime handledThrough;
};
