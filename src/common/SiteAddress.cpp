/*
 * Normalises a site setting to a URL of scheme, host and port, then derives pages, same-site
 * checks and origins from that base; the others expect base()'s output, with its lower-case scheme
 * and no path.
 */
#include "common/SiteAddress.h"

namespace {

int effectivePort(const QUrl& url) {
    return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
}

} // namespace

QUrl SiteAddress::base(const QString& setting) {
    QString text = setting.trimmed();
    if (!text.contains(QLatin1String("://"))) text.prepend(QLatin1String("http://"));
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    QUrl result;
    result.setScheme(scheme);
    result.setHost(url.host());
    result.setPort(url.port());
    return result;
}

QUrl SiteAddress::page(const QUrl& base, const QString& pathAndQuery) {
    return QUrl(base.toString() + pathAndQuery);
}

bool SiteAddress::sameSite(const QUrl& url, const QUrl& base) {
    return base.isValid() && url.scheme().toLower() == base.scheme() &&
           url.host().compare(base.host(), Qt::CaseInsensitive) == 0 &&
           effectivePort(url) == effectivePort(base);
}

QString SiteAddress::origin(const QUrl& base) {
    QUrl url = base;
    if (url.port() == effectivePort(QUrl(url.scheme() + QStringLiteral("://x")))) url.setPort(-1);
    return url.toString(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
}
