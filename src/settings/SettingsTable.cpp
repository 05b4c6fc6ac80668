/*
 * Turns a row's text default into a typed value: Bool text other than "0" is true, unparsable Int
 * text gives 0, and dates use ISO format.
 */
#include "settings/SettingsTable.h"

#include <QDateTime>

QVariant SettingDef::defaultVariant() const {
    const QString text = QString::fromUtf8(defaultValue);
    switch (type) {
    case SettingType::Bool:
        return text != QLatin1String("0");
    case SettingType::Int:
        return text.toInt();
    case SettingType::String:
    case SettingType::Password:
        return text;
    case SettingType::DateTime:
        return QDateTime::fromString(text, Qt::ISODate);
    }
    return {};
}
