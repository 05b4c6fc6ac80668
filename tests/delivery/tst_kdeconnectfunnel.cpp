// The KDE Connect road through the send funnel: the program's logic sends through a stand-in
// kdeconnectd on a private message bus, over real D-Bus calls.
#include "BusWaits.h"
#include "CoreFixture.h"
#include "PrivateBus.h"
#include "StandInKdeConnect.h"
#include "delivery/DeliveryLog.h"

#include <QtTest>

namespace {

const QString phoneId = QStringLiteral("5e1f0c2a9b7d4e31");
// The English status shown after the daemon accepts sendSms.
const QString handedStatus =
    QStringLiteral("Your message was handed to KDE Connect for Pixel 7, standing by...");

// The program's logic with a KDE Connect phone as its device.
struct KdeConnectFixture {
    // daemon is declared before fixture, so it is built first and is on the bus before the
    // program's logic starts.
    explicit KdeConnectFixture(const QString& busAddress)
        : daemon(busAddress) {
        daemon.setPhone({phoneId, QStringLiteral("Pixel 7")});
        fixture.options().setValue("activesyncloc", QStringLiteral("kdeconnect:") + phoneId);
    }
    // Fills the form and presses the send button, as a user would.
    void send(const QString& recipient, const QString& message) {
        fixture.form().setRecipient(recipient);
        fixture.form().setMessage(message);
        fixture.funnel().Button1Click();
    }
    // Send controls come back only when a send has ended. The wait is limited to 20 s.
    bool waitUntilReady() {
        return QTest::qWaitFor([this] { return fixture.form().sendControlsEnabled(); }, 20000);
    }
    // Gives one line per message the daemon received: its addresses joined by commas, a space,
    // then the text.
    QStringList sent() const {
        QStringList lines;
        for (const StandInSms& sms : daemon.messages())
            lines << sms.addresses.join(u',') + u' ' + sms.text;
        return lines;
    }
    QString status() const { return fixture.core->status.currentText(); }

    StandInKdeConnect daemon;
    CoreFixture fixture;
};

} // namespace

class KdeConnectFunnelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // Every test needs the private bus, so a bus that is not running fails the whole case.
        QVERIFY(bus.isRunning());
        // Before anything in this process touches its buses.
        bus.useAsSystemAndSession();
    }

    // Each text must reach the daemon exactly as typed, with no folding and no split into
    // SMS-sized parts.
    void textGoesWholeAndAsTyped_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("status");
        QTest::newRow("short") << QStringLiteral("Hello") << 0 << handedStatus;
        QTest::newRow("400 characters, split by the phone")
            << QStringLiteral("0123456789").repeated(40) << 0 << handedStatus;
        QTest::newRow("Cyrillic and Romanian letters, unfolded")
            << QStringLiteral("Привет, до завтра! Și mâine la țară, „citat” – 10 €") << 0
            << handedStatus;
        QTest::newRow("in Romanian")
            << QStringLiteral("Привет, ce mai faci? Mâine la opt. ").repeated(6) << 1
            << QStringLiteral(
                   "Mesajul dvs. a fost predat KDE Connect pentru Pixel 7, standing by...");
    }
    void textGoesWholeAndAsTyped() {
        QFETCH(QString, text);
        QFETCH(int, language);
        QFETCH(QString, status);
        KdeConnectFixture road(bus.address());
        road.fixture.options().setValue("radiogroup1", language);
        QVERIFY(road.daemon.isRunning());
        // Although the split warning is on, no prompt may appear, even for 400 characters.
        QVERIFY(road.fixture.options().flag("warnsplit"));
        // The dashes are stripped from the number sent to the daemon, but the form keeps them.
        road.send(QStringLiteral("0722-123-456"), text);
        // Right after the click, the send is still running: the send controls are off and Stop is
        // on.
        QVERIFY(!road.fixture.form().sendControlsEnabled());
        QVERIFY(road.fixture.form().stopEnabled());
        QVERIFY(road.waitUntilReady());
        QVERIFY2(road.fixture.prompt.everything().isEmpty(),
                 qPrintable(road.fixture.prompt.everything().join(u'\n')));
        QCOMPARE(road.sent(), QStringList{QStringLiteral("0722123456 ") + text});
        QCOMPARE(road.daemon.refusals(), QStringList());
        QCOMPARE(road.status(), status);
        QCOMPARE(road.fixture.form().recipient(), QStringLiteral("0722-123-456"));
    }

    // A semicolon-separated list yields one message per recipient, in the order typed.
    void listGoesToEachRecipient() {
        KdeConnectFixture road(bus.address());
        road.send(QStringLiteral("0722123456; 0733654321"), QStringLiteral("Party at 8"));
        QVERIFY(road.waitUntilReady());
        QCOMPARE(road.sent(), (QStringList{QStringLiteral("0722123456 Party at 8"),
                                           QStringLiteral("0733654321 Party at 8")}));
        QCOMPARE(road.status(), handedStatus);
    }

    // The failures are an unreachable phone, in both languages, and a D-Bus error whose message
    // "refused" must appear in the prompt.
    void failureRestoresAndLogsNothing_data() {
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QString>("errorName");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("error");
        QTest::newRow("phone away")
            << false << QString() << 0 << "The phone \"Pixel 7\" is not reachable";
        QTest::newRow("phone away, in Romanian")
            << false << QString() << 1 << "Telefonul \"Pixel 7\" nu poate fi contactat";
        QTest::newRow("D-Bus error")
            << true << QStringLiteral("org.freedesktop.DBus.Error.Failed") << 0
            << "KDE Connect could not hand the message to the phone \"Pixel 7\": refused";
    }
    void failureRestoresAndLogsNothing() {
        QFETCH(bool, reachable);
        QFETCH(QString, errorName);
        QFETCH(int, language);
        QFETCH(QString, error);
        KdeConnectFixture road(bus.address());
        road.daemon.setPhone({phoneId, QStringLiteral("Pixel 7"), reachable});
        if (!errorName.isEmpty()) road.daemon.failSending(errorName, QStringLiteral("refused"));
        // Saving the log is switched on, yet a failed send must not create log.txt.
        road.fixture.options().setValue("checkbox1", true); // "Save log file"
        road.fixture.options().setValue("radiogroup1", language);
        // The 200 characters and the letter ș, which is outside the GSM alphabet, check that the
        // typed text comes back unchanged.
        const QString typed = QString(200, u'x') + QStringLiteral(" și");
        road.send(QStringLiteral("0722-123-456"), typed);
        QVERIFY(road.waitUntilReady());
        QCOMPARE(road.fixture.prompt.errors.size(), 1);
        QVERIFY2(road.fixture.prompt.errors.first().startsWith(error),
                 qPrintable(road.fixture.prompt.errors.first()));
        QCOMPARE(road.fixture.form().message(), typed);
        QCOMPARE(road.fixture.form().recipient(), QStringLiteral("0722-123-456"));
        QVERIFY(road.sent().isEmpty());
        QVERIFY(!QFile::exists(DeliveryLog::path()));
        QCOMPARE(road.status(),
                 language == 0 ? QStringLiteral("Your message was not sent, standing by...")
                               : QStringLiteral("Mesajul dvs. nu a fost trimis, standing by..."));
    }

    // Stop while the daemon has not answered sendSms: it may have queued the message, so the
    // status says it may have been sent; the late end of the call says nothing more.
    void stopWhileTheDaemonThinks() {
        KdeConnectFixture road(bus.address());
        // The daemon never replies, and the 300 ms limit governs the pending call.
        road.daemon.answerNothing();
        road.fixture.core->device.kdeConnect().setCallTimeout(300);
        road.send(QStringLiteral("0722123456"), QStringLiteral("never"));
        // Stop is pressed only once the daemon has received the sendSms call.
        QVERIFY(QTest::qWaitFor(
            [&] { return !road.daemon.calls().filter(QStringLiteral("sendSms")).isEmpty(); },
            10000));
        road.fixture.options().setValue("swiftlane", true);
        road.fixture.funnel().Button12Click();
        const QString stopped = road.status();
        QVERIFY2(stopped.contains(QLatin1String("may have been sent")), qPrintable(stopped));
        // After Stop, the form is ready for a new send at once and still holds the text.
        QVERIFY(road.fixture.form().sendControlsEnabled());
        QCOMPARE(road.fixture.form().message(), QStringLiteral("never"));
        // The late end of the call, by its time limit.
        QVERIFY(waitOutCallsLimitedTo(bus.address(), QDBusConnection::sessionBus(), 300));
        // The call ending at its time limit adds no prompt and does not change the stop status.
        QVERIFY(road.fixture.prompt.errors.isEmpty());
        QCOMPARE(road.status(), stopped);
    }

    // sendSms not answered in time: the user is told it may have been sent, never that it was
    // not, and keeps the text to decide.
    void unansweredSendSmsMayHaveBeenSent() {
        // With no reply within 300 ms, the time limit ends the send, and the error must stop short
        // of saying the message was not sent.
        KdeConnectFixture road(bus.address());
        road.daemon.answerNothing();
        road.fixture.core->device.kdeConnect().setCallTimeout(300);
        road.send(QStringLiteral("0722123456"), QStringLiteral("perhaps"));
        QVERIFY(road.waitUntilReady());
        QCOMPARE(road.fixture.prompt.errors.size(), 1);
        const QString error = road.fixture.prompt.errors.first();
        QVERIFY2(error.contains(QLatin1String("the phone may have sent it")), qPrintable(error));
        QVERIFY(!error.contains(QLatin1String("not sent")));
        QVERIFY2(road.status().contains(QLatin1String("may have been sent")),
                 qPrintable(road.status()));
        QCOMPARE(road.fixture.form().message(), QStringLiteral("perhaps"));
    }

private:
    PrivateBus bus;
};

QTEST_GUILESS_MAIN(KdeConnectFunnelTest)
#include "tst_kdeconnectfunnel.moc"
