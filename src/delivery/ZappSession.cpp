#include "delivery/ZappSession.h"

#include "common/SiteAddress.h"
#include "common/StatusLine.h"
#include "common/TraceLog.h"
#include "delivery/PortalBrowser.h"

namespace {

// One page step, run in the page's main document: the SMS form when the SMS page was asked
// for, else (or when that page holds no message field) the login form. Fields are set in
// every form of the document, in order; every form is submitted, and only the last
// submission navigates. DOM reads go through the prototypes, so that an element named like
// a property ("forms", "elements", "submit") cannot stand in for it. Nothing is done on a
// page of another site.
const QString pageStep = QStringLiteral(R"JS(function (a) {
  if (location.origin !== a.origin) return {};
  var getter = function (proto, name) {
    return Object.getOwnPropertyDescriptor(proto, name).get;
  };
  var formsOf = getter(Document.prototype, "forms");
  var elementsOf = getter(HTMLFormElement.prototype, "elements");
  var submit = HTMLFormElement.prototype.submit;
  var forms = formsOf.call(document);
  function setInputValue(name, value) {
    var found = false;
    try {
      for (var f = 0; f < forms.length; ++f) {
        var elements = elementsOf.call(forms[f]);
        for (var e = 0; e < elements.length; ++e) {
          if (elements[e].getAttribute("name") === name) {
            elements[e].value = value;
            found = true;
          }
        }
      }
    } catch (error) {}
    return found;
  }
  function submitAllForms() {
    for (var f = 0; f < forms.length; ++f) submit.call(forms[f]);
  }
  if (a.smsStep) {
    setInputValue("msisdn", a.msisdn);
    var messageFound = setInputValue("message", a.message);
    submitAllForms();
    if (messageFound) return {sent: true};
  }
  setInputValue("user", a.user);
  if (setInputValue("password", a.password)) {
    submitAllForms();
    return {loggedIn: true};
  }
  return {};
})JS");

const QString myxLogout = QStringLiteral("http://www.myx.ro/MyX/mps/Portal?cmd=Logout");

} // namespace

ZappSession::ZappSession(Services services, QObject* parent)
    : ZappRoad(parent)
    , services(std::move(services)) {}

ZappSession::~ZappSession() = default;

QUrl ZappSession::portal() const {
    const QUrl configured = SiteAddress::base(services.site());
    return configured.isValid() ? configured : SiteAddress::base(defaultSite);
}

QString ZappSession::hostName() const {
    return portal().host();
}

void ZappSession::start(const ZappSendRequest& sendRequest) {
    endSession();
    if (!browser) {
        QString error;
        browser = services.openBrowser(error);
        if (!browser) {
            Q_EMIT failed({QStringLiteral("The embedded browser could not be started (%1); the "
                                          "message was not sent.")
                               .arg(error),
                           QStringLiteral("Browserul integrat nu a putut fi pornit (%1); mesajul "
                                          "nu a fost trimis.")
                               .arg(error)});
            return;
        }
        connect(browser.get(), &PortalBrowser::loadStarted, this, &ZappSession::pageStarted);
        connect(browser.get(), &PortalBrowser::loadFinished, this, &ZappSession::pageFinished);
    }
    request = sendRequest;
    session = portal();
    active = true;
    limit = services.clock.after(partLimitMs, [this] { timedOut(); });
    // A page still loading (the answer to the last part's form) would win over the start page
    // and cancel its load: the session begins once that page is in.
    startPending = browser->isLoading();
    if (!startPending) browser->navigate(SiteAddress::page(session, startPath));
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
        browser->navigate(SiteAddress::page(session, startPath));
        return;
    }
    if (stepRunning) {
        pageWaiting = true;
        return;
    }
    if (loginSubmitted) {
        browser->navigate(SiteAddress::page(session, smsPath));
        services.status.show({QStringLiteral("Accessing the SMS menu..."),
                              QStringLiteral("Accesez meniul de trimis SMS-uri...")});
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
    const QJsonObject arguments{{QStringLiteral("origin"), SiteAddress::origin(session)},
                                {QStringLiteral("smsStep"), smsPageRequested},
                                {QStringLiteral("msisdn"), request.numberTail},
                                {QStringLiteral("message"), request.text},
                                {QStringLiteral("user"), request.user},
                                {QStringLiteral("password"), request.password}};
    browser->call(pageStep, arguments, [this, asked = generation, step](const QVariant& answer) {
        if (asked == generation) stepDone(step, answer);
    });
}

// A step's answer counts even when a new page has begun meanwhile (its own submit starts
// one): what it did to the portal is done.
void ZappSession::stepDone(int step, const QVariant& answer) {
    if (step == lastStep) stepRunning = false;
    if (!active) return;
    const QVariantMap result = answer.toMap();
    if (result.value(QStringLiteral("sent")).toBool()) {
        partSentNow();
        return;
    }
    if (result.value(QStringLiteral("loggedIn")).toBool()) {
        const QString host = session.host();
        services.status.show(
            {QStringLiteral("The username and password were sent to the %1 server...").arg(host),
             QStringLiteral("Am trimis numele si parola serverului %1...").arg(host)});
        loginSubmitted = true;
    }
    if (pageWaiting) {
        pageWaiting = false;
        pageFinished();
    }
}

void ZappSession::partSentNow() {
    endSession();
    Q_EMIT partSent();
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
    limit.reset();
}

void ZappSession::stop() {
    endSession();
    if (browser) browser->stop();
}

void ZappSession::timedOut() {
    const QString host = session.host();
    const int minutes = partLimitMs / 60000;
    stop();
    services.trace.add(QStringLiteral("zapp session timed out"));
    Q_EMIT failed(
        {QStringLiteral("The %1 portal did not take the message within %2 minutes; it was not "
                        "sent.")
             .arg(host)
             .arg(minutes),
         QStringLiteral("Portalul %1 nu a primit mesajul in %2 minute; mesajul nu a fost "
                        "trimis.")
             .arg(host)
             .arg(minutes)});
}

// Only a browser that exists logs out: the road never starts Chromium for it.
void ZappSession::logOutOfMyXPortal() {
    if (browser) browser->navigate(QUrl(myxLogout));
}
