#pragma once

#include "settings/StoredFeature.h"

#include <QObject>
#include <QTime>
#include <memory>

class CorvexCore;
class Scheduler;
class TaskEditor;

// Scheduled messages: the schedule and its timers, the scheduler dialog's logic, the
// "Schedule" section of corvex.ini, and the firing of a task through the Messages tab.
class SchedulerFeature : public QObject, public StoredFeature {
    Q_OBJECT
public:
    explicit SchedulerFeature(CorvexCore& core);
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

    CorvexCore& core;
    std::unique_ptr<Scheduler> scheduler;
    std::unique_ptr<TaskEditor> taskEditor;
};
