#pragma once

#include "contacts/StoredList.h"
#include "settings/PasswordCodec.h"
#include "transfer/SealedSettings.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class IniDocument;
class UserPrompt;

// The export page's "Export" button (`Button45Click`): a copy of corvex.ini for another
// computer, protected by the export password. The copy carries the password in "Export"
// "genpas" and the MyX accounts re-encoded under the export password's key, so that they
// work wherever the right password is given (`CanaleREG2`).
//
// The plain copy is what every copy of the program reads, and its encodings keep out casual
// readers only: anyone who has the file can read the passwords back. So it leaves out the
// sections the import never reads whose secrets any copy of the program can read back
// ("User", "Zapp"), it is written readable by its owner only, in one step, and it belongs
// where only its owner can fetch it. The sealed copy (SealedSettings) is the same copy
// encrypted under a key derived from the password; only this program reads it.
class SettingsExport {
public:
    static inline const QString defaultFileName = QStringLiteral("corvex.htm");
    static inline const QStringList leftOutSections = {QStringLiteral("User"),
                                                       QStringLiteral("Zapp")};
    static inline const QString exportSection = QStringLiteral("Export");
    static inline const QString passwordKey = QStringLiteral("genpas");
    static inline const QString myxSection = QStringLiteral("Myx");

    struct Services {
        PasswordCodec& codec;
        UserPrompt& prompt;
        // `SaveSection`: the general settings into corvex.ini; false after telling the user.
        std::function<bool()> saveSection;
        // The MyX accounts as held: names and encoded password parts.
        std::function<QList<StoredList::Entry>()> myxAccounts;
        // Asks where to write the copy, proposing a name; empty when the user cancels.
        std::function<QString(const QString& proposedName)> chooseTarget;
        std::function<Language()> language = [] { return Language::English; };
        // Settings imported for this run only: corvex.ini must stay as it was.
        std::function<bool()> temporaryImportInForce = [] { return false; };
    };

    explicit SettingsExport(Services services);

    // The masked password box `Edit14`; its length gives the export key.
    void setPasswordBox(const QString& text);
    QString passwordBox() const { return password; }
    // The export page's "sealed" check box `CheckBox46`: off (the plain copy) by default.
    void setSealedBox(bool checked) { sealed = checked; }
    bool sealedBox() const { return sealed; }
    // What deriving the sealed copy's key costs.
    void setSealCost(const SealedSettings::Cost& cost) { sealCost = cost; }

    // True when the copy was written.
    bool Button45Click();

    // The exported file made from the local settings: "User" and "Zapp" left out, the MyX
    // list re-encoded with the export key. Empty, with the reason, when a password cannot be
    // held by the scheme.
    static std::optional<IniDocument> exportedDocument(const IniDocument& local,
                                                       const QList<StoredList::Entry>& myx,
                                                       const PasswordCodec& codec,
                                                       PasswordCodec::Error* error = nullptr);

    static QString noPasswordText() { return QStringLiteral("Please type in a password..."); }
    static QString exportedText() { return QStringLiteral("File exported succesfully..."); }
    // The export writes corvex.ini first, which a temporary import keeps as it was.
    static TextPair temporaryImportText();
    // The copy would replace the settings file it is made from.
    static QString sameFileText(const QString& path);

private:
    bool writePasswordToSettings();
    bool writeCopy(const QString& target, const IniDocument& exported);
    void showError(const QString& text) const;
    void showEncodingError(PasswordCodec::Error error) const;

    Services services;
    QString password;
    bool sealed = false;
    SealedSettings::Cost sealCost = SealedSettings::defaultCost;
};
