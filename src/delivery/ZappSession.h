#pragma once

#include "common/Clock.h"
#include "delivery/ZappRoad.h"

#include <QUrl>
#include <functional>
#include <memory>

class PortalBrowser;
class StatusLine;
class TraceLog;

// The Zapp portal session in the embedded browser: each finished page moves it one step, as
// two flags say. First the login form gets the account and is submitted, then the SMS page is
// requested, then its form gets the number and the text and is submitted: the part is sent.
// The account and every submit go only to pages of the configured portal.
class ZappSession : public ZappRoad {
    Q_OBJECT
public:
    static inline const QString startPath = QStringLiteral("/HTML/screens/guest/start.jsp");
    static inline const QString smsPath = QStringLiteral("/HTML/screens/web2sms.jsp");
    static constexpr int partLimitMs = 120000;
    static inline const QString defaultSite = QStringLiteral("http://www.zapp.ro");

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

    bool ZappSessionActive() const { return active; }
    bool ZappLoginSubmitted() const { return loginSubmitted; }
    bool ZappSmsPageRequested() const { return smsPageRequested; }
    // Whether the browser has been made (it is not until the first send).
    bool browserOpened() const { return browser != nullptr; }

private:
    QUrl portal() const;
    void endSession();
    void pageStarted();
    void pageFinished();
    void runPageStep();
    void stepDone(int step, const QVariant& answer);
    void partSentNow();
    void timedOut();

    Services services;
    std::unique_ptr<PortalBrowser> browser;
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
    TimerHandle limit;
};
