#include "scheduler/Scheduler.h"

#include "common/DateFormat.h"
#include "common/UserPrompt.h"
#include "scheduler/ScheduledTask.h"
#include "settings/IniDocument.h"
#include "settings/ListCount.h"
#include "settings/Options.h"

#include <QPointer>
#include <limits>

namespace {

const TextPair passedTaskQuestion{
    QStringLiteral("You have a passed scheduled task. Execute (Yes) or delete (No)?"),
    QStringLiteral("Aveti o programare trecuta. Doriti sa executati (Yes) sau sa stergeti (No)?")};
constexpr OptionKey executePassedKey("checkbox26");
const QString entriesKey = QStringLiteral("entries");

// The phone tool and ModemManager finish a send the program no longer waits for: a task
// cut short by the end of the program had almost always gone out.
TextPair possiblySentQuestion(const QString& entry, Scheduler::RoadWord word) {
    if (word == Scheduler::RoadWord::NotConfirmed)
        return {QStringLiteral("Corvex ended while it was sending this scheduled message. "
                               "ModemManager still holds it and did not confirm that it was "
                               "sent:\n\n%1\n\nSend it (Yes) or delete it (No)?")
                    .arg(entry),
                QStringLiteral("Corvex s-a inchis in timp ce trimitea acest mesaj programat. "
                               "ModemManager il are inca si nu a confirmat ca a fost "
                               "trimis:\n\n%1\n\nDoriti sa il trimiteti (Yes) sau sa il "
                               "stergeti (No)?")
                    .arg(entry)};
    return {QStringLiteral("Corvex ended while it was sending this scheduled message. It was "
                           "most likely sent: the phone finishes a send on its own.\n\n%1\n\n"
                           "Send it again (Yes: the recipient gets it a second time) or delete "
                           "it (No)?")
                .arg(entry),
            QStringLiteral("Corvex s-a inchis in timp ce trimitea acest mesaj programat. Cel mai "
                           "probabil a fost trimis: telefonul termina singur "
                           "trimiterea.\n\n%1\n\nDoriti sa il trimiteti din nou (Yes: "
                           "destinatarul il primeste a doua oara) sau sa il stergeti (No)?")
                .arg(entry)};
}

} // namespace

Scheduler::Scheduler(Services services, QObject* parent)
    : QObject(parent)
    , services(std::move(services))
    , dueCheck(this->services.clock.createTimer())
    , drain(this->services.clock.createTimer())
    , guardTimer(this->services.clock.createTimer())
    , sendWatch(this->services.clock.createTimer()) {
    guardTimer->setSingleShot(true);
    connect(dueCheck.get(), &ClockTimer::timeout, this, &Scheduler::Timer6Timer);
    connect(drain.get(), &ClockTimer::timeout, this, &Scheduler::Timer7Timer);
    connect(guardTimer.get(), &ClockTimer::timeout, this, &Scheduler::Timer8Timer);
    connect(sendWatch.get(), &ClockTimer::timeout, this, &Scheduler::sendWatchTimer);
}

Scheduler::~Scheduler() = default;

QStringList Scheduler::entries() const {
    QStringList result;
    result.reserve(tasks.size());
    for (const Task& task : tasks)
        result.append(task.entry);
    return result;
}

QString Scheduler::entryAt(int row) const {
    return row >= 0 && row < tasks.size() ? tasks[row].entry : QString();
}

Scheduler::TaskId Scheduler::idAt(int row) const {
    return row >= 0 && row < tasks.size() ? tasks[row].id : 0;
}

int Scheduler::rowOf(TaskId id) const {
    return rows.value(id, -1);
}

QString Scheduler::entryOf(TaskId id) const {
    return entryAt(rowOf(id));
}

Scheduler::Task Scheduler::readTask(TaskId id, const QString& entry) const {
    Task task{id, entry, ScheduledTask::whenText(entry), std::nullopt};
    if (const auto read = ScheduledTask::readBack(entry, locale))
        task.when = read->when.toMSecsSinceEpoch();
    return task;
}

// What the user adds, changes or removes is in the file at once: a crash or a kill later loses
// nothing the user confirmed.
Scheduler::TaskId Scheduler::add(const QString& entry) {
    const TaskId id = insertTask(int(tasks.size()), entry);
    services.writeSchedule();
    return id;
}

Scheduler::TaskId Scheduler::insertTask(int row, const QString& entry) {
    const TaskId id = nextId++;
    tasks.insert(row, readTask(id, entry));
    for (int later = row; later < tasks.size(); ++later)
        rows[tasks[later].id] = later;
    Q_EMIT entryAdded(row);
    return id;
}

bool Scheduler::replace(TaskId id, const QString& entry) {
    const int row = rowOf(id);
    if (row < 0) return false;
    tasks[row] = readTask(id, entry);
    Q_EMIT entryReplaced(row);
    services.writeSchedule();
    return true;
}

void Scheduler::removeAt(int row) {
    const TaskId id = idAt(row);
    if (!id) return;
    forget(id);
    services.writeSchedule();
}

void Scheduler::forget(TaskId id) {
    const int row = rowOf(id);
    if (row < 0) return;
    tasks.removeAt(row);
    rows.remove(id);
    for (int later = row; later < tasks.size(); ++later)
        rows[tasks[later].id] = later;
    pending.removeAll(id);
    accepted.remove(id);
    Q_EMIT entryRemoved(row);
}

QStringList Scheduler::pendingEntries() const {
    QStringList result;
    for (TaskId id : pending)
        result.append(entryOf(id));
    return result;
}

QStringList Scheduler::possiblySentEntries() const {
    QStringList result;
    for (const Task& task : tasks)
        if (task.possiblySent) result.append(task.entry);
    return result;
}

void Scheduler::setEnabled(bool on) {
    enabled = on;
    if (!on || stopped)
        dueCheck->stop();
    else if (!asking && !dueCheck->isActive())
        dueCheck->start(dueCheckMs);
}

void Scheduler::Timer6Timer() {
    if (tasks.isEmpty() || asking || firing) return;
    const QDateTime present = ScheduledTask::wholeSecond(services.clock.now());
    const qint64 presentMs = present.toMSecsSinceEpoch();
    // A task is due when its when text is the present's. At midnight the present still carries
    // its time while a task's when text is the date alone, so a midnight task is never due.
    const QString presentText =
        present.time() == QTime(0, 0) ? QString() : DateFormat::dateTimeToText(present, locale);
    // Ids, not rows: a question lets timers run, and a No deletes a task, during the walk.
    QList<TaskId> walk;
    walk.reserve(tasks.size());
    for (const Task& task : std::as_const(tasks))
        walk.append(task.id);
    for (TaskId id : walk) {
        const int row = rowOf(id);
        if (row < 0 || pending.contains(id)) continue;
        const Task& task = tasks[row];
        if (!task.when || task.possiblySent || task.held) continue;
        if (!presentText.isEmpty() && task.whenText == presentText) {
            if (fireOrQueue(id) == Outcome::Fired) return;
            continue;
        }
        if (*task.when >= presentMs) continue;
        if (!services.options.flag(executePassedKey) && !accepted.contains(id)) {
            // One question at a time: this one waits for the answer about a possibly sent task.
            if (askingPossiblySent) continue;
            if (!askAboutPassedTask()) {
                forget(id);
                continue;
            }
            if (rowOf(id) < 0) continue;
            accepted.insert(id);
        }
        if (fireOrQueue(id) == Outcome::Fired) return;
    }
}

// The due check rests while the question is open; the drain and the guard go on.
bool Scheduler::askAboutPassedTask() {
    dueCheck->stop();
    asking = true;
    const bool execute =
        services.prompt.askYesNo(passedTaskQuestion.in(interfaceLanguage(services.options)));
    asking = false;
    if (enabled) dueCheck->start(dueCheckMs);
    return execute;
}

Scheduler::Outcome Scheduler::fireOrQueue(TaskId id) {
    if (services.sendAvailable()) {
        // Tasks that came due while Send was busy go first, in the order they came due.
        if (!pending.isEmpty()) {
            if (!queueGuard) putOnPendingList(id);
            id = firstDuePending();
        }
        SchedulerTrigger(id);
        return Outcome::Fired;
    }
    if (!queueGuard) putOnPendingList(id);
    return Outcome::Next;
}

void Scheduler::putOnPendingList(TaskId id) {
    if (pending.contains(id)) return;
    queueGuard = true;
    guardTimer->start(queueGuardMs);
    pending.append(id);
    if (pending.size() == 1) drain->start(drainMs);
}

// Due tasks go out in the order they came due: under a steady stream of them, none waits
// behind newer ones.
void Scheduler::Timer7Timer() {
    if (firing) return;
    if (!pending.isEmpty() && services.sendAvailable()) SchedulerTrigger(firstDuePending());
    if (pending.isEmpty()) drain->stop();
}

Scheduler::TaskId Scheduler::firstDuePending() const {
    constexpr qint64 never = std::numeric_limits<qint64>::max();
    TaskId first = pending.first();
    qint64 firstDue = never;
    for (TaskId id : pending) {
        const int row = rowOf(id);
        const qint64 due = row < 0 ? never : tasks[row].when.value_or(never);
        if (due < firstDue) {
            first = id;
            firstDue = due;
        }
    }
    return first;
}

void Scheduler::Timer8Timer() {
    queueGuard = false;
    guardTimer->stop();
}

void Scheduler::SchedulerTrigger(TaskId id) {
    const int row = rowOf(id);
    if (row < 0 || stopped) return;
    const QString entry = tasks[row].entry;
    // A question of the send (split the message?) and an error box let timers run; no other
    // task may start a send inside this one.
    firing = true;
    forget(id);
    // A task fires only while Send is available: whatever was sent before has ended.
    sendWatch->stop();
    sending = {entry};
    // On record before a road has it: after a crash the task comes back as possibly sent,
    // never as a task still to send.
    if (!services.writeSchedule()) {
        sending.clear();
        const TaskId back = insertTask(row, entry);
        tasks[rowOf(back)].held = true;
        firing = false;
        return;
    }
    services.send(entry);
    firing = false;
    watchSend();
}

void Scheduler::watchSend() {
    if (services.sendAvailable())
        sendWatchTimer();
    else
        sendWatch->start(dueCheckMs);
}

void Scheduler::sendWatchTimer() {
    if (firing || !services.sendAvailable()) return;
    sendWatch->stop();
    if (sending.isEmpty() || stopped) return;
    sending.clear();
    services.writeSchedule();
}

void Scheduler::askAboutPossiblySent() {
    if (stopped) return;
    if (!roadsAsked) askRoads();
    if (askingPossiblySent) return;
    // After the passed-task question or a question of a send, never on top of it.
    if (asking || firing) {
        askLater = services.clock.after(dueCheckMs, [this] { askAboutPossiblySent(); });
        return;
    }
    askingPossiblySent = true;
    bool answered = false;
    // A road that answers while a question is open has its task asked after it.
    while (const TaskId id = nextPossiblySentToAsk()) {
        const RoadWord word = *tasks[rowOf(id)].roadWord;
        const bool again = services.prompt.askYesNo(
            possiblySentQuestion(entryOf(id), word).in(interfaceLanguage(services.options)));
        // A box closed by the exit is no answer.
        if (stopped) break;
        const int row = rowOf(id);
        if (row < 0 || !tasks[row].possiblySent) continue;
        answered = true;
        if (again) {
            tasks[row].possiblySent = false;
            accepted.insert(id);
        } else {
            forget(id);
        }
    }
    askingPossiblySent = false;
    if (answered && !stopped) services.writeSchedule();
}

void Scheduler::askRoads() {
    roadsAsked = true;
    QList<std::pair<TaskId, QString>> unsure;
    for (const Task& task : std::as_const(tasks))
        if (task.possiblySent) unsure.append({task.id, task.entry});
    askingRoads = true;
    for (const auto& [id, entry] : std::as_const(unsure)) {
        if (!services.askRoad) {
            roadAnswered(id, RoadWord::MostLikelySent);
            continue;
        }
        services.askRoad(entry, [self = QPointer<Scheduler>(this), id](RoadWord word) {
            if (self) self->roadAnswered(id, word);
        });
    }
    askingRoads = false;
}

void Scheduler::roadAnswered(TaskId id, RoadWord word) {
    const int row = rowOf(id);
    if (stopped || row < 0 || !tasks[row].possiblySent) return;
    if (word == RoadWord::Sent) {
        const QString entry = tasks[row].entry;
        forget(id);
        services.writeSchedule();
        Q_EMIT possiblySentConfirmed(entry);
        return;
    }
    tasks[row].roadWord = word;
    if (!askingRoads) askAboutPossiblySent();
}

Scheduler::TaskId Scheduler::nextPossiblySentToAsk() const {
    for (const Task& task : tasks)
        if (task.possiblySent && task.roadWord) return task.id;
    return 0;
}

void Scheduler::stop() {
    stopped = true;
    dueCheck->stop();
    drain->stop();
    sendWatch->stop();
    askLater.reset();
}

// The tasks join the list together, and the list is shown once.
void Scheduler::load(const IniDocument& settings) {
    readSection(settings, section, false);
    readSection(settings, sendingSection, true);
    Q_EMIT entriesReset();
}

void Scheduler::readSection(const IniDocument& settings, const QString& name, bool possiblySent) {
    const int count =
        ListCount::read(settings, name, entriesKey, ListCount::Stored::CountMinusOne, 0);
    tasks.reserve(tasks.size() + count);
    for (int key = 0; key < count; ++key) {
        const TaskId id = nextId++;
        rows.insert(id, int(tasks.size()));
        tasks.append(readTask(id, settings.readString(name, QString::number(key))));
        tasks.last().possiblySent = possiblySent;
    }
}

// The tasks to send in "Schedule", as every copy of the program reads them; those whose send
// may have happened in "ScheduleSending", which a file that never had one is not given.
void Scheduler::CanaleREG(IniDocument& settings) const {
    QStringList toSend;
    QStringList unsure = sending;
    for (const Task& task : tasks)
        (task.possiblySent ? unsure : toSend).append(task.entry);
    const auto write = [&settings](const QString& name, const QStringList& entries) {
        ListCount::write(settings, name, entriesKey, ListCount::Stored::CountMinusOne, 0, entries);
    };
    write(section, toSend);
    if (!unsure.isEmpty() || settings.hasSection(sendingSection)) write(sendingSection, unsure);
}
