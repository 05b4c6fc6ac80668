#pragma once

#include "contacts/widgets/ContactsDialog.h"

class EditableList;

// A dialog over an EditableList (the phone book, AutoText): the name box "Edit1", the value
// box ("Edit2", or "Memo1" for a text of several lines), the list "ListBox1", "Add"
// ("Button1") and "Remove" ("Button2"), bound to the list's logic.
class EditableListDialog : public ContactsDialog {
    Q_OBJECT
public:
    QListWidget* list() const { return entries; }

protected:
    enum class ValueBox { Line, Text };

    EditableListDialog(EditableList& model, ValueBox valueBox, const char* objectName,
                       const Options& options, std::span<const ControlText> captions,
                       QWidget* parent);

    // Lays out the boxes, the list and the rows of the dialog's buttons, and shows the list.
    void finish(std::initializer_list<std::initializer_list<QPushButton*>> buttonRows);

    virtual void showSelection() = 0;
    virtual void showButtons();

    QLineEdit* name = nullptr;
    QListWidget* entries = nullptr;
    QPushButton* add = nullptr;
    QPushButton* remove = nullptr;

private:
    void showEntries();
    void showBoxes();

    EditableList& model;
    QLineEdit* valueLine = nullptr;
    QPlainTextEdit* valueText = nullptr;
};
