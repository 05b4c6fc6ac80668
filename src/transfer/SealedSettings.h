#pragma once

#include "common/TextPair.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

// The sealed form of an exported settings file: the whole copy encrypted under a key derived
// from the export password, so that the file alone gives nothing away. Only this program
// reads it; the plain form stays the one other copies of the program read.
//
// The envelope is text, so that it travels unharmed as a web page, one item per line:
//
//   CORVEX-SEALED-SETTINGS 1                 magic and version
//   argon2id13 <opslimit> <memlimit>         the password hash and its cost (memlimit in bytes)
//   salt <base64 of 16 bytes>                random, new for every file
//   nonce <base64 of 24 bytes>               random, new for every file
//   <base64 of the ciphertext>               in lines of 76 characters, to the end of the file
//
// The key is crypto_pwhash (Argon2id) of the password's UTF-8 bytes with the salt and the
// cost; the copy is sealed with crypto_aead_xchacha20poly1305_ietf under that key and the
// nonce, and the four header lines, each ended by LF exactly as written above, are its
// associated data. A reader binds the header's bytes as they stand in the file, not as it
// would write them again from the values it read: a header changed in any byte ("03" for
// "3", another blank, another line end) leaves the file unreadable, as a changed ciphertext
// or a wrong password does; the three cannot be told apart. The program has always written
// the header exactly as above, so its earlier files still open. The ciphertext lines may end
// in any way and carry blanks at their ends.
namespace SealedSettings {

inline const QByteArray magic = "CORVEX-SEALED-SETTINGS";
constexpr int version = 1;

// What deriving the key costs: the Argon2id passes and the memory in bytes.
struct Cost {
    std::uint64_t opsLimit;
    std::uint64_t memLimit;
    bool operator==(const Cost&) const = default;
};
// libsodium's "moderate" cost: about a second and 256 MB on a desktop computer, to make
// guessing the password from a copy slow.
constexpr Cost defaultCost{3, 256ull * 1024 * 1024};
// The least Argon2id allows (quick; for tests).
constexpr Cost leastCost{1, 8192};
// A file that asks for more than the program itself ever seals with is refused unread: a
// hostile file must not make the program spend more memory or time on it than a real one.
constexpr Cost mostCostRead = defaultCost;

enum class Error {
    None,
    NotSealed,      // no magic line: a plain settings file
    Malformed,      // a header or the ciphertext that cannot be read
    NewerVersion,   // made by a later version of the program
    TooCostly,      // a cost beyond what the reader allows
    NotOpened,      // a wrong password, or a file changed after it was sealed
    NoMemory,       // the key could not be derived (memory)
    NoRandomSource, // libsodium could not start
};

// A sealed file read as far as it can be without its key.
struct Envelope {
    QByteArray header; // the four header lines as they stand in the file, line ends included
    Cost cost{};
    QByteArray salt;
    QByteArray nonce;
    QByteArray ciphertext;
};

struct Opened {
    Error error = Error::None;
    QByteArray contents;
};

// True when the bytes begin with the magic line: the file is to be opened, not parsed.
bool isSealed(const QByteArray& bytes);

// The envelope holding `contents`, or empty when the key could not be derived.
QByteArray seal(const QByteArray& contents, const QString& password, const Cost& cost = defaultCost,
                Error* error = nullptr);

// Reads the envelope without deriving its key: quick, whatever the file asks for. A file
// whose cost exceeds `mostCost` is refused here.
Error read(const QByteArray& bytes, Envelope& envelope, const Cost& mostCost = mostCostRead);
// The contents sealed in the envelope; nothing of them when anything fails. Derives the key:
// up to a few seconds and the envelope's memory cost, on whichever thread calls it.
Opened open(const Envelope& envelope, const QString& password);
// read() then open().
Opened open(const QByteArray& envelope, const QString& password,
            const Cost& mostCost = mostCostRead);

// What the user is told when a sealed file cannot be read or written.
TextPair errorText(Error error);

} // namespace SealedSettings
