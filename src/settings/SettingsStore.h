#pragma once

#include "common/TextPair.h"

#include <QString>
#include <QVariant>
#include <functional>

class IniDocument;
class Options;
class PasswordCodec;
struct SettingDef;
class UserPrompt;

// The general settings ("Options", "TV", "Network" and "ONU"/"onuactive") between corvex.ini
// and the Options, driven by the settings table.
namespace SettingsStore {

// corvex.ini in the program folder.
QString path();
// One setting's value in the file, or its default when it is missing or does not read as
// its type; a password is read from its stored form.
QVariant readValue(const IniDocument& settings, const PasswordCodec& codec,
                   const SettingDef& setting);
// The start-up read: every key that is read at start takes its value, or its default when
// it is missing or does not read as its type.
void readOptions(const IniDocument& settings, const PasswordCodec& codec, Options& options);
// `SaveSection`: writes every key of "Options", "TV" and "Network" from the options.
// False when a password cannot be encoded (it is then left out).
bool SaveSection(IniDocument& settings, const PasswordCodec& codec, const Options& options);
// Edits corvex.ini in one write. False, after telling the user, when the system refused it;
// an edit that returns false could not encode a password, which is said too (the rest is
// written).
bool write(UserPrompt& prompt, Language language, const std::function<bool(IniDocument&)>& edit);
// Recipients exempt from the length check: the keys "1" to "nr" of section "ONU".
bool isExemptRecipient(const IniDocument& settings, const QString& recipient);

} // namespace SettingsStore
