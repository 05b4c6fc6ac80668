#include "contacts/ContactsFeature.h"

#include "app/CorvexCore.h"
#include "contacts/AccountManager.h"
#include "contacts/AutoText.h"
#include "contacts/PhoneBook.h"
#include "settings/IniDocument.h"
#include "settings/SettingsStore.h"

namespace {

// What the mouse wheel steps on each page of the main notebook.
enum class WheelTarget { None, PhoneBook, MyxAccounts, ZappAccounts };
constexpr WheelTarget wheelTargets[] = {WheelTarget::PhoneBook, WheelTarget::MyxAccounts,
                                        WheelTarget::ZappAccounts};

WheelTarget wheelTargetOf(int pageIndex) {
    return pageIndex >= 0 && pageIndex < int(std::size(wheelTargets)) ? wheelTargets[pageIndex]
                                                                      : WheelTarget::None;
}

} // namespace

ContactsFeature::ContactsFeature(CorvexCore& core)
    : core(core)
    , hand(core.form, core.accounts)
    , myx(std::make_unique<AccountManager>(Operator::MyX, core, hand))
    , zapp(std::make_unique<AccountManager>(Operator::Zapp, core, hand))
    , book(std::make_unique<PhoneBook>(core.options, core.prompt, hand, core.form))
    , snippets(std::make_unique<AutoText>(core.options, core.prompt, hand, core.form)) {
    core.addStoredFeature(this);
    wireHooks();
    const auto showAccount = [this] { Q_EMIT shownAccountChanged(ShowAccount()); };
    connect(&core.accounts, &CurrentAccounts::changed, this, showAccount);
    connect(&core.form, &MessageForm::operatorChanged, this, showAccount);
}

ContactsFeature::~ContactsFeature() = default;

void ContactsFeature::wireHooks() {
    core.funnel->featureHooks().resolveName = [this](const QString& recipient) {
        return book->resolveName(recipient);
    };
    ProgramShell::Hooks& shell = core.shell->featureHooks();
    shell.firstShow = [this, before = shell.firstShow] {
        before();
        completionList.rebuild(book->entries());
    };
    shell.loadSignature = [this, before = shell.loadSignature] {
        before();
        core.accounts.setSignature(
            AccountManager::signatureOf(core.takeSettingsReadAtStart(), core.accounts.myxUser()));
    };
}

void ContactsFeature::readAtStart(const IniDocument& settings) {
    myx->load(settings);
    zapp->load(settings);
    book->load(settings);
    snippets->load(settings);
}

AccountManager& ContactsFeature::manager(Operator account) {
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
    return core.rememberUser();
}

bool ContactsFeature::RememberUserAndPass() {
    core.shell->selectOperator(static_cast<int>(Operator::Zapp));
    return core.SavePass();
}

QString ContactsFeature::ShowAccount() const {
    return core.form.selectedOperator() == Operator::MyX ? core.accounts.myxUser()
                                                         : core.accounts.zappUser();
}

void ContactsFeature::UpDown1Click(Arrow arrow) {
    manager(core.form.selectedOperator()).UpDown1Click(arrow);
}

void ContactsFeature::MouseWheel(int pageIndex, StepDirection direction) {
    if (!core.form.sendControlsEnabled()) return;
    if (wheelGuard && wheelGuard->isActive()) return;
    wheelGuard = core.clock.after(wheelGuardMs, [] {});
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
    return core.codec.importedSettingsInForce();
}

void ContactsFeature::applyImportedSettingsState() {
    const bool inForce = importedSettingsInForce();
    myx->setImportedSettingsInForce(inForce);
    zapp->setImportedSettingsInForce(inForce);
    book->setImportedSettingsInForce(inForce);
    Q_EMIT importedSettingsChanged(inForce);
}

void ContactsFeature::LoadAccounts(const IniDocument& imported) {
    myx->LoadAccounts(imported);
}

void ContactsFeature::LoadNumbers(const IniDocument& imported) {
    book->LoadNumbers(imported);
}
