#pragma once

#include "common/TextPair.h"
#include "settings/IniDocument.h"
#include "transfer/SealedSettings.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The bytes of an imported settings file turned into settings: a sealed file is opened with
// the typed password first, a plain one is read as it is. What no real settings file looks
// like is refused before it is parsed, so that a hostile file costs no more than its size.
namespace ImportedFile {

// A settings file is small; a download or a file beyond this is no settings file.
constexpr qint64 maxBytes = 16 * 1024 * 1024;
// corvex.ini holds about a dozen sections; every section costs memory when parsed, so a file
// of millions of empty ones would cost gigabytes.
constexpr int maxSections = 1000;

struct Read {
    std::optional<IniDocument> settings;
    TextPair error; // why not, when settings is empty
};

// A file read as far as it can be without deriving a key: quick, whatever the file holds.
struct Examined {
    Read read; // a plain file's settings, or why the file is refused
    std::optional<SealedSettings::Envelope> sealed; // a sealed file, to be opened
};
// `mostCost` bounds what a sealed file may ask for to derive its key.
Examined examine(const QByteArray& bytes,
                 const SealedSettings::Cost& mostCost = SealedSettings::mostCostRead);
// The settings in a sealed file. Derives the key: seconds and hundreds of MB at the cost the
// program writes, so the window's thread leaves it to a worker. Touches no shared state.
Read openSealed(const SealedSettings::Envelope& envelope, const QString& password);

// examine(), then openSealed() for a sealed file, on the calling thread.
Read fromBytes(const QByteArray& bytes, const QString& password,
               const SealedSettings::Cost& mostCost = SealedSettings::mostCostRead);
// The bytes of the file at `path`, as far as a settings file may go; a missing or unreadable
// file reads as an empty one, as at start.
QByteArray fileBytes(const QString& path);
// fromBytes() of fileBytes().
Read load(const QString& path, const QString& password);

// The lines that open a section ("[name]"), counted in any of the file's encodings.
qsizetype sectionCount(const QByteArray& bytes);

TextPair tooLargeText();
TextPair tooManySectionsText(qsizetype count);

} // namespace ImportedFile
