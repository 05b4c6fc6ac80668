/*
 * Moves the general settings between corvex.ini and Options by walking the settings table. Each
 * row's section, key and type decide how its value is read or written, and passwords pass through
 * PasswordCodec. readOptions fills Options at start and SaveSection writes the rows back in table
 * order. write wraps a caller's edit in a single IniDocument::update and tells the user about any
 * failure. isExemptRecipient checks a numbered list in the ONU section.
 */
#include "settings/SettingsStore.h"

#include "common/ProgramFolder.h"
#include "common/UserPrompt.h"
#include "settings/IniDocument.h"
#include "settings/ListCount.h"
#include "settings/Options.h"
#include "settings/PasswordCodec.h"
#include "settings/SettingsTable.h"

QString SettingsStore::path() {
    return ProgramFolder::file(QStringLiteral("corvex.ini"));
}

// Int values pass through the row's choices: a stored language of 5 reads as 1 under bounded(-1,
// 1), and a town of 250 reads as 0 under list(199). A password is read without the row's default
// and then decoded.
QVariant SettingsStore::readValue(const IniDocument& settings, const PasswordCodec& codec,
                                  const SettingDef& setting) {
    const QString section = QString::fromLatin1(setting.section);
    const QString key = QString::fromLatin1(setting.key);
    const QVariant fallback = setting.defaultVariant();
    switch (setting.type) {
    case SettingType::Bool:
        return settings.readBool(section, key, fallback.toBool());
    case SettingType::Int:
        return setting.withinChoices(settings.readInt(section, key, fallback.toInt()));
    case SettingType::String:
        return settings.readString(section, key, fallback.toString());
    case SettingType::DateTime:
        return settings.readDateTime(section, key, fallback.toDateTime());
    case SettingType::Password:
        return codec.fromStored(PasswordCodec::StoredField::ProxyPassword,
                                settings.readString(section, key));
    }
    // Reached only when type holds a value outside the listed cases.
    return fallback;
}

void SettingsStore::readOptions(const IniDocument& settings, const PasswordCodec& codec,
                                Options& options) {
    // Rows with readAtStart false, such as swiftlane and standardmode, are skipped and are not set
    // here.
    for (const SettingDef& setting : settingsTable())
        if (setting.readAtStart)
            options.setValue(OptionKey::of(setting), readValue(settings, codec, setting));
}

bool SettingsStore::SaveSection(IniDocument& settings, const PasswordCodec& codec,
                                const Options& options) {
    bool complete = true;
    for (const SettingDef& setting : settingsTable()) {
        // Rows flagged false, here onuactive, are neither read from Options nor written.
        if (!setting.isWrittenBySaveSection) continue;
        const QString section = QString::fromLatin1(setting.section);
        const QString key = QString::fromLatin1(setting.key);
        const QVariant value = options.value(OptionKey::of(setting));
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
            // One failed encode makes the whole save return false, but the loop still writes every
            // other key; the password key itself is not written.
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
    // Keys "1" up to the count are compared by exact, case-sensitive match, and the first hit
    // returns true; a count below 1 means no recipient is exempt.
    for (int i = 1; i <= count; ++i)
        if (settings.readString(section, QString::number(i)) == recipient) return true;
    return false;
}

bool SettingsStore::write(UserPrompt& prompt, Language language,
                          const std::function<bool(IniDocument&)>& edit) {
    QString error;
    bool encoded = true;
    // encoded starts true because update may not run the edit at all; the lambda only records what
    // the edit returns.
    const bool written = IniDocument::update(
        path(), [&](IniDocument& settings) { encoded = edit(settings); }, &error);
    // The user sees at most one message: the system error if the write failed, otherwise the
    // encoding error if the edit reported one.
    if (!written)
        prompt.showError(error);
    else if (!encoded)
        prompt.showError(PasswordCodec::errorText(PasswordCodec::Error::TooLong).in(language));
    return written;
}
