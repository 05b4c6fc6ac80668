#pragma once

#include <QByteArray>
#include <QString>

// The check that a downloaded program file comes, untouched, from the maker: an Ed25519
// detached signature (64 bytes, raw) over the whole file, against the maker's public key
// (32 bytes, written in base64 in the settings).
namespace UpdateSignature {

constexpr int publicKeyBytes = 32;
constexpr int signatureBytes = 64;

// True when `signature` signs the file's content under `publicKeyBase64`. False, with the
// reason in `error`, when the key or the signature is malformed, the file cannot be read or
// the signature does not match.
bool verifyFile(const QString& path, const QByteArray& signature, const QString& publicKeyBase64,
                QString& error);

} // namespace UpdateSignature
