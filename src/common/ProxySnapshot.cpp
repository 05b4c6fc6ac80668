/*
 * Turns the saved proxy texts into a Qt proxy and a Basic authorization header value.
 */
#include "common/ProxySnapshot.h"

bool ProxySnapshot::toProxy(QNetworkProxy& proxy, QString& error) const {
    // Reset first, so a bad port or an empty host leaves NoProxy; the port is checked even when no
    // host is set.
    proxy = QNetworkProxy(QNetworkProxy::NoProxy);
    quint16 portNumber = 0;
    if (!port.isEmpty()) {
        bool ok = false;
        const int value = port.trimmed().toInt(&ok);
        if (!ok || value < 0 || value > 65535) {
            error = QStringLiteral("the proxy port \"%1\" is not a number").arg(port);
            return false;
        }
        portNumber = quint16(value);
    }
    if (host.isEmpty()) return true;
    proxy = QNetworkProxy(QNetworkProxy::HttpProxy, host);
    // A proxy without a port is asked on the port such proxies usually listen on.
    proxy.setPort(port.isEmpty() ? 8080 : portNumber);
    if (!user.isEmpty()) proxy.setUser(user);
    if (!password.isEmpty()) proxy.setPassword(password);
    return true;
}

QByteArray ProxySnapshot::basicAuthorization() const {
    if (!basicAuthentication || user.isEmpty()) return {};
    // User "ann" with password "pw" gives "Basic " plus the Base64 of "ann:pw".
    return "Basic " + (user + u':' + password).toUtf8().toBase64();
}
