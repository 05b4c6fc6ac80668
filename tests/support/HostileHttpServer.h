#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QUrl>
#include <atomic>
#include <mutex>
#include <thread>

// An HTTP server on 127.0.0.1 that answers as a hostile site does, byte for byte as told, on a
// thread of its own, so that it writes as fast as the link takes bytes whatever the test's
// thread is doing. An answer is sent as written; an endless one is followed by filler bytes
// until the client closes the connection, 512 MB have gone or 20 seconds have passed. One
// connection at a time; every answer closes its connection.
class HostileHttpServer {
public:
    struct Answer {
        QByteArray bytes; // the status line, the headers and whatever body follows them
        bool endless = false;
    };

    HostileHttpServer();
    ~HostileHttpServer();
    HostileHttpServer(const HostileHttpServer&) = delete;
    HostileHttpServer& operator=(const HostileHttpServer&) = delete;

    bool listening() const { return listener >= 0; }
    QUrl url(const QString& path) const;
    // Answers requests for this path (the query aside); what no route takes gets a 404.
    void route(const QString& path, const Answer& answer);

    // A whole answer of this status and body, with its length.
    static Answer plain(const QByteArray& body, int status = 200,
                        const QByteArray& extraHeaders = {});
    // A chunked answer whose first chunk announces `chunkSize` (hex digits as sent), followed
    // by as many bytes as the client takes.
    static Answer endlessChunk(const QByteArray& chunkSize = "ffffffffffff");

    // The filler bytes sent so far, over every connection.
    qint64 fillerSent() const { return filler.load(); }

private:
    void serve();
    void answer(int connection);

    int listener = -1;
    quint16 port = 0;
    std::atomic<bool> stopping{false};
    std::atomic<qint64> filler{0};
    mutable std::mutex routesLock;
    QMap<QString, Answer> routes;
    std::thread worker;
};
