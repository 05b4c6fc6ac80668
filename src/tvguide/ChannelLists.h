#pragma once

#include "common/TextPair.h"

#include <QString>
#include <QStringList>

// The channels the TV guide knows, and which of them the user keeps active. The two lists
// live in "channels1.rtg" (available, not active) and "channels2.rtg" (active, in the
// user's order) in the channels folder. Every channel name ends up as a folder name under
// that folder, so only the built-in names are ever let in.
class ChannelLists {
public:
    static constexpr int builtInCount = 64;
    static constexpr const char* availableFileName = "channels1.rtg";
    static constexpr const char* activeFileName = "channels2.rtg";

    // The 64 built-in names, sorted alphabetically ignoring case.
    static const QStringList& builtInNames();
    static bool isBuiltIn(const QString& name);
    // The listing portal's identifier of a channel ("Jetix" and "Fox Kids" share 18); empty
    // for a name it does not know. Names are matched exactly.
    static QString portalId(const QString& name);

    // What the lists hold before any file is read: every channel available, none active.
    ChannelLists();

    QStringList available;
    QStringList active;

    // Reads the two files of `folder` (a missing file leaves its list as it is). Lists that do
    // not hold each built-in name exactly once between them are reset to every channel
    // available and none active; false then, and the caller tells the user.
    bool load(const QString& folder);
    // Writes both files, one name per line ended by CR LF, creating the folder when missing;
    // each file is replaced whole or not at all.
    bool save(const QString& folder, QString* error = nullptr) const;
    void reset();
    // Each built-in name exactly once in the two lists together.
    bool isComplete() const;

    // The status text of a reset at start.
    static TextPair resetNotice();
};
