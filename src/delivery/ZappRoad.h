#pragma once

#include "common/TextPair.h"

#include <QObject>

// What the web road needs to send one part through the Zapp portal.
struct ZappSendRequest {
    QString user;
    QString password;
    QString numberTail; // the six digits after the prefix "788"
    QString text;
};

// The Zapp operator's web-SMS session, driven page by page in an embedded browser.
class ZappRoad : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The portal's host name, shown in the status line while contacting it.
    virtual QString hostName() const = 0;
    virtual void start(const ZappSendRequest& request) = 0;
    // Ends the session; page events that arrive later do nothing.
    virtual void stop() = 0;
    // Sends the browser to the MyX portal's logout page (the standard engine's Stop).
    virtual void logOutOfMyXPortal() = 0;

Q_SIGNALS:
    // The portal took the part: the session is over.
    void partSent();
    void failed(const TextPair& error);
};
