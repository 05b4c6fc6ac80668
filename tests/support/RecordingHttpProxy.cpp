#include "RecordingHttpProxy.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

RecordingHttpProxy::RecordingHttpProxy(QObject* parent)
    : QObject(parent)
    , server(new QTcpServer(this)) {
    connect(server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* client = server->nextPendingConnection()) {
            connect(client, &QTcpSocket::readyRead, this, [this, client] { readFrom(client); });
            connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        }
    });
}

bool RecordingHttpProxy::start() {
    return server->listen(QHostAddress::LocalHost, 0);
}

quint16 RecordingHttpProxy::port() const {
    return server->serverPort();
}

void RecordingHttpProxy::readFrom(QTcpSocket* client) {
    if (client->property("forwarding").toBool()) return;
    const QByteArray buffer = client->property("buffer").toByteArray() + client->readAll();
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        client->setProperty("buffer", buffer);
        return;
    }
    client->setProperty("buffer", buffer.mid(headEnd + 4));
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    Seen request{requestLine.value(0), requestLine.value(1), {}};
    QByteArray head = request.method + ' ';
    QByteArray headers;
    for (qsizetype index = 1; index < lines.size(); ++index) {
        const QByteArray line = lines[index].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        if (name == "proxy-authorization")
            request.proxyAuthorization = line.mid(colon + 1).trimmed();
        if (name.startsWith("proxy-") || name == "connection") continue;
        headers += line + "\r\n";
    }
    seen.append(request);
    if (!requiredAuthorization.isEmpty() && request.proxyAuthorization != requiredAuthorization) {
        client->write("HTTP/1.1 407 Proxy Authentication Required\r\n"
                      "Proxy-Authenticate: Basic realm=\"test\"\r\n"
                      "Content-Length: 0\r\nConnection: close\r\n\r\n");
        client->disconnectFromHost();
        return;
    }
    const QUrl target(QString::fromLatin1(request.target));
    const QByteArray path = target.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority);
    head += (path.isEmpty() ? QByteArray("/") : path) + " HTTP/1.1\r\n";
    forward(client, head + headers + "Connection: close\r\n\r\n", target);
}

void RecordingHttpProxy::forward(QTcpSocket* client, const QByteArray& head, const QUrl& target) {
    client->setProperty("forwarding", true);
    auto* upstream = new QTcpSocket(client);
    connect(upstream, &QTcpSocket::connected, upstream,
            [upstream, head] { upstream->write(head); });
    connect(upstream, &QTcpSocket::readyRead, client,
            [upstream, client] { client->write(upstream->readAll()); });
    const auto finish = [upstream, client] {
        client->write(upstream->readAll());
        client->disconnectFromHost();
    };
    connect(upstream, &QTcpSocket::disconnected, client, finish);
    connect(upstream, &QTcpSocket::errorOccurred, client, [upstream, client, finish] {
        if (upstream->state() != QAbstractSocket::UnconnectedState) return;
        finish();
    });
    upstream->connectToHost(target.host(), quint16(target.port(80)));
}
