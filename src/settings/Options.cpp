#include "settings/Options.h"

#include "settings/SettingsTable.h"

Options::Options(QObject* parent)
    : QObject(parent) {
    restoreDefaults();
}

QVariant Options::value(const QString& key) const {
    const auto found = values.constFind(key.toLower());
    Q_ASSERT_X(found != values.constEnd(), "Options::value", qPrintable(key));
    return found != values.constEnd() ? *found : QVariant();
}

void Options::setValue(const QString& key, const QVariant& newValue) {
    const SettingDef* setting = findSetting(key);
    Q_ASSERT_X(setting, "Options::setValue", qPrintable(key));
    if (!setting) return;
    QVariant& stored = values[QString::fromLatin1(setting->key)];
    QVariant converted = newValue;
    converted.convert(setting->defaultVariant().metaType());
    if (stored == converted) return;
    stored = converted;
    Q_EMIT changed(QString::fromLatin1(setting->key), stored);
}

void Options::restoreDefaults() {
    for (const SettingDef& setting : settingsTable())
        setValue(QString::fromLatin1(setting.key), setting.defaultVariant());
}
