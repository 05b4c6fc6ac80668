#include "transfer/ImportedOptions.h"

#include "settings/IniDocument.h"
#include "settings/Options.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsTable.h"

namespace {

// Settings that look like the others but stay local (see the header).
constexpr const char* keptLocal[] = {"enhsec"};

bool isKeptLocal(const SettingDef& setting) {
    for (const char* key : keptLocal)
        if (QLatin1String(setting.key) == QLatin1String(key)) return true;
    return false;
}

bool hasControl(const SettingDef& setting) {
    return setting.objectName && *setting.objectName;
}

void take(const IniDocument& imported, const PasswordCodec& codec, Options& options,
          const char* key) {
    if (const SettingDef* setting = findSetting(QString::fromLatin1(key)))
        options.setValue(QString::fromLatin1(setting->key),
                         SettingsStore::readValue(imported, codec, *setting));
}

} // namespace

bool ImportedOptions::isTaken(const SettingDef& setting) {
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
            options.setValue(QString::fromLatin1(setting.key),
                             SettingsStore::readValue(imported, codec, setting));
    take(imported, codec, options, "shownews");
    if (options.flag(QStringLiteral("checkbox10"))) {
        take(imported, codec, options, "top");
        take(imported, codec, options, "left");
    }
    options.setValue(QStringLiteral("swiftlane"), !options.flag(QStringLiteral("standardmode")));
}
