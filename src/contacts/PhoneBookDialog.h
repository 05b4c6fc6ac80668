/*
 * Declares the phone book window: it refers to the PhoneBook it shows and holds the widgets
 * build() creates, which stay null until the constructor has run build(). list() hands out the
 * list widget itself.
 */
#pragma once

#include "contacts/ContactsDialog.h"

class PhoneBook;
class QLineEdit;
class QListWidget;
class QPushButton;

// The phone book `TForm9`. Shows a PhoneBook and forwards the user's actions to it.
class PhoneBookDialog : public ContactsDialog {
    Q_OBJECT
public:
    PhoneBookDialog(PhoneBook& book, const Options& options, QWidget* parent);

    QListWidget* list() const { return entries; }

protected:
    void escapePressed() override;
    void closeBoxPressed() override;

private:
    void build();
    void connectBook();
    void chooseCsvFile();
    void takeSelection();
    void showEntries();
    void showSelection();
    void showBoxes();
    void showButtons();

    // Only a reference, so the book must outlive the dialog and its connections.
    PhoneBook& book;
    QLineEdit* name = nullptr;
    QLineEdit* phone = nullptr;
    QListWidget* entries = nullptr;
    QPushButton* add = nullptr;
    QPushButton* remove = nullptr;
    QPushButton* addNew = nullptr;
    QPushButton* sort = nullptr;
    QPushButton* addToPhone = nullptr;
    QPushButton* saveAndExit = nullptr;
    QPushButton* close = nullptr;
    QPushButton* import = nullptr;
    QPushButton* help = nullptr;
};
