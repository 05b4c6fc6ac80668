/*
 * Holds one value per settings-table row, and each value starts at its default.
 */
#include "settings/Options.h"

Options::Options(QObject* parent)
    : QObject(parent) {
    restoreDefaults();
}

void Options::setValue(OptionKey key, const QVariant& newValue) {
    QVariant& stored = values[key.row()];
    QVariant converted = newValue;
    // Converting to the default's type lets "1" equal 1 for an integer setting, so no changed()
    // follows.
    converted.convert(key.setting().defaultVariant().metaType());
    if (stored == converted) return;
    stored = converted;
    Q_EMIT changed(key.name(), stored);
}

void Options::restoreDefaults() {
    for (const SettingDef& setting : settingsTable())
        setValue(OptionKey::of(setting), setting.defaultVariant());
}
