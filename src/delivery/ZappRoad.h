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
    // The SMS form of the part under way has been submitted to the portal, whose answer has
    // not been judged: stopping now leaves a message that may have been sent.
    virtual bool partWithPeer() const { return false; }

Q_SIGNALS:
    // The portal took the part: the session is over.
    void partSent();
    // Nothing that could send the part reached the portal.
    void failed(const TextPair& error);
    // Given up after the SMS form reached the portal: the part may have gone out.
    void mayHaveSent(const TextPair& reason);
};
