/*
 * Holds the scheduler dialog's state apart from its widgets. open() resets every value and locks
 * the four steps. Each setter stores a changed value, emits boxesChanged and unlocks the next
 * step. Button4Click runs a table of checks, builds a ScheduledTask entry and adds it to the
 * Scheduler or replaces the task being modified. `modified` ties a Modify session to its task id
 * and is 0 otherwise; views follow the editor only through its four signals.
 */
#include "scheduler/TaskEditor.h"

#include "common/FileReplace.h"
#include "common/ProgramFolder.h"
#include "common/UserPrompt.h"
#include "delivery/MessageForm.h"
#include "scheduler/ScheduledTask.h"
#include "settings/IniDocument.h"
#include "settings/Options.h"

#include <QFileInfo>

namespace {

// One store check: a captureless test on the editor, usable as a plain function pointer, and the
// English and Romanian text shown when it fails.
struct Check {
    bool (*fails)(const TaskEditor&);
    TextPair text;
};

// The entry is read back by position: a bar in the phone or the account would make the task
// unreadable (it would never fire) or shift its fields.
const Check storeChecks[] = {
    {[](const TaskEditor& e) { return e.phone().isEmpty(); },
     {QStringLiteral("Please select a phone number."),
      QStringLiteral("Selectati un numar de telefon.")}},
    {[](const TaskEditor& e) { return e.phone().contains(u'|'); },
     {QStringLiteral("The phone number cannot hold \"|\"."),
      QStringLiteral("Numarul de telefon nu poate contine \"|\".")}},
    {[](const TaskEditor& e) { return !e.operatorChoice().has_value(); },
     {QStringLiteral("Please select a network operator."),
      QStringLiteral("Selectati un operator.")}},
    {[](const TaskEditor& e) { return e.account().isEmpty(); },
     {QStringLiteral("Please select an accout."), QStringLiteral("Selectati un cont.")}},
    {[](const TaskEditor& e) { return e.account().contains(u'|'); },
     {QStringLiteral("The account cannot hold \"|\"."),
      QStringLiteral("Contul nu poate contine \"|\".")}},
    {[](const TaskEditor& e) { return e.message().isEmpty(); },
     {QStringLiteral("Please select a file that contains your message."),
      QStringLiteral("Selectati un fisier care contine mesajul.")}},
};

} // namespace

// Keeps references only, so the scheduler, options, prompt and clock must outlive the editor.
TaskEditor::TaskEditor(Scheduler& scheduler, Options& options, UserPrompt& prompt, Clock& clock,
                       QObject* parent)
    : QObject(parent)
    , scheduler(scheduler)
    , options(options)
    , prompt(prompt)
    , clock(clock) {}

// Emits boxesChanged, then availabilityChanged, then showRequested, so the view already holds the
// fresh values and locked steps when asked to show itself.
void TaskEditor::open(Mode mode) {
    openMode = mode;
    modified = 0;
    // The date and time start at the present moment, cut to the whole second.
    when = ScheduledTask::wholeSecond(clock.now());
    phoneText.clear();
    accountName.clear();
    messageText.clear();
    // A new task starts with MyX as its operator.
    operatorIndex = Operator::MyX;
    std::fill(std::begin(available), std::end(available), false);
    Q_EMIT boxesChanged();
    Q_EMIT availabilityChanged();
    Q_EMIT showRequested();
}

void TaskEditor::openAdd() {
    open(Mode::Add);
}

void TaskEditor::openFromSendPress(const QString& phone, const QString& accountName,
                                   const QString& message, Operator account) {
    // Phone and Store are unlocked at once, so the values taken from the Messages tab can be
    // stored without redoing each step; Account and Message stay locked until the phone is
    // changed.
    open(Mode::Add);
    phoneText = phone;
    this->accountName = accountName;
    messageText = message;
    // The account shown is the selected operator's, so the task goes by that operator.
    operatorIndex = account;
    Q_EMIT boxesChanged();
    makeAvailable({Step::Phone, Step::Store});
}

// A row with no task id (0) leaves the editor as it was, closed or open.
void TaskEditor::openModify(int row) {
    const Scheduler::TaskId id = scheduler.idAt(row);
    if (!id) return;
    open(Mode::Modify);
    // Set after open(), which resets it to 0.
    modified = id;
    // An entry that cannot be read back opens empty, for the user to give it new values.
    if (const auto task = ScheduledTask::readBack(scheduler.entryOf(id), scheduler.locale)) {
        when = task->when;
        phoneText = task->phone;
        operatorIndex = task->account;
        accountName = task->accountName;
        messageText = task->message;
        Q_EMIT boxesChanged();
    }
    // All four steps are unlocked whether or not the entry could be read back.
    makeAvailable({Step::Phone, Step::Account, Step::Message, Step::Store});
}

// The steps are unlocked first, so they stay unlocked even when the file cannot be written.
bool TaskEditor::TVSchedule(QTime reminderTime, int dayParameter, const QString& reminderMessage) {
    makeAvailable({Step::Phone, Step::Account, Step::Message, Step::Store});
    // Named after the time and the listing's day; a second reminder of the same minute and day
    // gets a numbered name, so the message of the first one, perhaps already in a task, stays.
    const QString stem =
        reminderTime.toString(QStringLiteral("HHmm")) + u'_' + QString::number(dayParameter);
    // For 20:30 and day 1 this tries 2030_1.txt, then 2030_1_2.txt, 2030_1_3.txt and so on until a
    // name is free.
    QString path = ProgramFolder::file(stem + QStringLiteral(".txt"));
    for (int number = 2; QFileInfo::exists(path); ++number)
        path = ProgramFolder::file(stem + u'_' + QString::number(number) + QStringLiteral(".txt"));
    // Every line break becomes a space so the file holds one line; "\r\n" is replaced first so it
    // yields one space, not two.
    QString line = reminderMessage;
    line.replace(QLatin1String("\r\n"), QLatin1String(" "))
        .replace(u'\n', u' ')
        .replace(u'\r', u' ');
    // On failure `when` and the message are left as they were.
    if (!FileReplace::write(path, line.toUtf8())) {
        prompt.showError(IniDocument::writeErrorText(path));
        return false;
    }
    // Keeps the date already in `when` and drops the seconds, so the task fires at the start of
    // the reminder's minute.
    when.setTime(QTime(reminderTime.hour(), reminderTime.minute()));
    messageText = path;
    Q_EMIT boxesChanged();
    return true;
}

// Only grants steps, never withdraws them, and emits availabilityChanged once, only when a step
// was newly granted.
void TaskEditor::makeAvailable(std::initializer_list<Step> steps) {
    bool changed = false;
    for (Step step : steps) {
        changed = changed || !available[int(step)];
        available[int(step)] = true;
    }
    if (changed) Q_EMIT availabilityChanged();
}

// The chain runs date to Phone, phone to Account, account to Message and message to Store. The
// comparison comes before rounding, so a value that differs only in milliseconds still stores the
// rounded time and emits boxesChanged.
void TaskEditor::setDateTime(const QDateTime& value) {
    if (value == when) return;
    when = ScheduledTask::wholeSecond(value);
    Q_EMIT boxesChanged();
    makeAvailable({Step::Phone});
}

void TaskEditor::setPhone(const QString& phone) {
    if (phone == phoneText) return;
    phoneText = phone;
    Q_EMIT boxesChanged();
    makeAvailable({Step::Account});
}

void TaskEditor::setAccountName(const QString& name) {
    if (name == accountName) return;
    accountName = name;
    Q_EMIT boxesChanged();
    makeAvailable({Step::Message});
}

// Takes the text as given, whether a path from Browse or AutoText or typed into the box.
void TaskEditor::setMessage(const QString& text) {
    if (text == messageText) return;
    messageText = text;
    Q_EMIT boxesChanged();
    makeAvailable({Step::Store});
}

bool TaskEditor::Button4Click() {
    // Checks run in table order and only the first failure is shown; for example, an empty phone
    // is reported before a missing operator.
    for (const Check& check : storeChecks) {
        if (check.fails(*this)) {
            prompt.showMessage(check.text.in(interfaceLanguage(options)));
            return false;
        }
    }
    // The operator check above has already failed the store if operatorIndex held no value.
    const QString entry =
        ScheduledTask{when, phoneText, *operatorIndex, accountName, messageText}.entry(
            scheduler.locale);
    // A task that fired or was removed while it was open is added again as edited.
    if (openMode != Mode::Modify || !scheduler.replace(modified, entry)) scheduler.add(entry);
    // Closes the session, which also clears `modified`.
    Button5Click();
    return true;
}

// Clears the mode and `modified` but keeps the values; the next open() resets them.
void TaskEditor::Button5Click() {
    openMode = Mode::Closed;
    modified = 0;
    Q_EMIT hideRequested();
}
