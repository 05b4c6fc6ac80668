#pragma once

#include <QString>

class CurrentAccounts;
class MessageForm;
class PickTarget;
enum class Operator;

// Where the contacts dialogs put what the user picked: the main window's fields, or the
// registered PickTarget's boxes while that dialog is shown.
class HandBack {
public:
    HandBack(MessageForm& form, CurrentAccounts& accounts);

    void setTarget(PickTarget* target) { registered = target; }
    PickTarget* target() const { return registered; }
    // The registered target while it is shown, else null.
    PickTarget* shownTarget() const;

    // The recipient target: the target's phone box while it is shown, else the recipient box.
    QString recipient() const;
    void setRecipient(const QString& text);
    // A picked account: only its user name into the shown target's account box, else name
    // and password part into the current account of the operator.
    void account(Operator account, const QString& userName, const QString& password);

private:
    MessageForm& form;
    CurrentAccounts& accounts;
    PickTarget* registered = nullptr;
};
