#pragma once

#include <QObject>
#include <QUrl>
#include <QVariant>

class QWebEngineLoadingInfo;
class QWebEngineProfile;
class QWebEnginePage;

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

Q_SIGNALS:
    void loadStarted();
    // The main frame's load ended. `httpStatus` is the status of the answer that was loaded
    // (0 when none came); `error` names a failure that is not an HTTP status.
    void loadFinished(bool ok, int httpStatus, const QString& error);
    void scriptFinished(int id, const QVariant& value);

private:
    void loadingChanged(const QWebEngineLoadingInfo& info);

    QWebEngineProfile* profile;
    QWebEnginePage* page;
};
