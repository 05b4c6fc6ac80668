#include "Serving.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace modemsim {

void servePseudoTerminal(const Serving& serving, const std::string& link) {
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

    if (!link.empty()) {
        struct stat existing {};
        if (::lstat(link.c_str(), &existing) == 0 && S_ISLNK(existing.st_mode)) {
            ::unlink(link.c_str());
        }
        if (::symlink(slavePath.c_str(), link.c_str()) != 0) {
            fail("cannot create link " + link);
        }
    }

    std::printf("%s\n", slavePath.c_str());
    std::fflush(stdout);

    // One dialogue serves the clients one after another.
    constexpr int owner = 0;
    const auto dialogue = serving.makeDialogue(
        owner, [master](const std::string& bytes) { writeToClient(master, bytes); });
    auto forget = [&] {
        dialogue->reset();
        serving.timers.cancel(owner);
    };

    while (!*serving.stopRequested) {
        pollfd fds[2] = {{watcher, POLLIN, 0}, {master, POLLIN, 0}};
        const int ready = ::ppoll(fds, 2, serving.timers.untilNext(), serving.waitMask);
        if (ready < 0) {
            if (errno == EINTR) continue;
            fail("ppoll");
        }
        serving.timers.runDue();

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
                    serving.log("   (client opened the port)");
                    forget();
                }
                if ((event->mask & IN_CLOSE) != 0) {
                    serving.log("   (client closed the port)");
                    forget();
                    // Answers nobody read must not greet the next client.
                    ::tcflush(slaveKeeper, TCIFLUSH);
                }
                at += sizeof(inotify_event) + event->len;
            }
        }

        if (!arrived.empty()) dialogue->feed(arrived);
    }

    if (!link.empty()) {
        char target[4096];
        const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
        if (length > 0 && std::string(target, static_cast<std::size_t>(length)) == slavePath) {
            ::unlink(link.c_str());
        }
    }
    ::close(watcher);
    ::close(slaveKeeper);
    ::close(master);
}

} // namespace modemsim
