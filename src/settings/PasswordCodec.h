#pragma once

#include "common/TextPair.h"

#include <QString>

#include <optional>

class IniDocument;

// Constants of the password scrambling scheme. They are settings of section "Security" of
// corvex.ini (keys below); a missing or out-of-range value takes the default here.
struct PasswordCodecKeys {
    static inline const QString section = QStringLiteral("Security");
    static inline const QString fixedAddendKey = QStringLiteral("fixedaddend");
    static inline const QString exportAddendKey = QStringLiteral("exportaddend");
    static inline const QString lengthOffsetKey = QStringLiteral("lengthoffset");
    static inline const QString userOffsetKey = QStringLiteral("useroffset");
    static inline const QString listOffsetKey = QStringLiteral("listoffset");

    // The ranges keep every length digit (digit count plus offset) a single decimal digit.
    int fixedAddend = 4817;         // the fixed key; 0..9999
    int exportAddend = 2593;        // added to the export password's length; 0..9999
    int lengthOffset = 3;           // added to each number's digit count; 0..4
    int userUnderscoreOffset = 71;  // older underscore form of "User" "s31"/"s32"; 0..255
    int listUnderscoreOffset = 133; // older underscore form of "Myx"/"Zapp" entries; 0..255

    static PasswordCodecKeys fromSettings(const IniDocument& settings);
    void writeTo(IniDocument& settings) const;
    bool operator==(const PasswordCodecKeys&) const = default;
};

// Stored passwords. A password is kept in corvex.ini as a string of decimal digits:
//   the number part   - for each character code c, the decimal number c + K;
//   "-";
//   the length part   - for each character code, one digit: the number's digit count plus
//                       the length offset.
// K is one of three keys:
//   fixed key  - the fixed addend;
//   drive key  - the sum of the character codes of the 8-digit serial text of the file
//                system that holds the program (GetHardDiskSerial), so a corvex.ini copied
//                to another computer gives no working passwords there;
//   export key - the export password's length plus the export addend.
// The character codes are the UTF-8 bytes of the text; a decoded byte string that is not
// valid UTF-8 is read as Windows-1250 (values written by the Windows program).
class PasswordCodec {
public:
    // The scheme encodes at most this many character codes (UTF-8 bytes); longer texts are
    // refused, never cut.
    static constexpr int maxTextLength = 256;
    static inline const QString unreadableSerial = QStringLiteral("00000000");

    enum class Error { None, TooLong, BadKey };
    enum class UnderscoreKind { User, AccountList };
    // The places where passwords are stored.
    enum class StoredField {
        MyxListEntry,     // "Myx" list entries: held encoded (Encode), stored as held
        ZappListEntry,    // "Zapp" list entries: held plain, stored with Encode
        UserMyx,          // "User" "s31": held encoded (Encode, in Edit2), stored as held
        UserZapp,         // "User" "s32": held plain (Edit6), stored with Encode
        ProxyPassword,    // "Network" "proxypassword": held plain (Edit9), stored with Encode3
        ExportPassword,   // "Export" "genpas": the export password, stored with Encode3
        ExportedMyxEntry, // "Myx" entries of an exported file: stored with Encode2
    };

    explicit PasswordCodec(const PasswordCodecKeys& keys = {});

    const PasswordCodecKeys& keys() const { return m_keys; }
    void setKeys(const PasswordCodecKeys& keys) { m_keys = keys; }

    // The state the routines depend on.
    void setEnhancedSecurity(bool on) { m_enhancedSecurity = on; } // "enhsec", CheckBox43
    bool enhancedSecurity() const { return m_enhancedSecurity; }
    void setExportPassword(const QString& password) { m_exportPassword = password; } // Edit14
    // Imported settings are in force from now on; Decode uses the key of this password.
    void setImportPassword(const QString& password) { m_importPassword = password; }
    bool importedSettingsInForce() const { return m_importPassword.has_value(); }
    // The program file whose file system gives the drive key; by default the running
    // executable.
    void setExecutablePath(const QString& path) { m_executablePath = path; }
    QString executablePath() const;

    // Encode: drive key with enhanced security, else fixed key. Encode2: export key.
    // Encode3: fixed key. An empty text gives an empty string; a text the scheme cannot
    // hold gives std::nullopt and the reason in error.
    std::optional<QString> Encode(const QString& text, Error* error = nullptr) const;
    std::optional<QString> Encode2(const QString& text, Error* error = nullptr) const;
    std::optional<QString> Encode3(const QString& text, Error* error = nullptr) const;
    // Decode: export key of the import password while imported settings are in force, else
    // as Encode. Decode2: fixed key. A value without "-" gives an empty string; any other
    // malformed value is returned unchanged.
    QString Decode(const QString& text) const;
    QString Decode2(const QString& text) const;

    qint64 fixedKey() const { return m_keys.fixedAddend; }
    qint64 driveKey() const; // read afresh on every call
    qint64 exportKey(qsizetype passwordLength) const {
        return passwordLength + m_keys.exportAddend;
    }
    // Serial text of the file system holding path: statvfs f_fsid (its low 32 bits) as 8
    // upper-case hexadecimal digits, unreadableSerial when it cannot be read.
    static QString GetHardDiskSerial(const QString& path);

    // The scheme under an explicit key.
    static std::optional<QString> encodeWithKey(const QString& text, qint64 key, int lengthOffset,
                                                Error* error = nullptr);
    static QString decodeWithKey(const QString& text, qint64 key, int lengthOffset);
    // Digits, one "-", digits; every length digit above the length offset, and the counts
    // adding up to the number of digits before the "-".
    static bool isEncodedShape(const QString& value, int lengthOffset);
    bool isEncodedShape(const QString& value) const {
        return isEncodedShape(value, m_keys.lengthOffset);
    }

    // The older form, read only: groups of three digits each followed by "_"; each group
    // minus the offset, modulo 256, is one character code.
    static bool isUnderscoreForm(const QString& value);
    static std::optional<QString> decodeUnderscore(const QString& value, int offset);
    int underscoreOffset(UnderscoreKind kind) const;

    // The in-memory form of a field from its stored value (older forms included).
    QString fromStored(StoredField field, const QString& stored) const;
    // The stored value of a field from its in-memory form.
    std::optional<QString> toStored(StoredField field, const QString& held,
                                    Error* error = nullptr) const;
    // The password itself from a field's in-memory form.
    QString plainText(StoredField field, const QString& held) const;

    static TextPair errorText(Error error);
    // The text of the Security Info dialog, the same in both languages.
    static QString securityInfoText();

private:
    qint64 currentKey() const;
    qint64 decodeKey() const;

    PasswordCodecKeys m_keys;
    bool m_enhancedSecurity = true;
    QString m_exportPassword;
    std::optional<QString> m_importPassword;
    std::optional<QString> m_executablePath;
};
