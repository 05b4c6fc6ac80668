#pragma once

#include <QObject>
#include <QString>

// The current accounts of the two operators: the MyX user name and encoded password
// (`Edit1`, `Edit2`) and the Zapp user name and password (`Edit5`, `Edit6`).
class CurrentAccounts : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    QString myxUser() const { return myx.user; }
    QString myxPassword() const { return myx.password; }
    QString zappUser() const { return zapp.user; }
    QString zappPassword() const { return zapp.password; }
    void setMyX(const QString& user, const QString& password);
    void setZapp(const QString& user, const QString& password);

    // The signature of the current MyX account, appended to messages by the editor.
    QString signature() const { return currentSignature; }
    void setSignature(const QString& signature);

Q_SIGNALS:
    void changed();
    void signatureChanged(const QString& signature);

private:
    struct Account {
        QString user;
        QString password;
        bool operator==(const Account&) const = default;
    };
    void update(Account& account, const Account& value);

    Account myx;
    Account zapp;
    QString currentSignature;
};
