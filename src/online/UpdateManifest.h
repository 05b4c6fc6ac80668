#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The small text the maker signs for each release: which program it is, its version, and the
// size and SHA-256 of the program file. It lies beside the file on every mirror as
// "<file>.manifest", its Ed25519 signature as "<file>.manifest.sig". The program reads it only
// once the signature holds, and installs a file only when it has that size and hash.
//
// The form, as the signing tool writes it: one "name: value" line per field, each ended by LF,
//   program: corvex
//   version: 4.48
//   size: 5242880
//   sha256: <64 lower-case hex digits>
// A line of another name is read past (later tools may add fields); a name given twice, a
// missing field or any other line refuses the whole text.
namespace UpdateManifest {

inline constexpr const char* programName = "corvex";
inline constexpr const char* manifestSuffix = ".manifest";
inline constexpr const char* signatureSuffix = ".sig"; // after the manifest's own name
// A manifest is a few lines; anything larger is refused as it arrives.
constexpr qint64 maxBytes = 64 * 1024;
constexpr int sha256Bytes = 32;

struct Manifest {
    QString program;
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

// Whether `version` is a version number (dotted decimal numbers) later than `running`.
bool isNewer(const QString& version, const QString& running);

} // namespace UpdateManifest
