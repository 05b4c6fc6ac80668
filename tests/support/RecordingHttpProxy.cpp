/*
 * A recording HTTP proxy for tests: each new client goes to readFrom, which gathers bytes until a
 * request parses, records it, checks the optional required Proxy-Authorization, then tunnels a
 * CONNECT or rewrites the absolute URL to a path and forwards the request. Per-client state lives
 * in dynamic properties on the socket: "buffer" holds bytes that do not parse yet and "forwarding"
 * stops readFrom once a request is served, so each connection carries one request. Upstream
 * sockets are children of their client and are deleted with it.
 */
#include "RecordingHttpProxy.h"

#include "LocalHttpServer.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

RecordingHttpProxy::RecordingHttpProxy(QObject* parent)
    : QObject(parent)
    , server(new QTcpServer(this)) {
    connect(server, &QTcpServer::newConnection, this, [this] {
        // The loop drains every pending connection, since one newConnection signal can stand for
        // several.
        while (QTcpSocket* client = server->nextPendingConnection()) {
            connect(client, &QTcpSocket::readyRead, this, [this, client] { readFrom(client); });
            connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        }
    });
}

bool RecordingHttpProxy::start() {
    // Port 0 lets the system pick a free port; port() reports it after a successful listen.
    return server->listen(QHostAddress::LocalHost, 0);
}

quint16 RecordingHttpProxy::port() const {
    return server->serverPort();
}

void RecordingHttpProxy::readFrom(QTcpSocket* client) {
    // Once a request is being forwarded, later bytes from the client are not read here.
    if (client->property("forwarding").toBool()) return;
    const QByteArray buffer = client->property("buffer").toByteArray() + client->readAll();
    HttpRequest asked;
    // Bytes that do not parse yet are kept and joined with the next read.
    if (!asked.parse(buffer)) {
        client->setProperty("buffer", buffer);
        return;
    }
    client->setProperty("buffer", QByteArray());
    const Seen request{asked.method, asked.target, asked.header("proxy-authorization")};
    QByteArray head = request.method + ' ';
    QByteArray headers;
    // Headers meant for the proxy are dropped, and the client's Connection header is replaced by
    // "Connection: close" below.
    for (const auto& [name, value] : std::as_const(asked.headers))
        if (!name.startsWith("proxy-") && name != "connection")
            headers += name + ": " + value + "\r\n";
    // Recorded before the authorization check, so requests answered with 407 appear in requests()
    // too.
    seen.append(request);
    if (!requiredAuthorization.isEmpty() && request.proxyAuthorization != requiredAuthorization) {
        client->write("HTTP/1.1 407 Proxy Authentication Required\r\n"
                      "Proxy-Authenticate: Basic realm=\"test\"\r\n"
                      "Content-Length: 0\r\nConnection: close\r\n\r\n");
        client->disconnectFromHost();
        return;
    }
    if (request.method == "CONNECT") return tunnel(client, request.target);
    const QUrl target(QString::fromLatin1(request.target));
    const QByteArray path = target.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority);
    head += (path.isEmpty() ? QByteArray("/") : path) + " HTTP/1.1\r\n";
    forward(client, head + headers + "Connection: close\r\n\r\n", target);
}

void RecordingHttpProxy::forward(QTcpSocket* client, const QByteArray& head, const QUrl& target) {
    client->setProperty("forwarding", true);
    auto* upstream = new QTcpSocket(client);
    // The request head is written only once the upstream connection is up.
    connect(upstream, &QTcpSocket::connected, upstream,
            [upstream, head] { upstream->write(head); });
    connect(upstream, &QTcpSocket::readyRead, client,
            [upstream, client] { client->write(upstream->readAll()); });
    const auto finish = [upstream, client] {
        client->write(upstream->readAll());
        client->disconnectFromHost();
    };
    connect(upstream, &QTcpSocket::disconnected, client, finish);
    // Finishes only when the error has left the socket unconnected; otherwise the disconnected
    // signal finishes.
    connect(upstream, &QTcpSocket::errorOccurred, client, [upstream, client, finish] {
        if (upstream->state() != QAbstractSocket::UnconnectedState) return;
        finish();
    });
    // A URL without a port goes to port 80.
    upstream->connectToHost(target.host(), quint16(target.port(80)));
}

void RecordingHttpProxy::tunnel(QTcpSocket* client, const QByteArray& hostAndPort) {
    client->setProperty("forwarding", true);
    const qsizetype colon = hostAndPort.lastIndexOf(':');
    auto* upstream = new QTcpSocket(client);
    connect(upstream, &QTcpSocket::connected, client, [this, upstream, client] {
        client->write("HTTP/1.1 200 Connection established\r\n\r\n");
        // From here on the proxy only passes bytes it cannot read.
        disconnect(client, &QTcpSocket::readyRead, this, nullptr);
        connect(client, &QTcpSocket::readyRead, upstream,
                [upstream, client] { upstream->write(client->readAll()); });
        upstream->write(client->readAll());
    });
    connect(upstream, &QTcpSocket::readyRead, client,
            [upstream, client] { client->write(upstream->readAll()); });
    connect(upstream, &QTcpSocket::disconnected, client,
            [client] { client->disconnectFromHost(); });
    // A close on either side closes the other, so neither socket is left open alone.
    connect(client, &QTcpSocket::disconnected, upstream,
            [upstream] { upstream->disconnectFromHost(); });
    upstream->connectToHost(QString::fromLatin1(hostAndPort.left(colon)),
                            quint16(hostAndPort.mid(colon + 1).toUInt()));
}
