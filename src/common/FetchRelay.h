#pragma once

#include <QList>
#include <QMutex>
#include <QNetworkProxy>
#include <QObject>
#include <QUrl>

class QNetworkAccessManager;
class QTcpServer;
class QTcpSocket;
class QThread;

// A relay on 127.0.0.1 between Qt's HTTP client and the site, which lets the client have only
// so many bytes of the site's answers ahead of what the fetch has taken from it. Qt's client
// reads one chunk of a chunked answer for as long as its socket has data and hands nothing over
// meanwhile, and an abort waits until it has done so: an answer whose one chunk announces
// terabytes and then streams would fill the memory before the fetch could refuse it. Through
// the relay the client never holds more than the window; the site waits, and the fetch refuses
// the answer by its own count.
//
// The client takes the relay for its proxy. Without a proxy of the user's, the client asks for
// a tunnel (CONNECT) to each site, plain http too, and the relay opens it only to the site the
// fetch is asking at the time. With one, the bytes pass to and from that proxy as they are.
//
// The relay runs on a thread of its own, as the client does, so that it passes bytes on at
// the network's pace whatever the fetch's thread is doing. listen() runs on the relay's
// thread; clientProxy() (once it listens), allow() and taken() may be called from any thread.
class FetchRelay : public QObject {
    Q_OBJECT
public:
    // How far the client may be ahead of the fetch: the answer's head, the chunk sizes, the
    // encryption's overhead and a stretch of the body.
    static constexpr qint64 windowBytes = 1024 * 1024;

    explicit FetchRelay(const QNetworkProxy& upstream, QObject* parent = nullptr);
    ~FetchRelay() override;

    // Listens on 127.0.0.1; false, with the reason in `error`, when it cannot.
    bool listen(QString& error);
    // The proxy to give the client: this relay, with the user's proxy's name and password.
    QNetworkProxy clientProxy() const;
    // The one site a tunnel may be opened to from now on.
    void allow(const QUrl& url);
    // The fetch has taken this many bytes of answers in all: the client may have the window
    // beyond that.
    void taken(qint64 bytes);

Q_SIGNALS:
    // The site (or the user's proxy) could not be reached; `reason` is the socket's own text.
    void failed(const QString& reason);

private:
    struct Tunnel;
    void accept();
    void readClient(Tunnel* tunnel);
    void openTunnel(Tunnel* tunnel, const QByteArray& head);
    void refuseTunnel(Tunnel* tunnel);
    void reach(Tunnel* tunnel, const QString& host, quint16 port);
    void pump(Tunnel* tunnel);
    void close(Tunnel* tunnel);

    void setAllowance(qint64 bytes);

    QNetworkProxy upstream;
    QTcpServer* server = nullptr;
    mutable QMutex allowedLock;
    QString allowedHost;
    quint16 allowedPort = 0;
    qint64 allowance = windowBytes;
    qint64 delivered = 0;
    QList<Tunnel*> tunnels;
};

// A network client that reaches every site through a relay of its own, on a thread of its
// own: what the fetches and the form posts talk through. The owner tells the relay the site
// it asks (allow()) and what it has taken of the answers (taken()).
class RelayedClient {
public:
    RelayedClient() = default;
    ~RelayedClient();
    RelayedClient(const RelayedClient&) = delete;
    RelayedClient& operator=(const RelayedClient&) = delete;

    // Starts the relay towards `upstream` (the user's proxy, or none) and makes the client, a
    // child of `owner`; false, with the reason in `error`, when the relay cannot listen.
    bool start(const QNetworkProxy& upstream, QObject* owner, QString& error);
    QNetworkAccessManager* client() const { return network; }
    FetchRelay* relay() const { return relayObject; }

private:
    FetchRelay* relayObject = nullptr; // lives on thread
    QThread* thread = nullptr;
    QNetworkAccessManager* network = nullptr;
};
