#pragma once

#include "contacts/AccountManager.h"
#include "contacts/HandBack.h"
#include "contacts/RecipientCompletion.h"
#include "contacts/StoredList.h"
#include "settings/StoredFeature.h"

#include "common/Clock.h"

#include <QObject>
#include <functional>
#include <memory>

class AutoText;
class CurrentAccounts;
class MessageForm;
class Options;
class PasswordCodec;
class PhoneBook;
class PickTarget;
class UserPrompt;
enum class Operator;

// Account lists, the phone book and AutoText, and the main window's commands on them: the
// current accounts, stepping with the up-down controls and the mouse wheel, the recipient
// box's completion, and the phone-book look-up of a name at send time.
class ContactsFeature : public QObject, public StoredFeature {
    Q_OBJECT
public:
    // At most one wheel step in this time.
    static constexpr int wheelGuardMs = 200;

    struct Services {
        Options& options;
        UserPrompt& prompt;
        Clock& clock;
        MessageForm& form;
        CurrentAccounts& accounts;
        PasswordCodec& codec;
        // The operator choice of the Messages tab, with its coloured bars.
        std::function<void(Operator)> selectOperator;
    };

    explicit ContactsFeature(const Services& services);
    ~ContactsFeature() override;

    AccountManager& myxManager() { return *myx; }   // `TForm2`
    AccountManager& zappManager() { return *zapp; } // `TForm3`
    AccountManager& manager(Operator account);
    PhoneBook& phoneBook() { return *book; }   // `TForm9`
    AutoText& autoText() { return *snippets; } // `TForm8`
    const RecipientCompletion& completion() const { return completionList; }

    // For the scheduler dialog: it registers its boxes once; while it is shown the phone
    // book and the account managers fill them, and AutoText's "Paste to Sch" fills its
    // message box once the scheduler has opened AutoText (openAutoTextForScheduler).
    void setPickTarget(PickTarget* target) { hand.setTarget(target); }
    void openPhoneBook();
    void openMyxManager();
    void openAutoTextForScheduler();
    // The account of that exact name (the last, when several have it) becomes the current
    // account of the operator; false, and nothing changed, when there is none.
    bool findAccount(Operator account, const QString& name);

    // The main window's commands.
    // "Remember this User" (`Button25`): selects MyX and, unless imported settings are in
    // force, stores the current accounts.
    bool RememberThisUser();
    bool RememberUserAndPass(); // `Button11`
    // `SavePass`: stores the current accounts with the operator as selected; false, after
    // telling the user, when the system refused the write.
    bool SavePass();
    // At the first show: the recipient box's completion from the phone book.
    void rebuildCompletion();
    // The signature of the current MyX user, from the settings as the start read them.
    void loadSignature(const IniDocument& settings);
    // `ShowAccount`: the current user of the selected operator, shown in `Edit12`.
    QString ShowAccount() const;
    void UpDown1Click(Arrow arrow);
    // The mouse wheel over the main window whose notebook shows the page at pageIndex.
    void MouseWheel(int pageIndex, StepDirection direction);

    // Settings import: call after the import state of the password codec was set; the
    // lists' commands follow it ("Add", "Remove"... off, nothing saved).
    bool importedSettingsInForce() const;
    void applyImportedSettingsState();
    void LoadAccounts(const IniDocument& imported);
    void LoadNumbers(const IniDocument& imported);

    // StoredFeature: the lists are read at start; each is written by its own Save.
    void readAtStart(const IniDocument& settings) override;
    void writeAtExit(IniDocument&) override {}

Q_SIGNALS:
    void shownAccountChanged(const QString& userName);
    void importedSettingsChanged(bool inForce);

private:
    AccountManager::Services accountServices();

    Services services;
    HandBack hand;
    std::unique_ptr<AccountManager> myx;
    std::unique_ptr<AccountManager> zapp;
    std::unique_ptr<PhoneBook> book;
    std::unique_ptr<AutoText> snippets;
    RecipientCompletion completionList;
    TimerHandle wheelGuard;
};
