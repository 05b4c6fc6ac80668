#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The small text the maker signs for each release: which program it is, the name of the file
// it signs, the platform that file runs on, its version, and the file's size and SHA-256. It
// lies beside the file on every mirror as "<file>.manifest", its Ed25519 signature as
// "<file>.manifest.sig". The program reads it only once the signature holds, takes it only
// for the file it fetches and its own platform, and installs a file only when it has that size
// and hash.
//
// The form, as the signing tool writes it: one "name: value" line per field, each ended by LF,
//   program: corvex
//   file: corvex-4.48
//   platform: x86_64
//   version: 4.48
//   size: 5242880
//   sha256: <64 lower-case hex digits>
// A line of another name is read past (later tools may add fields); a name given twice, a
// missing field or any other line refuses the whole text.
//
// The signature is over `signingContext` followed by the manifest, never over the manifest
// alone: the signing tool refuses to sign any other file that begins so, so a signature the
// maker made over some other file never holds for a manifest.
namespace UpdateManifest {

inline constexpr const char* programName = "corvex";
inline constexpr const char* manifestSuffix = ".manifest";
inline constexpr const char* signatureSuffix = ".sig"; // after the manifest's own name
inline constexpr const char* signingContext = "corvex-update-manifest-v2\n";
// A manifest is a few lines; anything larger is refused as it arrives.
constexpr qint64 maxBytes = 64 * 1024;
constexpr int sha256Bytes = 32;

struct Manifest {
    QString program;
    QString file;      // the program file's name on the mirror, such as "corvex-4.48"
    QString platform;  // the processor it runs on, as thisPlatform() names it
    QString version;   // dotted numbers, such as "4.48"
    qint64 size = 0;   // bytes
    QByteArray sha256; // 32 bytes, raw
    bool operator==(const Manifest&) const = default;
};

// The fields of a manifest; nothing, with the reason in `error` when given, when it does not
// read.
std::optional<Manifest> read(const QByteArray& text, QString* error = nullptr);
// The manifest in its written form.
QByteArray text(const Manifest& manifest);

// The bytes a manifest's signature is made over: the signing context, then the manifest.
QByteArray signedMessage(const QByteArray& text);
// The platform this program was built for, as manifests name it: Qt's name of the processor
// architecture ("x86_64", "arm64", "i386", ...).
QString thisPlatform();

// Whether `version` is a version number (dotted decimal numbers) later than `running`.
bool isNewer(const QString& version, const QString& running);

} // namespace UpdateManifest
