// An imported settings file: any file is read (a sealed one opened with the password first),
// its password checked and its settings and lists applied without harm; the settings kept
// local stay as they were, and applying the same file twice gives the same settings. A file
// refused as no settings file says why.
#include "FuzzCheck.h"

#include "contacts/PhoneBook.h"
#include "contacts/StoredList.h"
#include "settings/IniDocument.h"
#include "settings/Options.h"
#include "settings/PasswordCodec.h"
#include "settings/SettingsTable.h"
#include "transfer/ImportedFile.h"
#include "transfer/ImportedOptions.h"
#include "transfer/SettingsExport.h"

namespace {

QVariantList snapshot(const Options& options) {
    QVariantList values;
    for (const SettingDef& setting : settingsTable())
        values.append(options.value(OptionKey::of(setting)));
    return values;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A sealed file may ask for up to 256 MB to derive its key; a fuzz run allows it little.
    const SealedSettings::Cost fuzzCost{2, 64 * 1024};
    const ImportedFile::Read read =
        ImportedFile::fromBytes(fuzzBytes(data, size), QStringLiteral("parola"), fuzzCost);
    if (!read.settings) {
        fuzzCheck(!read.error.english.isEmpty() && !read.error.romanian.isEmpty(),
                  "a refused file without a reason");
        return 0;
    }
    const IniDocument& imported = *read.settings;
    PasswordCodec codec;
    codec.fromStored(
        PasswordCodec::StoredField::ExportPassword,
        imported.readString(SettingsExport::exportSection, SettingsExport::passwordKey));
    codec.setImportPassword(QStringLiteral("parola"));
    Options options;
    const QVariant enhancedSecurity = options.value("enhsec");
    ImportedOptions::apply(imported, codec, options);
    fuzzCheck(options.value("enhsec") == enhancedSecurity,
              "an import changed a setting kept local");
    const QVariantList applied = snapshot(options);
    ImportedOptions::apply(imported, codec, options);
    fuzzCheck(snapshot(options) == applied, "applying the same file again changes settings");

    for (const QString& entry : StoredList::read(imported, SettingsExport::myxSection))
        codec.fromStored(PasswordCodec::StoredField::MyxListEntry, StoredList::split(entry).value);
    StoredList::read(imported, PhoneBook::section);
    return 0;
}
