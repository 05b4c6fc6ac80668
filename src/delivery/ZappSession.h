#pragma once

#include "common/Clock.h"
#include "common/FormPost.h"
#include "delivery/ZappRoad.h"

#include <QPointer>
#include <QUrl>
#include <functional>
#include <memory>

class PortalBrowser;
class StatusLine;
class TraceLog;

// The Zapp portal session in the embedded browser: each finished page moves it one step, as
// two flags say. First the login form gets the account and is submitted, then the SMS page is
// requested, then its form gets the number and the text. That form the program sends itself,
// with the page's cookies, once (see FormPost): the browser would send it again on a new
// connection when the portal closes a kept-alive one before answering. The part is sent once
// the portal's own answer to that form says so. The browser's requests, redirects included,
// and the form go only to the configured portal's scheme, host and port.
class ZappSession : public ZappRoad {
    Q_OBJECT
public:
    static inline const QString startPath = QStringLiteral("/HTML/screens/guest/start.jsp");
    static inline const QString smsPath = QStringLiteral("/HTML/screens/web2sms.jsp");
    static constexpr int partLimitMs = 120000;
    static inline const QString defaultSite = QStringLiteral("http://www.zapp.ro");
    // Redirects of the portal's answer to the SMS form that are followed, on the portal only.
    static constexpr int answerRedirects = 5;

    struct Limits {
        // A part that has not gone out by then is given up.
        int partMs = partLimitMs;
        // Logins the portal may refuse for one part before the session gives up, and the pause
        // before the next try.
        int loginTries = 3;
        int loginPauseMs = 5000;
        // The markup a page may bring (characters); its loading is stopped beyond.
        qint64 pageCharacters = 4 * 1024 * 1024;
        // The memory the page's renderer may hold while a part goes out (kilobytes): an answer
        // it holds before parsing, or a script's making, is stopped there.
        qint64 rendererKilobytes = 512 * 1024;
    };

    struct Services {
        Clock& clock;
        StatusLine& status;
        TraceLog& trace;
        // The setting "zappsite": the portal's base address.
        std::function<QString()> site;
        // Makes the browser, on first use; null with the reason when it cannot.
        std::function<std::unique_ptr<PortalBrowser>(QString& error)> openBrowser;
    };

    explicit ZappSession(Services services, QObject* parent = nullptr);
    ~ZappSession() override;

    QString hostName() const override;
    void start(const ZappSendRequest& request) override;
    void stop() override;
    void logOutOfMyXPortal() override;
    bool partWithPeer() const override;

    const Limits& limits() const { return limit; }
    // Takes effect from the next part; the page size with the next browser.
    void setLimits(const Limits& limits) { limit = limits; }

    bool ZappSessionActive() const { return active; }
    bool ZappLoginSubmitted() const { return loginSubmitted; }
    bool ZappSmsPageRequested() const { return smsPageRequested; }
    // Whether the browser has been made (it is not until the first send, nor after a page
    // made it useless).
    bool browserOpened() const { return browser != nullptr; }

private:
    bool openBrowser();
    QUrl portal() const;
    void navigateToStart();
    void endSession();
    void pageStarted();
    void pageFinished();
    void runPageStep();
    void stepDone(int step, const QVariant& answer);
    void sendSmsForm(const QVariantMap& form);
    void sendToPortal(const FormPost::Request& request, bool smsForm);
    void portalAnswered(const FormPost::Answer& answer);
    void followRedirect(const FormPost::Answer& answer);
    void portalNotAnswering(const QString& reason, bool handedOver);
    void leftPortal(const QUrl& url, bool mainFrame);
    void loginRefused();
    void partSentNow();
    void fail(const TextPair& error);
    void mayHaveSentNow(const TextPair& reason);
    void pageTooLarge();
    void rendererTooLarge();
    void timedOut();
    void dropBrowser();

    Services services;
    Limits limit;
    std::unique_ptr<PortalBrowser> browser;
    std::unique_ptr<PortalBrowser> retired; // dropped, freed once back in the event loop
    ZappSendRequest request;
    QUrl session; // the portal this session talks to, fixed when it starts
    bool active = false;
    bool loginSubmitted = false;
    bool smsPageRequested = false;
    bool stepRunning = false; // a page step is running in the page
    bool pageWaiting = false; // and a page finished meanwhile
    int generation = 0;       // tells a late answer of an ended session from this one's
    int lastStep = 0;
    bool startPending = false; // the start page waits for the page still loading
    int loginsSubmitted = 0;   // for this part
    // The SMS form, once read from its page: the request under way (the form, or the page its
    // answer redirected to), whether the portal may have the form, and redirects followed.
    QPointer<FormPost> portalRequest;
    FormPost::Request smsForm;
    bool smsFormTaken = false;
    bool askingForForm = false; // the request under way is the form itself
    bool formWithPortal = false;
    int redirectsFollowed = 0;
    TimerHandle partTimer;
    TimerHandle loginPause;
};
