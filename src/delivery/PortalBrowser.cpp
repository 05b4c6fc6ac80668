#include "delivery/PortalBrowser.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLibrary>
#include <QThread>
#include <QTimer>
#include <unistd.h>

namespace {

const QString moduleName = QStringLiteral("corvex-webportal.so");
QString modulePathOverride;

using CreatePortal = QObject* (*)(QObject* parent);

constexpr int memorySampleMs = 200;

// The resident memory of a process, from its status in /proc; 0 when it cannot be read.
qint64 residentKilobytes(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (pid <= 0 || !status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// The browser's diagnostics: Qt WebEngine reports its set-up, its graphics and the pages'
// console through Qt's messages, partly under its own categories, partly under the default
// one, while the program calls into it or from Chromium's own threads; Chromium itself writes
// to stderr. None of it is the program's to show the user: it goes to the sink (the developer
// trace) or nowhere. The program does its own work on the main thread, and Qt's helper
// threads report under categories of their own.
std::function<void(const QString&)> diagnosticsSink; // used on the main thread only
bool chromiumLogWanted = false;
QtMessageHandler programMessages = nullptr;
int browserCallDepth = 0; // calls into the module under way on the main thread

bool onMainThread() {
    const QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

bool browserCategory(const char* category) {
    const QLatin1StringView name(category ? category : "");
    return name.startsWith(QLatin1StringView("qt.webengine")) || name == QLatin1StringView("js");
}

void deliverDiagnostics(const QStringList& lines) {
    if (!diagnosticsSink) return;
    for (const QString& line : lines)
        diagnosticsSink(line);
}

void routeMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const bool mainThread = onMainThread();
    const bool fromBrowser =
        browserCategory(context.category) ||
        (mainThread ? browserCallDepth > 0
                    : !context.category || qstrcmp(context.category, "default") == 0);
    if (!fromBrowser || type == QtFatalMsg) {
        programMessages(type, context, message);
        return;
    }
    QStringList lines;
    const QString category = QLatin1StringView(context.category ? context.category : "default");
    for (const QString& line : message.split(u'\n', Qt::SkipEmptyParts))
        if (!line.trimmed().isEmpty())
            lines.append(QStringLiteral("browser %1: %2").arg(category, line.trimmed()));
    if (mainThread)
        deliverDiagnostics(lines);
    else if (QCoreApplication* application = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            application, [lines] { deliverDiagnostics(lines); }, Qt::QueuedConnection);
}

// Chromium's own log lines: only its fatal ones outside debugging mode. Read when Qt WebEngine
// starts, on the first page.
void quietenChromium() {
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    // Flags given by the user come last and win.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.prepend("--log-level=3 ").trimmed());
}

// Messages raised while the program is inside a call into the module are the browser's.
class BrowserCall {
public:
    BrowserCall() { ++browserCallDepth; }
    ~BrowserCall() { --browserCallDepth; }
    BrowserCall(const BrowserCall&) = delete;
    BrowserCall& operator=(const BrowserCall&) = delete;
};

} // namespace

void PortalBrowser::setDiagnostics(std::function<void(const QString&)> sink, bool chromiumLog) {
    diagnosticsSink = std::move(sink);
    chromiumLogWanted = chromiumLog;
}

void PortalBrowser::prepareBeforeApplication() {
    if (::geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void PortalBrowser::setModulePath(const QString& path) {
    modulePathOverride = path;
}

QStringList PortalBrowser::moduleCandidates(const QString& programFolder) {
    if (!modulePathOverride.isEmpty()) return {modulePathOverride};
    const QDir folder(programFolder);
    return {folder.filePath(moduleName),
            folder.filePath(QStringLiteral("../lib/corvex/") + moduleName)};
}

// The first candidate that is there: a build run from its own folder uses its own module, even
// with another version of Corvex installed.
QString PortalBrowser::findModule(const QString& programFolder, QString& error) {
    const QStringList candidates = moduleCandidates(programFolder);
    for (const QString& candidate : candidates)
        if (QFileInfo(candidate).isFile()) return candidate;
    error = QStringLiteral("%1 was not found").arg(candidates.join(QStringLiteral(", ")));
    return {};
}

std::unique_ptr<PortalBrowser> PortalBrowser::open(QString& error) {
    // Loaded once and never unloaded: Chromium cannot be.
    static CreatePortal create = nullptr;
    if (!create) {
        const QString path = findModule(QCoreApplication::applicationDirPath(), error);
        if (path.isEmpty()) return nullptr;
        auto* library = new QLibrary(path);
        create = reinterpret_cast<CreatePortal>(library->resolve("corvex_create_web_portal"));
        if (!create) {
            error = library->errorString();
            delete library;
            return nullptr;
        }
        // Before the first page starts Qt WebEngine.
        if (!chromiumLogWanted) quietenChromium();
        programMessages = qInstallMessageHandler(routeMessage);
    }
    const BrowserCall call;
    return std::unique_ptr<PortalBrowser>(new PortalBrowser(create(nullptr)));
}

PortalBrowser::PortalBrowser(QObject* portal)
    : portal(portal)
    , memorySampler(new QTimer(this)) {
    // Real time, not the program's clock: it watches a real process.
    memorySampler->setInterval(memorySampleMs);
    connect(memorySampler, &QTimer::timeout, this, &PortalBrowser::sampleMemory);
    portal->setParent(this);
    // The module's page is reached by its meta-object alone: no C++ type crosses over.
    connect(portal, SIGNAL(loadStarted()), this, SLOT(pageLoadStarted()));
    connect(portal, SIGNAL(loadFinished(bool, int, QString)), this, SLOT(pageLoadFinished(bool)));
    connect(portal, SIGNAL(navigationRefused(QUrl, bool)), this,
            SIGNAL(navigationRefused(QUrl, bool)));
    connect(portal, SIGNAL(scriptFinished(int, QVariant)), this,
            SLOT(scriptFinished(int, QVariant)));
}

// The page goes while this object is whole: answers it gives as it goes reach nobody.
PortalBrowser::~PortalBrowser() {
    disconnect(portal, nullptr, this, nullptr);
    const BrowserCall call;
    delete portal;
}

void PortalBrowser::navigate(const QUrl& url) {
    const BrowserCall call;
    QMetaObject::invokeMethod(portal, "navigate", Q_ARG(QUrl, url));
}

QUrl PortalBrowser::url() const {
    QUrl url;
    const BrowserCall call;
    QMetaObject::invokeMethod(portal, "currentUrl", Q_RETURN_ARG(QUrl, url));
    return url;
}

void PortalBrowser::allowOnly(const QUrl& origin) {
    const BrowserCall call;
    QMetaObject::invokeMethod(portal, "allowOnly", Q_ARG(QUrl, origin));
}

QByteArray PortalBrowser::cookieHeader(const QUrl& url) const {
    QByteArray header;
    const BrowserCall call;
    QMetaObject::invokeMethod(portal, "cookieHeader", Q_RETURN_ARG(QByteArray, header),
                              Q_ARG(QUrl, url));
    return header;
}

void PortalBrowser::takeCookies(const QByteArray& setCookies, const QUrl& url) {
    const BrowserCall call;
    QMetaObject::invokeMethod(portal, "takeCookies", Q_ARG(QByteArray, setCookies),
                              Q_ARG(QUrl, url));
}

QString PortalBrowser::userAgent() const {
    QString agent;
    const BrowserCall call;
    QMetaObject::invokeMethod(portal, "userAgent", Q_RETURN_ARG(QString, agent));
    return agent;
}

void PortalBrowser::stop() {
    const BrowserCall call;
    QMetaObject::invokeMethod(portal, "stop");
}

void PortalBrowser::call(const QString& function, const QJsonObject& argument,
                         std::function<void(const QVariant&)> done) {
    const int id = nextCall++;
    pendingCalls.insert(id, std::move(done));
    const QString script =
        QStringLiteral("(%1)(%2)")
            .arg(function,
                 QString::fromUtf8(QJsonDocument(argument).toJson(QJsonDocument::Compact)));
    const BrowserCall call;
    QMetaObject::invokeMethod(portal, "runScript", Q_ARG(QString, script), Q_ARG(int, id));
}

void PortalBrowser::addDocumentScript(const QString& script) {
    const BrowserCall call;
    QMetaObject::invokeMethod(portal, "addDocumentScript", Q_ARG(QString, script));
}

void PortalBrowser::watchMemory(qint64 limitKilobytes) {
    memoryLimitKilobytes = limitKilobytes;
    if (limitKilobytes > 0)
        memorySampler->start();
    else
        memorySampler->stop();
}

// The page's own limits see what it parses, not the answer the renderer holds before it
// parses it, nor what its scripts make: the renderer's memory shows both.
void PortalBrowser::sampleMemory() {
    qint64 pid = 0;
    const BrowserCall call;
    QMetaObject::invokeMethod(portal, "rendererProcessId", Q_RETURN_ARG(qint64, pid));
    if (residentKilobytes(pid) <= memoryLimitKilobytes) return;
    memorySampler->stop();
    Q_EMIT memoryLimitPassed();
}

void PortalBrowser::scriptFinished(int id, const QVariant& value) {
    if (auto done = pendingCalls.take(id)) done(value);
}

void PortalBrowser::pageLoadStarted() {
    loading = true;
    Q_EMIT loadStarted();
}

// What a page's load brought is not the program's concern: the answer to the SMS form is the
// program's own request.
void PortalBrowser::pageLoadFinished(bool ok) {
    loading = false;
    Q_EMIT loadFinished(ok);
}
