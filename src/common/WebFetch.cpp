#include "common/WebFetch.h"

#include "common/TextCodec.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

// The charset named by a Content-Type value or a meta tag ("text/html; charset=utf-8").
QByteArray charsetIn(QByteArrayView text) {
    static const QRegularExpression pattern(
        QStringLiteral("charset\\s*=\\s*[\"']?([A-Za-z0-9_.:-]+)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(text));
    return match.hasMatch() ? match.captured(1).toLatin1().toLower() : QByteArray();
}

QString decodeAs(const QByteArray& charset, const QByteArray& bytes) {
    if (charset == "windows-1250" || charset == "cp1250" || charset == "x-cp1250")
        return TextCodec::fromWindows1250(bytes);
    QStringDecoder decoder(charset.constData());
    if (!decoder.isValid()) return TextCodec::decode8Bit(bytes);
    return decoder.decode(bytes);
}

} // namespace

QString WebPage::text() const {
    QByteArray charset = charsetIn(contentType);
    // A page that does not say so in its header may say it in its head.
    if (charset.isEmpty()) charset = charsetIn(QByteArrayView(body).first(qMin(body.size(), 4096)));
    return charset.isEmpty() ? TextCodec::decode8Bit(body) : decodeAs(charset, body);
}

QStringList WebPage::lines() const {
    return TextCodec::splitLines(text());
}

WebFetch* WebFetch::start(const Request& request, QObject* parent) {
    auto* fetch = new WebFetch(request, parent);
    // Reported from the event loop, so the caller connects its slots first.
    QMetaObject::invokeMethod(fetch, &WebFetch::begin, Qt::QueuedConnection);
    return fetch;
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
    QNetworkProxy proxy;
    QString error;
    if (!request.proxy.toProxy(proxy, error)) return fail(error);
    if (!request.url.isValid() || request.url.host().isEmpty())
        return fail(QStringLiteral("the address \"%1\" is not valid").arg(request.url.toString()));
    if (!request.saveTo.isEmpty()) {
        file = new QSaveFile(request.saveTo, this);
        if (!file->open(QIODevice::WriteOnly)) return fail(file->errorString());
    }
    client = new QNetworkAccessManager(this);
    client->setProxy(proxy);
    QNetworkRequest get(request.url);
    get.setTransferTimeout(request.timeoutMilliseconds);
    for (const auto& [name, value] : std::as_const(request.headers))
        get.setRawHeader(name, value);
    if (proxy.type() == QNetworkProxy::HttpProxy) {
        const QByteArray authorization = request.proxy.basicAuthorization();
        if (!authorization.isEmpty()) get.setRawHeader("Proxy-Authorization", authorization);
    }
    reply = client->get(get);
    connect(reply, &QNetworkReply::readyRead, this, &WebFetch::receive);
    connect(reply, &QNetworkReply::downloadProgress, this, &WebFetch::progress);
    connect(reply, &QNetworkReply::finished, this, &WebFetch::complete);
}

void WebFetch::receive() {
    const QByteArray chunk = reply->readAll();
    if (!file) {
        body += chunk;
    } else if (file->write(chunk) != chunk.size()) {
        const QString reason = file->errorString();
        reply->abort();
        fail(reason);
    }
}

void WebFetch::complete() {
    if (reported) return;
    if (reply->error() == QNetworkReply::OperationCanceledError)
        return fail(QStringLiteral("no answer within %1 seconds")
                        .arg(request.timeoutMilliseconds / 1000.0));
    if (reply->error() != QNetworkReply::NoError) return fail(reply->errorString());
    receive();
    if (reported) return;
    if (file && !file->commit()) return fail(file->errorString());
    WebPage page{reply->url(), reply->rawHeader("Content-Type"), body};
    reported = true;
    Q_EMIT finished(page);
    deleteLater();
}

void WebFetch::fail(const QString& reason) {
    if (reported) return;
    reported = true;
    if (file) file->cancelWriting();
    Q_EMIT failed(reason);
    deleteLater();
}
