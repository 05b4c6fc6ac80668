// The web road through the real Qt WebEngine against a small portal on 127.0.0.1 that keeps
// connections alive, in fake time where the road waits: logins, SMS forms and the portal's
// answers to them (a connection closed before the answer, a refreshing page, redirects), cut
// messages, a wrong password, pages and redirects that lead elsewhere, Stop, the time limit, a
// page that never ends, a page too large, and the command line of the built program.
#include "CoreFixture.h"
#include "EventWait.h"
#include "TestPortal.h"
#include "delivery/DeliveryLog.h"
#include "delivery/PortalBrowser.h"
#include "scheduler/ScheduledTask.h"
#include "scheduler/Scheduler.h"
#include "scheduler/SchedulerFeature.h"
#include "settings/IniDocument.h"
#include "settings/PasswordCodec.h"

#include <QApplication>
#include <QSignalSpy>

// What the road says of a part.
enum class Outcome { Sent, NotSent, MayHaveSent };

Q_DECLARE_METATYPE(TestPortal::Variant)
Q_DECLARE_METATYPE(Outcome)
#include <QtTest>

namespace {

const QString user = QStringLiteral("ana");
const QString password = QStringLiteral("p&ss \"1\"<x>");
const QString recipient = QStringLiteral("0788123456");
constexpr int pageWaitMs = 30000;
// The status line after a failed part; the error box says why.
const QString notSent = QStringLiteral("Your message was not sent, standing by...");
const QString mayHaveSent = QStringLiteral(": it may have been sent. Check before sending it "
                                           "again.");

QStringList logLines(const CoreFixture& fixture) {
    QStringList lines;
    DeliveryLog::readLines(fixture.home.filePath(QStringLiteral("log.txt")), lines);
    return lines.filter(QStringLiteral("Message: "));
}

} // namespace

class ZappSessionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void onePartOneLoginOneSubmitOneEntry();
    void cutMessageGoesInTwoSessions();
    void sendsBackToBackEachGoOut();
    void thePortalsAnswerDecides_data();
    void thePortalsAnswerDecides();
    void aSecondPressIsASecondMessage();
    void givingUpOnAFormThePortalHolds_data();
    void givingUpOnAFormThePortalHolds();
    void wrongPasswordStopsAfterThreeTries_data();
    void wrongPasswordStopsAfterThreeTries();
    void stopDuringTheLoginPauseEndsTheTries();
    void aSilentPortalEndsAtTheTimeLimit();
    void aRunawayPageGoesWithItsSession_data();
    void aRunawayPageGoesWithItsSession();
    void aLargePageIsStoppedAndReported();
    void aRendererOverItsMemoryLimitEndsTheSend();
    void pagesOfOtherHostsGetNothing_data();
    void pagesOfOtherHostsGetNothing();
    void unwritableLogStillCompletes();
    void scheduledTaskGoesThroughThePortal();
    void commandLineSendClosesTheProgram_data();
    void commandLineSendClosesTheProgram();
    void theModuleBesideTheProgramWins();

private:
    // The portal, the program's settings pointing at it, and Send pressed.
    void send(const QString& text, TestPortal::Variant variant = TestPortal::Variant::Normal);
    // Waits (in real time) for the portal, then lets the road's own pause pass in fake time.
    bool waitForMessages(int count);
    bool waitForReady();
    bool waitForError();
    // The session's page step has run on the start page, with whatever it did.
    bool waitForStartPage();

    std::unique_ptr<CoreFixture> fixture;
    std::unique_ptr<TestPortal> portal;
};

void ZappSessionTest::initTestCase() {
    PortalBrowser::setModulePath(QStringLiteral(CORVEX_TOOL_CORVEX_WEBPORTAL));
}

void ZappSessionTest::init() {
    fixture = std::make_unique<CoreFixture>();
    fixture->core->accounts.setZapp(user, password);
    fixture->form().setOperator(Operator::Zapp);
    fixture->options().setValue("checkbox1", true); // keep the log
}

void ZappSessionTest::cleanup() {
    fixture.reset();
    portal.reset();
}

void ZappSessionTest::send(const QString& text, TestPortal::Variant variant) {
    portal = std::make_unique<TestPortal>(user, password, variant);
    QVERIFY(portal->start());
    fixture->options().setValue("zappsite", portal->baseUrl().toString());
    fixture->form().setRecipient(recipient);
    fixture->form().setMessage(text);
    fixture->funnel().Button1Click();
}

// The portal has the parts, and the road has had the answer of the page that sent the last.
bool ZappSessionTest::waitForMessages(int count) {
    return runEventsUntil(
        [this, count] {
            return portal->messagesSent().size() >= count &&
                   !fixture->core->zapp->ZappSessionActive();
        },
        pageWaitMs);
}

bool ZappSessionTest::waitForReady() {
    fixture->clock.advance(SendFunnel::zappSettleDelayMs);
    return !fixture->form().stopEnabled() && fixture->form().sendControlsEnabled();
}

bool ZappSessionTest::waitForError() {
    return runEventsUntil([this] { return !fixture->prompt.errors.isEmpty(); }, pageWaitMs);
}

bool ZappSessionTest::waitForStartPage() {
    if (!runEventsUntil(
            [this] { return !portal->portal.requestsFor(ZappSession::startPath).isEmpty(); },
            pageWaitMs))
        return false;
    runEventsFor(1500);
    return true;
}

void ZappSessionTest::onePartOneLoginOneSubmitOneEntry() {
    QVERIFY(!fixture->core->zapp->browserOpened()); // nothing of the browser before a send
    send(QStringLiteral("Hello, see you at 8 & bring \"cake\""));
    QVERIFY(!fixture->form().sendControlsEnabled());
    QVERIFY(fixture->form().stopEnabled());
    QVERIFY(waitForMessages(1));
    runEventsFor(300); // whatever page events follow the answer change nothing
    QVERIFY(waitForReady());

    QCOMPARE(portal->logins(), 1);
    QCOMPARE(portal->forms(TestPortal::loginPath)
                 .first()
                 .fields.queryItemValue(QStringLiteral("password"), QUrl::FullyDecoded),
             password);
    QCOMPARE(portal->messagesSent(), QStringList{"123456|Hello, see you at 8 & bring \"cake\""});
    QCOMPARE(logLines(*fixture), QStringList{"Message: Hello, see you at 8 & bring \"cake\""});
    QCOMPARE(fixture->core->status.currentText(),
             QStringLiteral("Your message was sent, standing by..."));
    QVERIFY(fixture->prompt.errors.isEmpty());
    QVERIFY(fixture->funnel().idle());
}

void ZappSessionTest::cutMessageGoesInTwoSessions() {
    fixture->options().setValue("checkbox17", true); // clear after sending
    const QString text = QString(130, u'a') + QString(70, u'b');
    send(text);
    QCOMPARE(fixture->prompt.questions.size(), 1);
    QVERIFY(waitForMessages(1));
    QCOMPARE(fixture->form().message(), QString(70, u'b'));
    QCOMPARE(fixture->core->status.currentText(),
             QStringLiteral("The first part of your message was sent, please wait..."));
    fixture->clock.advance(SendFunnel::zappContinuationDelayMs - 1);
    runEventsFor(500);
    QCOMPARE(portal->logins(), 1);
    fixture->clock.advance(1);
    QVERIFY(waitForMessages(2));
    QVERIFY(waitForReady());

    QCOMPARE(portal->logins(), 2);
    const QList<TestPortal::Form> sends = portal->forms(TestPortal::sendPath);
    QCOMPARE(sends.size(), 2);
    QVERIFY(sends[0].session != sends[1].session); // a new session, with a new login
    QCOMPARE(portal->messagesSent(),
             (QStringList{"123456|" + QString(130, u'a'), "123456|" + QString(70, u'b')}));
    QCOMPARE(logLines(*fixture).size(), 2);
    QVERIFY(fixture->form().message().isEmpty());
}

// The next send starts while the portal's answer to the last form is still loading: that page
// must not swallow the new session's start page.
void ZappSessionTest::sendsBackToBackEachGoOut() {
    send(QStringLiteral("first"));
    QVERIFY(waitForMessages(1));
    QVERIFY(waitForReady());
    QStringList expected{"123456|first"};
    for (int round = 2; round <= 6; ++round) {
        const QString text = QStringLiteral("message %1").arg(round);
        fixture->form().setRecipient(recipient);
        fixture->form().setMessage(text);
        fixture->funnel().Button1Click();
        QVERIFY2(waitForMessages(round), qPrintable(text));
        QVERIFY(waitForReady());
        expected.append(QStringLiteral("123456|") + text);
    }
    QCOMPARE(portal->messagesSent(), expected);
    QCOMPARE(portal->logins(), 6);
}

// The part counts as sent only when the portal's own answer to the SMS form says so: only the
// SMS form goes, whatever else the page holds or does, and it reaches the portal once, also
// when the portal closes the kept-alive connection before answering (the browser would send it
// again). A refusal sends nothing; an answer lost after the form arrived may have sent it.
void ZappSessionTest::thePortalsAnswerDecides_data() {
    QTest::addColumn<TestPortal::Variant>("variant");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("error"); // what the road says when not sent
    QTest::newRow("a search form after the SMS form")
        << TestPortal::Variant::SecondForm << Outcome::Sent << QString();
    QTest::newRow("fields named like the forms' own properties")
        << TestPortal::Variant::ShadowingNames << Outcome::Sent << QString();
    QTest::newRow("the SMS page refreshes itself and a frame")
        << TestPortal::Variant::RefreshingSmsPage << Outcome::Sent << QString();
    QTest::newRow("the answer is a 303 to the portal's answer page")
        << TestPortal::Variant::SmsAnswerRedirected << Outcome::Sent << QString();
    QTest::newRow("the connection closes before the answer")
        << TestPortal::Variant::HangsUpOnSms << Outcome::MayHaveSent
        << "The 127.0.0.1 portal took the message but did not confirm it (the connection was "
           "closed before the answer)" +
               mayHaveSent;
    QTest::newRow("the answer's connection drops")
        << TestPortal::Variant::DropsAnswer << Outcome::MayHaveSent
        << "The 127.0.0.1 portal took the message but did not confirm it (Connection closed)" +
               mayHaveSent;
    QTest::newRow("the answer is 503")
        << TestPortal::Variant::Unavailable << Outcome::NotSent
        << "The 127.0.0.1 portal did not confirm the message (HTTP 503); it was not counted as "
           "sent.";
    QTest::newRow("the answer is a 307 to another host")
        << TestPortal::Variant::SmsToOtherHost << Outcome::NotSent
        << "The 127.0.0.1 portal did not take the message and sent it on to another host "
           "(127.0.0.1); it was not passed on there, and the message was not sent.";
}

void ZappSessionTest::thePortalsAnswerDecides() {
    QFETCH(TestPortal::Variant, variant);
    QFETCH(Outcome, outcome);
    QFETCH(QString, error);
    const QString text = QStringLiteral("only with an answer");
    ZappRoad& road = *fixture->core->zapp;
    QSignalSpy sent(&road, &ZappRoad::partSent);
    QSignalSpy failed(&road, &ZappRoad::failed);
    QSignalSpy mayHave(&road, &ZappRoad::mayHaveSent);
    // A command-line send tells whether it went out: the program's exit code.
    fixture->funnel().setLaunchedWithParameters(outcome != Outcome::Sent);
    QSignalSpy ended(&fixture->funnel(), &SendFunnel::commandLineSendEnded);
    send(text, variant);
    QCOMPARE(fixture->form().message(), text); // no cut: the check below sees the part itself
    QVERIFY(runEventsUntil([&] { return sent.size() + failed.size() + mayHave.size() > 0; },
                           pageWaitMs));
    runEventsFor(1000); // a copy of the form would have come by now
    QCOMPARE(portal->forms(TestPortal::sendPath).size(), 1); // sent once, never again
    QVERIFY(portal->otherHost.requests().isEmpty());
    QVERIFY(portal->portal.requestsFor(TestPortal::searchPath).isEmpty());
    QCOMPARE(portal->logins(), 1);
    QVERIFY(!road.partWithPeer());
    if (outcome == Outcome::Sent) {
        QCOMPARE(sent.size(), 1);
        QVERIFY(waitForReady());
        QCOMPARE(portal->messagesSent(), QStringList{"123456|" + text});
        QCOMPARE(logLines(*fixture), QStringList{"Message: " + text});
        QVERIFY(fixture->prompt.errors.isEmpty());
        return;
    }
    QSignalSpy& said = outcome == Outcome::NotSent ? failed : mayHave;
    QCOMPARE(sent.size() + failed.size() + mayHave.size(), 1);
    QCOMPARE(said.size(), 1);
    QCOMPARE(said.first().first().value<TextPair>().english, error);
    QVERIFY(!said.first().first().value<TextPair>().romanian.isEmpty());
    QVERIFY(waitForError());
    if (outcome == Outcome::NotSent) {
        QCOMPARE(fixture->prompt.errors, QStringList{error});
        QCOMPARE(fixture->core->status.currentText(), notSent);
    }
    QVERIFY(logLines(*fixture).isEmpty());
    QCOMPARE(fixture->form().message(), text);
    QCOMPARE(fixture->form().recipient(), recipient);
    QVERIFY(fixture->funnel().idle());
    QVERIFY(!fixture->form().stopEnabled());
    QCOMPARE(ended.size(), 1);
    if (outcome == Outcome::NotSent) QCOMPARE(ended.first().first().toBool(), false);
}

// The portal that took the form and never answered may have sent it: a new press is the user's
// own choice, and sends the message again.
void ZappSessionTest::aSecondPressIsASecondMessage() {
    const QString text = QStringLiteral("pressed twice");
    ZappRoad& road = *fixture->core->zapp;
    QSignalSpy mayHave(&road, &ZappRoad::mayHaveSent);
    send(text, TestPortal::Variant::HangsUpOnSms);
    QVERIFY(runEventsUntil([&] { return mayHave.size() == 1; }, pageWaitMs));
    QVERIFY(waitForReady());
    fixture->form().setRecipient(recipient);
    fixture->form().setMessage(text);
    fixture->funnel().Button1Click();
    QVERIFY(runEventsUntil([&] { return mayHave.size() == 2; }, pageWaitMs));
    runEventsFor(1000);
    QCOMPARE(portal->forms(TestPortal::sendPath).size(), 2);
    QCOMPARE(portal->messagesSent(), (QStringList{"123456|" + text, "123456|" + text}));
    QCOMPARE(portal->logins(), 2);
}

// The portal has the form and keeps its answer: the road holds a part that may go out, and
// giving up (the time limit) says that it may have been sent; Stop asks the road first.
void ZappSessionTest::givingUpOnAFormThePortalHolds_data() {
    QTest::addColumn<bool>("stopPressed");
    QTest::newRow("the time limit") << false;
    QTest::newRow("Stop") << true;
}

void ZappSessionTest::givingUpOnAFormThePortalHolds() {
    QFETCH(bool, stopPressed);
    const QString text = QStringLiteral("held by the portal");
    ZappRoad& road = *fixture->core->zapp;
    QSignalSpy failed(&road, &ZappRoad::failed);
    QSignalSpy mayHave(&road, &ZappRoad::mayHaveSent);
    send(text, TestPortal::Variant::HoldsSmsAnswer);
    QVERIFY(!road.partWithPeer());
    QVERIFY(runEventsUntil([this] { return !portal->forms(TestPortal::sendPath).isEmpty(); },
                           pageWaitMs));
    QVERIFY(runEventsUntil([&] { return road.partWithPeer(); }, pageWaitMs));
    if (stopPressed) {
        fixture->funnel().Button12Click();
        QVERIFY(!road.partWithPeer());
        QVERIFY(mayHave.isEmpty()); // the send funnel says it, asked before the road let go
    } else {
        fixture->clock.advance(ZappSession::partLimitMs);
        QCOMPARE(mayHave.size(), 1);
        QCOMPARE(mayHave.first().first().value<TextPair>(),
                 (TextPair{"The 127.0.0.1 portal took the message but did not confirm it within 2 "
                           "minutes" +
                               mayHaveSent,
                           QStringLiteral("Portalul 127.0.0.1 a primit mesajul dar nu l-a "
                                          "confirmat in 2 minute: este posibil sa fi fost "
                                          "trimis. Verificati inainte de a-l trimite din nou.")}));
        QVERIFY(!road.partWithPeer());
    }
    QVERIFY(failed.isEmpty());
    fixture->clock.advance(SendFunnel::zappSettleDelayMs + 10000);
    runEventsFor(500);
    QVERIFY(fixture->funnel().idle());
    QCOMPARE(portal->forms(TestPortal::sendPath).size(), 1);
    QVERIFY(logLines(*fixture).isEmpty());
    QCOMPARE(fixture->form().message(), text);
}

// The login form that comes back after a login is the portal's refusal: a few tries, a pause
// before each new one, then the send ends with the reason.
void ZappSessionTest::wrongPasswordStopsAfterThreeTries_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("status");
    QTest::newRow("English") << 0 << "The portal refused the user name or password" << notSent;
    QTest::newRow("Romanian") << 1 << "Portalul a refuzat numele utilizatorului sau parola"
                              << "Mesajul dvs. nu a fost trimis, standing by...";
}

void ZappSessionTest::wrongPasswordStopsAfterThreeTries() {
    QFETCH(int, language);
    QFETCH(QString, error);
    QFETCH(QString, status);
    fixture->options().setValue("radiogroup1", language);
    const int pause = fixture->core->zapp->limits().loginPauseMs;
    const QString text = QStringLiteral("never arrives");
    send(text, TestPortal::Variant::WrongPassword);
    for (int tried = 1; tried < 3; ++tried) {
        // The refusal shows once the SMS page has brought the login form back.
        QVERIFY(runEventsUntil([this, tried] { return portal->smsPageRequests() == tried; },
                               pageWaitMs));
        runEventsFor(500);
        fixture->clock.advance(pause - 1);
        runEventsFor(300);
        QCOMPARE(portal->logins(), tried);
        fixture->clock.advance(1);
    }
    QVERIFY(waitForError());
    QCOMPARE(fixture->prompt.errors, QStringList{error});
    QCOMPARE(fixture->core->status.currentText(), status);
    runEventsFor(500);
    fixture->clock.advance(10 * pause);
    runEventsFor(500);

    QCOMPARE(portal->logins(), 3);
    QCOMPARE(portal->smsPageRequests(), 3);
    QVERIFY(portal->messagesSent().isEmpty());
    QVERIFY(logLines(*fixture).isEmpty());
    QCOMPARE(fixture->form().message(), text);
    QCOMPARE(fixture->form().recipient(), recipient);
    QVERIFY(fixture->funnel().idle());
    QVERIFY(!fixture->form().stopEnabled());
}

void ZappSessionTest::stopDuringTheLoginPauseEndsTheTries() {
    send(QStringLiteral("stopped"), TestPortal::Variant::WrongPassword);
    QVERIFY(runEventsUntil([this] { return portal->smsPageRequests() == 1; }, pageWaitMs));
    runEventsFor(500);
    fixture->funnel().Button12Click();
    fixture->clock.advance(10 * fixture->core->zapp->limits().loginPauseMs);
    runEventsFor(1000);

    QCOMPARE(portal->logins(), 1);
    QVERIFY(fixture->prompt.errors.isEmpty());
    QCOMPARE(fixture->core->status.currentText(), QStringLiteral("Reseted, standing by..."));
    QVERIFY(fixture->funnel().idle());
}

void ZappSessionTest::aSilentPortalEndsAtTheTimeLimit() {
    const QString text = QStringLiteral("never arrives either");
    send(text, TestPortal::Variant::SilentSmsPage);
    QVERIFY(runEventsUntil([this] { return portal->smsPageRequests() == 1; }, pageWaitMs));
    fixture->clock.advance(ZappSession::partLimitMs - 1);
    QVERIFY(fixture->prompt.errors.isEmpty());
    fixture->clock.advance(1);

    QCOMPARE(fixture->prompt.errors.size(), 1);
    QVERIFY2(fixture->prompt.errors.first().contains(QStringLiteral("within 2 minutes")),
             qPrintable(fixture->prompt.errors.first()));
    QCOMPARE(fixture->core->status.currentText(), notSent);
    QCOMPARE(fixture->form().message(), text);
    QCOMPARE(fixture->form().recipient(), recipient);
    QVERIFY(fixture->funnel().idle());
    QVERIFY(!fixture->form().stopEnabled());
    QVERIFY(logLines(*fixture).isEmpty());
}

// A page whose script never ends keeps its renderer busy for good: once the time limit or Stop
// has ended its session, the next send gets a new one.
void ZappSessionTest::aRunawayPageGoesWithItsSession_data() {
    QTest::addColumn<bool>("stopPressed");
    QTest::newRow("the time limit") << false;
    QTest::newRow("Stop") << true;
}

void ZappSessionTest::aRunawayPageGoesWithItsSession() {
    QFETCH(bool, stopPressed);
    ZappSession::Limits limits;
    limits.partMs = 10000;
    fixture->core->zapp->setLimits(limits);
    send(QStringLiteral("never gets past the start page"), TestPortal::Variant::RunawayOnce);
    QVERIFY(waitForStartPage());
    if (stopPressed) {
        fixture->funnel().Button12Click();
        QCOMPARE(fixture->core->status.currentText(), QStringLiteral("Reseted, standing by..."));
        QVERIFY(fixture->prompt.errors.isEmpty());
    } else {
        fixture->clock.advance(limits.partMs);
        QCOMPARE(fixture->prompt.errors,
                 QStringList{"The 127.0.0.1 portal did not take the message within 10 seconds; "
                             "it was not sent."});
    }
    QVERIFY(fixture->funnel().idle());

    const QString text = QStringLiteral("after the runaway page");
    fixture->form().setRecipient(recipient);
    fixture->form().setMessage(text);
    fixture->funnel().Button1Click();
    QVERIFY(waitForMessages(1));
    QVERIFY(waitForReady());
    QCOMPARE(portal->messagesSent(), QStringList{"123456|" + text});
    QCOMPARE(logLines(*fixture), QStringList{"Message: " + text});
    QCOMPARE(fixture->prompt.errors.size(), stopPressed ? 0 : 1);
}

// The page's loading stops once it has brought more markup than the limit: the renderer never
// holds the rest; the status line says that nothing was sent, and the error box why.
void ZappSessionTest::aLargePageIsStoppedAndReported() {
    ZappSession::Limits limits;
    limits.pageCharacters = 256 * 1024;
    fixture->core->zapp->setLimits(limits);
    const QString text = QStringLiteral("behind a large page");
    send(text, TestPortal::Variant::LargeStartPage);
    QVERIFY(waitForError());
    const QString error = QStringLiteral("A page of the 127.0.0.1 portal is larger than 256 KB; "
                                         "it was not loaded further and the message was not "
                                         "sent.");
    QCOMPARE(fixture->prompt.errors, QStringList{error});
    QCOMPARE(fixture->core->status.currentText(), notSent);
    QVERIFY(!fixture->core->zapp->browserOpened()); // its renderer went with it
    QCOMPARE(fixture->form().message(), text);
    QVERIFY(fixture->funnel().idle());
    QCOMPARE(portal->logins(), 0);
    QVERIFY(logLines(*fixture).isEmpty());
}

// What the renderer holds (an answer not yet parsed, what scripts make) has a bound of its own.
// Here a limit no renderer keeps to, and a portal that never lets the part go before it is
// sampled: the sample ends the send, and the next send with the usual limit gets a new renderer.
void ZappSessionTest::aRendererOverItsMemoryLimitEndsTheSend() {
    ZappSession::Limits limits;
    limits.rendererKilobytes = 1024;
    fixture->core->zapp->setLimits(limits);
    const QString text = QStringLiteral("with a renderer too large");
    send(text, TestPortal::Variant::SilentSmsPage);
    QVERIFY(waitForError());
    const QString error = QStringLiteral("The pages of the 127.0.0.1 portal took more than 1 MB "
                                         "of memory; they were closed and the message was not "
                                         "sent.");
    QCOMPARE(fixture->prompt.errors, QStringList{error});
    QCOMPARE(fixture->core->status.currentText(), notSent);
    QVERIFY(!fixture->core->zapp->browserOpened());
    QCOMPARE(fixture->form().message(), text);
    QVERIFY(fixture->funnel().idle());
    QVERIFY(logLines(*fixture).isEmpty());

    fixture->core->zapp->setLimits({});
    send(text);
    QVERIFY(waitForMessages(1));
    QVERIFY(waitForReady());
    QCOMPARE(portal->messagesSent(), QStringList{"123456|" + text});
    QCOMPARE(logLines(*fixture), QStringList{"Message: " + text});
}

// Nothing of the session reaches another host: not a frame's page, not a redirect, not the
// account re-posted by a 307. A page that leads off the portal ends the part, not sent.
void ZappSessionTest::pagesOfOtherHostsGetNothing_data() {
    QTest::addColumn<TestPortal::Variant>("variant");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<int>("logins");
    QTest::addColumn<QString>("error");
    const QString ledElsewhere = QStringLiteral("The 127.0.0.1 portal led to another host "
                                                "(127.0.0.1), where nothing was sent; the message "
                                                "was not sent.");
    QTest::newRow("a frame of another host")
        << TestPortal::Variant::InFrames << true << 1 << QString();
    QTest::newRow("a window the page opens")
        << TestPortal::Variant::OpensWindow << true << 1 << QString();
    QTest::newRow("a redirect to another host")
        << TestPortal::Variant::RedirectsElsewhere << false << 0 << ledElsewhere;
    QTest::newRow("a login form that posts to another host")
        << TestPortal::Variant::LoginPostsElsewhere << false << 0 << QString();
    QTest::newRow("a login answered 307 to another host")
        << TestPortal::Variant::LoginToOtherHost << false << 1 << ledElsewhere;
}

void ZappSessionTest::pagesOfOtherHostsGetNothing() {
    QFETCH(TestPortal::Variant, variant);
    QFETCH(bool, sent);
    QFETCH(int, logins);
    QFETCH(QString, error);
    send(QStringLiteral("only for the portal"), variant);
    if (sent) {
        QVERIFY(waitForMessages(1));
        QVERIFY(waitForReady());
    } else if (!error.isEmpty()) {
        QVERIFY(waitForError());
        QCOMPARE(fixture->prompt.errors, QStringList{error});
        QCOMPARE(fixture->core->status.currentText(), notSent);
    } else {
        QVERIFY(waitForStartPage());
        fixture->clock.advance(ZappSession::partLimitMs);
    }
    runEventsFor(1000);
    QVERIFY(fixture->funnel().idle());
    QCOMPARE(portal->messagesSent().size(), sent ? 1 : 0);
    QCOMPARE(portal->logins(), logins);
    QVERIFY(portal->otherHost.requests().isEmpty());
    QCOMPARE(portal->otherHost.connections(), 0);
    QVERIFY(portal->portal.requestsFor(TestPortal::popupPath).isEmpty());
}

void ZappSessionTest::unwritableLogStillCompletes() {
    QVERIFY(QDir(fixture->home.path()).mkdir(QStringLiteral("log.txt")));
    send(QStringLiteral("the log is a folder"));
    QVERIFY(waitForMessages(1));
    QVERIFY(runEventsUntil([this] { return !fixture->prompt.errors.isEmpty(); }, pageWaitMs));
    QCOMPARE(fixture->prompt.errors.size(), 1);
    QVERIFY(waitForReady());
    QVERIFY(fixture->funnel().idle());
}

void ZappSessionTest::scheduledTaskGoesThroughThePortal() {
    portal = std::make_unique<TestPortal>(user, password);
    QVERIFY(portal->start());
    fixture->options().setValue("zappsite", portal->baseUrl().toString());
    fixture->form().setOperator(Operator::MyX);
    const ScheduledTask task{fixture->clock.now().addSecs(1), recipient, Operator::Zapp, user,
                             QStringLiteral("From the scheduler")};
    fixture->core->scheduler->schedule().add(task.entry());
    fixture->options().setValue("checkbox11", true);
    fixture->clock.advance(1000);
    QVERIFY(waitForMessages(1));
    QVERIFY(waitForReady());
    QCOMPARE(portal->messagesSent(), QStringList{"123456|From the scheduler"});
    QCOMPARE(logLines(*fixture), QStringList{"Message: From the scheduler"});
}

// The browser's own diagnostics (its set-up, its graphics) never reach stderr, where the
// program's "corvex: " reports go; in debugging mode they are in dev.txt.
void ZappSessionTest::commandLineSendClosesTheProgram_data() {
    QTest::addColumn<bool>("debugging");
    QTest::newRow("plain") << false;
    QTest::newRow("debugging mode") << true;
}

void ZappSessionTest::commandLineSendClosesTheProgram() {
    QFETCH(bool, debugging);
    portal = std::make_unique<TestPortal>(user, password);
    QVERIFY(portal->start());
    QTemporaryDir home;
    IniDocument settings;
    const QString options = QStringLiteral("Options");
    settings.writeBool(options, QStringLiteral("checkbox12"), false); // no exit question
    settings.writeBool(options, QStringLiteral("checkbox14"), false); // no update check
    settings.writeBool(options, QStringLiteral("checkbox1"), true);
    settings.writeBool(options, QStringLiteral("bug"), debugging);
    settings.writeString(QStringLiteral("Network"), QStringLiteral("zappsite"),
                         portal->baseUrl().toString());
    settings.writeBool(options, QStringLiteral("enhsec"), true); // under the drive key
    PasswordCodec codec;
    codec.setExecutablePath(QStringLiteral(CORVEX_BINARY));
    settings.writeString(QStringLiteral("User"), QStringLiteral("nameutilz"), user);
    settings.writeString(QStringLiteral("User"), QStringLiteral("s32"), *codec.Encode(password));
    PasswordCodecKeys().writeTo(settings);
    QVERIFY(settings.save(home.filePath(QStringLiteral("corvex.ini"))));
    QFile message(home.filePath(QStringLiteral("msg.txt")));
    QVERIFY(message.open(QIODevice::WriteOnly));
    message.write("From the command line\n");
    message.close();

    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CORVEX_HOME"), home.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // A runtime folder of its own: Qt's warning about a missing one is no browser's.
    const QString runtime = home.filePath(QStringLiteral("runtime"));
    QVERIFY(QDir().mkpath(runtime));
    QVERIFY(QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.remove(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"));
    run.setProcessEnvironment(environment);
    run.setWorkingDirectory(home.path());
    run.start(QStringLiteral(CORVEX_BINARY), {"-z", recipient, "msg.txt"});
    // The part, then the program closes itself ten seconds after it.
    QStringList pages;
    // The portal lives in this process: it needs the event loop while the program runs.
    const bool finished =
        runEventsUntil([&run] { return run.state() == QProcess::NotRunning; }, 90000);
    for (const HttpRequest& request : portal->requests())
        pages.append(QString::fromLatin1(request.method + ' ' + request.target));
    QVERIFY2(finished, qPrintable(pages.join(u' ')));
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 0);
    QCOMPARE(portal->messagesSent(), QStringList{"123456|From the command line "});
    const QString errors = QString::fromLocal8Bit(run.readAllStandardError());
    QVERIFY2(errors.isEmpty(), qPrintable(errors));
    QFile trace(home.filePath(QStringLiteral("dev.txt")));
    const QString traced =
        trace.open(QIODevice::ReadOnly) ? QString::fromUtf8(trace.readAll()) : QString();
    QCOMPARE(traced.contains(QLatin1String("\nbrowser ")), debugging);
}

// A build run from its own folder uses its own browser module, also where an installed Corvex
// has one in ../lib/corvex.
void ZappSessionTest::theModuleBesideTheProgramWins() {
    PortalBrowser::setModulePath({});
    QTemporaryDir prefix;
    QVERIFY(QDir(prefix.path()).mkpath(QStringLiteral("bin")));
    QVERIFY(QDir(prefix.path()).mkpath(QStringLiteral("lib/corvex")));
    const QString programFolder = prefix.filePath(QStringLiteral("bin"));
    const QString beside = prefix.filePath(QStringLiteral("bin/corvex-webportal.so"));
    const QString installed = prefix.filePath(QStringLiteral("lib/corvex/corvex-webportal.so"));
    for (const QString& path : {beside, installed}) {
        QFile module(path);
        QVERIFY(module.open(QIODevice::WriteOnly));
    }
    QString error;
    const QString found = PortalBrowser::findModule(programFolder, error);
    QCOMPARE(QFileInfo(found).canonicalFilePath(), QFileInfo(beside).canonicalFilePath());
    QVERIFY(QFile::remove(beside));
    QCOMPARE(QFileInfo(PortalBrowser::findModule(programFolder, error)).canonicalFilePath(),
             QFileInfo(installed).canonicalFilePath());
    QVERIFY(QFile::remove(installed));
    QVERIFY(PortalBrowser::findModule(programFolder, error).isEmpty());
    QVERIFY2(error.endsWith(QLatin1String(" was not found")), qPrintable(error));
    PortalBrowser::setModulePath(QStringLiteral(CORVEX_TOOL_CORVEX_WEBPORTAL));
}

int main(int argc, char* argv[]) {
    PortalBrowser::prepareBeforeApplication();
    QApplication application(argc, argv);
    ZappSessionTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_zappsession.moc"
