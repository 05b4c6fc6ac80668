/*
 * Connects the scheduler to the Messages tab, the settings file and the device roads. The
 * scheduler fires a task through sendEntry, which fills the form and presses Send. It records
 * through writeSchedule, which updates the sending record and then rewrites the settings file.
 * While a task's send runs, followRoad notes in the record where its parts are held and whether
 * the sequence completed. At a later start, askRoad reads that record to tell the scheduler what
 * became of a send cut short, waiting on a HeldPartCheck when a part was held.
 */
#include "scheduler/SchedulerFeature.h"

#include "common/StatusLine.h"
#include "common/TraceLog.h"
#include "common/UserPrompt.h"
#include "contacts/ContactsFeature.h"
#include "delivery/DeviceRoad.h"
#include "delivery/HeldPartCheck.h"
#include "delivery/MessageForm.h"
#include "delivery/SendFunnel.h"
#include "scheduler/ScheduledTask.h"
#include "scheduler/Scheduler.h"
#include "scheduler/TaskEditor.h"
#include "settings/IniDocument.h"
#include "settings/OptionKey.h"
#include "settings/Options.h"
#include "settings/SettingsStore.h"

namespace {

constexpr OptionKey enabledKey("checkbox11");

TextPair missingFileText(const QString& path) {
    return {QStringLiteral("The message file of a scheduled task was not found: %1").arg(path),
            QStringLiteral("Fisierul cu mesajul unei programari nu a fost gasit: %1").arg(path)};
}

} // namespace

SchedulerFeature::SchedulerFeature(const Services& services)
    : services(services)
    , scheduler(std::make_unique<Scheduler>(Scheduler::Services{
          services.clock, services.options, services.prompt,
          // The phone tool of a send cut short may still use the port.
          [this] { return this->services.funnel.idle() && toolsAwaited == 0; },
          [this](const QString& entry) { sendEntry(entry); }, [this] { return writeSchedule(); },
          [this](const QString& entry, Scheduler::RoadAnswer answer) {
              // askRoad is always given here, so every possibly sent task is judged from the
              // sending record.
              askRoad(entry, std::move(answer));
          }}))
    , taskEditor(std::make_unique<TaskEditor>(*scheduler, services.options, services.prompt,
                                              services.clock))
    , sendingRecord(SendingRecord::defaultPath()) {
    // Connected before any send can start, so no held part of a task's send goes unrecorded.
    followRoad();
    connect(scheduler.get(), &Scheduler::possiblySentConfirmed, this,
            &SchedulerFeature::possiblySentConfirmed);
    services.contacts.setPickTarget(taskEditor.get());
    connect(&services.options, &Options::changed, this,
            [this](const QString& key, const QVariant& v) {
                // Toggling the option starts or stops the due check at once; readAtStart sets its
                // first state.
                if (key == enabledKey.name()) scheduler->setEnabled(v.toBool());
            });
}

SchedulerFeature::~SchedulerFeature() {
    // Clears the pick target so contacts keeps no pointer to the destroyed editor.
    services.contacts.setPickTarget(nullptr);
}

void SchedulerFeature::openFromSendPress() {
    taskEditor->openFromSendPress(services.form.recipient(), services.contacts.ShowAccount(),
                                  services.form.message(), services.form.selectedOperator());
}

bool SchedulerFeature::TVSchedule(QTime reminderTime, int dayParameter,
                                  const QString& reminderMessage) {
    taskEditor->openAdd();
    // The editor is opened for adding before the reminder's time, day and message reach it.
    return taskEditor->TVSchedule(reminderTime, dayParameter, reminderMessage);
}

void SchedulerFeature::readAtStart(const IniDocument& settings) {
    // The record is loaded first, so askRoad can find the sends a previous run cut short.
    sendingRecord.load();
    scheduler->load(settings);
    scheduler->setEnabled(services.options.flag(enabledKey));
}

void SchedulerFeature::writeAtExit(IniDocument& settings) {
    scheduler->CanaleREG(settings);
}

bool SchedulerFeature::writeSchedule() {
    const QStringList sending = scheduler->sendingEntries();
    // The record is told the entry now being sent, which is empty when none is sent because
    // value(0) of an empty list is empty, together with the possibly sent entries.
    sendingRecord.follow(sending.value(0), scheduler->possiblySentEntries());
    QString error;
    // When the write is refused, the error is shown and false makes the scheduler hold the task
    // unsent.
    const bool written = IniDocument::update(
        SettingsStore::path(), [this](IniDocument& settings) { scheduler->CanaleREG(settings); },
        &error);
    if (!written) services.prompt.showError(error);
    return written;
}

void SchedulerFeature::sendEntry(const QString& entry) {
    const auto task = ScheduledTask::readBack(entry, scheduler->locale);
    // An unreadable entry sends nothing; the scheduler has already removed it from the list.
    if (!task) return;
    if (task->messageIsFile() && !task->messageFileExists()) {
        // Sending the path as the message would tell the recipient nothing they asked for.
        services.prompt.showError(
            missingFileText(task->message).in(interfaceLanguage(services.options)));
        return;
    }
    services.form.setRecipient(task->phone);
    services.selectOperator(task->account);
    services.contacts.findAccount(task->account, task->accountName);
    // The message is cleared so a file's text is not appended to what the form held.
    services.form.setMessage(QString());
    if (task->messageIsFile()) {
        // If the file cannot be added, the press never happens and the flag stays false.
        if (!services.appendFileToMessage(task->message)) return;
    } else {
        services.form.setMessage(task->message);
    }
    // Set before the press so the partHeld handler records parts held during it.
    sendOfTaskUnderWay = true;
    services.funnel.Button1Click();
    // Given up on before any road had it (a question answered No, a failed check).
    if (services.funnel.idle()) sendOfTaskUnderWay = false;
}

void SchedulerFeature::followRoad() {
    connect(&services.device, &DeviceRoad::partHeld, this, [this](const PartHold& hold) {
        // Parts held by sends not started by a task are not recorded.
        if (!sendOfTaskUnderWay) return;
        // Parts of a cut message, or further recipients, follow this one.
        sendingRecord.held(hold,
                           services.funnel.SplitPending() || services.funnel.MultiSendPending());
    });
    connect(&services.funnel, &SendFunnel::sequenceCompleted, this, [this] {
        if (sendOfTaskUnderWay) sendingRecord.completed();
        sendOfTaskUnderWay = false;
    });
    // A failed or possibly sent road stops the following without marking completion, so its held
    // part stays on record for the next start.
    for (auto ended : {&DeviceRoad::failed, &DeviceRoad::mayHaveSent})
        connect(&services.device, ended, this, [this] { sendOfTaskUnderWay = false; });
}

void SchedulerFeature::askRoad(const QString& entry, Scheduler::RoadAnswer answer) {
    const auto task = sendingRecord.find(entry);
    // The roads whose completion is the peer's own confirmation.
    if (task && task->completed && task->hold && !task->moreToSend)
        return answer(Scheduler::RoadWord::Sent);
    if (!task || !task->hold) return answer(Scheduler::RoadWord::MostLikelySent);
    const bool wholeMessage = !task->moreToSend;
    if (task->hold->road == PartHold::Road::SerialTool)
        services.trace.add(QStringLiteral("waiting for the phone tool of a send cut short"));
    auto* check = new HeldPartCheck(services.clock, *task->hold, this);
    const bool holdsPort = check->holdsPort();
    // While a check holds the port, Send is unavailable, so no task fires over the phone tool.
    toolsAwaited += holdsPort ? 1 : 0;
    connect(check, &HeldPartCheck::settled, this,
            [this, check, holdsPort, wholeMessage, answer](HeldPartCheck::Fate fate) {
                check->deleteLater();
                toolsAwaited -= holdsPort ? 1 : 0;
                services.trace.add(QStringLiteral("the road of a send cut short has answered"));
                // A confirmed part counts as Sent only for a whole message; with parts or
                // recipients still to follow, it is reported as most likely sent.
                if (fate == HeldPartCheck::Fate::Sent && wholeMessage)
                    answer(Scheduler::RoadWord::Sent);
                else if (fate == HeldPartCheck::Fate::NotConfirmed)
                    answer(Scheduler::RoadWord::NotConfirmed);
                else
                    answer(Scheduler::RoadWord::MostLikelySent);
            });
}

void SchedulerFeature::possiblySentConfirmed(const QString& entry) {
    services.trace.add(QStringLiteral("a scheduled task cut short was confirmed sent"));
    const auto task = ScheduledTask::readBack(entry, scheduler->locale);
    // When the entry cannot be read back, the whole entry is shown in place of the phone.
    const QString phone = task ? task->phone : entry;
    services.status.show({QStringLiteral("The scheduled message to %1 that Corvex was sending when "
                                         "it ended was sent, standing by...")
                              .arg(phone),
                          QStringLiteral("Mesajul programat catre %1, pe care Corvex il trimitea "
                                         "cand s-a inchis, a fost trimis, standing by...")
                              .arg(phone)});
}
