// gsm-modem-sim: a GSM modem on a pseudo-terminal, for trying and testing SMS senders
// without a phone. Every SMS it is given is appended to a record file instead of being sent.

#include "ModemDialogue.h"
#include "PartAssembler.h"
#include "SubmitPdu.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

const char usage[] =
    "usage: gsm-modem-sim [--link PATH] [--record FILE] [--error CODE | --silent-cmgs |\n"
    "                     --silent] [--verbose]\n"
    "\n"
    "Opens a pseudo-terminal that answers like a GSM modem in PDU mode and prints the\n"
    "path of its device on the first line of standard output.\n"
    "\n"
    "  --link PATH     also make the device reachable as PATH (a symbolic link)\n"
    "  --record FILE   append every accepted SMS to FILE as one line:\n"
    "                  number TAB text, with \\\\, \\n, \\r and \\t escaped\n"
    "                  (the parts of a concatenated SMS make one line, once all came)\n"
    "  --error CODE    refuse every SMS with +CMS ERROR: CODE\n"
    "  --silent-cmgs   stop answering once AT+CMGS is given\n"
    "  --silent        answer nothing at all\n"
    "  --verbose       log the dialogue on standard error\n"
    "\n"
    "Runs until SIGTERM or SIGINT; clients may open and close the device any number of\n"
    "times meanwhile.\n";

struct Options {
    std::string link;
    std::string record;
    modemsim::Behaviour behaviour;
    bool verbose = false;
};

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "gsm-modem-sim: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(1);
}

[[noreturn]] void badUsage(const std::string& what) {
    std::fprintf(stderr, "gsm-modem-sim: %s\n\n%s", what.c_str(), usage);
    std::exit(2);
}

Options parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) badUsage(argument + " needs a value");
            return argv[++i];
        };
        if (argument == "--link") {
            options.link = value();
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
    return options;
}

// The record file format: one line per message, number TAB text.
std::string escapedForRecord(const std::string& text) {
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
    if (path.empty()) return;
    // Opened per message so that the line is on disk before the client hears +CMGS, and so
    // that the file may be removed between messages.
    FILE* file = std::fopen(path.c_str(), "a");
    if (file == nullptr) fail("cannot open " + path);
    const std::string line =
        escapedForRecord(message.number) + '\t' + escapedForRecord(message.text) + '\n';
    std::fwrite(line.data(), 1, line.size(), file);
    std::fclose(file);
}

// Writes everything, waiting a little for a client that reads slowly; what a client that
// does not read at all would not take is dropped.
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

volatile std::sig_atomic_t stopRequested = 0;

void requestStop(int) {
    stopRequested = 1;
}

} // namespace

int main(int argc, char** argv) {
    const Options options = parseOptions(argc, argv);

    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0) fail("posix_openpt");
    if (::grantpt(master) != 0) fail("grantpt");
    if (::unlockpt(master) != 0) fail("unlockpt");
    const char* slaveName = ::ptsname(master);
    if (slaveName == nullptr) fail("ptsname");
    const std::string slavePath = slaveName;
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);

    // Keeping the device open ourselves means a client closing it is no hang-up: the pair
    // stays usable for the next client, and nothing the client wrote last is lost.
    const int slaveKeeper = ::open(slavePath.c_str(), O_RDWR | O_NOCTTY);
    if (slaveKeeper < 0) fail("open " + slavePath);
    termios raw{};
    if (::tcgetattr(slaveKeeper, &raw) != 0) fail("tcgetattr");
    ::cfmakeraw(&raw);
    if (::tcsetattr(slaveKeeper, TCSANOW, &raw) != 0) fail("tcsetattr");

    // Clients opening and closing the device are seen through inotify.
    const int watcher = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watcher < 0) fail("inotify_init1");
    if (::inotify_add_watch(watcher, slavePath.c_str(), IN_OPEN | IN_CLOSE) < 0) {
        fail("inotify_add_watch " + slavePath);
    }

    if (!options.link.empty()) {
        struct stat existing {};
        if (::lstat(options.link.c_str(), &existing) == 0 && S_ISLNK(existing.st_mode)) {
            ::unlink(options.link.c_str());
        }
        if (::symlink(slavePath.c_str(), options.link.c_str()) != 0) {
            fail("cannot create link " + options.link);
        }
    }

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

    std::printf("%s\n", slavePath.c_str());
    std::fflush(stdout);

    auto log = [&](const std::string& line) {
        if (options.verbose) std::fprintf(stderr, "%s\n", line.c_str());
    };
    modemsim::PartAssembler assembler;
    modemsim::ModemDialogue dialogue(
        options.behaviour, [&](const std::string& bytes) { writeToClient(master, bytes); },
        [&](const modemsim::SubmitMessage& part) {
            log("   SMS to " + part.number + ": " + escapedForRecord(part.text));
            // The parts of a concatenated message are recorded as one, once all have come.
            if (const auto message = assembler.add(part)) appendRecord(options.record, *message);
        },
        log);

    while (!stopRequested) {
        pollfd fds[2] = {{watcher, POLLIN, 0}, {master, POLLIN, 0}};
        const int ready = ::ppoll(fds, 2, nullptr, &waitMask);
        if (ready < 0) {
            if (errno == EINTR) continue;
            fail("ppoll");
        }

        // The bytes are taken first and fed after the open and close events: every event that
        // happened before they were read is then applied before them, since a client's first
        // bytes always follow its open (and the previous client's close).
        std::string arrived;
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(master, buffer, sizeof buffer)) > 0)
            arrived.append(buffer, static_cast<std::size_t>(n));
        if (n < 0 && errno != EAGAIN && errno != EINTR && errno != EIO) fail("read");

        alignas(inotify_event) char events[4096];
        ssize_t length;
        while ((length = ::read(watcher, events, sizeof events)) > 0) {
            for (char* at = events; at < events + length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if ((event->mask & IN_OPEN) != 0) {
                    log("   (client opened the port)");
                    dialogue.reset();
                }
                if ((event->mask & IN_CLOSE) != 0) {
                    log("   (client closed the port)");
                    dialogue.reset();
                    // Answers nobody read must not greet the next client.
                    ::tcflush(slaveKeeper, TCIFLUSH);
                }
                at += sizeof(inotify_event) + event->len;
            }
        }

        if (!arrived.empty()) dialogue.feed(arrived);
    }

    if (!options.link.empty()) {
        char target[4096];
        const ssize_t length = ::readlink(options.link.c_str(), target, sizeof target - 1);
        if (length > 0 && std::string(target, static_cast<std::size_t>(length)) == slavePath) {
            ::unlink(options.link.c_str());
        }
    }
    ::close(watcher);
    ::close(slaveKeeper);
    ::close(master);
    return 0;
}
