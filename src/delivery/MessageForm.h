#pragma once

#include <QObject>
#include <QString>

enum class Operator { MyX = 0, Zapp = 1 };

// What the Messages tab holds: the recipient box (`edit3`), the message box (`Memo1`), the
// operator choice, "Send And Close" and the enabled state of the send controls and Stop.
// The user, the command line and the scheduler all fill these fields and then press Send;
// the Messages page mirrors them.
class MessageForm : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    QString recipient() const { return recipientText; }
    void setRecipient(const QString& text);
    QString message() const { return messageText; }
    void setMessage(const QString& text);
    // Adds to the message box as typing would (the command line's message file, AutoText).
    void appendToMessage(const QString& text) { setMessage(messageText + text); }

    Operator selectedOperator() const { return operatorChoice; }
    void setOperator(Operator choice);

    bool sendAndClose() const { return sendAndCloseTicked; }
    void setSendAndClose(bool ticked);

    // Send, the recipient box and its "Add/Edit", the message box, "NoSpaces", "Add Sp", the
    // phone book and account buttons, the operator choice and the account fields.
    bool sendControlsEnabled() const { return sendControlsOn; }
    void setSendControlsEnabled(bool enabled);
    // Stop disables only the message box of the send controls' group on its own.
    bool messageBoxEnabled() const { return messageBoxOn; }
    void setMessageBoxEnabled(bool enabled);
    bool stopEnabled() const { return stopOn; }
    void setStopEnabled(bool enabled);

Q_SIGNALS:
    void recipientChanged(const QString& text);
    void messageChanged(const QString& text);
    void operatorChanged(Operator choice);
    void sendAndCloseChanged(bool ticked);
    void sendControlsEnabledChanged(bool enabled);
    void messageBoxEnabledChanged(bool enabled);
    void stopEnabledChanged(bool enabled);

private:
    QString recipientText;
    QString messageText;
    Operator operatorChoice = Operator::MyX;
    bool sendAndCloseTicked = false;
    bool sendControlsOn = true;
    bool messageBoxOn = true;
    bool stopOn = false;
};
