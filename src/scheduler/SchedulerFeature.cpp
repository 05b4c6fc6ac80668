#include "scheduler/SchedulerFeature.h"

#include "app/CorvexCore.h"
#include "common/UserPrompt.h"
#include "contacts/ContactsFeature.h"
#include "scheduler/ScheduledTask.h"
#include "scheduler/Scheduler.h"
#include "scheduler/TaskEditor.h"
#include "settings/IniDocument.h"
#include "settings/SettingsStore.h"

namespace {

const QString enabledKey = QStringLiteral("checkbox11");

TextPair missingFileText(const QString& path) {
    return {QStringLiteral("The message file of a scheduled task was not found: %1").arg(path),
            QStringLiteral("Fisierul cu mesajul unei programari nu a fost gasit: %1").arg(path)};
}

} // namespace

SchedulerFeature::SchedulerFeature(CorvexCore& core)
    : core(core)
    , scheduler(std::make_unique<Scheduler>(Scheduler::Services{
          core.clock, core.options, core.prompt, [&core] { return core.funnel->idle(); },
          [this](const QString& entry) { sendEntry(entry); }, [this] { return writeSchedule(); }}))
    , taskEditor(std::make_unique<TaskEditor>(*scheduler, core.options, core.prompt, core.clock)) {
    core.addStoredFeature(this);
    // Asked once the start is over and its window is up, not inside a start-up step.
    connect(core.shell.get(), &ProgramShell::startedUp, scheduler.get(),
            &Scheduler::askAboutPossiblySent, Qt::QueuedConnection);
    connect(core.shell.get(), &ProgramShell::exiting, scheduler.get(), &Scheduler::stop);
    core.contacts->setPickTarget(taskEditor.get());
    connect(&core.options, &Options::changed, this, [this](const QString& key, const QVariant& v) {
        if (key == enabledKey) scheduler->setEnabled(v.toBool());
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
    scheduler->load(settings);
    scheduler->setEnabled(core.options.flag(enabledKey));
}

void SchedulerFeature::writeAtExit(IniDocument& settings) {
    scheduler->CanaleREG(settings);
}

bool SchedulerFeature::writeSchedule() {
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
    core.funnel->Button1Click();
}
