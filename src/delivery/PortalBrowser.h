#pragma once

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QUrl>
#include <QVariant>
#include <functional>
#include <memory>

class QTimer;

// The embedded browser page that the web road drives: Qt WebEngine, in a module of its own
// that is loaded when a portal is first used, never at start-up. Dropping the object drops the
// page and its off-the-record profile, and with them the page's renderer.
class PortalBrowser : public QObject {
    Q_OBJECT
public:
    ~PortalBrowser() override;

    // Chromium's sandbox cannot run as root: switched off then, and only then. Must run
    // before the application object is made.
    static void prepareBeforeApplication();
    // Where the module lies when it is not beside the program (builds that run from their
    // own folder, tests).
    static void setModulePath(const QString& path);
    // Where the module is looked for, in this order: beside the program, then where an
    // installation puts it (../lib/corvex).
    static QStringList moduleCandidates(const QString& programFolder);
    // The first candidate that exists; empty, with the reason in `error`, when none does.
    static QString findModule(const QString& programFolder, QString& error);
    // Where the browser's own diagnostics go (its set-up, its graphics, the pages' console
    // messages), one line at a time on the main thread; with no sink they go nowhere.
    // Chromium's own log lines (stderr) stay on when `chromiumLog` holds as the first page is
    // made; otherwise only fatal ones are written.
    static void setDiagnostics(std::function<void(const QString&)> sink, bool chromiumLog = false);
    // Loads the module and makes the page; null, with the reason in `error`, when it cannot.
    static std::unique_ptr<PortalBrowser> open(QString& error);

    void navigate(const QUrl& url);
    QUrl url() const;
    // Every request of the page from now on (frames, redirects and resources included) goes
    // to this scheme, host and port only. Nothing goes out before the first call.
    void allowOnly(const QUrl& origin);
    // The "Cookie" header the page would send to `url`, HttpOnly cookies included.
    QByteArray cookieHeader(const QUrl& url) const;
    // Takes the cookies of an answer fetched beside the page ("Set-Cookie" values, one a line).
    void takeCookies(const QByteArray& setCookies, const QUrl& url);
    QString userAgent() const;
    // A page is loading: between a load's start and its end.
    bool isLoading() const { return loading; }
    void stop();
    // Calls `function`, the source of a JavaScript function of one argument, in the page's
    // main document, isolated from the page's own scripts. `argument` travels as JSON data,
    // never as script text. `done` gets the function's value.
    void call(const QString& function, const QJsonObject& argument,
              std::function<void(const QVariant&)> done);
    // Runs `script` in every document from now on, before the document's own content, in the
    // world where `call` runs its functions.
    void addDocumentScript(const QString& script);
    // While `limitKilobytes` is above 0, the page's renderer is sampled a few times a second;
    // memoryLimitPassed comes once it holds more than that.
    void watchMemory(qint64 limitKilobytes);

Q_SIGNALS:
    // A new page began to load: the document scripts run in is about to be replaced.
    void loadStarted();
    // A page finished loading, or failed to.
    void loadFinished(bool ok);
    void memoryLimitPassed();
    // A frame was to go to a page off the allowed site; it did not.
    void navigationRefused(const QUrl& url, bool mainFrame);

private Q_SLOTS:
    void scriptFinished(int id, const QVariant& value);
    void pageLoadStarted();
    void pageLoadFinished(bool ok);

private:
    explicit PortalBrowser(QObject* portal);
    void sampleMemory();

    QObject* portal;
    QHash<int, std::function<void(const QVariant&)>> pendingCalls;
    int nextCall = 1;
    bool loading = false;
    QTimer* memorySampler;
    qint64 memoryLimitKilobytes = 0;
};
