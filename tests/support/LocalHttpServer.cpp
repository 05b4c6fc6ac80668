/*
 * Serves HTTP on loopback from the Qt event loop. listenOn() wires each accepted socket to
 * readFrom(), which buffers bytes on the socket and parses requests with HttpRequest::parse().
 * Each request is recorded, signalled and passed to answer(). answer() picks a handler by path and
 * then hangs up, stays silent, or sends now or after a delay. send() writes the head, and drip()
 * writes the body in timed pieces and then ends, cuts or keeps the connection according to the
 * response's fields and `keepAlive`.
 */
#include "LocalHttpServer.h"

#include <QHostAddress>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

constexpr qsizetype headerLimit = 64 * 1024;

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 404:
        return "Not Found";
    case 407:
        return "Proxy Authentication Required";
    case 503:
        return "Service Unavailable";
    default:
        // Any status not listed still gets a well-formed status line.
        return "Status";
    }
}

} // namespace

bool HttpRequest::parse(const QByteArray& buffer) {
    *this = {};
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) return false;
    // The lines are split on '\n' and trimmed, which also strips each '\r'. Header lines with no
    // colon, or a colon in first place, are skipped.
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    method = requestLine.value(0);
    target = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            headers.append(
                {lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed()});
    }
    // Without a Content-Length header, toLongLong() of the empty value gives 0, so the request
    // ends at the blank line.
    const qsizetype length = header("content-length").toLongLong();
    if (buffer.size() < headerEnd + 4 + length) return false;
    body = buffer.mid(headerEnd + 4, length);
    const QUrl url = target.startsWith('/')
                         ? QUrl(QStringLiteral("http://local") + QString::fromLatin1(target))
                         : QUrl(QString::fromLatin1(target));
    path = url.path();
    query = QUrlQuery(url);
    return true;
}

QByteArray HttpRequest::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key == name.toLower()) return value;
    return {};
}

QByteArray HttpRequest::cookie(const QByteArray& name) const {
    for (const QByteArray& pair : header("cookie").split(';')) {
        const QByteArray trimmed = pair.trimmed();
        // Matching "name=" rather than just the name keeps cookie("a") from taking "ab=3". On
        // "a=1; b=2", cookie("b") gives "2".
        if (trimmed.startsWith(name + '=')) return trimmed.mid(name.size() + 1);
    }
    return {};
}

QUrlQuery HttpRequest::form() const {
    QByteArray text = body;
    // QUrlQuery does not read '+' as a space, so the form encoding's pluses are turned into spaces
    // first.
    text.replace('+', ' ');
    return QUrlQuery(QString::fromUtf8(text));
}

HttpResponse HttpResponse::redirect(const QUrl& to, int status) {
    return {status, "text/html", {{"Location", to.toEncoded()}}, "moved"};
}

LocalHttpServer::LocalHttpServer(QObject* parent)
    : QObject(parent)
    , fallback([](const HttpRequest&) { return HttpResponse::notFound(); }) {}

LocalHttpServer::~LocalHttpServer() = default;

void LocalHttpServer::listenOn(QTcpServer* chosen) {
    server = chosen;
    // For a QSslServer, a connection becomes pending only after its handshake. Sockets delete
    // themselves when they disconnect.
    connect(server, &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket* socket = server->nextPendingConnection()) {
            ++accepted;
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            // Bytes that arrived before readyRead was connected would otherwise go unread.
            if (socket->bytesAvailable() > 0) readFrom(socket);
        }
    });
}

bool LocalHttpServer::start() {
    listenOn(new QTcpServer(this));
    // Port 0 lets the system pick any free port.
    return server->listen(QHostAddress::LocalHost, 0);
}

bool LocalHttpServer::startTls(const QSslConfiguration& configuration) {
    auto* tls = new QSslServer(this);
    tls->setSslConfiguration(configuration);
    listenOn(tls);
    return server->listen(QHostAddress::LocalHost, 0);
}

quint16 LocalHttpServer::port() const {
    // Before start() there is no port yet.
    return server ? server->serverPort() : 0;
}

QUrl LocalHttpServer::baseUrl() const {
    const bool tls = qobject_cast<QSslServer*>(server) != nullptr;
    return QUrl(QStringLiteral("%1://127.0.0.1:%2").arg(tls ? "https" : "http").arg(port()));
}

QUrl LocalHttpServer::url(const QString& pathAndQuery) const {
    // Plain concatenation, so `pathAndQuery` should start with '/'.
    return QUrl(baseUrl().toString() + pathAndQuery);
}

void LocalHttpServer::route(const QString& path, Handler handler) {
    // Routes are appended, and answer() lets the last match win, so a later route for the same
    // path replaces an earlier one.
    routes.append({path, std::move(handler)});
}

QList<HttpRequest> LocalHttpServer::requestsFor(const QString& path) const {
    QList<HttpRequest> result;
    for (const HttpRequest& request : received)
        if (request.path == path) result.append(request);
    return result;
}

// A kept-alive connection may bring the next request with the end of this one.
void LocalHttpServer::readFrom(QTcpSocket* socket) {
    // Unfinished bytes are kept in a "buffer" property on the socket between readyRead signals.
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    HttpRequest request;
    while (request.parse(buffer)) {
        // Drops exactly one request: its head, the four-byte blank line and its body. Whatever
        // follows stays for the next round.
        buffer.remove(0, buffer.indexOf("\r\n\r\n") + 4 + request.body.size());
        socket->setProperty("buffer", buffer);
        received.append(request);
        Q_EMIT requestReceived(request);
        answer(socket, request);
        // Without keep-alive, only the first request on a connection is read.
        if (!keepAlive || socket->state() != QAbstractSocket::ConnectedState) return;
    }
    // Aborts only when 64 KiB arrive with no end of head. A complete head waiting for a long body
    // is kept.
    if (buffer.size() > headerLimit && !buffer.contains("\r\n\r\n")) socket->abort();
    socket->setProperty("buffer", buffer);
}

void LocalHttpServer::answer(QTcpSocket* socket, const HttpRequest& request) {
    Handler handler = fallback;
    for (const auto& [path, routeHandler] : std::as_const(routes))
        if (path == request.path) handler = routeHandler;
    const HttpResponse response = handler(request);
    // hangingUp() is silence() with `hangUp` set, so the function returns on the next line without
    // writing.
    if (response.hangUp) socket->disconnectFromHost();
    if (!response.answered) return;
    if (response.delayMilliseconds <= 0) return send(socket, response);
    // The socket is the timer's context, so a delayed answer is dropped if the socket is destroyed
    // first.
    QTimer::singleShot(response.delayMilliseconds, socket,
                       [this, socket, response] { send(socket, response); });
}

void LocalHttpServer::send(QTcpSocket* socket, const HttpResponse& response) {
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                      reasonPhrase(response.status) + "\r\n";
    head += "Content-Type: " + response.contentType + "\r\n";
    if (response.announceLength)
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    head += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    for (const auto& [name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    socket->write(head + "\r\n");
    drip(socket, response, 0);
}

void LocalHttpServer::drip(QTcpSocket* socket, const HttpResponse& response, qint64 sent) {
    // With a 10-byte body and dripBytes 4, the pieces are 4, 4 and 2, with two intervals between
    // them. With cutAfter 5, only 5 bytes go out. When dripBytes is 0, the whole body goes in one
    // piece.
    const qint64 end = response.cutAfter >= 0 ? qMin(response.cutAfter, response.body.size())
                                              : response.body.size();
    const qint64 piece =
        response.dripBytes > 0 ? qMin<qint64>(response.dripBytes, end - sent) : end - sent;
    socket->write(response.body.mid(sent, piece));
    sent += piece;
    if (sent >= end) {
        // Flushing before abort() pushes out the bytes written so far, and the client then sees
        // the connection drop short of the promised Content-Length.
        if (response.cutAfter >= 0) {
            socket->flush();
            socket->abort();
        } else if (!keepAlive || !response.announceLength) {
            socket->disconnectFromHost();
        }
        return;
    }
    QTimer::singleShot(response.dripIntervalMilliseconds, socket,
                       [this, socket, response, sent] { drip(socket, response, sent); });
}
