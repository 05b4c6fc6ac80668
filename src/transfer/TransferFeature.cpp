/*
 * Builds the export and import objects from one set of services and wires them to each other and
 * to the contacts feature. The export asks the import whether a temporary import is in force, and
 * the import locks and reloads the contacts' lists. Both objects live as long as this one.
 */
#include "transfer/TransferFeature.h"

#include "contacts/AccountManager.h"
#include "contacts/ContactsFeature.h"
#include "settings/IniDocument.h"
#include "settings/Options.h"
#include "transfer/SettingsExport.h"
#include "transfer/SettingsImport.h"

TransferFeature::TransferFeature(const Services& services)
    : chooseTarget([](const QString&) { return QString(); }) {
    // The lambdas capture the referenced objects, not `services`, which is only a constructor
    // argument. The chooser is looked up through `this` at each call, so one set later by
    // setTargetChooser takes effect. `settingsImport` is only set at the end of this constructor.
    settingsExport = std::make_unique<SettingsExport>(SettingsExport::Services{
        services.codec, services.prompt, services.saveGeneralSettings,
        [&contacts = services.contacts] { return contacts.myxManager().entries(); },
        [this](const QString& proposedName) { return chooseTarget(proposedName); },
        [&options = services.options] { return interfaceLanguage(options); },
        [this] { return settingsImport->temporaryImportInForce(); }});

    SettingsImport::Services importServices{services.options, services.codec, services.prompt,
                                            services.trace};
    importServices.applyWindowState = services.applyWindowState;
    importServices.lockLists = [&contacts = services.contacts] {
        contacts.applyImportedSettingsState();
    };
    // The imported document refills the accounts first and then the numbers.
    importServices.loadLists = [&contacts = services.contacts](const IniDocument& imported) {
        contacts.LoadAccounts(imported);
        contacts.LoadNumbers(imported);
    };
    settingsImport = std::make_unique<SettingsImport>(importServices);
}

TransferFeature::~TransferFeature() = default;

void TransferFeature::setTargetChooser(std::function<QString(const QString&)> chooser) {
    chooseTarget = std::move(chooser);
}
