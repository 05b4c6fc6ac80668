/*
 * Declares the AutoText dialog: a ContactsDialog holding pointers to its name box, text box, list
 * and six buttons, all set in build. It also holds a reference to the AutoText model, whose state
 * it shows and to which it forwards every click, edit, Escape and close-box press.
 */
#pragma once

#include "contacts/ContactsDialog.h"

class AutoText;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

// AutoText `TForm8`. Shows an AutoText list and forwards the user's actions to it.
class AutoTextDialog : public ContactsDialog {
    Q_OBJECT
public:
    AutoTextDialog(AutoText& snippets, const Options& options, QWidget* parent);

    QListWidget* list() const { return entries; }

protected:
    void escapePressed() override;
    void closeBoxPressed() override;

private:
    void build();
    void connectSnippets();
    void showEntries();
    void showBoxes();
    void showButtons();

    // Held by reference, so the model must outlive the dialog.
    AutoText& snippets;
    QLineEdit* name = nullptr;
    QPlainTextEdit* text = nullptr;
    QListWidget* entries = nullptr;
    QPushButton* add = nullptr;
    QPushButton* remove = nullptr;
    QPushButton* newEntry = nullptr;
    QPushButton* paste = nullptr;
    QPushButton* save = nullptr;
    QPushButton* pasteToScheduler = nullptr;
};
