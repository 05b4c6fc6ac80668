#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QUrl>

class QTcpServer;
class QTcpSocket;

// A tiny HTTP proxy on 127.0.0.1 and a free port: it records each request as it came (the
// request line's target and the Proxy-Authorization header) and passes plain GETs on to the
// server the target names, answering with that server's reply. A CONNECT opens a tunnel to
// the host and port it names and passes the bytes both ways unread.
class RecordingHttpProxy : public QObject {
    Q_OBJECT
public:
    struct Seen {
        QByteArray method;
        QByteArray target; // the whole URL, as a client asks a proxy; "host:port" for CONNECT
        QByteArray proxyAuthorization;
    };

    explicit RecordingHttpProxy(QObject* parent = nullptr);
    bool start();
    quint16 port() const;

    // When set, a request without exactly this Proxy-Authorization value is answered with
    // 407 and a Basic challenge.
    void requireAuthorization(const QByteArray& value) { requiredAuthorization = value; }

    QList<Seen> requests() const { return seen; }

private:
    void readFrom(QTcpSocket* client);
    void forward(QTcpSocket* client, const QByteArray& head, const QUrl& target);
    void tunnel(QTcpSocket* client, const QByteArray& hostAndPort);

    QTcpServer* server;
    QByteArray requiredAuthorization;
    QList<Seen> seen;
};
