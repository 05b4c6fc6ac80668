/*
 * Owns the two account managers, the phone book and AutoText. They share one HandBack, so a pick
 * goes to the scheduler's boxes while that dialog is shown and to the main form otherwise.
 * Main-window commands are routed to the manager of the selected operator or of the current
 * notebook page. The password codec's import state is passed on to the lists. A change of the
 * current accounts or of the operator re-emits the user name to show.
 */
#include "contacts/ContactsFeature.h"

#include "contacts/AccountManager.h"
#include "contacts/AutoText.h"
#include "contacts/CurrentAccounts.h"
#include "contacts/PhoneBook.h"
#include "contacts/UserSection.h"
#include "delivery/MessageForm.h"
#include "settings/IniDocument.h"
#include "settings/Options.h"
#include "settings/PasswordCodec.h"
#include "settings/SettingsStore.h"

namespace {

// What the mouse wheel steps on each page of the main notebook.
enum class WheelTarget { None, PhoneBook, MyxAccounts, ZappAccounts };
// Indexed by notebook page: page 0 steps the phone book, page 1 the MyX accounts, page 2 the Zapp
// accounts.
constexpr WheelTarget wheelTargets[] = {WheelTarget::PhoneBook, WheelTarget::MyxAccounts,
                                        WheelTarget::ZappAccounts};

WheelTarget wheelTargetOf(int pageIndex) {
    // Any other index, negative ones included, gives None, so the wheel steps nothing on page 3 or
    // beyond.
    return pageIndex >= 0 && pageIndex < int(std::size(wheelTargets)) ? wheelTargets[pageIndex]
                                                                      : WheelTarget::None;
}

} // namespace

ContactsFeature::ContactsFeature(const Services& services)
    : services(services)
    , hand(services.form, services.accounts)
    , myx(std::make_unique<AccountManager>(Operator::MyX, accountServices(), hand))
    , zapp(std::make_unique<AccountManager>(Operator::Zapp, accountServices(), hand))
    , book(std::make_unique<PhoneBook>(services.options, services.prompt, hand, services.form))
    , snippets(std::make_unique<AutoText>(services.options, services.prompt, hand, services.form)) {
    // Both a change of the current accounts and a change of the operator can alter what
    // ShowAccount returns, so either one re-emits it.
    const auto showAccount = [this] { Q_EMIT shownAccountChanged(ShowAccount()); };
    connect(&services.accounts, &CurrentAccounts::changed, this, showAccount);
    connect(&services.form, &MessageForm::operatorChanged, this, showAccount);
}

ContactsFeature::~ContactsFeature() = default;

AccountManager::Services ContactsFeature::accountServices() {
    // The callback captures this, the object that owns both managers, so it cannot outlive its
    // target.
    return {services.accounts, services.codec, services.options, services.prompt,
            [this] { return RememberThisUser(); }};
}

void ContactsFeature::rebuildCompletion() {
    completionList.rebuild(book->entries());
}

void ContactsFeature::loadSignature(const IniDocument& settings) {
    services.accounts.setSignature(
        AccountManager::signatureOf(settings, services.accounts.myxUser()));
}

void ContactsFeature::readAtStart(const IniDocument& settings) {
    myx->load(settings);
    zapp->load(settings);
    book->load(settings);
    snippets->load(settings);
}

AccountManager& ContactsFeature::manager(Operator account) {
    // Any operator other than MyX gets the Zapp manager.
    return account == Operator::MyX ? *myx : *zapp;
}

void ContactsFeature::openPhoneBook() {
    book->open();
}

void ContactsFeature::openMyxManager() {
    myx->open();
}

void ContactsFeature::openAutoTextForScheduler() {
    snippets->openForScheduler();
}

bool ContactsFeature::findAccount(Operator account, const QString& name) {
    return manager(account).findAccount(name);
}

bool ContactsFeature::RememberThisUser() {
    services.selectOperator(Operator::MyX);
    // With imported settings in force, MyX is still selected but nothing is written, and the
    // result is true.
    return services.codec.importedSettingsInForce() || SavePass();
}

bool ContactsFeature::RememberUserAndPass() {
    services.selectOperator(Operator::Zapp);
    return SavePass();
}

bool ContactsFeature::SavePass() {
    return SettingsStore::write(
        services.prompt, interfaceLanguage(services.options), [this](IniDocument& settings) {
            return UserSection::SavePass(settings, services.codec, services.accounts,
                                         services.form.selectedOperator());
        });
}

QString ContactsFeature::ShowAccount() const {
    return services.form.selectedOperator() == Operator::MyX ? services.accounts.myxUser()
                                                             : services.accounts.zappUser();
}

void ContactsFeature::UpDown1Click(Arrow arrow) {
    manager(services.form.selectedOperator()).UpDown1Click(arrow);
}

void ContactsFeature::MouseWheel(int pageIndex, StepDirection direction) {
    // No wheel stepping while the send controls are disabled.
    if (!services.form.sendControlsEnabled()) return;
    if (wheelGuard && wheelGuard->isActive()) return;
    // A running guard drops the step; otherwise a new do-nothing 200 ms timer starts before
    // stepping. Two notches 50 ms apart therefore give one step.
    wheelGuard = services.clock.after(wheelGuardMs, [] {});
    switch (wheelTargetOf(pageIndex)) {
    case WheelTarget::PhoneBook:
        book->wheelStep(direction);
        break;
    case WheelTarget::MyxAccounts:
        myx->wheelStep(direction);
        break;
    case WheelTarget::ZappAccounts:
        zapp->wheelStep(direction);
        break;
    case WheelTarget::None:
        break;
    }
}

bool ContactsFeature::importedSettingsInForce() const {
    return services.codec.importedSettingsInForce();
}

void ContactsFeature::applyImportedSettingsState() {
    const bool inForce = importedSettingsInForce();
    myx->setImportedSettingsInForce(inForce);
    zapp->setImportedSettingsInForce(inForce);
    book->setImportedSettingsInForce(inForce);
    // Emitted after the three lists have taken the state; AutoText is not told of it.
    Q_EMIT importedSettingsChanged(inForce);
}

void ContactsFeature::LoadAccounts(const IniDocument& imported) {
    // Only the MyX list takes accounts from an imported file.
    myx->LoadAccounts(imported);
}

void ContactsFeature::LoadNumbers(const IniDocument& imported) {
    book->LoadNumbers(imported);
}
