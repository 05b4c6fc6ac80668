#pragma once

#include "scheduler/Scheduler.h"
#include "scheduler/SendingRecord.h"
#include "settings/StoredFeature.h"

#include <QObject>
#include <QTime>
#include <functional>
#include <memory>

class Clock;
class ContactsFeature;
class DeviceRoad;
class MessageForm;
class Options;
class SendFunnel;
class StatusLine;
class TaskEditor;
class TraceLog;
class UserPrompt;
enum class Operator;

// Scheduled messages: the schedule and its timers, the scheduler dialog's logic, the
// "Schedule" section of corvex.ini, and the firing of a task through the Messages tab.
class SchedulerFeature : public QObject, public StoredFeature {
    Q_OBJECT
public:
    struct Services {
        Clock& clock;
        Options& options;
        UserPrompt& prompt;
        StatusLine& status;
        TraceLog& trace;
        MessageForm& form;
        DeviceRoad& device;
        SendFunnel& funnel;
        ContactsFeature& contacts;
        // The operator choice of the Messages tab, with its coloured bars.
        std::function<void(Operator)> selectOperator;
        // A message file's lines after the message box's text; false, after showing the
        // reason, when the file cannot be read.
        std::function<bool(const QString& path)> appendFileToMessage;
    };

    explicit SchedulerFeature(const Services& services);
    ~SchedulerFeature() override;

    Scheduler& schedule() { return *scheduler; }
    TaskEditor& editor() { return *taskEditor; }

    // Send pressed with Shift held: the dialog opens holding the Messages tab's recipient,
    // message, operator and current account; nothing is sent.
    void openFromSendPress();
    // A TV reminder asks for an SMS: the dialog opens for a new task at the reminder's time
    // whose message is the reminder text (see TaskEditor::TVSchedule).
    bool TVSchedule(QTime reminderTime, int dayParameter, const QString& reminderMessage);

    // StoredFeature
    void readAtStart(const IniDocument& settings) override;
    void writeAtExit(IniDocument& settings) override;

private:
    // `SchedulerTrigger` after the task left the schedule: fills the Messages tab and presses
    // Send.
    void sendEntry(const QString& entry);
    // The "Schedule" sections written into corvex.ini now; false, after telling the user, when
    // the system refused.
    bool writeSchedule();
    // What the road of a task cut short by the end of an earlier run can tell of its send.
    void askRoad(const QString& entry, Scheduler::RoadAnswer answer);
    // The road's reports on the send of the task fired last, for the next start.
    void followRoad();
    void possiblySentConfirmed(const QString& entry);

    Services services;
    std::unique_ptr<Scheduler> scheduler;
    std::unique_ptr<TaskEditor> taskEditor;
    SendingRecord sendingRecord;
    // The Messages tab sends the task fired last: what its road reports belongs to that task.
    bool sendOfTaskUnderWay = false;
    // Phone tools of sends cut short that still run: no task fires meanwhile.
    int toolsAwaited = 0;
};
