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
// pending list of tasks that came due while Send was busy, drained newest first (`Timer7`)
// with a guard that lets at most one task a second onto it (`Timer8`).
//
// Tasks are known by an id that stays with them while they are modified, so the pending list
// and an open Modify follow the task, not its place in the list.
class Scheduler : public QObject {
    Q_OBJECT
public:
    using TaskId = quint64;
    static constexpr int dueCheckMs = 200;
    static constexpr int drainMs = 1000;
    static constexpr int queueGuardMs = 1000;
    static inline const QString section = QStringLiteral("Schedule");

    struct Services {
        Clock& clock;
        Options& options;
        UserPrompt& prompt;
        // Send is available: the Messages tab is idle.
        std::function<bool()> sendAvailable;
        // Fills the Messages tab from the entry and presses Send.
        std::function<void(const QString& entry)> send;
    };

    explicit Scheduler(Services services, QObject* parent = nullptr);
    ~Scheduler() override;

    QStringList entries() const;
    int count() const { return int(tasks.size()); }
    QString entryAt(int row) const;
    TaskId idAt(int row) const;
    int rowOf(TaskId id) const;
    QString entryOf(TaskId id) const;

    TaskId add(const QString& entry);
    // Replaces the task's entry in its place; false when the task is no longer listed.
    bool replace(TaskId id, const QString& entry);
    // `Button18`: removes the task at row, from the pending list too.
    void removeAt(int row);

    QStringList pendingEntries() const; // oldest first
    bool queueGuardSet() const { return queueGuard; }

    // "Enabled": runs or stops the due check.
    void setEnabled(bool on);
    bool dueCheckRunning() const { return dueCheck->isActive(); }

    void Timer6Timer();
    void Timer7Timer();
    void Timer8Timer();
    // Fires a task once: it leaves the schedule and the Messages tab sends it.
    void SchedulerTrigger(TaskId id);

    // The "Schedule" section: read at start, written at exit (`CanaleREG`).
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

private:
    // A task with what the due check needs of its entry, read once.
    struct Task {
        TaskId id;
        QString entry;
        QString whenText;
        std::optional<qint64> when; // ms since the epoch; none when the entry cannot be read back
    };
    enum class Outcome { Fired, Next };

    Task readTask(TaskId id, const QString& entry) const;
    bool askAboutPassedTask();
    // Fires the task when Send is available, else puts it on the pending list if the guard lets it.
    Outcome fireOrQueue(TaskId id);
    void putOnPendingList(TaskId id);
    void forget(TaskId id);

    Services services;
    QList<Task> tasks;
    QHash<TaskId, int> rows; // the row of each task
    TaskId nextId = 1;
    QList<TaskId> pending;
    // Passed tasks the user chose to execute: they are not asked about again.
    QSet<TaskId> accepted;
    bool enabled = false;
    bool asking = false;
    bool firing = false;
    bool queueGuard = false;
    TimerHandle dueCheck;
    TimerHandle drain;
    TimerHandle guardTimer;
};
