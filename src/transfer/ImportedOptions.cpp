/*
 * Copies the general settings of an imported file into the live Options. isTaken selects the table
 * entries that have a control and are not kept local. It takes every such "Network" setting, and
 * the Bool or Int ones of "Options". apply writes those, then a few keys named directly, and
 * finally derives "swiftlane" from "standardmode".
 */
#include "transfer/ImportedOptions.h"

#include "settings/IniDocument.h"
#include "settings/Options.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsTable.h"

#include <algorithm>

namespace {

// Settings that look like the others but stay local (see the header).
constexpr OptionKey keptLocal[] = {"enhsec"};

bool isKeptLocal(const SettingDef& setting) {
    return std::ranges::find(keptLocal, OptionKey::of(setting)) != std::end(keptLocal);
}

bool hasControl(const SettingDef& setting) {
    // A null or empty object name both count as no control.
    return setting.objectName && *setting.objectName;
}

void take(const IniDocument& imported, const PasswordCodec& codec, Options& options,
          OptionKey key) {
    options.setValue(key, SettingsStore::readValue(imported, codec, key.setting()));
}

} // namespace

bool ImportedOptions::isTaken(const SettingDef& setting) {
    // A setting without a control, or one kept local, is refused whatever its section.
    if (!hasControl(setting) || isKeptLocal(setting)) return false;
    const QLatin1String section(setting.section);
    if (section == QLatin1String("Network")) return true;
    return section == QLatin1String("Options") &&
           (setting.type == SettingType::Bool || setting.type == SettingType::Int);
}

void ImportedOptions::apply(const IniDocument& imported, const PasswordCodec& codec,
                            Options& options) {
    for (const SettingDef& setting : settingsTable())
        if (isTaken(setting))
            options.setValue(OptionKey::of(setting),
                             SettingsStore::readValue(imported, codec, setting));
    take(imported, codec, options, "shownews");
    // Read after the loop, so if the loop took checkbox10, the imported value decides here.
    if (options.flag("checkbox10")) {
        take(imported, codec, options, "top");
        take(imported, codec, options, "left");
    }
    // Runs last, so "swiftlane" always ends as the opposite of what "standardmode" now holds,
    // whether imported or not.
    options.setValue("swiftlane", !options.flag("standardmode"));
}
