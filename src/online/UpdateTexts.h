#pragma once

#include <QStringList>
#include <QUrl>
#include <optional>

// The two texts the maker's site publishes for updates: the update notice (the latest version
// and its changes) and the list of download mirrors.
namespace UpdateTexts {

struct Notice {
    QString version;     // the first four characters, such as "4.48"
    QStringList changes; // the lines of the change box, "- " before each entry
};

// The notice in an update page; nothing when the page is empty or begins with a space.
// After the version two characters are skipped; then each change entry ends with '#' and one
// more character, skipped with it; text after the last '#' is no entry.
std::optional<Notice> readNotice(const QString& page);

// Whether `version` differs from the running one (a plain text comparison).
bool isNewVersion(const QString& version);

// The mirror entries: one per line ended by CR LF, in page order, at most `maxMirrors`; a
// last line without its line end is no entry.
constexpr int maxMirrors = 100;
QStringList mirrorEntries(const QString& text);

// Whether a mirror entry may be downloaded from: an http or https address with a host.
bool isUsableMirror(const QString& entry);

} // namespace UpdateTexts
