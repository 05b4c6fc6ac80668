/*
 * Carries out the export button. It checks that there is a password and no temporary import, saves
 * the general settings and the encoded export password into the settings file, then asks for a
 * target and refuses the settings file itself. It then reloads the settings file, builds the copy
 * with the list re-encoded and the left-out sections erased, and writes it plain or sealed. Each
 * step shows its own error and returns false, so a later failure leaves the earlier writes to the
 * settings file in place.
 */
#include "transfer/SettingsExport.h"

#include "common/FileReplace.h"
#include "common/UserPrompt.h"
#include "settings/IniDocument.h"
#include "settings/SettingsStore.h"

#include <QFileInfo>

namespace {

// When both files exist, their canonical paths are compared, which resolves links and ".." parts;
// a target not yet created is compared by absolute path only.
bool isSameFile(const QString& a, const QString& b) {
    const QFileInfo first(a);
    const QFileInfo second(b);
    if (first.exists() && second.exists())
        return first.canonicalFilePath() == second.canonicalFilePath();
    return first.absoluteFilePath() == second.absoluteFilePath();
}

} // namespace

SettingsExport::SettingsExport(Services services)
    : services(std::move(services)) {}

void SettingsExport::setPasswordBox(const QString& text) {
    password = text;
    // The codec receives the text at once, as well as this object keeping it.
    services.codec.setExportPassword(text);
}

TextPair SettingsExport::temporaryImportText() {
    return {QStringLiteral("Settings imported for this run only cannot be exported: the export "
                           "writes the settings file, which stays as it was until you exit."),
            QStringLiteral("Setarile importate doar pentru aceasta rulare nu pot fi exportate: "
                           "exportul scrie fisierul de setari, care ramane neschimbat pana la "
                           "iesire.")};
}

QString SettingsExport::sameFileText(const QString& path) {
    return QStringLiteral("The settings cannot be exported over the settings file itself (%1).")
        .arg(path);
}

void SettingsExport::showError(const QString& text) const {
    services.prompt.showError(text);
}

void SettingsExport::showEncodingError(PasswordCodec::Error error) const {
    showError(PasswordCodec::errorText(error).in(services.language()));
}

// The password is encoded as the stored export field; an encoding failure is shown with the
// codec's reason, and an update failure with the text IniDocument::update returned.
bool SettingsExport::writePasswordToSettings() {
    PasswordCodec::Error encodingError = PasswordCodec::Error::None;
    const auto stored = services.codec.toStored(PasswordCodec::StoredField::ExportPassword,
                                                password, &encodingError);
    if (!stored) {
        showEncodingError(encodingError);
        return false;
    }
    QString error;
    if (IniDocument::update(
            SettingsStore::path(),
            [&stored](IniDocument& settings) {
                settings.writeString(exportSection, passwordKey, *stored);
            },
            &error))
        return true;
    showError(error);
    return false;
}

bool SettingsExport::Button45Click() {
    // An empty password stops the export before anything is written.
    if (password.isEmpty()) {
        services.prompt.showMessage(noPasswordText());
        return false;
    }
    // Checked before saveSection, because saving writes the settings file, which a temporary
    // import keeps as it was.
    if (services.temporaryImportInForce()) {
        services.prompt.showMessage(temporaryImportText().in(services.language()));
        return false;
    }
    services.codec.setExportPassword(password);
    // Both writes happen before a target is chosen, so cancelling the file dialog still leaves
    // them done.
    if (!services.saveSection() || !writePasswordToSettings()) return false;

    const QString target = services.chooseTarget(defaultFileName);
    if (target.isEmpty()) return false;
    const QString settingsPath = SettingsStore::path();
    if (isSameFile(target, settingsPath)) {
        showError(sameFileText(settingsPath));
        return false;
    }
    QString error;
    // Loaded after the saves, so the copy carries the general settings and password just written.
    const IniDocument local = IniDocument::load(settingsPath, &error);
    // Failure is judged by a non-empty error text.
    if (!error.isEmpty()) {
        showError(error);
        return false;
    }
    PasswordCodec::Error encodingError = PasswordCodec::Error::None;
    const auto exported =
        exportedDocument(local, services.myxAccounts(), services.codec, &encodingError);
    if (!exported) {
        showEncodingError(encodingError);
        return false;
    }
    if (!writeCopy(target, *exported)) return false;
    services.prompt.showMessage(exportedText());
    return true;
}

bool SettingsExport::writeCopy(const QString& target, const IniDocument& exported) {
    QString error;
    // The plain copy is saved by IniDocument itself; the sealed copy goes through FileReplace with
    // owner-only access.
    if (!sealed) {
        if (exported.save(target, &error)) return true;
        showError(error);
        return false;
    }
    SealedSettings::Error sealError = SealedSettings::Error::None;
    const QByteArray envelope =
        SealedSettings::seal(exported.toBytes(), password, sealCost, &sealError);
    // seal returns an empty array only on failure, with sealError set to the reason.
    if (envelope.isEmpty()) {
        showError(SealedSettings::errorText(sealError).in(services.language()));
        return false;
    }
    if (FileReplace::write(target, envelope, FileReplace::Access::OwnerOnly)) return true;
    showError(IniDocument::writeErrorText(target));
    return false;
}

// Each account value is re-encoded as an exported entry, and the first that cannot be encoded
// returns nullopt with the codec's error. The local document is copied, so the caller's stays
// untouched, then the left-out sections are erased and the rebuilt lines are written to
// myxSection.
std::optional<IniDocument> SettingsExport::exportedDocument(const IniDocument& local,
                                                            const QList<StoredList::Entry>& myx,
                                                            const PasswordCodec& codec,
                                                            PasswordCodec::Error* error) {
    QStringList lines;
    lines.reserve(myx.size());
    for (const StoredList::Entry& account : myx) {
        const auto reEncoded =
            codec.toStored(PasswordCodec::StoredField::ExportedMyxEntry, account.value, error);
        if (!reEncoded) return std::nullopt;
        lines.append(StoredList::join(account.name, *reEncoded));
    }
    IniDocument exported = local;
    for (const QString& section : leftOutSections)
        exported.eraseSection(section);
    StoredList::write(exported, myxSection, lines);
    return exported;
}
