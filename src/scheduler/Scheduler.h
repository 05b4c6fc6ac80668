#pragma once

#include "common/Clock.h"

#include <QHash>
#include <QLocale>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <functional>
#include <optional>

class IniDocument;
class Options;
class UserPrompt;

// The schedule: its tasks in the order they were added, the due check (`Timer6`), and the
// pending list of tasks that came due while Send was busy, drained in due order (`Timer7`)
// with a guard that lets at most one task a second onto it (`Timer8`).
//
// Tasks are known by an id that stays with them while they are modified, so the pending list
// and an open Modify follow the task, not its place in the list.
//
// A task fires once. The "Schedule" section is written when it fires, before a road has it,
// with the task moved to the "ScheduleSending" section (same form: "entries" and numbered
// keys, which older copies of the program do not read); it leaves that section once Send is
// available again. A program that ended during the send finds the task there at its next
// start: it comes back into the list as possibly sent, is not fired, and once the start is
// over the user is asked whether to send it again.
class Scheduler : public QObject {
    Q_OBJECT
public:
    using TaskId = quint64;
    static constexpr int dueCheckMs = 200;
    static constexpr int drainMs = 1000;
    static constexpr int queueGuardMs = 1000;
    static inline const QString section = QStringLiteral("Schedule");
    // Tasks handed to a road whose send had not ended when the file was written.
    static inline const QString sendingSection = QStringLiteral("ScheduleSending");

    // What the road can tell of a task whose send an earlier run left unfinished.
    enum class RoadWord {
        Sent,           // the peer confirmed it (ModemManager's message in state sent)
        MostLikelySent, // nothing says otherwise: the phone finishes a send on its own
        NotConfirmed,   // the peer holds the message and did not send it
    };
    using RoadAnswer = std::function<void(RoadWord)>;

    struct Services {
        Clock& clock;
        Options& options;
        UserPrompt& prompt;
        // Send is available: the Messages tab is idle.
        std::function<bool()> sendAvailable;
        // Fills the Messages tab from the entry and presses Send.
        std::function<void(const QString& entry)> send;
        // Writes the schedule (CanaleREG) into the settings file now; false, after telling the
        // user, when the system refused the write.
        std::function<bool()> writeSchedule;
        // Asks the road what became of the send of a possibly sent task; the answer comes
        // once, at once or later. Without it every such task is most likely sent.
        std::function<void(const QString& entry, RoadAnswer answer)> askRoad = {};
    };

    explicit Scheduler(Services services, QObject* parent = nullptr);
    ~Scheduler() override;

    QStringList entries() const;
    int count() const { return int(tasks.size()); }
    QString entryAt(int row) const;
    TaskId idAt(int row) const;
    int rowOf(TaskId id) const;
    QString entryOf(TaskId id) const;

    // The user's changes; each is written to the file at once (writeSchedule).
    TaskId add(const QString& entry);
    // Replaces the task's entry in its place; false when the task is no longer listed.
    bool replace(TaskId id, const QString& entry);
    // `Button18`: removes the task at row, from the pending list too.
    void removeAt(int row);

    QStringList pendingEntries() const; // oldest first
    // Entries fired whose send has not ended yet.
    QStringList sendingEntries() const { return sending; }
    // Entries that came back from a send a crash or an exit cut short, not yet answered for.
    QStringList possiblySentEntries() const;
    bool queueGuardSet() const { return queueGuard; }

    // "Enabled": runs or stops the due check.
    void setEnabled(bool on);
    bool dueCheckRunning() const { return dueCheck->isActive(); }

    void Timer6Timer();
    void Timer7Timer();
    void Timer8Timer();
    // Fires a task once: it leaves the schedule, the schedule is written, and the Messages
    // tab sends it. When the write is refused the task is not sent; it stays listed, and is
    // not fired again in this run.
    void SchedulerTrigger(TaskId id);
    // Asks the road of each possibly sent task what became of it; a task the peer confirmed
    // leaves the list. Then asks, task by task as the roads answer, whether each other one
    // goes again (Yes: it is a task to send like any other, without the passed-task question)
    // or is deleted (No); the schedule is written after the answers. Other tasks go on firing
    // meanwhile.
    void askAboutPossiblySent();
    // The program is closing: nothing more fires, asks or writes.
    void stop();

    // The "Schedule" and "ScheduleSending" sections: read at start, written at exit and
    // when a task fires (`CanaleREG`).
    void load(const IniDocument& settings);
    void CanaleREG(IniDocument& settings) const;

    // The form of the when texts; tasks are read back in it once, when they are listed.
    const QLocale locale = QLocale::system();

Q_SIGNALS:
    // The whole list changed (it was read at start).
    void entriesReset();
    void entryAdded(int row);
    void entryReplaced(int row);
    void entryRemoved(int row);
    // A possibly sent task left the list without a question: its road confirmed the send.
    void possiblySentConfirmed(const QString& entry);

private:
    // A task with what the due check needs of its entry, read once.
    struct Task {
        TaskId id;
        QString entry;
        QString whenText;
        std::optional<qint64> when; // ms since the epoch; none when the entry cannot be read back
        // Back from a send that a crash or an exit cut short; never fired until the user says.
        bool possiblySent = false;
        // What its road said of it; the question waits for the word.
        std::optional<RoadWord> roadWord{};
        // Its firing found the settings file unwritable: not fired again in this run.
        bool held = false;
    };
    enum class Outcome { Fired, Next };

    Task readTask(TaskId id, const QString& entry) const;
    TaskId insertTask(int row, const QString& entry);
    void readSection(const IniDocument& settings, const QString& name, bool possiblySent);
    // Follows the send of the task fired last until Send is available again.
    void watchSend();
    void sendWatchTimer();
    bool askAboutPassedTask();
    void askRoads();
    void roadAnswered(TaskId id, RoadWord word);
    // The first possibly sent task whose road has answered.
    TaskId nextPossiblySentToAsk() const;
    // Fires the task when Send is available, else puts it on the pending list if the guard lets it.
    Outcome fireOrQueue(TaskId id);
    void putOnPendingList(TaskId id);
    // The pending task that came due first (of two due together, the one queued first).
    TaskId firstDuePending() const;
    void forget(TaskId id);

    Services services;
    QList<Task> tasks;
    QHash<TaskId, int> rows; // the row of each task
    TaskId nextId = 1;
    QList<TaskId> pending;
    QStringList sending;
    // Passed tasks the user chose to execute: they are not asked about again.
    QSet<TaskId> accepted;
    bool enabled = false;
    bool asking = false;
    bool firing = false;
    bool queueGuard = false;
    bool askingPossiblySent = false;
    bool roadsAsked = false;
    bool askingRoads = false;
    bool stopped = false;
    TimerHandle dueCheck;
    TimerHandle drain;
    TimerHandle guardTimer;
    TimerHandle sendWatch;
    TimerHandle askLater;
};
