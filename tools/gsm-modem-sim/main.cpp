// gsm-modem-sim: a GSM modem on a pseudo-terminal or a unix socket, for trying and testing
// SMS senders (and ModemManager) without a phone. Every SMS it is given is appended to a record
// file instead of being sent.

#include "ModemDialogue.h"
#include "PartAssembler.h"
#include "Serving.h"
#include "SubmitPdu.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace {

const char usage[] =
    "usage: gsm-modem-sim [--link PATH | --unix PATH] [--record FILE] [--imei DIGITS]\n"
    "                     [--error CODE | --silent-cmgs | --silent] [--cmgs-delay SECONDS]\n"
    "                     [--status-reports] [--verbose]\n"
    "\n"
    "Opens a pseudo-terminal that answers like a GSM modem in PDU mode and prints the\n"
    "path of its device on the first line of standard output.\n"
    "\n"
    "  --link PATH     also make the device reachable as PATH (a symbolic link)\n"
    "  --unix PATH     listen on a unix socket at PATH instead of a pseudo-terminal\n"
    "                  (its path is the first line of output); every client that\n"
    "                  connects talks to the same modem, and extended commands it does\n"
    "                  not know end in ERROR, as ModemManager's probing expects\n"
    "  --imei DIGITS   the serial number AT+CGSN answers\n"
    "  --record FILE   append every accepted SMS to FILE as one line:\n"
    "                  number TAB text, with \\\\, \\n, \\r and \\t escaped\n"
    "                  (the parts of a concatenated SMS make one line, once all came)\n"
    "  --error CODE    refuse every SMS with +CMS ERROR: CODE\n"
    "  --silent-cmgs   stop answering once AT+CMGS is given\n"
    "  --silent        answer nothing at all\n"
    "  --cmgs-delay SECONDS\n"
    "                  the network takes this long to confirm (or refuse) each SMS\n"
    "  --status-reports\n"
    "                  a second after each confirmed SMS, report its delivery with\n"
    "                  +CDS when the client asked for that (AT+CNMI=...,1,...)\n"
    "  --verbose       log the dialogue on standard error\n"
    "\n"
    "Runs until SIGTERM or SIGINT; clients may open and close the device any number of\n"
    "times meanwhile.\n";

// link and unixSocket are mutually exclusive, and an empty string means not given.
struct Options {
    std::string link;
    std::string unixSocket;
    std::string record;
    modemsim::Behaviour behaviour;
    bool verbose = false;
};

[[noreturn]] void badUsage(const std::string& what) {
    std::fprintf(stderr, "gsm-modem-sim: %s\n\n%s", what.c_str(), usage);
    std::exit(2);
}

Options parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // Consumes the next argument, advancing i past it, or exits with usage when none is left.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) badUsage(argument + " needs a value");
            return argv[++i];
        };
        if (argument == "--link") {
            options.link = value();
        } else if (argument == "--unix") {
            options.unixSocket = value();
        } else if (argument == "--imei") {
            options.behaviour.imei = value();
            if (options.behaviour.imei.empty() ||
                options.behaviour.imei.find_first_not_of("0123456789") != std::string::npos)
                badUsage("--imei needs digits");
        } else if (argument == "--cmgs-delay") {
            const std::string seconds = value();
            char* end = nullptr;
            const double parsed = std::strtod(seconds.c_str(), &end);
            // !(parsed >= 0) rejects negatives and NaN. A non-empty remainder at end rejects text
            // after the number, such as "2s".
            if (seconds.empty() || *end != '\0' || !(parsed >= 0) || parsed > 86400)
                badUsage("--cmgs-delay needs a number of seconds");
            // Fractions of a millisecond are dropped: 2.5 gives 2500 and 0.0015 gives 1.
            options.behaviour.cmgsDelayMs = static_cast<int>(parsed * 1000);
        } else if (argument == "--status-reports") {
            options.behaviour.statusReports = true;
        } else if (argument == "--record") {
            options.record = value();
        } else if (argument == "--error") {
            options.behaviour.cmsError = value();
            if (options.behaviour.cmsError.find_first_not_of("0123456789") != std::string::npos ||
                options.behaviour.cmsError.empty()) {
                badUsage("--error needs a numeric code");
            }
        } else if (argument == "--silent-cmgs") {
            options.behaviour.silentCmgs = true;
        } else if (argument == "--silent") {
            options.behaviour.silent = true;
        } else if (argument == "--verbose") {
            options.verbose = true;
        } else if (argument == "--help" || argument == "-h") {
            std::fputs(usage, stdout);
            std::exit(0);
        } else {
            badUsage("unknown argument " + argument);
        }
    }
    if (!options.link.empty() && !options.unixSocket.empty())
        badUsage("--link and --unix exclude each other");
    // Strict answering is on exactly when serving on a unix socket, which is what the usage text
    // promises for unknown extended commands.
    options.behaviour.strict = !options.unixSocket.empty();
    return options;
}

// The record file format: one line per message, number TAB text.
std::string escapedForRecord(const std::string& text) {
    // The backslash is escaped too, so every escape reads back unambiguously. Example: a tab
    // inside "a<TAB>b" becomes a backslash and t, and a literal backslash followed by t stays
    // distinct as two backslashes and t.
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out.push_back(c);
        }
    }
    return out;
}

void appendRecord(const std::string& path, const modemsim::SubmitMessage& message) {
    // Without --record nothing is written. A file that cannot be opened ends the program through
    // fail, with errno from fopen.
    if (path.empty()) return;
    // Opened per message so that the line is on disk before the client hears +CMGS, and so
    // that the file may be removed between messages.
    FILE* file = std::fopen(path.c_str(), "a");
    if (file == nullptr) modemsim::fail("cannot open " + path);
    const std::string line =
        escapedForRecord(message.number) + '\t' + escapedForRecord(message.text) + '\n';
    std::fwrite(line.data(), 1, line.size(), file);
    std::fclose(file);
}

// sig_atomic_t and volatile let the handler set the flag while the loop reads it. The handler does
// nothing else.
volatile std::sig_atomic_t stopRequested = 0;

void requestStop(int) {
    stopRequested = 1;
}

} // namespace

namespace modemsim {

// Partial writes continue where they stopped, and EINTR retries. EAGAIN waits up to one second for
// room and retries. A timeout, a failed poll or any other error returns, and the rest is not
// written.
void writeToClient(int master, const std::string& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(master, bytes.data() + written, bytes.size() - written);
        if (n > 0) {
            written += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd out{master, POLLOUT, 0};
            if (::poll(&out, 1, 1000) > 0) continue;
        }
        return;
    }
}

// Exits with status 1 and prints strerror(errno), so callers must leave errno set by the failing
// call.
[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "gsm-modem-sim: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(1);
}

} // namespace modemsim

int main(int argc, char** argv) {
    const Options options = parseOptions(argc, argv);

    // Ignoring SIGPIPE turns a write to a client that hung up into an EPIPE error, which
    // writeToClient returns on, instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    struct sigaction stop {};
    stop.sa_handler = requestStop;
    ::sigemptyset(&stop.sa_mask);
    ::sigaction(SIGTERM, &stop, nullptr);
    ::sigaction(SIGINT, &stop, nullptr);
    // The stop signals are only let through while waiting, so none is missed between the
    // check and the wait.
    sigset_t stopSignals;
    sigset_t waitMask;
    ::sigemptyset(&stopSignals);
    ::sigaddset(&stopSignals, SIGTERM);
    ::sigaddset(&stopSignals, SIGINT);
    ::sigprocmask(SIG_BLOCK, &stopSignals, &waitMask);
    ::sigdelset(&waitMask, SIGTERM);
    ::sigdelset(&waitMask, SIGINT);

    auto log = [&](const std::string& line) {
        if (options.verbose) std::fprintf(stderr, "%s\n", line.c_str());
    };
    modemsim::PartAssembler assembler;
    // One ModemState is shared by every dialogue, so all clients talk to the same modem.
    modemsim::ModemState modem;
    modemsim::Timers timers;
    // Every accepted part is logged. assembler.add returns a message only once all parts of it
    // have come.
    auto accepted = [&](const modemsim::SubmitMessage& part) {
        log("   SMS to " + part.number + ": " + escapedForRecord(part.text));
        // The parts of a concatenated message are recorded as one, once all have come.
        if (const auto message = assembler.add(part)) appendRecord(options.record, *message);
    };
    const modemsim::Serving serving{
        [&](int owner, modemsim::ModemDialogue::ReplySink reply) {
            return std::make_unique<modemsim::ModemDialogue>(
                options.behaviour, modem, std::move(reply), accepted, log,
                [&timers, owner](int delayMs, std::function<void()> action) {
                    timers.add(owner, delayMs, std::move(action));
                });
        },
        timers, log, &waitMask, &stopRequested};

    // Both serve functions return only after stopRequested is set. timers, modem and assembler are
    // captured by reference and outlive them.
    if (options.unixSocket.empty())
        modemsim::servePseudoTerminal(serving, options.link);
    else
        modemsim::serveUnixSocket(serving, options.unixSocket);
    return 0;
}
