#pragma once

#include "LocalHttpServer.h"

#include <QList>
#include <QString>

// A web-SMS portal for the tests on 127.0.0.1: a start page with a login form, a session cookie
// that page scripts cannot read (HttpOnly), an SMS page with "msisdn" and "message", and a
// record of every form it received. Like real servers, it keeps connections alive. A second
// server on another port stands for another host.
class TestPortal {
public:
    enum class Variant {
        Normal,
        WrongPassword,       // no password is right: every login gets the login form again
        OpensWindow,         // the start page tries to open a window
        InFrames,            // the start page holds a frame of the other host with a login form
        RedirectsElsewhere,  // the start page sends the browser to the other host
        LoginPostsElsewhere, // the login form's action is the other host
        SecondForm,          // the SMS page also holds a search form, after the SMS form
        DropsAnswer,         // the connection of the SMS form's answer drops halfway
        Unavailable,         // the SMS form is answered 503
        ShadowingNames,      // fields and forms named "submit", "forms", "elements", "action"
        RunawayOnce,         // the first start page runs a script that never ends
        LargeStartPage,      // the start page is larger than its pages should ever be
        SilentSmsPage,       // the SMS page is asked for and never answered
        HangsUpOnSms,        // the SMS form is read, then its connection closed without an answer
        RefreshingSmsPage,   // the SMS page refreshes itself at once and holds a refreshing frame
        LoginToOtherHost,    // the login form is answered 307, to the other host
        SmsToOtherHost,      // the SMS form is answered 307, to the other host
        SmsAnswerRedirected, // the SMS form is answered 303, to the portal's own answer page
        HoldsSmsAnswer       // the SMS form is read and never answered
    };
    static constexpr int largePageBytes = 4 * 1024 * 1024;
    static inline const QString loginPath = QStringLiteral("/HTML/screens/guest/login.jsp");
    static inline const QString sendPath = QStringLiteral("/HTML/screens/send.jsp");
    static inline const QString popupPath = QStringLiteral("/popup.html");
    static inline const QString searchPath = QStringLiteral("/search");
    static inline const QString framePath = QStringLiteral("/frame");
    static inline const QString sentPath = QStringLiteral("/HTML/screens/sent.jsp");

    struct Form {
        QString path;
        QUrlQuery fields;
        QByteArray session; // the session cookie it came with
    };

    TestPortal(const QString& user, const QString& password, Variant variant = Variant::Normal);
    bool start();
    QUrl baseUrl() const { return portal.baseUrl(); }

    // Forms received, oldest first: by this portal, or by the other host.
    QList<Form> forms(const QString& path) const;
    QList<Form> formsAtOtherHost() const;
    int logins() const { return int(forms(loginPath).size()); }
    int smsPageRequests() const;
    QStringList messagesSent() const; // "msisdn|message" per SMS form
    QList<HttpRequest> requests() const { return portal.requests(); }

    LocalHttpServer portal;
    LocalHttpServer otherHost;

private:
    HttpResponse startPage(const HttpRequest& request) const;
    HttpResponse login(const HttpRequest& request);
    HttpResponse smsPage(const HttpRequest& request) const;
    HttpResponse sendForm(const HttpRequest& request) const;
    bool signedIn(const HttpRequest& request) const;

    QString user;
    QString password;
    Variant variant;
    QList<QByteArray> sessions;
    mutable int startPages = 0;
};
