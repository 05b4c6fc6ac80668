/*
 * Implements the digit-string password scheme and reads the older underscore form, with the
 * scheme's constants taken from and written to the "Security" section. Each Encode or Decode
 * routine takes its key from the codec's state at the moment of the call: enhanced security, the
 * export password and the import password. fromStored(), toStored() and plainText() move each
 * password field between its stored value, the form the program holds and the plain password, and
 * choose the routine by field.
 */
#include "settings/PasswordCodec.h"

#include "common/TextCodec.h"
#include "settings/IniDocument.h"

#include <QCoreApplication>
#include <QFile>

#include <sys/statvfs.h>

namespace {

// Accepts only '0' to '9', unlike QChar::isDigit(), which also accepts the digits of other
// scripts.
bool isAsciiDigit(QChar c) {
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// An empty text gives true, so callers that need at least one digit check for that first.
bool allDigits(QStringView text) {
    for (QChar c : text)
        if (!isAsciiDigit(c)) return false;
    return true;
}

// Counts the digits of a non-negative number: 0 gives 1 and 4882 gives 4.
int digitCount(qint64 number) {
    int count = 1;
    while (number >= 10) {
        number /= 10;
        ++count;
    }
    return count;
}

// A missing or non-numeric value gives def through readInt(), and so does a value out of range: it
// is replaced, never clamped.
int readKey(const IniDocument& settings, const QString& key, int def, int min, int max) {
    const int value = settings.readInt(PasswordCodecKeys::section, key, def);
    return value >= min && value <= max ? value : def;
}

} // namespace

PasswordCodecKeys PasswordCodecKeys::fromSettings(const IniDocument& settings) {
    const PasswordCodecKeys defaults;
    PasswordCodecKeys keys;
    keys.fixedAddend = readKey(settings, fixedAddendKey, defaults.fixedAddend, 0, 9999);
    keys.exportAddend = readKey(settings, exportAddendKey, defaults.exportAddend, 0, 9999);
    keys.lengthOffset = readKey(settings, lengthOffsetKey, defaults.lengthOffset, 0, 4);
    keys.userUnderscoreOffset =
        readKey(settings, userOffsetKey, defaults.userUnderscoreOffset, 0, 255);
    keys.listUnderscoreOffset =
        readKey(settings, listOffsetKey, defaults.listUnderscoreOffset, 0, 255);
    return keys;
}

void PasswordCodecKeys::writeTo(IniDocument& settings) const {
    settings.writeInt(section, fixedAddendKey, fixedAddend);
    settings.writeInt(section, exportAddendKey, exportAddend);
    settings.writeInt(section, lengthOffsetKey, lengthOffset);
    settings.writeInt(section, userOffsetKey, userUnderscoreOffset);
    settings.writeInt(section, listOffsetKey, listUnderscoreOffset);
}

PasswordCodec::PasswordCodec(const PasswordCodecKeys& keys)
    : m_keys(keys) {}

QString PasswordCodec::executablePath() const {
    if (m_executablePath) return *m_executablePath;
    // With no explicit path and no application object, the path is empty and the drive key becomes
    // that of unreadableSerial.
    return QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
}

QString PasswordCodec::GetHardDiskSerial(const QString& path) {
    if (path.isEmpty()) return unreadableSerial;
    struct statvfs info {};
    if (statvfs(QFile::encodeName(path).constData(), &info) != 0) return unreadableSerial;
    // Only the low 32 bits of f_fsid are kept, printed as 8 zero-padded upper-case hexadecimal
    // digits: 0x1A2B gives "00001A2B".
    const auto serial = static_cast<quint32>(info.f_fsid & 0xFFFFFFFFu);
    return QStringLiteral("%1").arg(serial, 8, 16, QLatin1Char('0')).toUpper();
}

// Each of the 8 serial characters is '0' to '9' or 'A' to 'F', so the sum lies between 384
// (unreadableSerial) and 560.
qint64 PasswordCodec::driveKey() const {
    qint64 sum = 0;
    for (QChar c : GetHardDiskSerial(executablePath()))
        sum += c.unicode();
    return sum;
}

qint64 PasswordCodec::currentKey() const {
    return m_enhancedSecurity ? driveKey() : fixedKey();
}

qint64 PasswordCodec::decodeKey() const {
    // While imported settings are in force, the import password's length gives the key, so values
    // written under the export key of that password decode.
    return m_importPassword ? exportKey(m_importPassword->size()) : currentKey();
}

std::optional<QString> PasswordCodec::encodeWithKey(const QString& text, qint64 key,
                                                    int lengthOffset, Error* error) {
    if (error) *error = Error::None;
    const QByteArray codes = text.toUtf8();
    // The limit counts UTF-8 bytes, so a text of fewer than 256 characters can still be refused
    // when it has letters outside ASCII.
    if (codes.size() > maxTextLength) {
        if (error) *error = Error::TooLong;
        return std::nullopt;
    }
    if (codes.isEmpty()) return QString();
    QString numbers;
    QString lengths;
    for (char code : codes) {
        const qint64 number = static_cast<unsigned char>(code) + key;
        // Example: 'A' (65) under the fixed key 4817 gives 4882, and four digits plus offset 3
        // give the length digit 7; "AB" encodes as "48824883-77".
        const int lengthDigit = digitCount(number) + lengthOffset;
        // Within the Security ranges (addend up to 9999, offset up to 4) a code under the fixed
        // key reaches at most 10254, five digits, so the digit stays at 9 or below; a negative key
        // is refused outright.
        if (key < 0 || lengthDigit > 9) {
            if (error) *error = Error::BadKey;
            return std::nullopt;
        }
        numbers += QString::number(number);
        lengths += QChar(u'0' + lengthDigit);
    }
    return numbers + u'-' + lengths;
}

QString PasswordCodec::decodeWithKey(const QString& text, qint64 key, int lengthOffset) {
    // A value without "-" gives an empty string; after that, any bad length digit or number piece
    // returns the input unchanged.
    const qsizetype dash = text.indexOf(u'-');
    if (dash < 0) return {};
    const QStringView numbers = QStringView(text).first(dash);
    const QStringView lengths = QStringView(text).sliced(dash + 1);
    QByteArray codes;
    codes.reserve(lengths.size());
    qsizetype position = 0;
    for (QChar lengthChar : lengths) {
        if (!isAsciiDigit(lengthChar)) return text;
        // Each length digit minus the offset is how many digits of the number part the next code
        // takes, read from left to right.
        const int count = lengthChar.digitValue() - lengthOffset;
        if (count < 1) return text;
        const QStringView piece = numbers.mid(position, count);
        position += count;
        if (piece.isEmpty() || !allDigits(piece)) return text;
        const qint64 number = piece.toLongLong();
        // C++ % keeps the sign of the dividend, so 256 is added before a second %: number 10 under
        // key 4817 gives -199, then 57.
        codes.append(static_cast<char>(((number - key) % 256 + 256) % 256));
    }
    // TextCodec::decode8Bit() reads the bytes as UTF-8 when they are valid UTF-8, else as
    // Windows-1250.
    return TextCodec::decode8Bit(codes);
}

bool PasswordCodec::isEncodedShape(const QString& value, int lengthOffset) {
    const qsizetype dash = value.indexOf(u'-');
    // dash < 1 rejects a value with no number part, and a "-" at the end rejects one with no
    // length part; a second "-" later fails allDigits().
    if (dash < 1 || dash == value.size() - 1) return false;
    const QStringView numbers = QStringView(value).first(dash);
    const QStringView lengths = QStringView(value).sliced(dash + 1);
    if (!allDigits(numbers) || !allDigits(lengths)) return false;
    qsizetype total = 0;
    for (QChar c : lengths) {
        const int count = c.digitValue() - lengthOffset;
        if (count < 1) return false;
        total += count;
    }
    // The counts must use up the number part exactly: "4882-7" with offset 3 asks for four digits
    // and passes, while "48824-7" fails.
    return total == numbers.size();
}

bool PasswordCodec::isUnderscoreForm(const QString& value) {
    // A value whose length is not a multiple of 4 fails before any group is read; "198_199_" is
    // two groups.
    if (value.isEmpty() || value.size() % 4 != 0) return false;
    for (qsizetype i = 0; i < value.size(); i += 4)
        if (!allDigits(QStringView(value).sliced(i, 3)) || value[i + 3] != u'_') return false;
    return true;
}

std::optional<QString> PasswordCodec::decodeUnderscore(const QString& value, int offset) {
    if (!isUnderscoreForm(value)) return std::nullopt;
    QByteArray codes;
    for (qsizetype i = 0; i < value.size(); i += 4) {
        const int number = QStringView(value).sliced(i, 3).toInt();
        // Example: group 198 with the list offset 133 gives code 65, 'A'; a group can go up to
        // 999, and the wrap keeps every code in 0..255.
        codes.append(static_cast<char>(((number - offset) % 256 + 256) % 256));
    }
    return TextCodec::decode8Bit(codes);
}

int PasswordCodec::underscoreOffset(UnderscoreKind kind) const {
    return kind == UnderscoreKind::User ? m_keys.userUnderscoreOffset : m_keys.listUnderscoreOffset;
}

std::optional<QString> PasswordCodec::Encode(const QString& text, Error* error) const {
    // currentKey() reads the enhanced security flag at each call and, when the flag is on, the
    // file system serial too.
    return encodeWithKey(text, currentKey(), m_keys.lengthOffset, error);
}

std::optional<QString> PasswordCodec::Encode2(const QString& text, Error* error) const {
    // Only the length of the export password enters the key.
    return encodeWithKey(text, exportKey(m_exportPassword.size()), m_keys.lengthOffset, error);
}

std::optional<QString> PasswordCodec::Encode3(const QString& text, Error* error) const {
    return encodeWithKey(text, fixedKey(), m_keys.lengthOffset, error);
}

QString PasswordCodec::Decode(const QString& text) const {
    return decodeWithKey(text, decodeKey(), m_keys.lengthOffset);
}

QString PasswordCodec::Decode2(const QString& text) const {
    return decodeWithKey(text, fixedKey(), m_keys.lengthOffset);
}

QString PasswordCodec::fromStored(StoredField field, const QString& stored) const {
    // The underscore form is tested before the encoded shape. A MyX password read from it
    // is encoded again, because the MyX list and Edit2 hold encoded passwords.
    switch (field) {
    case StoredField::MyxListEntry:
    case StoredField::UserMyx: {
        const auto kind =
            field == StoredField::UserMyx ? UnderscoreKind::User : UnderscoreKind::AccountList;
        // If Encode() refuses the decoded password, the underscore value itself is kept.
        if (const auto plain = decodeUnderscore(stored, underscoreOffset(kind)))
            return Encode(*plain).value_or(stored);
        return stored;
    }
    case StoredField::ZappListEntry:
    case StoredField::UserZapp: {
        const auto kind =
            field == StoredField::UserZapp ? UnderscoreKind::User : UnderscoreKind::AccountList;
        if (const auto plain = decodeUnderscore(stored, underscoreOffset(kind))) return *plain;
        // A value in neither form is taken to be a plain password already.
        return isEncodedShape(stored) ? Decode(stored) : stored;
    }
    case StoredField::ProxyPassword:
        // The shape test keeps a proxy password stored as plain text from going through Decode2().
        return isEncodedShape(stored) ? Decode2(stored) : stored;
    case StoredField::ExportPassword:
        // There is no shape test here, so a value without "-" decodes to an empty export password.
        return Decode2(stored);
    case StoredField::ExportedMyxEntry:
        return stored;
    }
    return stored;
}

std::optional<QString> PasswordCodec::toStored(StoredField field, const QString& held,
                                               Error* error) const {
    if (error) *error = Error::None;
    switch (field) {
    case StoredField::MyxListEntry:
    case StoredField::UserMyx:
        // These fields are held in Encode form already, so the held text is the stored text.
        return held;
    case StoredField::ZappListEntry:
    case StoredField::UserZapp:
        return Encode(held, error);
    case StoredField::ProxyPassword:
    case StoredField::ExportPassword:
        return Encode3(held, error);
    case StoredField::ExportedMyxEntry:
        // The held text is in Encode form: it is decoded with Decode()'s key and encoded again
        // under the export key.
        return Encode2(Decode(held), error);
    }
    return held;
}

QString PasswordCodec::plainText(StoredField field, const QString& held) const {
    switch (field) {
    case StoredField::MyxListEntry:
    case StoredField::UserMyx:
    case StoredField::ExportedMyxEntry:
        // Only these fields hold Encode output; every other field holds its password plainly.
        return Decode(held);
    default:
        return held;
    }
}

// Each result pairs an English text with a Romanian one, and TooLong names maxTextLength, the byte
// limit that encodeWithKey() checks.
TextPair PasswordCodec::errorText(Error error) {
    switch (error) {
    case Error::None:
        return {};
    case Error::TooLong:
        return {QStringLiteral("The password is too long to be stored (at most %1 characters, "
                               "fewer with letters outside the English alphabet).")
                    .arg(maxTextLength),
                QStringLiteral("Parola este prea lungă pentru a fi salvată (cel mult %1 de "
                               "caractere, mai puține cu litere din afara alfabetului englez).")
                    .arg(maxTextLength)};
    case Error::BadKey:
        return {QStringLiteral("The password cannot be stored with this key (see the "
                               "\"Security\" section of corvex.ini)."),
                QStringLiteral("Parola nu poate fi salvată cu această cheie (vezi secțiunea "
                               "\"Security\" din corvex.ini).")};
    }
    return {};
}

QString PasswordCodec::securityInfoText() {
    static const char* const lines[] = {
        "Enhanced Security Checked - This means that your passwords are protected",
        "against the copying of corvex.ini trick. They are encoded based on your",
        "computer configuration and they will not work on any other computer than",
        "your own. However the downside is that they will be reseted if you reinstall ",
        "Windows or move the Corvex folder on to another partition. This means",
        "that you will have to re-enter the passwords again for each account from ",
        "The Account Manager. Select an account, retype the password and press Add.",
        "When you are done press Save and Exit. This is the default and recommended",
        "setting.",
        "",
        "Enhanced Security UNChecked - This means that your passwords are only",
        "encoded so that no one that looks through your corvex.ini file can see",
        "your passwords. However you are not protected against the copying of",
        "corvex.ini trick. You will not have to re-enter the account passwords if",
        "you reinstall Windows or move Corvex to another partition. This setting",
        "is recommended only for people that know how to use computers.",
        "",
        "!!!WARNING!!! ",
        "You will have to re-enter the passwords if you toggle this option.",
    };
    QStringList text;
    for (const char* line : lines)
        text << QString::fromLatin1(line);
    // The Latin-1 lines are joined with LF, with no line break after the last one.
    return text.join(u'\n');
}
