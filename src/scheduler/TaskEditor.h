#pragma once

#include "contacts/PickTarget.h"
#include "scheduler/Scheduler.h"

#include <QDateTime>
#include <QObject>
#include <optional>

class Clock;
class Options;
class UserPrompt;
enum class Operator;

// The scheduler dialog `TForm10`: date and time, phone, account and message, each step
// opened by a value in the one before; storing adds a task or replaces the one being
// modified. While it is shown, the phone book, the account managers and AutoText fill its
// boxes (PickTarget).
class TaskEditor : public QObject, public PickTarget {
    Q_OBJECT
public:
    enum class Mode { Closed, Add, Modify };
    // What becomes available as the steps are given values; step 1 always is.
    enum class Step { Phone, Account, Message, Store };

    TaskEditor(Scheduler& scheduler, Options& options, UserPrompt& prompt, Clock& clock,
               QObject* parent = nullptr);

    // `Button17`: a new task at the present moment.
    void openAdd();
    // Send pressed with Shift held: a new task holding what the Messages tab holds.
    void openFromSendPress(const QString& phone, const QString& accountName, const QString& message,
                           Operator account);
    // Double-click or `Button47`: the task at row, read back into the boxes.
    void openModify(int row);
    // A TV reminder's SMS, right after openAdd(): the reminder text goes into a file beside
    // the program, named from the time and the listing's day parameter (2030_1.txt), and the
    // task takes that file and the reminder's time today. False, after telling the user, when
    // the file cannot be written.
    bool TVSchedule(QTime reminderTime, int dayParameter, const QString& reminderMessage);

    Mode mode() const { return openMode; }
    QDateTime dateTime() const { return when; }
    QString account() const { return accountName; }
    QString message() const { return messageText; }
    std::optional<Operator> operatorChoice() const { return operatorIndex; }
    bool isAvailable(Step step) const { return available[int(step)]; }

    // The user's changes, and the contacts dialogs' picks.
    void setDateTime(const QDateTime& value);
    void setAccountName(const QString& name);

    // PickTarget
    bool isShown() const override { return openMode != Mode::Closed; }
    QString phone() const override { return phoneText; }
    void setPhone(const QString& phone) override;
    void setAccount(const QString& userName) override { setAccountName(userName); }
    void setMessage(const QString& text) override;

    // `Button4`: checks, stores and closes; false, after telling why, when a check fails.
    bool Button4Click();
    // `Button5`, Escape and the close box.
    void Button5Click();

Q_SIGNALS:
    void boxesChanged();
    void availabilityChanged();
    void showRequested();
    void hideRequested();

private:
    void open(Mode mode);
    void makeAvailable(std::initializer_list<Step> steps);

    Scheduler& scheduler;
    Options& options;
    UserPrompt& prompt;
    Clock& clock;
    Mode openMode = Mode::Closed;
    Scheduler::TaskId modified = 0;
    QDateTime when;
    QString phoneText;
    QString accountName;
    QString messageText;
    std::optional<Operator> operatorIndex;
    bool available[4] = {};
};
