#pragma once

#include "contacts/PhoneBook.h"
#include "contacts/widgets/EditableListDialog.h"

// The phone book `TForm9`. Shows a PhoneBook and forwards the user's actions to it.
class PhoneBookDialog : public EditableListDialog {
    Q_OBJECT
public:
    PhoneBookDialog(PhoneBook& book, const Options& options, QWidget* parent);

    // Puts the focus in the box the phone book asks for.
    void focusBox(PhoneBook::Box box);

protected:
    void escapePressed() override;
    void closeBoxPressed() override;
    void showSelection() override;
    void showButtons() override;

private:
    void chooseCsvFile();
    void takeSelection();

    PhoneBook& book;
    QList<QPushButton*> listCommands; // off while imported settings are in force
};
