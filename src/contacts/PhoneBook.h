#pragma once

#include "contacts/EditableList.h"
#include "contacts/StoredList.h"

class HandBack;
class IniDocument;
class MessageForm;
class Options;

// The phone book `TForm9`: entries "name | phone" in a multi-select list with a caret (the
// entry with the keyboard focus), edited through the "Name" and "Phone" boxes and stored in
// section "Phonebook". It feeds the recipient box, or the scheduler's phone box while that
// dialog is shown.
class PhoneBook : public EditableList {
    Q_OBJECT
public:
    static inline const QString section = QStringLiteral("Phonebook");
    static inline const QString placeholder = QStringLiteral("Name | Phone Number");
    enum class Box { Name, Phone };

    PhoneBook(Options& options, UserPrompt& prompt, HandBack& handBack, MessageForm& form,
              QObject* parent = nullptr);

    // The list as stored, read when the program starts.
    void load(const IniDocument& settings);
    // The phone book of an imported settings file replaces the list.
    void LoadNumbers(const IniDocument& imported);
    // While imported settings are in force nothing may change or save the phone book.
    void setImportedSettingsInForce(bool inForce);
    bool importedSettingsInForce() const { return imported; }
    // "Add New Entry", "Sort", "Add To Phone No." and "Save and Exit".
    bool listCommandsEnabled() const { return !imported; }

    QList<int> selectedRows() const { return selection; }
    int caret() const { return caretRow; }
    // The selection as the user left it in the list.
    void setSelection(QList<int> rows, int caret);

    // The dialog's commands.
    void Select();
    void DoubleClick();
    void AddNewEntry();
    void Sort();
    void AddToPhoneNo();
    void SaveAndExit();
    // "Close", Escape, the close box, and every other way the dialog closes.
    void Close();
    void Import(const QString& csvPath);
    // The entries of an address-book export (CSV), as Import adds them.
    static QStringList entriesFromCsv(QByteArrayView file);
    void Help();

    // The main window's commands on the recipient box.
    void open() { Q_EMIT showRequested(); }
    void openFor(const QString& recipient); // the "Phonebook" link
    void AddEdit(const QString& recipient); // "Add/Edit" beside the box
    void UpDown2Click(Arrow arrow);
    void wheelStep(StepDirection direction);
    // At send time: a recipient that is a name becomes that entry's phone.
    QString resolveName(const QString& recipient) const;

Q_SIGNALS:
    void selectionChanged();
    void focusRequested(PhoneBook::Box box);

protected:
    bool mayEnableAdd() const override { return !imported; }
    void nameBoxChanged() override;
    void entryRemoved(int index) override;

private:
    int findByNameOrPhone(const QString& text, int from = 0) const;
    void selectOnly(int row);
    void clearSelection();

    Options& options;
    HandBack& handBack;
    MessageForm& form;
    QList<int> selection;
    int caretRow = -1;
    bool imported = false;
    bool wheelStepping = false;
};
