#pragma once

#include <QByteArray>
#include <QString>

// The checks that an update comes, untouched, from the maker: an Ed25519 detached signature
// (64 bytes, raw) over the release's manifest, against the maker's public key (32 bytes,
// written in base64 in the settings); then the downloaded file against the size and SHA-256
// that the manifest names.
namespace UpdateSignature {

constexpr int publicKeyBytes = 32;
constexpr int signatureBytes = 64;

// True when `signature` signs `message` under `publicKeyBase64`. False, with the reason in
// `error`, when the key or the signature is malformed or the signature does not match.
bool verify(const QByteArray& message, const QByteArray& signature, const QString& publicKeyBase64,
            QString& error);

// True when the file at `path` (never through a symbolic link) is a plain file of `size`
// bytes whose SHA-256 is `sha256`. The file is read piece by piece, never held whole.
bool fileMatches(const QString& path, qint64 size, const QByteArray& sha256, QString& error);

} // namespace UpdateSignature
