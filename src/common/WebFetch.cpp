#include "common/WebFetch.h"

#include "common/TextCodec.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <QTimer>

namespace {

// As many hops as a browser would follow before it gives up.
constexpr int maxRedirects = 10;

struct HeldStarts {
    int holds = 0;
    QList<QPointer<WebFetch>> waiting;
};
thread_local HeldStarts heldStarts;

} // namespace

QString WebPage::text() const {
    // A charset no converter knows is read as undeclared text; the fetches that must not
    // guess ask TextCodec::decodePage for the reason instead.
    const std::optional<QString> text = TextCodec::decodePage(contentType, body);
    return text ? *text : TextCodec::decode8Bit(body);
}

QStringList WebPage::lines() const {
    return TextCodec::splitLines(text());
}

WebFetch* WebFetch::start(const Request& request, QObject* parent) {
    auto* fetch = new WebFetch(request, parent);
    if (heldStarts.holds > 0)
        heldStarts.waiting.append(fetch);
    else // reported from the event loop, so the caller connects its slots first
        QMetaObject::invokeMethod(fetch, &WebFetch::begin, Qt::QueuedConnection);
    return fetch;
}

WebFetch::StartHold::StartHold() {
    ++heldStarts.holds;
}

WebFetch::StartHold::~StartHold() {
    if (--heldStarts.holds > 0) return;
    for (const QPointer<WebFetch>& fetch : std::exchange(heldStarts.waiting, {}))
        if (fetch) QMetaObject::invokeMethod(fetch, &WebFetch::begin, Qt::QueuedConnection);
}

WebFetch::WebFetch(const Request& request, QObject* parent)
    : QObject(parent)
    , request(request) {}

WebFetch::~WebFetch() {
    // A request dropped before it ended reports nothing.
    if (reply) {
        reply->disconnect(this);
        reply->abort();
    }
}

void WebFetch::begin() {
    QString error;
    if (!request.proxy.toProxy(proxy, error)) return fail(error);
    if (!request.url.isValid() || request.url.host().isEmpty())
        return fail(QStringLiteral("the address \"%1\" is not valid").arg(request.url.toString()));
    if (!request.saveTo.isEmpty()) {
        file = new QSaveFile(request.saveTo, this);
        if (!file->open(QIODevice::WriteOnly)) return fail(file->errorString());
    }
    if (!network.start(proxy, this, error)) return fail(error);
    relay = network.relay();
    connect(relay, &FetchRelay::failed, this, &WebFetch::fail);
    // The proxy's user and password ride on the proxy itself, which answers its challenge
    // with them; a challenge they do not meet fails the request.
    QTimer::singleShot(request.deadlineMilliseconds, this, [this] {
        fail(QStringLiteral("no complete answer within %1 seconds")
                 .arg(request.deadlineMilliseconds / 1000.0));
    });
    send(request.url);
}

void WebFetch::send(const QUrl& url) {
    QNetworkRequest get(url);
    get.setTransferTimeout(request.timeoutMilliseconds);
    // Redirects are followed here, so that each hop decides anew what it may carry.
    get.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                     QNetworkRequest::ManualRedirectPolicy);
    for (const auto& [name, value] : std::as_const(request.headers))
        get.setRawHeader(name, value);
    // Sent unasked only where the proxy reads the request itself: on an https address the
    // request travels through a tunnel to the destination, which must never see it.
    if (proxy.type() == QNetworkProxy::HttpProxy && url.scheme() == QLatin1String("http")) {
        const QByteArray authorization = request.proxy.basicAuthorization();
        if (!authorization.isEmpty()) get.setRawHeader("Proxy-Authorization", authorization);
    }
    relay->allow(url);
    reply = network.client()->get(get);
    // No read buffer size is set on the reply: Qt 6.4 reads a chunk past it for as long as the
    // socket has data (the relay is what bounds it), and a reply so limited at times stalls
    // until its transfer timeout.
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (announced > request.maxBytes) tooLarge();
    });
    connect(reply, &QNetworkReply::readyRead, this, &WebFetch::receive);
    connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 done, qint64 total) {
        // Counted as the client takes it in, before it reaches receive().
        if (done > request.maxBytes) return tooLarge();
        Q_EMIT progress(done, total);
    });
    connect(reply, &QNetworkReply::finished, this, &WebFetch::complete);
}

bool WebFetch::followRedirect() {
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QUrl location = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (status < 300 || status > 399 || location.isEmpty()) return false;
    const QUrl next = reply->url().resolved(location);
    const bool downgrade =
        reply->url().scheme() == QLatin1String("https") && next.scheme() != QLatin1String("https");
    if (++redirects > maxRedirects || downgrade ||
        (next.scheme() != QLatin1String("http") && next.scheme() != QLatin1String("https"))) {
        fail(QStringLiteral("the site sent the request on to \"%1\"").arg(next.toString()));
        return true;
    }
    reply->disconnect(this);
    reply->deleteLater();
    body.clear();
    received = 0;
    if (file) {
        // What the redirect's own answer wrote is not the page.
        file->cancelWriting();
        file->deleteLater();
        file = new QSaveFile(request.saveTo, this);
        if (!file->open(QIODevice::WriteOnly)) {
            fail(file->errorString());
            return true;
        }
    }
    send(next);
    return true;
}

void WebFetch::receive() {
    if (reported) return;
    const QByteArray chunk = reply->readAll();
    received += chunk.size();
    taken += chunk.size();
    relay->taken(taken);
    if (received > request.maxBytes) return tooLarge();
    if (!file) {
        body += chunk;
    } else if (file->write(chunk) != chunk.size()) {
        const QString reason = file->errorString();
        reply->abort();
        fail(reason);
    }
}

void WebFetch::tooLarge() {
    fail(QStringLiteral("the answer is larger than %1 bytes").arg(request.maxBytes));
}

void WebFetch::complete() {
    if (reported) return;
    if (followRedirect()) return;
    if (reply->error() == QNetworkReply::OperationCanceledError)
        return fail(QStringLiteral("no answer within %1 seconds")
                        .arg(request.timeoutMilliseconds / 1000.0));
    if (reply->error() != QNetworkReply::NoError) return fail(reply->errorString());
    // Qt's client reports no error for the 1xx and 3xx answers it does not follow (a 300, a
    // 304, a redirect without a target): they bring no page.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status > 299)
        return fail(
            QStringLiteral("the site answered %1 %2")
                .arg(status)
                .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString()));
    receive();
    if (reported) return;
    // Qt's client reads a chunk size it cannot hold (or one that is no number) as the last,
    // empty chunk, and ends the answer there without an error: a chunked answer that brought
    // nothing is taken for one whose chunks did not read.
    if (received == 0 && reply->rawHeader("Transfer-Encoding").toLower().contains("chunked"))
        return fail(QStringLiteral("the answer's chunk sizes do not read"));
    if (file && !file->commit()) return fail(file->errorString());
    WebPage page{reply->url(), reply->rawHeader("Content-Type"), body};
    reported = true;
    Q_EMIT finished(page);
    deleteLater();
}

void WebFetch::fail(const QString& reason) {
    if (reported) return;
    reported = true;
    if (reply) {
        reply->disconnect(this);
        reply->abort();
    }
    if (file) file->cancelWriting();
    Q_EMIT failed(reason);
    deleteLater();
}
