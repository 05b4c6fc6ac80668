#pragma once

#include "common/FetchRelay.h"
#include "common/ProxySnapshot.h"

#include <QByteArray>
#include <QList>
#include <QNetworkProxy>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QUrl>

class QNetworkReply;
class QSaveFile;

// What a GET brought back.
struct WebPage {
    QUrl url;
    QByteArray contentType;
    QByteArray body; // empty when the page went into a file

    // The body decoded by the charset the page declares (the Content-Type header, else a
    // meta tag); undeclared text is UTF-8 when it is valid UTF-8, else Windows-1250.
    QString text() const;
    // The text split into lines; CR, LF and CR LF each end a line.
    QStringList lines() const;
};

// One HTTP GET on its own network client, asynchronous on the thread that starts it: the
// fetch of every side module (rates, weather, news, updates, settings import). The proxy
// settings are taken as a snapshot when it starts. The client reaches the site through a
// relay of the fetch's own, which keeps what the client holds of an answer small, whatever
// the site sends. It reports once, through finished() or failed(), and then deletes itself.
class WebFetch : public QObject {
    Q_OBJECT
public:
    struct Request {
        QUrl url;
        ProxySnapshot proxy;
        QList<QPair<QByteArray, QByteArray>> headers;
        // No answer for this long fails the request.
        int timeoutMilliseconds = 30000;
        // The whole request, however slowly its answer drips in, ends within this time.
        int deadlineMilliseconds = 120000;
        // A larger answer is refused as it arrives (its announced length or what came).
        qint64 maxBytes = 4 * 1024 * 1024;
        // When set, the body is written to this file (replaced only when the whole page came).
        QString saveTo;
    };

    // Starts the request; the answer comes once control is back in the event loop.
    static WebFetch* start(const Request& request, QObject* parent = nullptr);

    // While a hold lives, requests started on its thread wait to begin until the last hold
    // there ends. The program holds them until its window has first painted, so that no
    // network client, proxy lookup or name resolution stands between start and window.
    class StartHold {
    public:
        StartHold();
        ~StartHold();
        StartHold(const StartHold&) = delete;
        StartHold& operator=(const StartHold&) = delete;
    };
    ~WebFetch() override;

Q_SIGNALS:
    void progress(qint64 received, qint64 total);
    void finished(const WebPage& page);
    // `reason` is the network layer's own text ("Connection refused", "... Not Found").
    void failed(const QString& reason);

private:
    explicit WebFetch(const Request& request, QObject* parent);
    void begin();
    void send(const QUrl& url);
    bool followRedirect();
    void receive();
    void tooLarge();
    void complete();
    void fail(const QString& reason);

    Request request;
    RelayedClient network;
    FetchRelay* relay = nullptr; // the network's
    QNetworkProxy proxy;
    QPointer<QNetworkReply> reply;
    QSaveFile* file = nullptr;
    QByteArray body;
    qint64 received = 0; // of this answer
    qint64 taken = 0;    // of every answer, redirects too
    int redirects = 0;
    bool reported = false;
};
