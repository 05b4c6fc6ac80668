/*
 * Serves the simulated modem on a unix stream socket to many clients at once, in one thread.
 * listenAt binds a non-blocking listener. serveUnixSocket then loops on ppoll over the listener
 * and every client: it runs due timers after each wake, gives each new client its own dialogue,
 * and feeds whatever a client sends into that dialogue. Clients are keyed by the same owner number
 * their timers carry, so dropping a client also cancels its pending actions.
 */
#include "Serving.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace modemsim {

namespace {

struct Client {
    int fd = -1;
    std::unique_ptr<ModemDialogue> dialogue;
};

int listenAt(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must fit sun_path with its terminating null, and fail reports the errno set here.
    if (path.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        fail("cannot listen at " + path);
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // A socket left behind by an earlier run is replaced; anything else at the path is not.
    struct stat existing {};
    // lstat does not follow a symbolic link, so only a socket node itself is ever unlinked.
    if (::lstat(path.c_str(), &existing) == 0 && S_ISSOCK(existing.st_mode)) ::unlink(path.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) fail("socket");
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        fail("cannot listen at " + path);
    if (::listen(fd, 8) != 0) fail("listen");
    return fd;
}

} // namespace

void serveUnixSocket(const Serving& serving, const std::string& path) {
    const int listener = listenAt(path);
    std::printf("%s\n", path.c_str());
    // Flushed so that a process reading standard output through a pipe sees the path at once.
    std::fflush(stdout);

    std::map<int, Client> clients; // by owner number
    // Owners start at 1 because 0 marks the listener in owners below.
    int nextOwner = 1;
    auto drop = [&](int owner) {
        const auto client = clients.find(owner);
        if (client == clients.end()) return;
        serving.log("   (client " + std::to_string(owner) + " disconnected)");
        serving.timers.cancel(owner);
        ::close(client->second.fd);
        clients.erase(client);
    };

    while (!*serving.stopRequested) {
        // Rebuilt every round because clients come and go; owners[i] names the client of fds[i].
        std::vector<pollfd> fds{{listener, POLLIN, 0}};
        std::vector<int> owners{0};
        for (const auto& [owner, client] : clients) {
            fds.push_back({client.fd, POLLIN, 0});
            owners.push_back(owner);
        }
        const int ready =
            ::ppoll(fds.data(), fds.size(), serving.timers.untilNext(), serving.waitMask);
        if (ready < 0) {
            if (errno == EINTR) continue;
            fail("ppoll");
        }
        serving.timers.runDue();

        if ((fds[0].revents & POLLIN) != 0) {
            const int fd = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd >= 0) {
                const int owner = nextOwner++;
                serving.log("   (client " + std::to_string(owner) + " connected)");
                clients[owner] =
                    Client{fd, serving.makeDialogue(owner, [fd](const std::string& bytes) {
                               writeToClient(fd, bytes);
                           })};
            }
        }
        for (std::size_t i = 1; i < fds.size(); ++i) {
            if (fds[i].revents == 0) continue;
            const int owner = owners[i];
            std::string arrived;
            char buffer[4096];
            ssize_t n;
            // The client socket is non-blocking, so this drains everything waiting and stops at
            // EAGAIN. A read of 0 means the peer closed.
            while ((n = ::read(fds[i].fd, buffer, sizeof buffer)) > 0)
                arrived.append(buffer, static_cast<std::size_t>(n));
            const bool closed = n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR);
            // Bytes that came along with a hang-up are still fed before the client is dropped.
            if (!arrived.empty()) clients[owner].dialogue->feed(arrived);
            if (closed) drop(owner);
        }
    }

    // Cancels every remaining client's timers and closes its descriptor before the socket file is
    // removed.
    while (!clients.empty())
        drop(clients.begin()->first);
    ::close(listener);
    ::unlink(path.c_str());
}

} // namespace modemsim
