#include "settings/SettingsStore.h"

#include "common/ProgramFolder.h"
#include "contacts/PasswordCodec.h"
#include "settings/IniDocument.h"
#include "settings/ListCount.h"
#include "settings/Options.h"
#include "settings/SettingsTable.h"

namespace {

bool isWrittenBySaveSection(const SettingDef& setting) {
    return QLatin1String(setting.section) != QLatin1String("ONU");
}

} // namespace

QString SettingsStore::path() {
    return ProgramFolder::file(QStringLiteral("corvex.ini"));
}

void SettingsStore::readOptions(const IniDocument& settings, const PasswordCodec& codec,
                                Options& options) {
    for (const SettingDef& setting : settingsTable()) {
        if (!setting.readAtStart) continue;
        const QString section = QString::fromLatin1(setting.section);
        const QString key = QString::fromLatin1(setting.key);
        const QVariant fallback = setting.defaultVariant();
        QVariant value;
        switch (setting.type) {
        case SettingType::Bool:
            value = settings.readBool(section, key, fallback.toBool());
            break;
        case SettingType::Int:
            value = settings.readInt(section, key, fallback.toInt());
            break;
        case SettingType::String:
            value = settings.readString(section, key, fallback.toString());
            break;
        case SettingType::DateTime:
            value = settings.readDateTime(section, key, fallback.toDateTime());
            break;
        case SettingType::Password:
            value = codec.fromStored(PasswordCodec::StoredField::ProxyPassword,
                                     settings.readString(section, key));
            break;
        }
        options.setValue(key, value);
    }
}

bool SettingsStore::SaveSection(IniDocument& settings, const PasswordCodec& codec,
                                const Options& options) {
    bool complete = true;
    for (const SettingDef& setting : settingsTable()) {
        if (!isWrittenBySaveSection(setting)) continue;
        const QString section = QString::fromLatin1(setting.section);
        const QString key = QString::fromLatin1(setting.key);
        const QVariant value = options.value(key);
        switch (setting.type) {
        case SettingType::Bool:
            settings.writeBool(section, key, value.toBool());
            break;
        case SettingType::Int:
            settings.writeInt(section, key, value.toInt());
            break;
        case SettingType::String:
            settings.writeString(section, key, value.toString());
            break;
        case SettingType::DateTime:
            settings.writeDateTime(section, key, value.toDateTime());
            break;
        case SettingType::Password: {
            const auto stored =
                codec.toStored(PasswordCodec::StoredField::ProxyPassword, value.toString());
            complete = complete && stored.has_value();
            if (stored) settings.writeString(section, key, *stored);
            break;
        }
        }
    }
    return complete;
}

bool SettingsStore::isExemptRecipient(const IniDocument& settings, const QString& recipient) {
    const QString section = QStringLiteral("ONU");
    const int count =
        ListCount::read(settings, section, QStringLiteral("nr"), ListCount::Stored::Count, 1);
    for (int i = 1; i <= count; ++i)
        if (settings.readString(section, QString::number(i)) == recipient) return true;
    return false;
}
