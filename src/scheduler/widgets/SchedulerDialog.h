#pragma once

#include "contacts/widgets/ContactsDialog.h"

class ContactsFeature;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;
class TaskEditor;

// The scheduler dialog `TForm10`. Shows a TaskEditor and forwards the user's actions to it.
// It stays modeless like the contacts dialogs it opens, so their picks can reach it.
class SchedulerDialog : public ContactsDialog {
    Q_OBJECT
public:
    SchedulerDialog(TaskEditor& editor, ContactsFeature& contacts, const Options& options,
                    QWidget* parent);

    // Shows the dialog over the main window, its store button named for the task at hand.
    void presentForEditor();

protected:
    void escapePressed() override;
    void closeBoxPressed() override;

private:
    void build();
    void connectEditor(ContactsFeature& contacts);
    void chooseMessageFile();
    void showBoxes();
    void showAvailability();
    void showStoreCaption();

    TaskEditor& editor;
    const Options& settings;
    QGroupBox* steps[4] = {};
    QDateEdit* date = nullptr;
    QTimeEdit* time = nullptr;
    QLineEdit* phone = nullptr;
    QPushButton* phoneBook = nullptr;
    QLineEdit* account = nullptr;
    QPushButton* accounts = nullptr;
    QPlainTextEdit* message = nullptr;
    QPushButton* browse = nullptr;
    QPushButton* autoText = nullptr;
    QPushButton* store = nullptr;
    QPushButton* close = nullptr;
    QRadioButton* operators[2] = {};
};
