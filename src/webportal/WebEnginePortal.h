#pragma once

#include <QObject>
#include <QUrl>
#include <QVariant>

class QWebEngineLoadingInfo;
class QWebEngineProfile;
class PortalPage;
class PortalCookies;
class PortalRequestFilter;

// The web road's browser page on Qt WebEngine, in a module of its own that the program loads
// on the first send through a portal, so that a run without one never loads Chromium. The
// program reaches it through Qt's meta-object calls only (see PortalBrowserModule), so the two
// share no C++ types beyond Qt's own.
class WebEnginePortal : public QObject {
    Q_OBJECT
public:
    explicit WebEnginePortal(QObject* parent = nullptr);
    ~WebEnginePortal() override;

    Q_INVOKABLE void navigate(const QUrl& url);
    Q_INVOKABLE QUrl currentUrl() const;
    // Runs the script in the page's main document, in a world of its own that the page's
    // scripts cannot reach; its value comes back with scriptFinished(id, value).
    Q_INVOKABLE void runScript(const QString& script, int id);
    // Runs the script in every document the page creates from now on (frames too), in the
    // same world as runScript, before the document's own content.
    Q_INVOKABLE void addDocumentScript(const QString& script);
    Q_INVOKABLE void stop();
    // The process that renders the page's main frame; 0 while there is none.
    Q_INVOKABLE qint64 rendererProcessId() const;
    // From now on every request of the page (frames, redirects and resources included) goes
    // to this scheme, host and port only; the others are refused before they leave. Nothing
    // goes out before the first call.
    Q_INVOKABLE void allowOnly(const QUrl& origin);
    // The "Cookie" header value the browser would send to `url`.
    Q_INVOKABLE QByteArray cookieHeader(const QUrl& url) const;
    // Takes the cookies of an answer the program fetched itself ("Set-Cookie" values, one a
    // line) as if the page had loaded it from `url`.
    Q_INVOKABLE void takeCookies(const QByteArray& setCookies, const QUrl& url);
    Q_INVOKABLE QString userAgent() const;

Q_SIGNALS:
    void loadStarted();
    // The main frame's load ended. `httpStatus` is the status of the answer that was loaded
    // (0 when none came); `error` names a failure that is not an HTTP status.
    void loadFinished(bool ok, int httpStatus, const QString& error);
    void scriptFinished(int id, const QVariant& value);
    // A frame was to go to a page off the allowed site (a link, a form, a redirect).
    void navigationRefused(const QUrl& url, bool mainFrame);

private:
    void loadingChanged(const QWebEngineLoadingInfo& info);

    QWebEngineProfile* profile;
    PortalRequestFilter* filter;
    PortalCookies* cookies;
    PortalPage* page;
};
