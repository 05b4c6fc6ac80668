/*
 * Reads and writes sealed settings files, which are a text header followed by base64 ciphertext.
 * seal derives an Argon2id key from the password and a fresh random salt, then encrypts the
 * contents with XChaCha20-Poly1305, using the exact header text as associated data. read parses
 * the four header lines without deriving any key: it checks the magic, the version, the cost
 * bounds and the salt and nonce sizes, and keeps the header bytes exactly as found. open derives
 * the key from those values and decrypts, binding the stored header bytes, and the byte-array
 * overload simply chains read and open. Password copies and keys are wiped with sodium_memzero
 * after use, and errorText gives an English and a Romanian text for each error.
 */
#include "transfer/SealedSettings.h"

#include "common/TextCodec.h"

#include <QByteArrayList>
#include <sodium.h>

#include <array>
#include <optional>

namespace SealedSettings {
namespace {

// These constants fix the file format's costs to libsodium's own "moderate" and Argon2id minimum
// values, so if the library's values ever differ the build stops rather than the written or
// accepted costs silently changing.
static_assert(defaultCost.opsLimit == crypto_pwhash_OPSLIMIT_MODERATE);
static_assert(defaultCost.memLimit == crypto_pwhash_MEMLIMIT_MODERATE);
static_assert(leastCost.opsLimit == crypto_pwhash_argon2id_OPSLIMIT_MIN);
static_assert(leastCost.memLimit == crypto_pwhash_argon2id_MEMLIMIT_MIN);

// Written as the first word of the second header line, and read accepts only this exact word
// there.
const QByteArray algorithmName = "argon2id13";
// Sizes come from libsodium: 16-byte salt, 24-byte nonce, 16-byte tag and 32-byte key.
constexpr qsizetype saltBytes = crypto_pwhash_SALTBYTES;
constexpr qsizetype nonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr qsizetype tagBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;
constexpr qsizetype keyBytes = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;
// 76 base64 characters carry 57 bytes of ciphertext per line.
constexpr qsizetype base64LineLength = 76;
// read collects exactly this many lines before treating the rest of the file as ciphertext.
constexpr qsizetype headerLineCount = 4;

using Key = std::array<unsigned char, keyBytes>;

// Gives libsodium an unsigned view of the bytes; the non-const overload calls data(), which
// detaches a shared array so writes into it reach no other copy.
const unsigned char* bytesOf(const QByteArray& bytes) {
    return reinterpret_cast<const unsigned char*>(bytes.constData());
}

unsigned char* bytesOf(QByteArray& bytes) {
    return reinterpret_cast<unsigned char*>(bytes.data());
}

// The four header lines as the program writes them: the associated data of the ciphertext.
QByteArray header(const Cost& cost, const QByteArray& salt, const QByteArray& nonce) {
    // Numbers are written in plain decimal and every line ends in LF. seal passes exactly these
    // bytes as associated data, while read binds the bytes as it finds them, so a file opens only
    // if this text reaches the reader unchanged.
    return magic + ' ' + QByteArray::number(version) + '\n' + algorithmName + ' ' +
           QByteArray::number(cost.opsLimit) + ' ' + QByteArray::number(cost.memLimit) + '\n' +
           "salt " + salt.toBase64() + '\n' + "nonce " + nonce.toBase64() + '\n';
}

// False when crypto_pwhash fails, which both seal and open report as NoMemory; memLimit is
// narrowed to size_t for the call.
bool deriveKey(Key& key, const QString& password, const QByteArray& salt, const Cost& cost) {
    QByteArray secret = password.toUtf8();
    const int result = crypto_pwhash(key.data(), key.size(), secret.constData(),
                                     quint64(secret.size()), bytesOf(salt), cost.opsLimit,
                                     size_t(cost.memLimit), crypto_pwhash_ALG_ARGON2ID13);
    // The UTF-8 copy of the password is wiped whether or not derivation succeeded.
    sodium_memzero(secret.data(), size_t(secret.size()));
    return result == 0;
}

// Lines without their endings (LF, CR LF or CR) and without blanks at their ends.
QByteArrayList linesOf(const QByteArray& bytes) {
    QByteArray text = bytes;
    // CR LF is replaced first so that it becomes one LF rather than two: "ab\r\ncd\r" becomes
    // "ab\ncd\n" and splits into "ab", "cd" and an empty line, which contributes nothing when
    // joined.
    text.replace("\r\n", "\n").replace('\r', '\n');
    QByteArrayList lines = text.split('\n');
    for (QByteArray& line : lines)
        line = line.trimmed();
    return lines;
}

// The value after `name` and one blank, in base64 of exactly `size` bytes.
std::optional<QByteArray> namedBytes(const QByteArray& line, const QByteArray& name,
                                     qsizetype size) {
    // The name must be followed by exactly one blank. Decoding aborts on any invalid base64
    // character, and the length must match exactly: a 16-byte salt is 24 base64 characters.
    if (!line.startsWith(name + ' ')) return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(line.mid(name.size() + 1).trimmed(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != size) return std::nullopt;
    return decoded.decoded;
}

std::optional<std::uint64_t> number(const QByteArray& text) {
    bool ok = false;
    // toULongLong with its default base 10 fails on empty or non-numeric text; a leading '+' is
    // refused here even when the conversion succeeds, so only digits pass.
    const qulonglong value = text.toULongLong(&ok);
    if (!ok || text.startsWith('+')) return std::nullopt;
    return value;
}

} // namespace

bool isSealed(const QByteArray& bytes) {
    // Only the magic and a blank are checked; the version and everything after it are left to
    // read.
    return bytes.startsWith(magic + ' ');
}

Error read(const QByteArray& bytes, Envelope& envelope, const Cost& mostCost) {
    // NotSealed lets a caller fall back to reading the bytes as a plain file.
    if (!isSealed(bytes)) return Error::NotSealed;
    // The header lines are taken with their ends as they stand: they are what the tag binds.
    QByteArrayList lines;
    qsizetype at = 0;
    while (lines.size() < headerLineCount) {
        // As used here, findLineBreak gives where the line's ending starts (end) and where the
        // next line starts (next); fewer than four line endings before the end of the file means
        // Malformed.
        const TextCodec::LineBreak lineBreak = TextCodec::findLineBreak(QByteArrayView(bytes), at);
        if (lineBreak.kind == TextCodec::LineEnd::None) return Error::Malformed;
        lines.append(bytes.sliced(at, lineBreak.end - at).trimmed());
        at = lineBreak.next;
    }
    // Everything up to the start of the fifth line, endings included, so a header rewritten with
    // CR LF endings no longer matches the LF header that seal bound.
    envelope.header = bytes.first(at);

    // simplified collapses runs of blanks so that parsing tolerates them, even though the tag
    // still binds the original spacing.
    const QByteArrayList first = lines[0].simplified().split(' ');
    if (first.size() != 2 || first[0] != magic) return Error::Malformed;
    const auto fileVersion = number(first[1]);
    // A version of 0 is malformed; for example, "2" read against version 1 is NewerVersion.
    if (!fileVersion || *fileVersion < 1) return Error::Malformed;
    if (*fileVersion > std::uint64_t(version)) return Error::NewerVersion;

    const QByteArrayList kdf = lines[1].simplified().split(' ');
    if (kdf.size() != 3 || kdf[0] != algorithmName) return Error::Malformed;
    const auto ops = number(kdf[1]);
    const auto memory = number(kdf[2]);
    // A cost below the Argon2id minimum is Malformed. One above mostCost in either passes or
    // memory is refused before any memory is spent: memlimit 536870912 against the default
    // 268435456 gives TooCostly.
    if (!ops || !memory || *ops < leastCost.opsLimit || *memory < leastCost.memLimit)
        return Error::Malformed;
    if (*ops > mostCost.opsLimit || *memory > mostCost.memLimit) return Error::TooCostly;
    // The envelope is filled in as parsing goes, so only a None result leaves it complete.
    envelope.cost = {*ops, *memory};

    const auto salt = namedBytes(lines[2], "salt", saltBytes);
    const auto nonce = namedBytes(lines[3], "nonce", nonceBytes);
    if (!salt || !nonce) return Error::Malformed;
    envelope.salt = *salt;
    envelope.nonce = *nonce;

    // All remaining lines, with their endings and edge blanks dropped, are joined with no
    // separator and decoded strictly.
    const auto ciphertext = QByteArray::fromBase64Encoding(linesOf(bytes.sliced(at)).join(),
                                                           QByteArray::AbortOnBase64DecodingErrors);
    // At least one tag is required, so open's buffer size of ciphertext minus tag is never
    // negative; exactly 16 bytes holds empty contents.
    if (!ciphertext || ciphertext.decoded.size() < tagBytes) return Error::Malformed;
    envelope.ciphertext = ciphertext.decoded;
    return Error::None;
}

QByteArray seal(const QByteArray& contents, const QString& password, const Cost& cost,
                Error* error) {
    // Sets the error when one is asked for and returns an empty array, which is the failure
    // signal, since a real envelope always starts with its header.
    const auto fail = [error](Error why) {
        if (error) *error = why;
        return QByteArray();
    };
    // sodium_init returns 1 when the library is already started, so calling it on every seal is
    // harmless; only a negative result fails.
    if (sodium_init() < 0) return fail(Error::NoRandomSource);
    QByteArray salt(saltBytes, Qt::Uninitialized);
    QByteArray nonce(nonceBytes, Qt::Uninitialized);
    // A fresh salt and nonce are drawn for every file, so sealing the same contents twice gives
    // different files.
    randombytes_buf(salt.data(), size_t(salt.size()));
    randombytes_buf(nonce.data(), size_t(nonce.size()));
    Key key;
    if (!deriveKey(key, password, salt, cost)) return fail(Error::NoMemory);

    const QByteArray associated = header(cost, salt, nonce);
    // Room for the contents plus the 16-byte tag; the length actually written is kept by the
    // truncate below.
    QByteArray ciphertext(contents.size() + tagBytes, Qt::Uninitialized);
    unsigned long long written = 0;
    // The nullptr is libsodium's unused nsec argument.
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        bytesOf(ciphertext), &written, bytesOf(contents), quint64(contents.size()),
        bytesOf(associated), quint64(associated.size()), nullptr, bytesOf(nonce), key.data());
    sodium_memzero(key.data(), key.size());
    ciphertext.truncate(qsizetype(written));

    // For example, 100 bytes of contents give 116 bytes of ciphertext, which become 156 base64
    // characters written as lines of 76, 76 and 4, each ended by LF.
    QByteArray envelope = associated;
    const QByteArray text = ciphertext.toBase64();
    for (qsizetype at = 0; at < text.size(); at += base64LineLength)
        envelope += text.mid(at, base64LineLength) + '\n';
    if (error) *error = Error::None;
    return envelope;
}

Opened open(const Envelope& envelope, const QString& password) {
    if (sodium_init() < 0) return {Error::NoRandomSource, {}};
    Key key;
    if (!deriveKey(key, password, envelope.salt, envelope.cost)) return {Error::NoMemory, {}};

    // read guarantees at least tagBytes of ciphertext, so this size is never negative for
    // envelopes it produced.
    QByteArray contents(envelope.ciphertext.size() - tagBytes, Qt::Uninitialized);
    unsigned long long length = 0;
    // The stored header bytes are the associated data. A wrong password, a changed header and a
    // changed ciphertext all fail the same tag check and all give NotOpened.
    const int result = crypto_aead_xchacha20poly1305_ietf_decrypt(
        bytesOf(contents), &length, nullptr, bytesOf(envelope.ciphertext),
        quint64(envelope.ciphertext.size()), bytesOf(envelope.header),
        quint64(envelope.header.size()), bytesOf(envelope.nonce), key.data());
    // The key is wiped before the result is checked, so both paths leave no key behind.
    sodium_memzero(key.data(), key.size());
    if (result != 0) return {Error::NotOpened, {}};
    contents.truncate(qsizetype(length));
    return {Error::None, contents};
}

Opened open(const QByteArray& bytes, const QString& password, const Cost& mostCost) {
    Envelope envelope;
    // read's error is returned unchanged and no key is derived, so a TooCostly file costs nothing
    // to refuse.
    if (const Error error = read(bytes, envelope, mostCost); error != Error::None)
        return {error, {}};
    return open(envelope, password);
}

TextPair errorText(Error error) {
    // Each case gives English text first and Romanian second; None and NotSealed give an empty
    // pair, since there is nothing to tell.
    switch (error) {
    case Error::None:
    case Error::NotSealed:
        return {};
    case Error::Malformed:
        return {QStringLiteral("The sealed settings file is damaged: it cannot be read."),
                QStringLiteral("Fisierul de setari sigilat este deteriorat: nu poate fi citit.")};
    case Error::NewerVersion:
        return {QStringLiteral("The sealed settings file was made by a newer Corvex: update "
                               "Corvex to read it."),
                QStringLiteral("Fisierul de setari sigilat a fost facut de un Corvex mai nou: "
                               "actualizati Corvex ca sa il cititi.")};
    case Error::TooCostly:
        return {QStringLiteral("The sealed settings file asks for more memory or time to open "
                               "than Corvex ever uses to seal one: it is not read. Nothing was "
                               "imported."),
                QStringLiteral("Fisierul de setari sigilat cere mai multa memorie sau timp ca "
                               "sa fie deschis decat foloseste vreodata Corvex ca sa sigileze "
                               "unul: nu este citit. Nu s-a importat nimic.")};
    case Error::NotOpened:
        return {QStringLiteral("Supplied password is incorrect, or the sealed settings file was "
                               "changed after it was made. Nothing was imported."),
                QStringLiteral("Parola data este gresita, sau fisierul de setari sigilat a fost "
                               "schimbat dupa ce a fost facut. Nu s-a importat nimic.")};
    case Error::NoMemory:
        return {QStringLiteral("There is not enough memory to open or seal the settings file."),
                QStringLiteral("Nu este destula memorie pentru a deschide sau sigila fisierul "
                               "de setari.")};
    case Error::NoRandomSource:
        return {QStringLiteral("The encryption library could not start."),
                QStringLiteral("Biblioteca de criptare nu a putut porni.")};
    }
    // Reached only for a value outside the enum's listed members.
    return {};
}

} // namespace SealedSettings
