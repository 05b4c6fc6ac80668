/*
 * Routes what the lists pick to the scheduler's PickTarget while one is registered and shown, and
 * otherwise to the main message form or to the current accounts.
 */
#include "contacts/HandBack.h"

#include "contacts/CurrentAccounts.h"
#include "contacts/PickTarget.h"
#include "delivery/MessageForm.h"

HandBack::HandBack(MessageForm& form, CurrentAccounts& accounts)
    : form(form)
    , accounts(accounts) {}

PickTarget* HandBack::shownTarget() const {
    // A target counts only while it reports itself shown; otherwise every call falls back to the
    // main form or the current accounts.
    return registered && registered->isShown() ? registered : nullptr;
}

QString HandBack::recipient() const {
    const PickTarget* shown = shownTarget();
    return shown ? shown->phone() : form.recipient();
}

void HandBack::setRecipient(const QString& text) {
    if (PickTarget* shown = shownTarget())
        shown->setPhone(text);
    else
        form.setRecipient(text);
}

void HandBack::account(Operator account, const QString& userName, const QString& password) {
    // The scheduler's account box takes only the user name; the password is not passed there.
    if (PickTarget* shown = shownTarget())
        shown->setAccount(userName);
    else if (account == Operator::MyX)
        accounts.setMyX(userName, password);
    else
        accounts.setZapp(userName, password);
}
