#pragma once

#include <QString>
#include <QUrl>

// The address of a web site the program talks to, as a setting holds it: a base address with
// a scheme, a host and an optional port ("https://example.org", "http://127.0.0.1:8080"); a
// bare host name means http. Pages are then named by their path on that base.
namespace SiteAddress {

// The base as a URL (scheme, host and port only); invalid when the text names no http or
// https host.
QUrl base(const QString& setting);
// The page at `pathAndQuery` ("/a/b.jsp?x=1") on the base.
QUrl page(const QUrl& base, const QString& pathAndQuery);
// Whether `url` lies on the base's site: the same scheme, host and port.
bool sameSite(const QUrl& url, const QUrl& base);
// "scheme://host[:port]", as a page's location.origin reads.
QString origin(const QUrl& base);

} // namespace SiteAddress
