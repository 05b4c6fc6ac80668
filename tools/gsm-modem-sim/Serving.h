#pragma once

#include "ModemDialogue.h"
#include "Timers.h"

#include <csignal>
#include <functional>
#include <memory>
#include <string>

namespace modemsim {

// What a port's server loop needs from the program: a dialogue for each client, the timers
// its dialogues schedule on, and when to stop.
struct Serving {
    // A new client's dialogue; `owner` names the actions it schedules on `timers`.
    std::function<std::unique_ptr<ModemDialogue>(int owner, ModemDialogue::ReplySink reply)>
        makeDialogue;
    Timers& timers;
    ModemDialogue::LogSink log;
    const sigset_t* waitMask; // the signal mask while waiting: lets the stop signals through
    const volatile std::sig_atomic_t* stopRequested;
};

// Opens a pseudo-terminal, prints its path, makes `link` point to it when not empty, and
// serves its clients one after another until a stop is requested.
void servePseudoTerminal(const Serving& serving, const std::string& link);

// Listens on a unix stream socket at `path`, prints the path, and serves every client that
// connects, each with a dialogue of its own, until a stop is requested; then removes `path`.
void serveUnixSocket(const Serving& serving, const std::string& path);

// Writes everything, waiting a little for a client that reads slowly; what a client that
// does not read at all would not take is dropped.
void writeToClient(int fd, const std::string& bytes);

[[noreturn]] void fail(const std::string& what);

} // namespace modemsim
