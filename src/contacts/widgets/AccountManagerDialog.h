/*
 * Declares the dialog over an AccountManager. It holds boxes for a user name, a password and a
 * signature, a list of names and four push buttons, with private steps that build the widgets,
 * connect them to the manager and show its entries, selection, boxes and buttons. Escape and the
 * close box use the ContactsDialog hooks, and an event filter is declared as well.
 */
#pragma once

#include "contacts/widgets/ContactsDialog.h"

class AccountManager;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

// The account managers: `TForm2` (MyX) and `TForm3` (Zapp). Shows an AccountManager and
// forwards the user's actions to it.
class AccountManagerDialog : public ContactsDialog {
    Q_OBJECT
public:
    AccountManagerDialog(AccountManager& manager, const Options& options, QWidget* parent);

    QListWidget* list() const { return names; }
    QPushButton* addButton() const { return add; }
    QPushButton* removeButton() const { return remove; }
    QPushButton* addNewButton() const { return addNew; }
    QPushButton* saveButton() const { return save; }

protected:
    void escapePressed() override;
    void closeBoxPressed() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void connectManager();
    void showEntries();
    void showSelection();
    void showBoxes();
    void showButtons();

    // A reference, so the manager must outlive the dialog.
    AccountManager& manager;
    QLineEdit* userName = nullptr;
    QLineEdit* password = nullptr;
    QPlainTextEdit* signature = nullptr;
    QListWidget* names = nullptr;
    QPushButton* add = nullptr;
    QPushButton* remove = nullptr;
    QPushButton* addNew = nullptr;
    QPushButton* save = nullptr;
    int pressedRow = -1;
};
