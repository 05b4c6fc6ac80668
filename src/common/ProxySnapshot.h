#pragma once

#include <QNetworkProxy>
#include <QString>

// The proxy settings as they stand when a request starts (Network: server, port, user name,
// password and "Basic authentification"). A request keeps its copy, so a change of the
// settings while it runs does not touch it.
struct ProxySnapshot {
    QString host;
    QString port;
    QString user;
    QString password;
    bool basicAuthentication = false;

    // The proxy for a request: none when no host is set; each text applied only when not
    // empty. False, with `error` set, when the port is not a number.
    bool toProxy(QNetworkProxy& proxy, QString& error) const;
    // The "Proxy-Authorization" value sent with every request when basic authentication is
    // on and a user name is set; empty otherwise.
    QByteArray basicAuthorization() const;
};
