#include "delivery/ZappSession.h"

#include "common/SiteAddress.h"
#include "common/StatusLine.h"
#include "common/TraceLog.h"
#include "delivery/PortalBrowser.h"
#include "delivery/ZappPageScripts.h"
#include "delivery/ZappTexts.h"

namespace {

const QString myxLogout = QStringLiteral("http://www.myx.ro/MyX/mps/Portal?cmd=Logout");

// A step or a question the browser answered.
bool says(const QVariant& answer, const char* key) {
    return answer.toMap().value(QLatin1String(key)).toBool();
}

} // namespace

ZappSession::ZappSession(Services services, QObject* parent)
    : ZappRoad(parent)
    , services(std::move(services)) {}

// The browser's last words, as it goes, reach nobody.
ZappSession::~ZappSession() {
    PortalBrowser::setDiagnostics(nullptr);
}

QUrl ZappSession::portal() const {
    const QUrl configured = SiteAddress::base(services.site());
    return configured.isValid() ? configured : SiteAddress::base(defaultSite);
}

QString ZappSession::hostName() const {
    return portal().host();
}

bool ZappSession::openBrowser() {
    if (browser) return true;
    // The browser's own reports belong in the developer trace, not among the program's.
    PortalBrowser::setDiagnostics(
        [this](const QString& line) {
            if (services.trace.isDebugging()) services.trace.add(line);
        },
        services.trace.isDebugging());
    QString error;
    browser = services.openBrowser(error);
    if (!browser) {
        fail(ZappTexts::browserUnavailable(error));
        return false;
    }
    connect(browser.get(), &PortalBrowser::loadStarted, this, &ZappSession::pageStarted);
    connect(browser.get(), &PortalBrowser::loadFinished, this, &ZappSession::pageFinished);
    connect(browser.get(), &PortalBrowser::memoryLimitPassed, this, &ZappSession::rendererTooLarge);
    browser->addDocumentScript(ZappPageScripts::sizeWatch(limit.pageCharacters));
    return true;
}

void ZappSession::start(const ZappSendRequest& sendRequest) {
    endSession();
    if (!openBrowser()) return;
    request = sendRequest;
    session = portal();
    active = true;
    loginsSubmitted = 0;
    partTimer = services.clock.after(limit.partMs, [this] { timedOut(); });
    browser->watchMemory(limit.rendererKilobytes);
    // A page still loading (the answer to the last part's form) would win over the start page
    // and cancel its load: the session begins once that page is in.
    startPending = browser->isLoading();
    if (!startPending) navigateToStart();
}

void ZappSession::navigateToStart() {
    browser->navigate(SiteAddress::page(session, startPath));
}

// A step that has not answered by now ran in a document that is going away; the browser may
// never answer it. The new page gets its own step when it has loaded.
void ZappSession::pageStarted() {
    stepRunning = false;
    pageWaiting = false;
}

void ZappSession::pageFinished() {
    if (!active) return;
    if (startPending) {
        startPending = false;
        navigateToStart();
        return;
    }
    // Once the SMS form is on its way, only its answer counts.
    if (answerLoad != 0) {
        if (answerLoad > 0 && browser->lastLoadEnd().load >= answerLoad) judgeAnswer();
        return;
    }
    if (loginPause) return;
    if (stepRunning) {
        pageWaiting = true;
        return;
    }
    if (loginSubmitted) {
        browser->navigate(SiteAddress::page(session, smsPath));
        services.status.show(ZappTexts::accessingSmsMenu());
        smsPageRequested = true;
        loginSubmitted = false;
        return;
    }
    runPageStep();
}

// The account goes to the portal's own pages only: not after a redirect elsewhere, not to
// a proxy's error page.
void ZappSession::runPageStep() {
    if (!SiteAddress::sameSite(browser->url(), session)) return;
    stepRunning = true;
    const int step = ++lastStep;
    const int loadAtCall = browser->loadsStarted();
    // On the SMS page a login form means the portal did not take the login it was sent.
    const QJsonObject arguments{{QStringLiteral("origin"), SiteAddress::origin(session)},
                                {QStringLiteral("smsStep"), smsPageRequested},
                                {QStringLiteral("logIn"), !smsPageRequested},
                                {QStringLiteral("msisdn"), request.numberTail},
                                {QStringLiteral("message"), request.text},
                                {QStringLiteral("user"), request.user},
                                {QStringLiteral("password"), request.password}};
    browser->call(ZappPageScripts::pageStep, arguments,
                  [this, asked = generation, step, loadAtCall](const QVariant& answer) {
                      if (asked == generation) stepDone(step, loadAtCall, answer);
                  });
}

// A step's answer counts even when a new page has begun meanwhile (its own submit starts
// one): what it did to the portal is done.
void ZappSession::stepDone(int step, int loadAtCall, const QVariant& answer) {
    if (step == lastStep) stepRunning = false;
    if (!active || answerLoad != 0) return;
    if (says(answer, "tooLarge")) {
        pageTooLarge();
        return;
    }
    if (says(answer, "sent")) {
        smsFormSubmitted(loadAtCall + 1);
        return;
    }
    if (says(answer, "loginForm")) {
        loginRefused();
        return;
    }
    if (says(answer, "loggedIn")) {
        services.status.show(ZappTexts::loginSent(session.host()));
        loginSubmitted = true;
        ++loginsSubmitted;
    }
    if (pageWaiting) {
        pageWaiting = false;
        pageFinished();
    }
}

// The form's submit starts the load after the one the step ran in; it may even have ended
// before the step's answer came.
void ZappSession::smsFormSubmitted(int load) {
    answerLoad = load;
    pageWaiting = false;
    if (browser->lastLoadEnd().load >= answerLoad) judgeAnswer();
}

// The part counts as sent only when the portal's answer to the SMS form loaded with success
// and an HTTP status below 400: a dropped connection or a refusal (503) sends nothing.
void ZappSession::judgeAnswer() {
    answerLoad = -1;
    const PortalBrowser::LoadEnd& end = browser->lastLoadEnd();
    if (end.ok && end.httpStatus >= 200 && end.httpStatus < 400) {
        partSentNow();
        return;
    }
    const QString reason = end.httpStatus != 0   ? QStringLiteral("HTTP %1").arg(end.httpStatus)
                           : end.error.isEmpty() ? QStringLiteral("no answer")
                                                 : end.error;
    // An answer stopped for its size says so.
    browser->call(ZappPageScripts::sizeQuestion, {},
                  [this, asked = generation, reason](const QVariant& answer) {
                      if (asked != generation) return;
                      if (says(answer, "tooLarge"))
                          pageTooLarge();
                      else
                          fail(ZappTexts::answerNotConfirmed(session.host(), reason));
                  });
}

// The login form came back after a login: the portal did not take the account. It gets a few
// tries, with a pause between them, each from the start page.
void ZappSession::loginRefused() {
    loginSubmitted = false;
    smsPageRequested = false;
    pageWaiting = false;
    if (loginsSubmitted >= limit.loginTries) {
        services.trace.add(QStringLiteral("zapp login refused"));
        fail(ZappTexts::loginRefused());
        return;
    }
    services.status.show(ZappTexts::loginRefusedTryingAgain(session.host()));
    loginPause = services.clock.after(limit.loginPauseMs, [this] {
        loginPause.reset();
        navigateToStart();
    });
}

void ZappSession::partSentNow() {
    endSession();
    Q_EMIT partSent();
}

// The send funnel says on the status line that the message was not sent, as for every road,
// and shows why.
void ZappSession::fail(const TextPair& error) {
    endSession();
    Q_EMIT failed(error);
}

// The page's loading was stopped; its renderer goes with the browser, so that the memory the
// page took goes too.
void ZappSession::pageTooLarge() {
    services.trace.add(QStringLiteral("zapp page too large"));
    dropBrowser();
    fail(ZappTexts::pageTooLarge(session.host(), limit.pageCharacters));
}

void ZappSession::rendererTooLarge() {
    if (!active) return;
    services.trace.add(QStringLiteral("zapp renderer too large"));
    dropBrowser();
    fail(ZappTexts::rendererTooLarge(session.host(), limit.rendererKilobytes));
}

// The browser is not stopped here: a stop issued just before the next session's first page
// can cancel that page's load.
void ZappSession::endSession() {
    ++generation;
    active = false;
    stepRunning = false;
    loginSubmitted = false;
    smsPageRequested = false;
    pageWaiting = false;
    startPending = false;
    answerLoad = 0;
    partTimer.reset();
    loginPause.reset();
    if (browser) browser->watchMemory(0);
}

// A page or a step the browser has not finished may be a renderer that never will: the next
// send gets a new one.
void ZappSession::stop() {
    const bool busy = browser && (browser->isLoading() || stepRunning);
    endSession();
    if (busy) dropBrowser();
}

// A page that never finishes (a script that runs for ever) holds its renderer: the next send
// would find it as busy. The page and its profile go, and the next send starts anew.
void ZappSession::timedOut() {
    services.trace.add(QStringLiteral("zapp session timed out"));
    dropBrowser();
    fail(ZappTexts::timedOut(session.host(), limit.partMs));
}

// Called from inside the browser's own signals too: it is freed once back in the event loop.
void ZappSession::dropBrowser() {
    if (!browser) return;
    browser->disconnect(this);
    retired = std::move(browser);
    QMetaObject::invokeMethod(
        this, [this] { retired.reset(); }, Qt::QueuedConnection);
}

// Only a browser that exists logs out: the road never starts Chromium for it.
void ZappSession::logOutOfMyXPortal() {
    if (browser) browser->navigate(QUrl(myxLogout));
}
