// A send from the program's logic through the KDE Connect road, to the test's small KDE Connect
// daemon on a private message bus: the whole text goes in one call, and the status says that the
// phone took it.
#include "CoreFixture.h"
#include "PrivateBus.h"
#include "StandInKdeConnect.h"

#include <QtTest>

namespace {

const QString phoneId = QStringLiteral("0123456789abcdef");

// The daemon is declared before the fixture, so it is on the bus before the program's logic is
// built; the constructor then registers the phone and points "activesyncloc" at it.
struct KdeConnectFixture {
    explicit KdeConnectFixture(const QString& busAddress)
        : daemon(busAddress) {
        daemon.setPhone({phoneId, QStringLiteral("Pixel 7")});
        fixture.options().setValue(QStringLiteral("activesyncloc"),
                                   QStringLiteral("kdeconnect:") + phoneId);
    }
    // Fills recipient and message on the form, then presses the send button through the funnel.
    void send(const QString& recipient, const QString& message) {
        fixture.form().setRecipient(recipient);
        fixture.form().setMessage(message);
        fixture.funnel().Button1Click();
    }
    // The send controls come back once the send has ended, either way; the poll allows 20 s.
    bool waitUntilReady() {
        return QTest::qWaitFor([this] { return fixture.form().sendControlsEnabled(); }, 20000);
    }
    // Each message becomes its comma-joined addresses, a space and the text.
    QStringList texts() const {
        QStringList sent;
        for (const StandInSms& message : daemon.messages())
            sent << message.addresses.join(u',') + u' ' + message.text;
        return sent;
    }

    StandInKdeConnect daemon;
    CoreFixture fixture;
};

} // namespace

class KdeConnectSendTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(bus.isRunning());
        bus.useAsSystemAndSession();
    }

    void wholeTextIsHandedToThePhone_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("status");
        QTest::newRow("English") << 0 << "Your message was handed to the phone, standing by...";
        QTest::newRow("Romanian") << 1 << "Mesajul dvs. a fost predat telefonului, standing by...";
    }

    void wholeTextIsHandedToThePhone() {
        QFETCH(int, language);
        QFETCH(QString, status);
        KdeConnectFixture road(bus.address());
        // radiogroup1 picks the language: 0 English, 1 Romanian, as the rows give.
        road.fixture.options().setValue(QStringLiteral("radiogroup1"), language);
        // 35 characters repeated 6 times make 210, more than one SMS, with both Cyrillic and
        // Romanian letters.
        const QString text = QStringLiteral("Привет, ce mai faci? Mâine la opt. ").repeated(6);
        road.send(QStringLiteral("0722123456"), text);
        // Until the daemon answers, a second press cannot start another send.
        QVERIFY(!road.fixture.form().sendControlsEnabled());
        QVERIFY(road.waitUntilReady());
        QVERIFY2(road.fixture.prompt.everything().isEmpty(),
                 qPrintable(road.fixture.prompt.everything().join(u'\n')));
        QCOMPARE(road.texts(), QStringList{QStringLiteral("0722123456 ") + text});
        QCOMPARE(road.fixture.core->status.currentText(), status);
        // After a success the message is still in the form.
        QCOMPARE(road.fixture.form().message(), text);
    }

    void listGoesToEachRecipient() {
        KdeConnectFixture road(bus.address());
        // A "; "-separated list gives one SMS per recipient, in the order typed.
        road.send(QStringLiteral("0722123456; 0733654321"), QStringLiteral("Party at 8"));
        QVERIFY(road.waitUntilReady());
        QCOMPARE(road.texts(), (QStringList{"0722123456 Party at 8", "0733654321 Party at 8"}));
    }

    void failureRestoresAndSaysNothingWentOut() {
        KdeConnectFixture road(bus.address());
        road.daemon.failSending(QStringLiteral("org.freedesktop.DBus.Error.Failed"),
                                QStringLiteral("The phone is busy"));
        const QString typed = QString(200, u'y') + QStringLiteral(" și");
        // The dashes are part of what the user typed; after the failure, the form shows the
        // recipient exactly as typed.
        road.send(QStringLiteral("0722-123-456"), typed);
        QVERIFY(road.waitUntilReady());
        QCOMPARE(road.fixture.prompt.errors.size(), 1);
        QCOMPARE(road.fixture.form().message(), typed);
        QCOMPARE(road.fixture.form().recipient(), QStringLiteral("0722-123-456"));
        QCOMPARE(road.fixture.core->status.currentText(),
                 QStringLiteral("Your message was not sent, standing by..."));
        // The failed sendSms left no message with the daemon.
        QVERIFY(road.texts().isEmpty());
    }

private:
    PrivateBus bus;
};

QTEST_GUILESS_MAIN(KdeConnectSendTest)
#include "tst_kdeconnectsend.moc"
