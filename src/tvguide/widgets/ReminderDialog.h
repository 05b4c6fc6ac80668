#pragma once

#include "common/TextPair.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class ReminderForm;

// "Notification": a show's reminder settings, opened by a double-click on a show of the day
// listing. Not modal, so the guide stays usable while it is open.
class ReminderDialog : public QDialog {
    Q_OBJECT
public:
    ReminderDialog(ReminderForm& form, std::function<Language()> language,
                   QWidget* parent = nullptr);

    // Fills the boxes from the reminder and shows the dialog, as the reminder asks.
    void present();

    // Browse asks the user for a program; tests answer instead of a file chooser.
    std::function<QString()> chooseProgram;

protected:
    // The captions follow the language of the moment the dialog opens.
    void showEvent(QShowEvent* event) override;

private:
    void setCaptions();
    void fill();
    void takeBoxes();
    void Button1Click();

    ReminderForm& form;
    std::function<Language()> language;
    QGroupBox* general;
    QGroupBox* methods;
    QCheckBox* remind;
    QLabel* messageLabel;
    QLineEdit* message;
    QLabel* timeLabel;
    QLineEdit* time;
    QRadioButton* window;
    QRadioButton* balloon;
    QLabel* programLabel;
    QLineEdit* program;
    QPushButton* browse;
    QLabel* parametersLabel;
    QLineEdit* parameters;
    QCheckBox* sms;
    QPushButton* ok;
    QPushButton* cancel;
};

using TForm20 = ReminderDialog;
