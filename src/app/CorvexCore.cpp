#include "app/CorvexCore.h"

#include "common/UserPrompt.h"
#include "compose/EditorFeature.h"
#include "contacts/ContactsFeature.h"
#include "contacts/UserSection.h"
#include "delivery/DeliveryLogFeature.h"
#include "delivery/PortalBrowser.h"
#include "online/OnlineFeature.h"
#include "rates/RatesFeature.h"
#include "scheduler/SchedulerFeature.h"
#include "settings/IniDocument.h"
#include "settings/OptionKey.h"
#include "settings/SettingsStore.h"
#include "settings/StoredFeature.h"
#include "transfer/TransferFeature.h"
#include "tvguide/TvGuideFeature.h"
#include "weather/WeatherFeature.h"

CorvexCore::CorvexCore(UserPrompt& shownPrompt, Clock& clock, const QStringList& parameters)
    : programPrompt(shownPrompt)
    , prompt(programPrompt)
    , clock(clock)
    , device(clock)
    , zapp(std::make_unique<ZappSession>(
          ZappSession::Services{clock, status, trace, [this] { return options.text("zappsite"); },
                                [](QString& error) { return PortalBrowser::open(error); }})) {
    funnel = std::make_unique<SendFunnel>(
        SendFunnel::Services{form, options, prompt, status, trace, clock, device, *zapp},
        funnelHooks());
    shell = std::make_unique<ProgramShell>(
        ProgramShell::Services{options, form, *funnel, status, trace, programPrompt, clock},
        parameters, shellHooks());
    QObject::connect(&options, &Options::changed, &status,
                     [this](const QString& key, const QVariant& value) {
                         if (key == OptionKey("radiogroup1").name())
                             status.setLanguage(interfaceLanguage(options));
                         else if (key == OptionKey("enhsec").name())
                             codec.setEnhancedSecurity(value.toBool());
                     });
    deliveryLog = std::make_unique<DeliveryLogFeature>(*this);
    contacts = std::make_unique<ContactsFeature>(*this);
    editor = std::make_unique<EditorFeature>(*this);
    scheduler = std::make_unique<SchedulerFeature>(*this);
    tvGuide = std::make_unique<TvGuideFeature>(*this);
    rates = std::make_unique<RatesFeature>(*this);
    transfer = std::make_unique<TransferFeature>(*this);
    weather = std::make_unique<WeatherFeature>(*this);
    online = std::make_unique<OnlineFeature>(*this);
    // A settings file kept aside before its first rewrite is worth a line in the trace.
    IniDocument::setTrace([this](const QString& line) { trace.add(line); });
}

CorvexCore::~CorvexCore() {
    IniDocument::setTrace({});
    // Features go first: they hold on to the parts they were wired into.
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

SendFunnel::Hooks CorvexCore::funnelHooks() {
    SendFunnel::Hooks hooks;
    hooks.isExemptRecipient = [this](const QString& recipient) {
        return isExemptRecipient(recipient);
    };
    hooks.zappUser = [this] { return accounts.zappUser(); };
    hooks.zappPassword = [this] { return accounts.zappPassword(); };
    hooks.closeMainWindow = [this] { return shell->requestWindowClose(); };
    hooks.closeForCommandLine = [this] { return shell->closeForCommandLine(); };
    hooks.hideToTray = [this] { shell->hideToTray(); };
    hooks.showFromTray = [this] { shell->OnMyMessage(); };
    return hooks;
}

ProgramShell::Hooks CorvexCore::shellHooks() {
    ProgramShell::Hooks hooks;
    hooks.readSettings = [this] { readSettings(); };
    hooks.rememberUser = [this] { return rememberUser(); };
    hooks.saveAll = [this](ProgramShell::Hooks::SaveRun) { return saveSettings(); };
    return hooks;
}

void CorvexCore::readSettings() {
    QString error;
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
    if (options.flag("checkbox2")) form.setRecipient(options.text("edit3"));
    if (error.isEmpty()) settingsReadAtStart = std::make_unique<IniDocument>(std::move(settings));
}

IniDocument CorvexCore::takeSettingsReadAtStart() {
    if (const std::unique_ptr<IniDocument> taken = std::move(settingsReadAtStart))
        return std::move(*taken);
    return IniDocument::load(SettingsStore::path());
}

bool CorvexCore::writeSettings(const std::function<bool(IniDocument&)>& edit) {
    QString error;
    bool encoded = true;
    const bool written = IniDocument::update(
        SettingsStore::path(), [&](IniDocument& settings) { encoded = edit(settings); }, &error);
    if (!written)
        prompt.showError(error);
    else if (!encoded)
        prompt.showError(
            PasswordCodec::errorText(PasswordCodec::Error::TooLong).in(interfaceLanguage(options)));
    return written;
}

void CorvexCore::takeWindowState() {
    storeWindowState();
    options.setValue("edit3", form.recipient());
    options.setValue("myzorzapp", form.selectedOperator() == Operator::MyX);
}

bool CorvexCore::rememberAccountsOnSave() {
    if (!options.flag("saveuserandpass")) return true;
    return form.selectedOperator() == Operator::MyX ? rememberUser() : SavePass();
}

bool CorvexCore::saveSettings() {
    return writeGeneralSettings(true);
}

bool CorvexCore::SaveSection() {
    return writeGeneralSettings(false);
}

bool CorvexCore::writeGeneralSettings(bool withFeatures) {
    takeWindowState();
    const bool written = writeSettings([this, withFeatures](IniDocument& settings) {
        const bool complete = SettingsStore::SaveSection(settings, codec, options);
        codec.keys().writeTo(settings);
        if (withFeatures)
            for (StoredFeature* feature : storedFeatures)
                feature->writeAtExit(settings);
        return complete;
    });
    if (!written || !rememberAccountsOnSave()) return false;
    trace.add(QStringLiteral("all settings saved succesfully"));
    return true;
}

bool CorvexCore::rememberUser() {
    shell->selectOperator(static_cast<int>(Operator::MyX));
    return codec.importedSettingsInForce() || SavePass();
}

bool CorvexCore::SavePass() {
    return writeSettings([this](IniDocument& settings) {
        return UserSection::SavePass(settings, codec, accounts, form.selectedOperator());
    });
}

bool CorvexCore::isExemptRecipient(const QString& recipient) const {
    return SettingsStore::isExemptRecipient(IniDocument::load(SettingsStore::path()), recipient);
}
