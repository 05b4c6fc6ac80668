#pragma once

#include "delivery/PartHold.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// What the road said about the send of a scheduled task while the task stood in the
// "ScheduleSending" section of corvex.ini: the peer that took its last part, whether parts
// were still to come, whether the send completed. Kept in a file of its own beside
// corvex.ini (whose sections older copies of the program read as they are), so that the next
// start, finding the task there after a crash, can ask the peer what became of it.
class SendingRecord {
public:
    struct Task {
        QString entry;
        // The last part a peer took; none when no peer took one yet (or the road reports none).
        std::optional<PartHold> hold{};
        // Parts or recipients of the message were still to be sent after that part.
        bool moreToSend = false;
        // The road confirmed the last part, and with it the whole send.
        bool completed = false;
    };

    explicit SendingRecord(QString path);
    // corvex-sending.json in the program folder.
    static QString defaultPath();

    // Reads the file written by an earlier run; an unreadable file holds nothing.
    void load();
    std::optional<Task> find(const QString& entry) const;

    // Follows the schedule as it is written: a task whose send starts (`sending`) gets a fresh
    // record, and only the tasks still sending or possibly sent keep theirs.
    void follow(const QString& sending, const QStringList& possiblySent);
    // The task sending now: a peer took a part of it.
    void held(const PartHold& hold, bool moreToSend);
    // The task sending now was sent whole.
    void completed();
    bool hasCurrent() const { return !current.isEmpty(); }

private:
    Task* currentTask();
    void save() const;

    QString path;
    QList<Task> tasks;
    QString current; // the entry of the task this run sends now
};
