/*
 * Runs a loopback HTTP server on a worker thread that reads each request's path, sends the bytes
 * routed to it, and follows an endless answer with filler. The constructor binds and starts the
 * worker. serve() takes connections one at a time and hands each to answer(), which reads the path
 * and writes through sendAll(). Every wait goes through waitFor(), so the destructor's `stopping`
 * flag ends the worker within one poll slice. Routes are shared with the test's thread under
 * routesLock, and the filler count is atomic.
 */
#include "HostileHttpServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr qint64 maxFillerBytes = 512LL * 1024 * 1024;
constexpr auto maxFillerTime = std::chrono::seconds(20);
constexpr int pollMilliseconds = 100;

// Waits until the descriptor is ready for `events`; false when stopping or on an error.
bool waitFor(int fd, short events, const std::atomic<bool>& stopping) {
    while (!stopping.load()) {
        pollfd entry{fd, events, 0};
        // Polls in 100 ms slices so that `stopping` is checked at least that often. An interrupted
        // poll loops. A hang-up alone counts as ready, and the next read or write then reports the
        // end.
        const int ready = ::poll(&entry, 1, pollMilliseconds);
        if (ready < 0 && errno != EINTR) return false;
        if (ready > 0) return (entry.revents & (POLLERR | POLLNVAL)) == 0;
    }
    return false;
}

bool sendAll(int fd, const char* data, qint64 size, const std::atomic<bool>& stopping) {
    while (size > 0) {
        if (!waitFor(fd, POLLOUT, stopping)) return false;
        // MSG_NOSIGNAL makes a write to a connection the client has closed return an error instead
        // of raising SIGPIPE, and that error is how the filler loop learns the client has gone.
        const ssize_t sent = ::send(fd, data, size_t(size), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (sent <= 0) return false;
        data += sent;
        size -= sent;
    }
    return true;
}

// The request's path, once its head has come whole; empty when it never does.
QString readRequestPath(int fd, const std::atomic<bool>& stopping) {
    QByteArray head;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!head.contains("\r\n\r\n") && head.size() < 64 * 1024 &&
           std::chrono::steady_clock::now() < until) {
        if (!waitFor(fd, POLLIN, stopping)) return {};
        char buffer[4096];
        const ssize_t count = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (count <= 0) return {};
        head.append(buffer, count);
    }
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    // Reading stops after 5 seconds or 64 KiB, and whatever arrived is parsed. For "GET /big?x=1
    // HTTP/1.1" the second word is "/big?x=1" and the path is "/big", so routes match without the
    // query.
    if (requestLine.size() < 2) return {};
    return QUrl(QString::fromLatin1(requestLine.at(1))).path();
}

} // namespace

HostileHttpServer::HostileHttpServer() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The zeroed address has port 0, so the kernel picks a free port, which getsockname() reads
    // back. On any failure `listener` stays -1, listening() is false and no worker starts.
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 8) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0) ::close(fd);
        return;
    }
    listener = fd;
    port = ntohs(address.sin_port);
    worker = std::thread([this] { serve(); });
}

HostileHttpServer::~HostileHttpServer() {
    stopping = true;
    // The worker is joined before the listener closes, so it never polls a closed descriptor.
    if (worker.joinable()) worker.join();
    if (listener >= 0) ::close(listener);
}

QUrl HostileHttpServer::url(const QString& path) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path));
}

void HostileHttpServer::route(const QString& path, const Answer& answer) {
    const std::lock_guard<std::mutex> lock(routesLock);
    routes.insert(path, answer);
}

HostileHttpServer::Answer HostileHttpServer::plain(const QByteArray& body, int status,
                                                   const QByteArray& extraHeaders) {
    // Extra headers are inserted as given, so each one must end with its own CRLF. plain("hi")
    // gives status 200 and "Content-Length: 2".
    return {"HTTP/1.1 " + QByteArray::number(status) +
                " Answer\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                QByteArray::number(body.size()) + "\r\n" + extraHeaders +
                "Connection: close\r\n\r\n" + body,
            false};
}

HostileHttpServer::Answer HostileHttpServer::endlessChunk(const QByteArray& chunkSize) {
    // The filler never ends the announced chunk, so the client waits for more bytes than will ever
    // come.
    return {"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nTransfer-Encoding: chunked\r\n"
            "Connection: close\r\n\r\n" +
                chunkSize + "\r\n",
            true};
}

void HostileHttpServer::serve() {
    while (waitFor(listener, POLLIN, stopping)) {
        const int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        answer(connection);
        // The client reads the whole answer before it sees the end of the connection.
        ::shutdown(connection, SHUT_WR);
        // Drains what the client still sends before closing, because closing with unread received
        // data makes the kernel reset the connection.
        if (waitFor(connection, POLLIN, stopping)) {
            char rest[4096];
            while (::recv(connection, rest, sizeof rest, MSG_DONTWAIT) > 0) {
            }
        }
        ::close(connection);
    }
}

void HostileHttpServer::answer(int connection) {
    const QString path = readRequestPath(connection, stopping);
    // The 404 is the default passed to value(), so an unrouted or empty path gets it.
    Answer chosen = plain("not found", 404);
    {
        const std::lock_guard<std::mutex> lock(routesLock);
        chosen = routes.value(path, chosen);
    }
    if (!sendAll(connection, chosen.bytes.constData(), chosen.bytes.size(), stopping) ||
        !chosen.endless)
        return;
    const QByteArray block(64 * 1024, 'x');
    const auto until = std::chrono::steady_clock::now() + maxFillerTime;
    qint64 sent = 0;
    // Sends 64 KiB blocks until a write fails, 512 MB have been sent or 20 seconds have passed.
    // Each block is added to `filler` as it goes.
    while (sent < maxFillerBytes && std::chrono::steady_clock::now() < until &&
           sendAll(connection, block.constData(), block.size(), stopping)) {
        sent += block.size();
        filler += block.size();
    }
}
