#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QUrl>
#include <QUrlQuery>
#include <functional>

class QSslConfiguration;
class QTcpServer;
class QTcpSocket;

// One request as the server read it.
struct HttpRequest {
    QByteArray method;
    QByteArray target; // as on the request line: a path, or a whole URL when sent to a proxy
    QString path;
    QUrlQuery query;
    QList<QPair<QByteArray, QByteArray>> headers; // names in lower case, in order
    QByteArray body;

    // Reads a whole request from the start of `buffer`; false while it is incomplete.
    bool parse(const QByteArray& buffer);
    QByteArray header(const QByteArray& name) const;
    QByteArray cookie(const QByteArray& name) const;
    // The fields of a form sent as application/x-www-form-urlencoded.
    QUrlQuery form() const;
};

struct HttpResponse {
    int status = 200;
    QByteArray contentType = "text/html; charset=utf-8";
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // False for a server that reads the request and then never answers.
    bool answered = true;
    // The answer waits this long before its first byte.
    int delayMilliseconds = 0;
    // When set, the body goes out `dripBytes` at a time, one piece per interval.
    int dripBytes = 0;
    int dripIntervalMilliseconds = 0;
    // When set, the connection drops after this many body bytes, short of the promised length.
    qint64 cutAfter = -1;
    // False: no Content-Length, the end of the connection ends the body.
    bool announceLength = true;
    // The server closes the connection once it has read the request, without a byte of answer.
    bool hangUp = false;

    static HttpResponse html(const QByteArray& body) {
        return {200, "text/html; charset=utf-8", {}, body};
    }
    static HttpResponse redirect(const QUrl& to, int status = 302);
    static HttpResponse notFound() { return {404, "text/plain", {}, "not found"}; }
    static HttpResponse silence() { return {200, {}, {}, {}, false}; }
    static HttpResponse hangingUp() {
        HttpResponse response = silence();
        response.hangUp = true;
        return response;
    }
};

// A small HTTP/1.1 server on 127.0.0.1 and a free port, for tests and benchmarks of whatever
// the program fetches or drives in a browser. Handlers answer by path; every request is
// recorded. One answer per connection ("Connection: close"), unless the server keeps
// connections alive as most do: then a connection takes one request after another.
class LocalHttpServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;

    explicit LocalHttpServer(QObject* parent = nullptr);
    ~LocalHttpServer() override;

    // Starts listening; false when no port could be had.
    bool start();
    // The same over TLS with this certificate and key ("https://127.0.0.1:<port>").
    bool startTls(const QSslConfiguration& configuration);
    quint16 port() const;
    // "http://127.0.0.1:<port>"
    QUrl baseUrl() const;
    QUrl url(const QString& pathAndQuery) const;

    // Answers requests for exactly this path (the query aside).
    void route(const QString& path, Handler handler);
    // Answers what no route takes; 404 by default.
    void setFallback(Handler handler) { fallback = std::move(handler); }

    QList<HttpRequest> requests() const { return received; }
    QList<HttpRequest> requestsFor(const QString& path) const;
    void clearRequests() { received.clear(); }
    // Answers with "Connection: keep-alive" and reads the next request on the same connection.
    void setKeepAlive(bool on) { keepAlive = on; }
    // Connections accepted so far.
    int connections() const { return accepted; }

Q_SIGNALS:
    void requestReceived(const HttpRequest& request);

private:
    void listenOn(QTcpServer* chosen);
    void readFrom(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const HttpRequest& request);
    void send(QTcpSocket* socket, const HttpResponse& response);
    void drip(QTcpSocket* socket, const HttpResponse& response, qint64 sent);

    QTcpServer* server = nullptr;
    QList<QPair<QString, Handler>> routes;
    Handler fallback;
    QList<HttpRequest> received;
    bool keepAlive = false;
    int accepted = 0;
};
