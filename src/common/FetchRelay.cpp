#include "common/FetchRelay.h"

#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace {

// What the relay holds of the site's answer at a time: the socket stops reading beyond it, so
// that the site waits instead of the memory filling.
constexpr qint64 siteBufferBytes = 256 * 1024;
constexpr qint64 pieceBytes = 64 * 1024;
// A CONNECT request is a line or two.
constexpr qsizetype maxHeadBytes = 16 * 1024;

const QByteArray tunnelOpened = "HTTP/1.1 200 Connection established\r\n\r\n";
const QByteArray tunnelRefused = "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n";
const QByteArray siteUnreached = "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n";

// "host:port" or "[v6 address]:port" of a CONNECT line; false when it is neither.
bool readAuthority(const QByteArray& authority, QString& host, quint16& port) {
    const qsizetype colon = authority.lastIndexOf(':');
    if (colon <= 0) return false;
    QByteArray name = authority.left(colon);
    if (name.startsWith('[') && name.endsWith(']')) name = name.mid(1, name.size() - 2);
    bool ok = false;
    const uint number = authority.mid(colon + 1).toUInt(&ok);
    if (!ok || number == 0 || number > 65535 || name.isEmpty()) return false;
    host = QString::fromLatin1(name);
    port = quint16(number);
    return true;
}

} // namespace

struct FetchRelay::Tunnel {
    QTcpSocket* client = nullptr;
    QTcpSocket* site = nullptr; // the site, or the user's proxy
    QByteArray head{};          // the client's CONNECT request, until it is whole
    QByteArray toSite{};        // what the client sent before the tunnel opened
    QByteArray pending{};       // of the site's answer, read and not yet passed on
    bool requested = false;     // the head is whole: the site is being reached or refused
    bool open = false;
    bool siteEnded = false;
};

FetchRelay::FetchRelay(const QNetworkProxy& upstream, QObject* parent)
    : QObject(parent)
    , upstream(upstream) {}

FetchRelay::~FetchRelay() {
    for (Tunnel* tunnel : std::as_const(tunnels)) {
        tunnel->client->disconnect(this);
        tunnel->site->disconnect(this);
        tunnel->client->abort();
        tunnel->site->abort();
        delete tunnel;
    }
}

bool FetchRelay::listen(QString& error) {
    server = new QTcpServer(this);
    if (!server->listen(QHostAddress::LocalHost, 0)) {
        error = server->errorString();
        return false;
    }
    connect(server, &QTcpServer::newConnection, this, &FetchRelay::accept);
    return true;
}

QNetworkProxy FetchRelay::clientProxy() const {
    QNetworkProxy relay(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), server->serverPort(),
                        upstream.user(), upstream.password());
    // A proxy that caches nothing only tunnels: the client asks it for a CONNECT for plain
    // http as well, which the relay answers itself.
    if (upstream.type() == QNetworkProxy::NoProxy)
        relay.setCapabilities(QNetworkProxy::TunnelingCapability);
    return relay;
}

void FetchRelay::allow(const QUrl& url) {
    const QMutexLocker lock(&allowedLock);
    // As the client names it on its CONNECT line: a name in other scripts in its ASCII form.
    allowedHost = url.host(QUrl::EncodeUnicode);
    allowedPort = quint16(url.port(url.scheme() == QLatin1String("https") ? 443 : 80));
}

void FetchRelay::taken(qint64 bytes) {
    QMetaObject::invokeMethod(this, [this, bytes] { setAllowance(bytes + windowBytes); });
}

void FetchRelay::setAllowance(qint64 bytes) {
    allowance = bytes;
    // A tunnel may end while it is pumped.
    const QList<Tunnel*> current = tunnels;
    for (Tunnel* tunnel : current)
        if (tunnels.contains(tunnel)) pump(tunnel);
}

void FetchRelay::accept() {
    while (QTcpSocket* client = server->nextPendingConnection()) {
        auto* tunnel = new Tunnel{client, new QTcpSocket(this)};
        tunnels.append(tunnel);
        QTcpSocket* site = tunnel->site;
        site->setReadBufferSize(siteBufferBytes);
        connect(client, &QTcpSocket::readyRead, this, [this, tunnel] { readClient(tunnel); });
        connect(client, &QTcpSocket::bytesWritten, this, [this, tunnel] { pump(tunnel); });
        connect(client, &QTcpSocket::disconnected, this, [this, tunnel] { close(tunnel); });
        connect(site, &QTcpSocket::connected, this, [this, tunnel] {
            tunnel->open = true;
            if (upstream.type() == QNetworkProxy::NoProxy) tunnel->client->write(tunnelOpened);
            tunnel->site->write(std::exchange(tunnel->toSite, {}));
            pump(tunnel);
        });
        connect(site, &QTcpSocket::readyRead, this, [this, tunnel] { pump(tunnel); });
        connect(site, &QTcpSocket::disconnected, this, [this, tunnel] {
            tunnel->pending += tunnel->site->readAll();
            tunnel->siteEnded = true;
            pump(tunnel);
        });
        connect(site, &QTcpSocket::errorOccurred, this, [this, tunnel] {
            if (tunnel->open) return; // an end once open is its disconnection
            const QString reason = tunnel->site->errorString();
            if (upstream.type() == QNetworkProxy::NoProxy) tunnel->client->write(siteUnreached);
            tunnel->client->disconnectFromHost();
            Q_EMIT failed(upstream.type() == QNetworkProxy::NoProxy
                              ? reason
                              : QStringLiteral("the proxy could not be reached: %1").arg(reason));
        });
        if (upstream.type() != QNetworkProxy::NoProxy) {
            tunnel->requested = true;
            site->connectToHost(upstream.hostName(), upstream.port());
        }
        readClient(tunnel);
    }
}

void FetchRelay::readClient(Tunnel* tunnel) {
    const QByteArray bytes = tunnel->client->readAll();
    if (tunnel->open) {
        tunnel->site->write(bytes);
        return;
    }
    if (tunnel->requested) {
        tunnel->toSite += bytes;
        return;
    }
    tunnel->head += bytes;
    const qsizetype end = tunnel->head.indexOf("\r\n\r\n");
    if (end < 0) {
        if (tunnel->head.size() > maxHeadBytes) tunnel->client->abort();
        return;
    }
    tunnel->toSite = tunnel->head.mid(end + 4);
    tunnel->requested = true; // what comes meanwhile waits for the tunnel
    openTunnel(tunnel, tunnel->head.left(end));
}

void FetchRelay::openTunnel(Tunnel* tunnel, const QByteArray& head) {
    const QList<QByteArray> request = head.left(head.indexOf("\r\n")).split(' ');
    QString host;
    quint16 port = 0;
    QString allowed;
    quint16 allowedNumber = 0;
    {
        const QMutexLocker lock(&allowedLock);
        allowed = allowedHost;
        allowedNumber = allowedPort;
    }
    // Only the site the fetch asks: nothing else on this machine can use the relay to reach
    // anywhere else.
    if (request.size() != 3 || request.at(0) != "CONNECT" ||
        !readAuthority(request.at(1), host, port) || port != allowedNumber)
        return refuseTunnel(tunnel);
    if (host.compare(allowed, Qt::CaseInsensitive) == 0) return reach(tunnel, host, port);
    // The client looks the name up itself and asks for one of its addresses: the same lookup
    // (Qt keeps its answers a while) must give that address.
    const QHostAddress address(host);
    if (address.isNull() || !QHostAddress(allowed).isNull()) return refuseTunnel(tunnel);
    QHostInfo::lookupHost(allowed, this,
                          [this, tunnel, address, host, port](const QHostInfo& info) {
                              if (!tunnels.contains(tunnel)) return;
                              if (info.addresses().contains(address))
                                  reach(tunnel, host, port);
                              else
                                  refuseTunnel(tunnel);
                          });
}

void FetchRelay::refuseTunnel(Tunnel* tunnel) {
    tunnel->client->write(tunnelRefused);
    tunnel->client->disconnectFromHost();
}

void FetchRelay::reach(Tunnel* tunnel, const QString& host, quint16 port) {
    tunnel->site->connectToHost(host, port);
}

void FetchRelay::pump(Tunnel* tunnel) {
    if (!tunnel->open) return;
    for (;;) {
        if (tunnel->pending.isEmpty() && tunnel->site->bytesAvailable() > 0)
            tunnel->pending = tunnel->site->read(pieceBytes);
        if (tunnel->pending.isEmpty()) break;
        const qint64 room =
            qMin(allowance - delivered, siteBufferBytes - tunnel->client->bytesToWrite());
        if (room <= 0) break;
        const QByteArray piece = tunnel->pending.left(room);
        tunnel->pending.remove(0, piece.size());
        tunnel->client->write(piece);
        delivered += piece.size();
    }
    // What the site sent has all been passed on: the client sees the end of the connection.
    if (tunnel->siteEnded && tunnel->pending.isEmpty() && tunnel->site->bytesAvailable() == 0)
        tunnel->client->disconnectFromHost();
}

void FetchRelay::close(Tunnel* tunnel) {
    if (!tunnels.removeOne(tunnel)) return;
    tunnel->client->disconnect(this);
    tunnel->site->disconnect(this);
    tunnel->site->abort();
    tunnel->client->deleteLater();
    tunnel->site->deleteLater();
    delete tunnel;
}

bool RelayedClient::start(const QNetworkProxy& upstream, QObject* owner, QString& error) {
    thread = new QThread;
    thread->setObjectName(QStringLiteral("fetch relay"));
    relayObject = new FetchRelay(upstream);
    relayObject->moveToThread(thread);
    thread->start();
    bool listening = false;
    QMetaObject::invokeMethod(
        relayObject, [this, &listening, &error] { listening = relayObject->listen(error); },
        Qt::BlockingQueuedConnection);
    if (!listening) return false;
    network = new QNetworkAccessManager(owner);
    network->setProxy(relayObject->clientProxy());
    return true;
}

// The owner has dropped its reply first: nothing of the client talks to the relay any more.
RelayedClient::~RelayedClient() {
    if (!thread) return;
    QMetaObject::invokeMethod(
        relayObject, [relay = relayObject] { delete relay; }, Qt::BlockingQueuedConnection);
    thread->quit();
    thread->wait();
    delete thread;
}
