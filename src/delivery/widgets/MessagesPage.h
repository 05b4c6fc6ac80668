#pragma once

#include "common/widgets/ControlTextWidgets.h"

#include <QWidget>

class MessageForm;
class QBoxLayout;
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

    // The page's own captions and hints in the two languages.
    static std::span<const ControlText> languageTexts();

    QLineEdit* recipientBox() const { return recipient; }
    QPlainTextEdit* messageBox() const { return message; }

    // Rows that the features fill with their own controls, in the order shown.
    enum class Row {
        Recipient,     // "Phone No", the recipient box, then the phone book's controls
        MessageHeader, // the "Message" caption, then the editor's queue label
        Counters,      // under the message box: the editor's counters and switches
        Tools,         // under the counters: the editor's and the features' buttons
        Account,       // the current account row (hidden in the layout)
        Switches,      // "Send And Close", then the features' switches and their commands
        Buttons,       // Send, Stop and Exit at the right end
    };
    // Adds a control at the end of a row; in the Buttons row, before Send.
    void addToRow(Row row, QWidget* control);
    QWidget* accountRow() const { return accountRowWidget; }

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
    QBoxLayout* rows[7] = {};
    QWidget* accountRowWidget = nullptr;
};
