#include "delivery/ZappSession.h"

#include "common/FormEncoding.h"
#include "common/SiteAddress.h"
#include "common/StatusLine.h"
#include "common/TraceLog.h"
#include "delivery/PortalBrowser.h"
#include "delivery/ZappPageScripts.h"
#include "delivery/ZappTexts.h"

namespace {

const QString myxLogout = QStringLiteral("http://www.myx.ro/MyX/mps/Portal?cmd=Logout");
const QUrl blankPage(QStringLiteral("about:blank"));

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
    connect(browser.get(), &PortalBrowser::navigationRefused, this, &ZappSession::leftPortal);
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
    browser->allowOnly(session);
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
    // Once the SMS form is read, only the portal's answer to it counts.
    if (smsFormTaken) return;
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
    // On the SMS page a login form means the portal did not take the login it was sent.
    const QJsonObject arguments{{QStringLiteral("origin"), SiteAddress::origin(session)},
                                {QStringLiteral("smsStep"), smsPageRequested},
                                {QStringLiteral("logIn"), !smsPageRequested},
                                {QStringLiteral("msisdn"), request.numberTail},
                                {QStringLiteral("message"), request.text},
                                {QStringLiteral("user"), request.user},
                                {QStringLiteral("password"), request.password}};
    browser->call(ZappPageScripts::pageStep, arguments,
                  [this, asked = generation, step](const QVariant& answer) {
                      if (asked == generation) stepDone(step, answer);
                  });
}

// A step's answer counts even when a new page has begun meanwhile (its own submit starts
// one): what it did to the portal is done.
void ZappSession::stepDone(int step, const QVariant& answer) {
    if (step == lastStep) stepRunning = false;
    if (!active || smsFormTaken) return;
    if (says(answer, "tooLarge")) {
        pageTooLarge();
        return;
    }
    const QVariant form = answer.toMap().value(QStringLiteral("smsForm"));
    if (form.isValid()) {
        sendSmsForm(form.toMap());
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

// The form goes as the browser would send it, with the page's cookies and the browser's name.
// The page is left for a blank one: its own refreshes and frames stop asking the portal.
void ZappSession::sendSmsForm(const QVariantMap& form) {
    QList<FormEncoding::Field> fields;
    for (const QVariant& pair : form.value(QStringLiteral("fields")).toList())
        fields.append({pair.toList().value(0).toString(), pair.toList().value(1).toString()});
    const QString charset = form.value(QStringLiteral("charset")).toString();
    QUrl action(form.value(QStringLiteral("action")).toString());
    FormPost::Request request;
    if (form.value(QStringLiteral("method")).toString() == QLatin1String("get")) {
        action.setQuery(QString::fromLatin1(FormEncoding::urlEncoded(fields, charset)),
                        QUrl::StrictMode);
        request.method = "GET";
    } else {
        const FormEncoding::Body body =
            FormEncoding::encode(fields, form.value(QStringLiteral("enctype")).toString(), charset);
        request.body = body.bytes;
        request.headers.append({"Content-Type", body.contentType});
    }
    request.url = action;
    request.headers.append({"Referer", form.value(QStringLiteral("page")).toUrl().toEncoded()});
    request.headers.append({"Origin", SiteAddress::origin(session).toLatin1()});
    smsFormTaken = true;
    pageWaiting = false;
    // The page step only reads forms of the portal; the address is checked all the same.
    if (!SiteAddress::sameSite(action, session)) {
        fail(ZappTexts::ledElsewhere(session.host(), action.host()));
        return;
    }
    smsForm = request;
    browser->navigate(blankPage);
    sendToPortal(request, true);
}

// As the browser would ask: its name, and its cookies for the address.
void ZappSession::sendToPortal(const FormPost::Request& sent, bool form) {
    FormPost::Request request = sent;
    request.headers.append({"Accept", QByteArray("text/html,application/xhtml+xml,*/*;q=0.8")});
    if (browser) {
        request.headers.append({"User-Agent", browser->userAgent().toUtf8()});
        const QByteArray cookies = browser->cookieHeader(request.url);
        if (!cookies.isEmpty()) request.headers.append({"Cookie", cookies});
    }
    request.maxBytes = limit.pageCharacters;
    askingForForm = form;
    portalRequest = FormPost::start(request, this);
    connect(portalRequest, &FormPost::answered, this, [this](const FormPost::Answer& answer) {
        portalRequest = nullptr; // it goes by itself
        portalAnswered(answer);
    });
    connect(portalRequest, &FormPost::failed, this, [this](const QString& reason, bool handed) {
        portalRequest = nullptr;
        portalNotAnswering(reason, handed);
    });
}

// The part is sent when the portal's answer to the form (or the page it leads to on the
// portal) is a success. A refusal of the form itself (4xx, 503) sends nothing; any other answer
// after the portal had the form leaves the part unknown.
void ZappSession::portalAnswered(const FormPost::Answer& answer) {
    if (askingForForm) formWithPortal = true;
    if (browser && !answer.setCookies.isEmpty()) browser->takeCookies(answer.setCookies, session);
    const int status = answer.httpStatus;
    if (status >= 300 && status < 400 && answer.location.isValid()) {
        followRedirect(answer);
        return;
    }
    if (status >= 200 && status < 300) {
        partSentNow();
        return;
    }
    const QString reason = QStringLiteral("HTTP %1").arg(status);
    if (askingForForm && ((status >= 400 && status < 500) || status == 503))
        fail(ZappTexts::answerNotConfirmed(session.host(), reason));
    else
        mayHaveSentNow(ZappTexts::unconfirmedMayHaveSent(session.host(), reason));
}

// A 307 or 308 asks for the form again elsewhere: the portal did not take it. Any other
// redirect is the portal's answer, on another page. Neither leaves the portal.
void ZappSession::followRedirect(const FormPost::Answer& answer) {
    const bool formAgain = askingForForm && (answer.httpStatus == 307 || answer.httpStatus == 308);
    if (formAgain) formWithPortal = false;
    const QString otherHost =
        answer.location.host().isEmpty() ? answer.location.toString() : answer.location.host();
    if (!SiteAddress::sameSite(answer.location, session)) {
        services.trace.add(QStringLiteral("zapp answer redirected off the portal"));
        if (formAgain)
            fail(ZappTexts::formSentElsewhere(session.host(), otherHost));
        else
            mayHaveSentNow(ZappTexts::answerElsewhereMayHaveSent(session.host(), otherHost));
        return;
    }
    if (++redirectsFollowed > answerRedirects) {
        const QString reason = QStringLiteral("HTTP %1").arg(answer.httpStatus);
        if (formWithPortal)
            mayHaveSentNow(ZappTexts::unconfirmedMayHaveSent(session.host(), reason));
        else
            fail(ZappTexts::answerNotConfirmed(session.host(), reason));
        return;
    }
    FormPost::Request request = formAgain ? smsForm : FormPost::Request{};
    request.url = answer.location;
    if (!formAgain) request.method = "GET";
    sendToPortal(request, formAgain);
}

// A connection that ended before the portal's whole answer: what it had is unknown when the
// form had gone to it.
void ZappSession::portalNotAnswering(const QString& reason, bool handedOver) {
    if (formWithPortal || (askingForForm && handedOver))
        mayHaveSentNow(ZappTexts::unconfirmedMayHaveSent(session.host(), reason));
    else
        fail(ZappTexts::portalNotReached(session.host(), reason));
}

// A frame that was to leave the portal did not; the page the session was on is gone when it
// was the main frame's.
void ZappSession::leftPortal(const QUrl& url, bool mainFrame) {
    if (!active || !mainFrame || smsFormTaken) return;
    services.trace.add(QStringLiteral("zapp page led off the portal"));
    fail(ZappTexts::ledElsewhere(session.host(),
                                 url.host().isEmpty() ? url.toString() : url.host()));
}

bool ZappSession::partWithPeer() const {
    return active &&
           (formWithPortal || (askingForForm && portalRequest && portalRequest->handedOver()));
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

// The portal may have the part: the send funnel says so, never "not sent".
void ZappSession::mayHaveSentNow(const TextPair& reason) {
    endSession();
    Q_EMIT mayHaveSent(reason);
}

// The page's loading was stopped; its renderer goes with the browser, so that the memory the
// page took goes too.
void ZappSession::pageTooLarge() {
    services.trace.add(QStringLiteral("zapp page too large"));
    dropBrowser();
    fail(ZappTexts::pageTooLarge(session.host(), limit.pageCharacters));
}

void ZappSession::rendererTooLarge() {
    // Once the form is read, the page is no part of the send.
    if (!active || smsFormTaken) return;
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
    smsFormTaken = false;
    askingForForm = false;
    formWithPortal = false;
    redirectsFollowed = 0;
    smsForm = {};
    if (portalRequest) {
        portalRequest->disconnect(this);
        portalRequest->deleteLater(); // ends its request
        portalRequest = nullptr;
    }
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
    if (partWithPeer())
        mayHaveSentNow(ZappTexts::timedOutMayHaveSent(session.host(), limit.partMs));
    else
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
    if (!browser) return;
    browser->allowOnly(SiteAddress::base(myxLogout));
    browser->navigate(QUrl(myxLogout));
}
