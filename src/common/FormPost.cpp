#include "common/FormPost.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QTimer>
#include <cstring>
#include <functional>
#include <utility>

namespace {

constexpr qint64 readBufferBytes = 64 * 1024;

// A body that can be read once only. When a connection closes before the answer, Qt's HTTP
// layer rewinds the body to send the request again; this one cannot be rewound, so the request
// fails instead (ContentReSendError). Qt reads it on the thread that started the request.
class OnceOnlyBody : public QIODevice {
public:
    OnceOnlyBody(const QByteArray& bytes, std::function<void()> drained, QObject* parent)
        : QIODevice(parent)
        , bytes(bytes)
        , drained(std::move(drained)) {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override {
        return bytes.size() - position + QIODevice::bytesAvailable();
    }
    bool atEnd() const override {
        return position >= bytes.size() && QIODevice::bytesAvailable() == 0;
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const qint64 count = qMin(maxSize, bytes.size() - position);
        memcpy(data, bytes.constData() + position, size_t(count));
        position += count;
        if (position >= bytes.size() && drained) std::exchange(drained, nullptr)();
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray bytes;
    qint64 position = 0;
    std::function<void()> drained;
};

// What the network layer itself failed at, as opposed to an answer with an error status.
bool transportFailed(QNetworkReply::NetworkError error) {
    return (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied) ||
           error == QNetworkReply::ContentReSendError ||
           error == QNetworkReply::ProtocolUnknownError || error == QNetworkReply::ProtocolFailure;
}

// As the embedded browser does: the system's proxy, never for the machine itself.
QNetworkProxy proxyFor(const QUrl& url) {
    const QHostAddress address(url.host());
    if (url.host() == QLatin1String("localhost") || address.isLoopback())
        return QNetworkProxy::NoProxy;
    return QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(url))
        .value(0, QNetworkProxy::NoProxy);
}

} // namespace

FormPost* FormPost::start(const Request& request, QObject* parent) {
    auto* post = new FormPost(request, parent);
    QTimer::singleShot(0, post, &FormPost::begin);
    return post;
}

FormPost::FormPost(const Request& request, QObject* parent)
    : QObject(parent)
    , request(request) {}

// An answer that comes as it goes reaches nobody.
FormPost::~FormPost() {
    if (!reply) return;
    reply->disconnect(this);
    reply->abort();
}

void FormPost::begin() {
    QString error;
    if (!network.start(proxyFor(request.url), this, error)) return fail(error);
    // The relay's own failures (the server not reached) come before any of the form went.
    connect(network.relay(), &FetchRelay::failed, this, &FormPost::fail);
    network.relay()->allow(request.url);
    network.client()->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    QNetworkRequest message(request.url);
    for (const auto& [name, value] : request.headers)
        message.setRawHeader(name, value);
    message.setHeader(QNetworkRequest::ContentLengthHeader, request.body.size());
    // Streamed from the body as it is read, never from a copy Qt could send again.
    message.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    // The once-only body is proven on HTTP/1.1.
    message.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // A body of nothing cannot tell when it went: the request counts as handed over at once.
    if (request.body.isEmpty()) bodyTaken = true;
    auto* body = new OnceOnlyBody(
        request.body, [this] { bodyTaken = true; }, this);
    reply = network.client()->sendCustomRequest(message, request.method, body);
    reply->setReadBufferSize(readBufferBytes);
    connect(reply, &QNetworkReply::readyRead, this, &FormPost::receive);
    connect(reply, &QNetworkReply::finished, this, &FormPost::complete);
}

// The answer's body is not kept: its status says what the server did.
void FormPost::receive() {
    if (reported || !reply) return;
    received += reply->skip(reply->bytesAvailable());
    network.relay()->taken(received);
    if (received > request.maxBytes)
        fail(QStringLiteral("the answer is larger than %1 bytes").arg(request.maxBytes));
}

void FormPost::complete() {
    if (reported || !reply) return;
    receive();
    if (reported) return;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Qt makes ready to send the body again on a 307 or 308 even when the redirect is not to
    // be followed, and fails when it cannot: the answer came all the same.
    const bool resendRedirect =
        (status == 307 || status == 308) && reply->error() == QNetworkReply::ContentReSendError;
    if (status == 0 || (transportFailed(reply->error()) && !resendRedirect)) {
        // Qt has no text of its own for the request it would have sent again.
        fail(reply->error() == QNetworkReply::ContentReSendError
                 ? QStringLiteral("the connection was closed before the answer")
                 : reply->errorString());
        return;
    }
    Answer answer;
    answer.httpStatus = status;
    const QByteArray location = reply->rawHeader("Location");
    if (!location.isEmpty()) answer.location = request.url.resolved(QUrl::fromEncoded(location));
    for (const auto& [name, value] : reply->rawHeaderPairs())
        if (name.compare("Set-Cookie", Qt::CaseInsensitive) == 0)
            answer.setCookies += (answer.setCookies.isEmpty() ? "" : "\n") + value;
    reported = true;
    reply->deleteLater();
    Q_EMIT answered(answer);
    deleteLater();
}

void FormPost::fail(const QString& reason) {
    if (reported) return;
    reported = true;
    if (reply) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    Q_EMIT failed(reason, bodyTaken);
    deleteLater();
}
