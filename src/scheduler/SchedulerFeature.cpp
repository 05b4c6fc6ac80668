#include "scheduler/SchedulerFeature.h"

#include "app/CorvexCore.h"
#include "common/UserPrompt.h"
#include "contacts/ContactsFeature.h"
#include "delivery/HeldPartCheck.h"
#include "scheduler/ScheduledTask.h"
#include "scheduler/Scheduler.h"
#include "scheduler/TaskEditor.h"
#include "settings/IniDocument.h"
#include "settings/SettingsStore.h"

namespace {

constexpr OptionKey enabledKey("checkbox11");

TextPair missingFileText(const QString& path) {
    return {QStringLiteral("The message file of a scheduled task was not found: %1").arg(path),
            QStringLiteral("Fisierul cu mesajul unei programari nu a fost gasit: %1").arg(path)};
}

} // namespace

SchedulerFeature::SchedulerFeature(CorvexCore& core)
    : core(core)
    , scheduler(std::make_unique<Scheduler>(Scheduler::Services{
          core.clock, core.options, core.prompt,
          // The phone tool of a send cut short may still use the port.
          [this] { return this->core.funnel->idle() && toolsAwaited == 0; },
          [this](const QString& entry) { sendEntry(entry); }, [this] { return writeSchedule(); },
          [this](const QString& entry, Scheduler::RoadAnswer answer) {
              askRoad(entry, std::move(answer));
          }}))
    , taskEditor(std::make_unique<TaskEditor>(*scheduler, core.options, core.prompt, core.clock))
    , sendingRecord(SendingRecord::defaultPath()) {
    core.addStoredFeature(this);
    followRoad();
    connect(scheduler.get(), &Scheduler::possiblySentConfirmed, this,
            &SchedulerFeature::possiblySentConfirmed);
    // Asked once the start is over and its window is up, not inside a start-up step.
    connect(core.shell.get(), &ProgramShell::startedUp, scheduler.get(),
            &Scheduler::askAboutPossiblySent, Qt::QueuedConnection);
    connect(core.shell.get(), &ProgramShell::exiting, scheduler.get(), &Scheduler::stop);
    core.contacts->setPickTarget(taskEditor.get());
    connect(&core.options, &Options::changed, this, [this](const QString& key, const QVariant& v) {
        if (key == enabledKey.name()) scheduler->setEnabled(v.toBool());
    });
}

SchedulerFeature::~SchedulerFeature() {
    core.contacts->setPickTarget(nullptr);
}

void SchedulerFeature::openFromSendPress() {
    taskEditor->openFromSendPress(core.form.recipient(), core.contacts->ShowAccount(),
                                  core.form.message(), core.form.selectedOperator());
}

bool SchedulerFeature::TVSchedule(QTime reminderTime, int dayParameter,
                                  const QString& reminderMessage) {
    taskEditor->openAdd();
    return taskEditor->TVSchedule(reminderTime, dayParameter, reminderMessage);
}

void SchedulerFeature::readAtStart(const IniDocument& settings) {
    sendingRecord.load();
    scheduler->load(settings);
    scheduler->setEnabled(core.options.flag(enabledKey));
}

void SchedulerFeature::writeAtExit(IniDocument& settings) {
    scheduler->CanaleREG(settings);
}

bool SchedulerFeature::writeSchedule() {
    const QStringList sending = scheduler->sendingEntries();
    sendingRecord.follow(sending.value(0), scheduler->possiblySentEntries());
    QString error;
    const bool written = IniDocument::update(
        SettingsStore::path(), [this](IniDocument& settings) { scheduler->CanaleREG(settings); },
        &error);
    if (!written) core.prompt.showError(error);
    return written;
}

void SchedulerFeature::sendEntry(const QString& entry) {
    const auto task = ScheduledTask::readBack(entry, scheduler->locale);
    if (!task) return;
    if (task->messageIsFile() && !task->messageFileExists()) {
        // Sending the path as the message would tell the recipient nothing they asked for.
        core.prompt.showError(missingFileText(task->message).in(interfaceLanguage(core.options)));
        return;
    }
    core.form.setRecipient(task->phone);
    core.shell->selectOperator(static_cast<int>(task->account));
    core.contacts->findAccount(task->account, task->accountName);
    core.form.setMessage(QString());
    if (task->messageIsFile()) {
        if (!core.shell->AppendFileToMessage(task->message)) return;
    } else {
        core.form.setMessage(task->message);
    }
    sendOfTaskUnderWay = true;
    core.funnel->Button1Click();
    // Given up on before any road had it (a question answered No, a failed check).
    if (core.funnel->idle()) sendOfTaskUnderWay = false;
}

void SchedulerFeature::followRoad() {
    connect(&core.device, &DeviceRoad::partHeld, this, [this](const PartHold& hold) {
        if (!sendOfTaskUnderWay) return;
        // Parts of a cut message, or further recipients, follow this one.
        sendingRecord.held(hold, core.funnel->SplitPending() || core.funnel->MultiSendPending());
    });
    connect(core.funnel.get(), &SendFunnel::sequenceCompleted, this, [this] {
        if (sendOfTaskUnderWay) sendingRecord.completed();
        sendOfTaskUnderWay = false;
    });
    for (auto ended : {&DeviceRoad::failed, &DeviceRoad::mayHaveSent})
        connect(&core.device, ended, this, [this] { sendOfTaskUnderWay = false; });
}

void SchedulerFeature::askRoad(const QString& entry, Scheduler::RoadAnswer answer) {
    const auto task = sendingRecord.find(entry);
    // The roads whose completion is the peer's own confirmation.
    if (task && task->completed && task->hold && !task->moreToSend)
        return answer(Scheduler::RoadWord::Sent);
    if (!task || !task->hold) return answer(Scheduler::RoadWord::MostLikelySent);
    const bool wholeMessage = !task->moreToSend;
    if (task->hold->road == PartHold::Road::SerialTool)
        core.trace.add(QStringLiteral("waiting for the phone tool of a send cut short"));
    auto* check = new HeldPartCheck(core.clock, *task->hold, this);
    const bool holdsPort = check->holdsPort();
    toolsAwaited += holdsPort ? 1 : 0;
    connect(check, &HeldPartCheck::settled, this,
            [this, check, holdsPort, wholeMessage, answer](HeldPartCheck::Fate fate) {
                check->deleteLater();
                toolsAwaited -= holdsPort ? 1 : 0;
                core.trace.add(QStringLiteral("the road of a send cut short has answered"));
                if (fate == HeldPartCheck::Fate::Sent && wholeMessage)
                    answer(Scheduler::RoadWord::Sent);
                else if (fate == HeldPartCheck::Fate::NotConfirmed)
                    answer(Scheduler::RoadWord::NotConfirmed);
                else
                    answer(Scheduler::RoadWord::MostLikelySent);
            });
}

void SchedulerFeature::possiblySentConfirmed(const QString& entry) {
    core.trace.add(QStringLiteral("a scheduled task cut short was confirmed sent"));
    const auto task = ScheduledTask::readBack(entry, scheduler->locale);
    const QString phone = task ? task->phone : entry;
    core.status.show({QStringLiteral("The scheduled message to %1 that Corvex was sending when "
                                     "it ended was sent, standing by...")
                          .arg(phone),
                      QStringLiteral("Mesajul programat catre %1, pe care Corvex il trimitea "
                                     "cand s-a inchis, a fost trimis, standing by...")
                          .arg(phone)});
}
