/*
 * Builds the program's core from shared parts (options, status line, trace, form, accounts,
 * password codec, device road) and hands references to them to the send funnel, the program shell
 * and the features. The core answers the shell's start and exit steps and the funnel's requests,
 * mostly by forwarding to one feature. Construction order matters: zapp before the funnel, the
 * funnel before the shell, and the features last, since several call back into the shell. At start
 * readSettings parses the settings file once and keeps it for takeSettingsReadAtStart; at exit
 * saveAll runs the writes in a fixed order.
 */
#include "app/CorvexCore.h"

#include "app/ShellWindow.h"
#include "common/UserPrompt.h"
#include "compose/EditorFeature.h"
#include "compose/TextTransforms.h"
#include "contacts/ContactsFeature.h"
#include "contacts/PhoneBook.h"
#include "contacts/UserSection.h"
#include "delivery/DeliveryLogFeature.h"
#include "delivery/PortalBrowser.h"
#include "online/OnlineFeature.h"
#include "online/SelfUpdate.h"
#include "rates/ExchangeRates.h"
#include "rates/RatesFeature.h"
#include "scheduler/SchedulerFeature.h"
#include "settings/IniDocument.h"
#include "settings/OptionKey.h"
#include "settings/SettingsStore.h"
#include "settings/StoredFeature.h"
#include "transfer/SettingsImport.h"
#include "transfer/TransferFeature.h"
#include "tvguide/TvGuideFeature.h"
#include "weather/WeatherFeature.h"

// Members are initialized in their declared order, so options exists before zapp; the zapp site is
// read through the lambda on each call, so a changed option needs no new session.
CorvexCore::CorvexCore(UserPrompt& shownPrompt, Clock& clock, const QStringList& parameters)
    : programPrompt(shownPrompt)
    , prompt(programPrompt)
    , clock(clock)
    , device(clock)
    , zapp(std::make_unique<ZappSession>(
          ZappSession::Services{clock, status, trace, [this] { return options.text("zappsite"); },
                                [](QString& error) { return PortalBrowser::open(error); }})) {
    // Built in the body because it needs *zapp; the cast passes the core through its private
    // SendFunnel::Program base, which only the class itself can reach.
    funnel = std::make_unique<SendFunnel>(
        SendFunnel::Services{form, options, prompt, status, trace, clock, device, *zapp},
        static_cast<SendFunnel::Program&>(*this));
    // The shell parses the parameters in its own constructor and calls back into this core through
    // the Steps base for each start and exit step.
    shell = std::make_unique<ProgramShell>(
        ProgramShell::Services{options, form, *funnel, status, trace, programPrompt, clock},
        parameters, static_cast<ProgramShell::Steps&>(*this));
    // status is the context object, so the connection ends with the status line.
    QObject::connect(&options, &Options::changed, &status,
                     [this](const QString& key, const QVariant&) {
                         if (key == OptionKey("radiogroup1").name())
                             status.setLanguage(interfaceLanguage(options));
                         else if (key == OptionKey("enhsec").name())
                             codec.setEnhancedSecurity(options.flag("enhsec"));
                     });
    // Features come after the shell: the selectOperator and append-file lambdas they receive call
    // shell when used.
    makeFeatures();
    connectFeatures();
    // A settings file kept aside before its first rewrite is worth a line in the trace.
    IniDocument::setTrace([this](const QString& line) { trace.add(line); });
}

CorvexCore::~CorvexCore() {
    // The trace hook captures this; it is cleared first so that nothing written to an IniDocument
    // during teardown reaches a trace being destroyed.
    IniDocument::setTrace({});
    // Features go first, the last made first: later ones hold on to earlier ones.
    online.reset();
    weather.reset();
    transfer.reset();
    rates.reset();
    tvGuide.reset();
    scheduler.reset();
    editor.reset();
    contacts.reset();
    deliveryLog.reset();
}

void CorvexCore::makeFeatures() {
    const auto selectOperator = [this](Operator choice) {
        shell->selectOperator(static_cast<int>(choice));
    };
    // The order follows the references passed: tvGuide needs deliveryLog's tray and the scheduler,
    // while the scheduler and transfer need contacts.
    deliveryLog = std::make_unique<DeliveryLogFeature>(
        DeliveryLogFeature::Services{options, prompt, clock, status, trace, device});
    contacts = std::make_unique<ContactsFeature>(
        ContactsFeature::Services{options, prompt, clock, form, accounts, codec, selectOperator});
    editor = std::make_unique<EditorFeature>(EditorFeature::Services{form, options, accounts});
    scheduler = std::make_unique<SchedulerFeature>(SchedulerFeature::Services{
        clock, options, prompt, status, trace, form, device, *funnel, *contacts, selectOperator,
        [this](const QString& path) { return shell->AppendFileToMessage(path); }});
    tvGuide = std::make_unique<TvGuideFeature>(
        TvGuideFeature::Services{clock, status, options, prompt, deliveryLog->tray(), *scheduler});
    rates = std::make_unique<RatesFeature>(RatesFeature::Services{clock, status, options, prompt});
    // Transfer gets SaveSection, which writes the general settings without any feature sections,
    // and a way to reapply the window state.
    transfer = std::make_unique<TransferFeature>(TransferFeature::Services{
        options, codec, prompt, trace, *contacts, [this] { return SaveSection(); },
        [this] { applyWindowState(); }});
    weather = std::make_unique<WeatherFeature>(WeatherFeature::Services{status, options});
    // The online feature ends the program through the shell's exit button path, which asks for
    // confirmation when checkbox12 is set.
    online = std::make_unique<OnlineFeature>(
        OnlineFeature::Services{options, status, prompt, clock, [this] { shell->Button2Click(); }});
    // Read at start and written with the settings, in this order.
    storedFeatures = {contacts.get(), scheduler.get()};
}

void CorvexCore::connectFeatures() {
    Scheduler& schedule = scheduler->schedule();
    // Asked once the start is over and its window is up, not inside a start-up step.
    QObject::connect(shell.get(), &ProgramShell::startedUp, &schedule,
                     &Scheduler::askAboutPossiblySent, Qt::QueuedConnection);
    QObject::connect(shell.get(), &ProgramShell::exiting, &schedule, &Scheduler::stop);
}

void CorvexCore::readSettings() {
    QString error;
    // A load error is shown, but the start goes on with whatever the returned document holds.
    IniDocument settings = IniDocument::load(SettingsStore::path(), &error);
    if (!error.isEmpty()) prompt.showError(error);
    // Everything that chooses a password key is read before any password is decoded.
    codec.setKeys(PasswordCodecKeys::fromSettings(settings));
    SettingsStore::readOptions(settings, codec, options);
    codec.setEnhancedSecurity(options.flag("enhsec"));
    UserSection::read(settings, codec, accounts);
    applyWindowState();
    for (StoredFeature* feature : storedFeatures)
        feature->readAtStart(settings);
    trace.add(QStringLiteral("all settings loaded succesfully"));
    // With checkbox2 set, the last recipient, which takeWindowState stores in edit3, is put back
    // into the form.
    if (options.flag("checkbox2")) form.setRecipient(options.text("edit3"));
    // Kept only after a clean read, so that after a failed one takeSettingsReadAtStart loads the
    // file again instead of handing out that document.
    if (error.isEmpty()) settingsReadAtStart = std::make_unique<IniDocument>(std::move(settings));
}

IniDocument CorvexCore::takeSettingsReadAtStart() {
    // Moving out of the member leaves it null, so only the first call gets the start's document;
    // each later call reads the file from disk.
    if (const std::unique_ptr<IniDocument> taken = std::move(settingsReadAtStart))
        return std::move(*taken);
    return IniDocument::load(SettingsStore::path());
}

void CorvexCore::applyWindowState() {
    if (ShellWindow* window = shell->shownWindow()) window->applyWindowState();
}

void CorvexCore::storeWindowState() {
    if (ShellWindow* window = shell->shownWindow()) window->storeWindowState();
}

void CorvexCore::takeWindowState() {
    // The next start uses these two: readSettings restores the recipient, and the shell picks the
    // operator from myzorzapp on first paint.
    storeWindowState();
    options.setValue("edit3", form.recipient());
    options.setValue("myzorzapp", form.selectedOperator() == Operator::MyX);
}

bool CorvexCore::rememberAccountsOnSave() {
    // With saveuserandpass off there is nothing to remember, and that counts as success; otherwise
    // MyX goes through rememberUser and Zapp through the contacts' SavePass.
    if (!options.flag("saveuserandpass")) return true;
    return form.selectedOperator() == Operator::MyX ? rememberUser() : contacts->SavePass();
}

bool CorvexCore::saveSettings() {
    return writeGeneralSettings(true);
}

bool CorvexCore::SaveSection() {
    return writeGeneralSettings(false);
}

bool CorvexCore::writeGeneralSettings(bool withFeatures) {
    takeWindowState();
    const bool written = SettingsStore::write(
        prompt, interfaceLanguage(options), [this, withFeatures](IniDocument& settings) {
            // The keys are written beside the options because readSettings sets the keys from the
            // file before it decodes any password.
            const bool complete = SettingsStore::SaveSection(settings, codec, options);
            codec.keys().writeTo(settings);
            if (withFeatures)
                for (StoredFeature* feature : storedFeatures)
                    feature->writeAtExit(settings);
            return complete;
        });
    // Accounts are remembered only after the file was written; either failure makes the save
    // report false and skips the trace line.
    if (!written || !rememberAccountsOnSave()) return false;
    trace.add(QStringLiteral("all settings saved succesfully"));
    return true;
}

bool CorvexCore::rememberUser() {
    return contacts->RememberThisUser();
}

bool CorvexCore::isExemptRecipient(const QString& recipient) {
    return SettingsStore::isExemptRecipient(IniDocument::load(SettingsStore::path()), recipient);
}

QString CorvexCore::formatAnsi(const QString& text) {
    return TextTransforms::FormatANSI(text);
}

QString CorvexCore::resolveName(const QString& recipient) {
    return contacts->phoneBook().resolveName(recipient);
}

QString CorvexCore::zappUser() {
    return accounts.zappUser();
}

QString CorvexCore::zappPassword() {
    return accounts.zappPassword();
}

bool CorvexCore::closeMainWindow() {
    return shell->requestWindowClose();
}

bool CorvexCore::closeForCommandLine() {
    return shell->closeForCommandLine();
}

void CorvexCore::hideToTray() {
    shell->hideToTray();
}

void CorvexCore::showFromTray() {
    shell->OnMyMessage();
}

bool CorvexCore::addLogEntry(const QString& zappUser, const QString& recipientAsTyped,
                             const QString& text) {
    return deliveryLog->AddLogEntry(zappUser, recipientAsTyped, text);
}

void CorvexCore::firstShow() {
    contacts->rebuildCompletion();
    tvGuide->firstShow();
}

void CorvexCore::loadExchangeTable() {
    rates->rates().loadToday();
}

void CorvexCore::startTvGuide() {
    tvGuide->firstPaint();
}

// FormPaint calls this last, so it is the step that takes the document readSettings kept.
void CorvexCore::loadSignature() {
    contacts->loadSignature(takeSettingsReadAtStart());
}

void CorvexCore::checkForUpdates() {
    online->update().Button24Click();
}

void CorvexCore::openSettingsImport() {
    transfer->importer().open();
}

bool CorvexCore::temporaryImportInForce() {
    return transfer->importer().temporaryImportInForce();
}

bool CorvexCore::saveAll(SaveRun run) {
    // The settings keep the selected TV channel.
    tvGuide->keepSelectedChannel();
    // The exit writes, in their order: the settings with every feature's sections first,
    // then the files that name what the settings hold.
    const std::function<bool()> exitWrites[] = {
        [this] { return saveSettings(); },
        [this] { return tvGuide->saveChannelLists(); },
        [this] { return rates->rates().saveAtExit(); },
    };
    bool allWritten = true;
    for (const std::function<bool()>& write : exitWrites) {
        // write() is called before the &&, so with EveryFile each write still runs after a
        // refusal. Example: the settings refused, the channel lists and rates written. EveryFile
        // runs all three and returns false; StopAtFirstRefusal returns false after the settings
        // and skips the other two.
        allWritten = write() && allWritten;
        if (!allWritten && run == SaveRun::StopAtFirstRefusal) return false;
    }
    return allWritten;
}

bool CorvexCore::updateWaiting() {
    return online->update().updateWaiting();
}

void CorvexCore::launchUpdate() {
    online->update().launchUpdate();
}
