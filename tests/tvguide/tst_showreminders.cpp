/*
 * Drives ShowReminders with a FakeClock so that minute checks, midnight roll-overs and suspends
 * can be replayed step by step. startAt builds the object with callbacks: one answers day lookups
 * from the stored map, and the others append each program start, balloon or window to a single
 * events list, so the order of effects can be compared directly. Every test fills stored before
 * startAt because start gathers the current day at once. The clock moves either with advance,
 * which lets due timers fire, or with sleep, which jumps the time without any timer firing during
 * the jump.
 */
#include "FakeClock.h"
#include "tvguide/ShowReminders.h"

#include <QTest>

namespace {

const QDate monday(2026, 12, 14);
const QDate tuesday(2026, 12, 15);

// The reminder is built positionally. Only the time, the message and the flag that differs between
// windowAt and balloonAt vary: false here produces a window event, true in balloonAt produces a
// balloon.
ShowReminder windowAt(const QString& time, const QString& message) {
    return {QStringLiteral("x"), time, {}, {}, false, message, false};
}

ShowReminder balloonAt(const QString& time, const QString& message) {
    return {QStringLiteral("x"), time, {}, {}, true, message, false};
}

} // namespace

class ShowRemindersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firesEachAtItsMinute();
    void twoForOneMinuteFireInListOrder();
    void programStartsBeforeTheNotice();
    void firesOnceWhenGatheredAgain();
    void acrossMidnightTheNewDaysRemindersFire();
    void minutesOfASuspendStillFireOnce();
    void aLongSuspendCatchesUpOneDayOnly();
    void badTimesNeverFire();

private:
    void startAt(const QDateTime& moment);

    std::unique_ptr<FakeClock> clock;
    // A day missing from the map comes back from value() as an empty list, so it has no reminders.
    QHash<QDate, QList<ShowReminder>> stored;
    // Records each day the gather callback was asked for, in order, so tests can see when a
    // regather happens.
    QList<QDate> gathered;
    // What the user saw and what was started, in order.
    QStringList events;
    std::unique_ptr<ShowReminders> reminders;
};

void ShowRemindersTest::startAt(const QDateTime& moment) {
    clock = std::make_unique<FakeClock>(moment);
    events.clear();
    gathered.clear();
    // Services are given as the clock, then the day gatherer, program starter, balloon and window
    // callbacks. A balloon is recorded as its title, text and seconds joined by '|'.
    reminders = std::make_unique<ShowReminders>(ShowReminders::Services{
        *clock,
        [this](const QDate& day) {
            gathered << day;
            return stored.value(day);
        },
        [this](const QString& program, const QString& parameters) {
            events << "start " + program + " " + parameters;
        },
        [this](const QString& title, const QString& text, int seconds) {
            events << QStringLiteral("balloon %1|%2|%3").arg(title, text).arg(seconds);
        },
        [this](const QString& text) { events << "window " + text; }});
    // start gathers the current day at once, which is why the first test sees monday in gathered
    // without advancing the clock.
    reminders->start();
}

// Checks land at 20 seconds past each minute. The 12:03 window appears only at 12:03:20 and never
// again, and the balloon carries the fixed title and a 10-second duration.
void ShowRemindersTest::firesEachAtItsMinute() {
    stored[monday] = {windowAt("12:03", "News"), balloonAt("12:05", "Film")};
    startAt(QDateTime(monday, QTime(12, 0, 20)));
    QCOMPARE(gathered, QList<QDate>{monday});
    QVERIFY(reminders->checking());
    clock->advance(2 * 60000);
    QVERIFY(events.isEmpty());
    clock->advance(60000); // 12:03:20
    QCOMPARE(events, QStringList{"window News"});
    clock->advance(60000);
    QCOMPARE(events.size(), 1);
    clock->advance(60000); // 12:05:20
    QCOMPARE(events, (QStringList{"window News", "balloon Corvex TV Guide|Film|10"}));
    clock->advance(30 * 60000);
    QCOMPARE(events.size(), 2);
}

void ShowRemindersTest::twoForOneMinuteFireInListOrder() {
    stored[monday] = {windowAt("12:01", "first"), windowAt("12:01", ""),
                      balloonAt("12:01", "third")};
    // Advancing one minute from 12:00:59 checks at 12:01:59, still inside minute 12:01. All three
    // fire in list order, including the window with an empty message.
    startAt(QDateTime(monday, QTime(12, 0, 59)));
    clock->advance(60000);
    QCOMPARE(events, (QStringList{"window first", "window ", "balloon Corvex TV Guide|third|10"}));
}

void ShowRemindersTest::programStartsBeforeTheNotice() {
    ShowReminder withProgram = balloonAt("12:00", "Match");
    withProgram.program = "/usr/bin/tv-viewer";
    withProgram.parameters = "--channel \"Sport 1\"";
    stored[monday] = {withProgram};
    // The minute of the start is checked by the first check.
    startAt(QDateTime(monday, QTime(12, 0, 10)));
    // The program start is recorded before the balloon for the same reminder.
    clock->advance(60000);
    QCOMPARE(events, (QStringList{"start /usr/bin/tv-viewer --channel \"Sport 1\"",
                                  "balloon Corvex TV Guide|Match|10"}));
}

// At 12:02:30 "News" has fired. A regather followed by an immediate Timer10Timer check, still in
// minute 12:02, must not fire it a second time, so what has already fired survives the regather.
void ShowRemindersTest::firesOnceWhenGatheredAgain() {
    stored[monday] = {windowAt("12:02", "News")};
    startAt(QDateTime(monday, QTime(12, 0, 30)));
    clock->advance(2 * 60000); // 12:02:30
    QCOMPARE(events.size(), 1);
    // The user sets another reminder in the same minute: the list is gathered again.
    stored[monday].append(windowAt("12:03", "Later"));
    reminders->GetScheduled();
    QCOMPARE(gathered.size(), 2);
    reminders->Timer10Timer();
    clock->advance(60000); // 12:03:30
    QCOMPARE(events, (QStringList{"window News", "window Later"}));
}

void ShowRemindersTest::acrossMidnightTheNewDaysRemindersFire() {
    stored[monday] = {windowAt("23:59", "Late show"), windowAt("00:00", "Monday's midnight")};
    stored[tuesday] = {windowAt("00:00", "Midnight"), windowAt("00:01", "After")};
    // Monday's "00:00" entry never fires because Monday's midnight passed before the start. The
    // 00:00:30 check notices the new date, gathers tuesday and fires its 00:00 entry.
    startAt(QDateTime(monday, QTime(23, 58, 30)));
    clock->advance(60000); // 23:59:30
    QCOMPARE(events, QStringList{"window Late show"});
    clock->advance(60000); // 00:00:30
    QCOMPARE(reminders->gatheredDay(), tuesday);
    QCOMPARE(gathered, (QList<QDate>{monday, tuesday}));
    QCOMPARE(events, (QStringList{"window Late show", "window Midnight"}));
    clock->advance(60000);
    QCOMPARE(events, (QStringList{"window Late show", "window Midnight", "window After"}));
}

void ShowRemindersTest::minutesOfASuspendStillFireOnce() {
    stored[monday] = {windowAt("23:59", "Late show")};
    stored[tuesday] = {windowAt("00:00", "Midnight"), windowAt("00:03", "Skipped"),
                       windowAt("00:06", "After the wake")};
    startAt(QDateTime(monday, QTime(23, 58, 30)));
    clock->advance(60000); // 23:59:30
    // Asleep from 23:59:40 to 00:04:40; the minute timer falls due 10 s after the wake.
    clock->advance(10000);
    // No check runs during the five-minute jump. The check at 00:04:50 catches up on 00:00 and
    // 00:03 once each, and 00:06 fires at the following check, for four events in total.
    clock->sleep(5 * 60000);
    clock->advance(50000); // 00:05:30
    QCOMPARE(events, (QStringList{"window Late show", "window Midnight", "window Skipped"}));
    clock->advance(60000);
    QCOMPARE(events.last(), QStringLiteral("window After the wake"));
    QCOMPARE(events.size(), 4);
}

void ShowRemindersTest::aLongSuspendCatchesUpOneDayOnly() {
    const QDate thursday = monday.addDays(3);
    const QDate friday = monday.addDays(4);
    stored[tuesday] = {windowAt("10:00", "Days ago")};
    stored[thursday] = {windowAt("11:00", "Yesterday, before the day's catch-up"),
                        windowAt("13:00", "Yesterday")};
    stored[friday] = {windowAt("09:00", "This morning")};
    startAt(QDateTime(monday, QTime(12, 0, 30)));
    // The first check after the wake, at Friday 12:01:30, reaches back one day to Thursday
    // 12:01:30. Thursday 13:00 and Friday 09:00 fire in time order, while Thursday 11:00 and
    // Tuesday fall outside the window.
    clock->sleep(qint64(4) * 24 * 3600 * 1000); // Friday 12:00:30
    clock->advance(60000);
    QCOMPARE(events, (QStringList{"window Yesterday", "window This morning"}));
}

void ShowRemindersTest::badTimesNeverFire() {
    // Only an exact "HH:MM" text fires. A one-digit minute, a leading space, added seconds or an
    // empty time never fire across three checks.
    stored[monday] = {windowAt("12:1", "short"), windowAt(" 12:01", "spaced"),
                      windowAt("12:01:00", "seconds"), windowAt("", "empty")};
    startAt(QDateTime(monday, QTime(12, 0, 30)));
    clock->advance(3 * 60000);
    QVERIFY(events.isEmpty());
}

QTEST_GUILESS_MAIN(ShowRemindersTest)
#include "tst_showreminders.moc"
