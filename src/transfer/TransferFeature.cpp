#include "transfer/TransferFeature.h"

#include "app/CorvexCore.h"
#include "contacts/AccountManager.h"
#include "contacts/ContactsFeature.h"
#include "settings/IniDocument.h"
#include "transfer/SettingsExport.h"
#include "transfer/SettingsImport.h"

TransferFeature::TransferFeature(CorvexCore& core)
    : chooseTarget([](const QString&) { return QString(); }) {
    settingsExport = std::make_unique<SettingsExport>(SettingsExport::Services{
        core.codec, core.prompt, [&core] { return core.SaveSection(); },
        [&core] { return core.contacts->myxManager().entries(); },
        [this](const QString& proposedName) { return chooseTarget(proposedName); },
        [&core] { return interfaceLanguage(core.options); },
        [this] { return settingsImport->temporaryImportInForce(); }});

    SettingsImport::Services importServices{core.options, core.codec, core.prompt, core.trace};
    importServices.applyWindowState = [&core] { core.applyWindowState(); };
    importServices.lockLists = [&core] { core.contacts->applyImportedSettingsState(); };
    importServices.loadLists = [&core](const IniDocument& imported) {
        core.contacts->LoadAccounts(imported);
        core.contacts->LoadNumbers(imported);
    };
    settingsImport = std::make_unique<SettingsImport>(importServices);

    ProgramShell::Hooks& hooks = core.shell->featureHooks();
    hooks.openSettingsImport = [this, before = hooks.openSettingsImport] {
        before();
        settingsImport->open();
    };
    hooks.temporaryImportInForce = [this, before = hooks.temporaryImportInForce] {
        return before() || settingsImport->temporaryImportInForce();
    };
}

TransferFeature::~TransferFeature() = default;

void TransferFeature::setTargetChooser(std::function<QString(const QString&)> chooser) {
    chooseTarget = std::move(chooser);
}
