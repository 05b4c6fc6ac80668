#pragma once

#include <QWidget>

class MessageForm;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The Messages tab: recipient box, message box and the send buttons. It mirrors the
// MessageForm and forwards the user's presses.
class MessagesPage : public QWidget {
    Q_OBJECT
public:
    explicit MessagesPage(MessageForm& form, QWidget* parent = nullptr);

    QLineEdit* recipientBox() const { return recipient; }
    QPlainTextEdit* messageBox() const { return message; }

Q_SIGNALS:
    void sendPressed();
    // Send pressed with Shift held: schedule the message instead of sending it.
    void scheduleSendPressed();
    void stopPressed();
    void exitPressed();

private:
    void bindForm(MessageForm& form);

    QLineEdit* recipient = nullptr;
    QPlainTextEdit* message = nullptr;
    QPushButton* send = nullptr;
    QPushButton* stop = nullptr;
    QPushButton* exit = nullptr;
    QCheckBox* sendAndClose = nullptr;
};
