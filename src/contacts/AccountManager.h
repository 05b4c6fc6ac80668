#pragma once

#include "common/TextPair.h"
#include "contacts/StoredList.h"
#include "settings/PasswordCodec.h"

#include <QObject>
#include <functional>

class CurrentAccounts;
class HandBack;
class IniDocument;
class Options;
class UserPrompt;
enum class Operator;

// An account manager: the MyX one `TForm2` or the Zapp one `TForm3`. A list of accounts
// (user name and password part) stored in section "Myx" or "Zapp", edited through the
// "Username" and "Password" boxes (and, for MyX, the "Signature" box). Selecting an account
// makes it the current account of its operator, or fills the scheduler's account box while
// that dialog is shown.
//
// Name and password part are held apart, so a plain Zapp password may hold "|"; the stored
// line is name + " | " + the encoded password part, split at its last "|".
class AccountManager : public QObject {
    Q_OBJECT
public:
    // Where the two managers differ.
    struct Rules {
        const char* section;
        PasswordCodec::StoredField field;
        bool encodeOnAdd;        // MyX holds encoded passwords; Zapp plain ones, encoded on Save
        bool signature;          // the "Signature" box and its key in the section
        bool addRemembersUser;   // "Add" selects the entry again and performs "Remember this User"
        bool closeRemembersUser; // closing in any way performs "Remember this User"
        bool dragToReorder;
        bool closeButton;
        bool escapeSaves;      // else Escape closes
        bool lockedByImport;   // "Add", "Remove", "Add New Entry", "Save" off after an import
        StepDirection upArrow; // direction of the up arrow of `UpDown1`
    };
    static const Rules& rulesFor(Operator account);

    struct Services {
        CurrentAccounts& accounts;
        PasswordCodec& codec;
        Options& options;
        UserPrompt& prompt;
        // "Remember this User" of the main window.
        std::function<bool()> rememberUser;
    };

    AccountManager(Operator account, const Services& services, HandBack& handBack,
                   QObject* parent = nullptr);

    Operator account() const { return kind; }
    const Rules& rules() const { return rulesFor(kind); }

    QList<StoredList::Entry> entries() const { return accounts; }
    QStringList names() const;
    int count() const { return int(accounts.size()); }
    int selected() const { return selectedRow; }
    bool isEditing() const { return editing; }
    int editIndex() const { return edited; }

    QString userNameBox() const { return userName; }
    QString passwordBox() const { return password; }
    QString signatureBox() const { return signature; }
    // A change of the user name or password box enables "Add" once both hold text; only
    // "Add" disables it.
    void setUserNameBox(const QString& text);
    void setPasswordBox(const QString& text);
    void setSignatureBox(const QString& text);

    bool addEnabled() const { return addOn; }
    bool removeEnabled() const { return removeOn; }
    bool addNewEnabled() const { return !locked(); }
    bool saveEnabled() const { return !locked(); }

    // The list as stored, read when the program starts.
    void load(const IniDocument& settings);
    // MyX: the accounts of an imported settings file replace the list.
    void LoadAccounts(const IniDocument& imported);
    void setImportedSettingsInForce(bool inForce);

    // The dialog's commands.
    void open() { Q_EMIT showRequested(); }
    void Select(int row);
    void DoubleClick(int row);
    void Add();
    void Remove();
    void AddNewEntry();
    void Save();
    // "Close", and the close box.
    void Close();
    void escapePressed();
    // Drag to reorder: the pressed entry moves to where it was released, selected there.
    void moveEntry(int from, int to);

    // Stepping without the dialog: `UpDown1` stops at the ends, the wheel wraps around.
    void UpDown1Click(Arrow arrow);
    void wheelStep(StepDirection direction);

    // For the scheduler: the account of that exact name (the last one, when several have it)
    // becomes the current account of the operator. False, and nothing changed, when none.
    bool findAccount(const QString& name);

    // The signature of a MyX user, from section "Myx" (empty for a name that cannot be a key).
    static QString signatureOf(const IniDocument& settings, const QString& name);
    // Whether a MyX user name can be the key of its signature without touching the list's
    // own keys or the file's syntax.
    static bool isUsableSignatureKey(const QString& name);
    static TextPair unusableNameText(const QString& name);

Q_SIGNALS:
    void entriesChanged();
    void selectionChanged();
    void boxesChanged();
    void buttonsChanged();
    void showRequested();
    void hideRequested();

private:
    bool locked() const { return imported && rules().lockedByImport; }
    QString section() const { return QString::fromLatin1(rules().section); }
    void readList(const IniDocument& settings);
    void boxChanged();
    void setSelected(int row);
    void setAddEnabled(bool on);
    void setRemoveEnabled(bool on);
    std::optional<QString> passwordPartToAdd();
    void writeSignature(const QString& name);
    void showText(const TextPair& text);

    Operator kind;
    Services services;
    HandBack& handBack;
    QList<StoredList::Entry> accounts;
    int selectedRow = -1;
    bool editing = false;
    int edited = -1;
    QString userName;
    QString password;
    QString signature;
    bool addOn = false;
    bool removeOn = false;
    bool imported = false;
};
