#pragma once

#include "common/FetchRelay.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QUrl>

class QNetworkReply;

// A web form sent to its server at most once, on a network client of its own that reaches the
// server through a relay, as every fetch does, so that no answer fills the memory. Qt's HTTP layer,
// as browsers do, sends a request again on a new connection when the server closes the old one
// before answering; for a form that sends a message, each copy is a message. Here the body can
// be read once only, so no copy can go: a connection lost after the body was handed over is
// reported as such, for the caller to say that the form may have arrived. Redirects are not
// followed: the answer says where one leads, and the caller decides. It reports once, through
// answered() or failed(), and then deletes itself; deleting it before ends the request.
class FormPost : public QObject {
    Q_OBJECT
public:
    struct Request {
        QUrl url;
        QByteArray method = "POST";
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        // A larger answer is refused as it arrives.
        qint64 maxBytes = 4 * 1024 * 1024;
    };

    // A whole answer, whatever its status.
    struct Answer {
        int httpStatus = 0;
        QUrl location;         // where a redirect leads, resolved; empty when none
        QByteArray setCookies; // the answer's "Set-Cookie" values, one a line
    };

    // Starts the request; the answer comes once control is back in the event loop.
    static FormPost* start(const Request& request, QObject* parent = nullptr);
    ~FormPost() override;

    // The network layer has taken the whole body to write it: the server may have the form.
    bool handedOver() const { return bodyTaken; }

Q_SIGNALS:
    void answered(const FormPost::Answer& answer);
    // `reason`: the network layer's own text ("Connection refused", "Connection closed").
    void failed(const QString& reason, bool handedOver);

private:
    FormPost(const Request& request, QObject* parent);
    void begin();
    void receive();
    void complete();
    void fail(const QString& reason);

    Request request;
    RelayedClient network;
    QPointer<QNetworkReply> reply;
    qint64 received = 0;
    bool bodyTaken = false;
    bool reported = false;
};
