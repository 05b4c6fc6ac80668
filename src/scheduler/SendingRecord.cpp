/*
 * Keeps a small JSON record of scheduled tasks' sends in a file of its own. load() reads it at
 * start. follow() tracks which entry this run is sending and drops records that are neither
 * sending nor possibly sent. held() and completed() update the current task's record. Every change
 * rewrites the whole file through FileReplace, and the file is removed when no record remains.
 * Each hold is stored either as a serial-tool process record or as a ModemManager message record.
 */
#include "scheduler/SendingRecord.h"

#include "common/FileReplace.h"
#include "common/ProgramFolder.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The file is small and read once a start: anything beyond this is not ours.
constexpr qint64 sizeLimit = 1 << 20;

// A serial-tool hold keeps the process id and its start ticks, the ticks as a decimal string that
// holdFromJson parses back with toULongLong; every other road is written as a ModemManager hold.
QJsonObject holdToJson(const PartHold& hold) {
    if (hold.road == PartHold::Road::SerialTool)
        return {{"road", "serial"},
                {"pid", hold.tool.pid},
                {"start", QString::number(hold.tool.startTicks)}};
    return {{"road", "modemmanager"},
            {"owner", hold.busOwner},
            {"modem", hold.modemPath},
            {"message", hold.messagePath},
            {"parts", hold.parts}};
}

// Gives no hold in three cases: an unknown road, a serial record whose start is not a number or
// whose pid is zero or less, or a ModemManager record with an empty owner or message path.
std::optional<PartHold> holdFromJson(const QJsonObject& object) {
    PartHold hold;
    const QString road = object.value("road").toString();
    if (road == QLatin1String("serial")) {
        hold.road = PartHold::Road::SerialTool;
        hold.tool.pid = object.value("pid").toInteger();
        bool ok = false;
        hold.tool.startTicks = object.value("start").toString().toULongLong(&ok);
        if (!ok || hold.tool.pid <= 0) return std::nullopt;
        return hold;
    }
    if (road == QLatin1String("modemmanager")) {
        hold.road = PartHold::Road::ModemManager;
        hold.busOwner = object.value("owner").toString();
        hold.modemPath = object.value("modem").toString();
        hold.messagePath = object.value("message").toString();
        // A record with no parts count reads as one part.
        hold.parts = object.value("parts").toInt(1);
        if (hold.busOwner.isEmpty() || hold.messagePath.isEmpty()) return std::nullopt;
        return hold;
    }
    return std::nullopt;
}

} // namespace

SendingRecord::SendingRecord(QString path)
    : path(std::move(path)) {}

QString SendingRecord::defaultPath() {
    return ProgramFolder::file(QStringLiteral("corvex-sending.json"));
}

// Clears before reading, so a missing, oversized or unopenable file leaves an empty record with no
// current task; text that is not JSON yields an empty "tasks" array.
void SendingRecord::load() {
    tasks.clear();
    current.clear();
    QFile file(path);
    if (file.size() > sizeLimit || !file.open(QIODevice::ReadOnly)) return;
    const QJsonArray stored = QJsonDocument::fromJson(file.readAll()).object()["tasks"].toArray();
    for (const QJsonValue& value : stored) {
        const QJsonObject object = value.toObject();
        Task task{object.value("entry").toString(), std::nullopt,
                  object.value("moreToSend").toBool(), object.value("completed").toBool()};
        // A "hold" that fails to parse leaves the task's hold empty rather than dropping the task.
        if (object.contains("hold")) task.hold = holdFromJson(object.value("hold").toObject());
        // Objects without an entry string are skipped, since find() and follow() match records by
        // entry alone.
        if (!task.entry.isEmpty()) tasks.append(task);
    }
}

std::optional<SendingRecord::Task> SendingRecord::find(const QString& entry) const {
    for (const Task& task : tasks)
        if (task.entry == entry) return task;
    return std::nullopt;
}

// For example, with records {A, B}, current A, follow("C", {"B"}) appends C and makes it current,
// then drops A, leaving {B, C} and saving. An empty `sending` only clears current and does not
// save by itself.
void SendingRecord::follow(const QString& sending, const QStringList& possiblySent) {
    const qsizetype before = tasks.size();
    bool changed = false;
    if (sending.isEmpty()) {
        current.clear();
    } else if (sending != current) {
        // The same entry possibly sent from an earlier run gives way to the send starting now.
        tasks.removeIf([&sending](const Task& task) { return task.entry == sending; });
        tasks.append(Task{sending});
        current = sending;
        changed = true;
    }
    // Runs on every call, so a task that leaves possiblySent loses its record even when the
    // sending entry is unchanged.
    tasks.removeIf([&](const Task& task) {
        return task.entry != current && !possiblySent.contains(task.entry);
    });
    // Repeated calls with the same schedule leave the file untouched.
    if (changed || tasks.size() != before) save();
}

// The pointer goes into `tasks` and holds only until the list is next changed.
SendingRecord::Task* SendingRecord::currentTask() {
    if (current.isEmpty()) return nullptr;
    for (Task& task : tasks)
        if (task.entry == current) return &task;
    return nullptr;
}

// With no current task the report is dropped; a new hold clears `completed` and overwrites any
// earlier hold.
void SendingRecord::held(const PartHold& hold, bool moreToSend) {
    Task* task = currentTask();
    if (!task) return;
    task->hold = hold;
    task->moreToSend = moreToSend;
    task->completed = false;
    save();
}

// Only the first confirmation writes the file; later ones find `completed` already set.
void SendingRecord::completed() {
    Task* task = currentTask();
    if (!task || task->completed) return;
    task->completed = true;
    task->moreToSend = false;
    save();
}

// Written whole at each change, in one step; a write the system refuses leaves the record
// of an earlier moment, which at worst means a question the road could have answered.
void SendingRecord::save() const {
    // With nothing to keep, the file is removed, so the next load() starts empty.
    if (tasks.isEmpty()) {
        QFile::remove(path);
        return;
    }
    QJsonArray stored;
    for (const Task& task : tasks) {
        QJsonObject object{
            {"entry", task.entry}, {"moreToSend", task.moreToSend}, {"completed", task.completed}};
        if (task.hold) object.insert("hold", holdToJson(*task.hold));
        stored.append(object);
    }
    FileReplace::write(path, QJsonDocument(QJsonObject{{"tasks", stored}}).toJson());
}
