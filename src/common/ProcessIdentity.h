#pragma once

#include <QtGlobal>
#include <optional>

// A process told apart from any later one that reuses its number: its pid and the moment it
// started, in clock ticks since boot (field 22 of /proc/<pid>/stat).
struct ProcessIdentity {
    qint64 pid = 0;
    quint64 startTicks = 0;

    // The process with that pid now; nothing when there is none.
    static std::optional<ProcessIdentity> of(qint64 pid);
    // Whether this very process still runs: a process that ended and waits for its parent to
    // collect it (a zombie) runs no longer.
    bool running() const;
    bool operator==(const ProcessIdentity&) const = default;
};
