/*
 * Stores each operator's current user and password and the MyX signature. Listeners are signalled
 * only when a value actually changes, so repeating the same values emits nothing.
 */
#include "contacts/CurrentAccounts.h"

void CurrentAccounts::update(Account& account, const Account& value) {
    // User and password are compared together; one changed field is enough to store both and emit
    // changed.
    if (account == value) return;
    account = value;
    Q_EMIT changed();
}

void CurrentAccounts::setMyX(const QString& user, const QString& password) {
    update(myx, {user, password});
}

void CurrentAccounts::setZapp(const QString& user, const QString& password) {
    update(zapp, {user, password});
}

void CurrentAccounts::setSignature(const QString& signature) {
    if (currentSignature == signature) return;
    currentSignature = signature;
    Q_EMIT signatureChanged(signature);
}
