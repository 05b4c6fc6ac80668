// The ModemManager road: the program's logic sends through a small ModemManager on a private
// message bus, over real D-Bus calls.
#include "CoreFixture.h"
#include "PrivateBus.h"
#include "SimulatedModem.h"
#include "StandInModemManager.h"
#include "delivery/DeliveryLog.h"
#include "delivery/DeliveryLogFeature.h"
#include "delivery/ModemManagerModems.h"

#include <QtTest>

Q_DECLARE_METATYPE(StandInModemManager::Failure)
Q_DECLARE_METATYPE(StandInModemManager::SentMessage)

namespace {

const StandInModemManager::Modem quectel;
const QString reference = QStringLiteral("mm:") + quectel.equipmentIdentifier;
const QString modemZero = QStringLiteral("/org/freedesktop/ModemManager1/Modem/0");

QString messageObject(int n) {
    return QStringLiteral("/org/freedesktop/ModemManager1/SMS/%1").arg(n);
}

// The program's logic with a ModemManager modem as its device.
struct ModemManagerFixture {
    explicit ModemManagerFixture(const QString& busAddress, bool withModem = true)
        : modemManager(busAddress) {
        if (withModem) modemPath = modemManager.addModem(quectel);
        fixture.options().setValue(QStringLiteral("activesyncloc"), reference);
        fixture.options().setValue(QStringLiteral("checkbox1"), true); // "Save log file"
    }
    void send(const QString& recipient, const QString& message) {
        fixture.form().setRecipient(recipient);
        fixture.form().setMessage(message);
        fixture.funnel().Button1Click();
    }
    bool waitUntilReady() {
        return QTest::qWaitFor([this] { return fixture.form().sendControlsEnabled(); }, 20000);
    }
    QString status() const { return fixture.core->status.currentText(); }

    StandInModemManager modemManager;
    QString modemPath;
    CoreFixture fixture;
};

StandInModemManager::SentMessage sent(const QString& number, const QString& text) {
    return {number, text, true};
}

} // namespace

class ModemManagerRoadTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(bus.isRunning());
        // Before anything in this process touches its buses.
        bus.useAsSystemAndSession();
        StandInModemManager probe(bus.address());
        QVERIFY(probe.isReady());
    }
    void messageIsCreatedSentAndDeleted();
    void textGoesWholeAndAsTyped_data();
    void textGoesWholeAndAsTyped();
    void listGoesToEachRecipient();
    void failureRestoresAndLogsNothing_data();
    void failureRestoresAndLogsNothing();
    void modemRemovedDuringTheSendFails();
    void messageNeverSentIsGivenUpAtTheDeadline();
    void stopDropsTheMessageObject();
    void movedModemIsFoundAgain();
    void deliveryReportShowsABalloon_data();
    void deliveryReportShowsABalloon();
    void linksListModemsThatCanSend();
    void serialFailureNamesTheModemManagerEntry();

private:
    PrivateBus bus;
};

void ModemManagerRoadTest::messageIsCreatedSentAndDeleted() {
    ModemManagerFixture road(bus.address());
    road.send(QStringLiteral("0722123456"), QStringLiteral("Hello"));
    QVERIFY(!road.fixture.form().sendControlsEnabled());
    QVERIFY(road.fixture.form().stopEnabled());
    QVERIFY(road.waitUntilReady());
    QVERIFY2(road.fixture.prompt.errors.isEmpty(),
             qPrintable(road.fixture.prompt.errors.join(u'\n')));
    QCOMPARE(road.modemManager.callNames(),
             (QStringList{"Modem.Messaging.Create " + modemZero, "Sms.Send " + messageObject(0),
                          "Modem.Messaging.Delete " + modemZero}));
    QCOMPARE(road.modemManager.sentMessages(),
             QList<StandInModemManager::SentMessage>{sent("0722123456", "Hello")});
    QVERIFY(road.modemManager.messagePaths().isEmpty());
    QCOMPARE(road.status(), QStringLiteral("Your message was confirmed, standing by..."));
    QCOMPARE(road.fixture.form().recipient(), QStringLiteral("0722123456"));
    QVERIFY(!road.fixture.form().stopEnabled());
}

void ModemManagerRoadTest::textGoesWholeAndAsTyped_data() {
    QTest::addColumn<QString>("text");
    QString longText;
    for (int i = 0; i < 400; ++i)
        longText += QChar(u'a' + i % 26);
    QTest::newRow("400 characters") << longText;
    QTest::newRow("Cyrillic, an emoji and Romanian letters")
        << QStringLiteral("Привет 😀 și țară, „citat” – 10 €");
    QTest::newRow("long Greek") << QString(200, QChar(0x03A9));
}

void ModemManagerRoadTest::textGoesWholeAndAsTyped() {
    QFETCH(QString, text);
    ModemManagerFixture road(bus.address());
    QVERIFY(road.fixture.options().flag(QStringLiteral("warnsplit")));
    road.send(QStringLiteral("0722123456"), text);
    QVERIFY(road.waitUntilReady());
    QVERIFY2(road.fixture.prompt.everything().isEmpty(),
             qPrintable(road.fixture.prompt.everything().join(u'\n')));
    QCOMPARE(road.modemManager.sentMessages(),
             QList<StandInModemManager::SentMessage>{sent("0722123456", text)});
    QCOMPARE(road.fixture.form().message(), text);
}

void ModemManagerRoadTest::listGoesToEachRecipient() {
    ModemManagerFixture road(bus.address());
    road.send(QStringLiteral("0722123456; 0733654321"), QStringLiteral("Party at 8"));
    QVERIFY(road.waitUntilReady());
    QCOMPARE(road.modemManager.sentMessages(),
             (QList<StandInModemManager::SentMessage>{sent("0722123456", "Party at 8"),
                                                      sent("0733654321", "Party at 8")}));
    QVERIFY(road.modemManager.messagePaths().isEmpty());
}

void ModemManagerRoadTest::failureRestoresAndLogsNothing_data() {
    QTest::addColumn<StandInModemManager::Failure>("failure");
    QTest::addColumn<bool>("withModem");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("error");
    using F = StandInModemManager::Failure;
    QTest::newRow("no modem") << F::None << false << 0
                              << "The modem 867962041234567 is not connected, or ModemManager "
                                 "does not manage it; the message was not sent.";
    QTest::newRow("no modem, in Romanian")
        << F::None << false << 1
        << "Modemul 867962041234567 nu este conectat sau ModemManager nu il gestioneaza; mesajul "
           "nu a fost trimis.";
    QTest::newRow("SIM locked") << F::SimLocked << true << 0
                                << "The modem's SIM card is locked: unlock it with its PIN";
    QTest::newRow("SIM locked, in Romanian")
        << F::SimLocked << true << 1 << "Cartela SIM a modemului este blocata";
    QTest::newRow("not registered")
        << F::NotRegistered << true << 0 << "The modem is not registered on a mobile network";
    QTest::newRow("network timeout")
        << F::NetworkTimeout << true << 0 << "The mobile network did not answer in time";
    QTest::newRow("network timeout, in Romanian")
        << F::NetworkTimeout << true << 1 << "Reteaua mobila nu a raspuns la timp";
}

void ModemManagerRoadTest::failureRestoresAndLogsNothing() {
    QFETCH(StandInModemManager::Failure, failure);
    QFETCH(bool, withModem);
    QFETCH(int, language);
    QFETCH(QString, error);
    ModemManagerFixture road(bus.address(), withModem);
    road.modemManager.setFailure(failure);
    road.fixture.options().setValue(QStringLiteral("radiogroup1"), language);
    const QString typed = QString(200, u'x') + QStringLiteral(" și");
    road.send(QStringLiteral("0722-123-456"), typed);
    QVERIFY(road.waitUntilReady());
    QCOMPARE(road.fixture.prompt.errors.size(), 1);
    QVERIFY2(road.fixture.prompt.errors.first().startsWith(error),
             qPrintable(road.fixture.prompt.errors.first()));
    QCOMPARE(road.fixture.form().message(), typed);
    QCOMPARE(road.fixture.form().recipient(), QStringLiteral("0722-123-456"));
    QVERIFY(!road.fixture.form().stopEnabled());
    QVERIFY(road.modemManager.sentMessages().isEmpty());
    // A message the modem refused does not stay in its storage.
    QVERIFY(QTest::qWaitFor([&] { return road.modemManager.messagePaths().isEmpty(); }, 5000));
    QVERIFY(!QFile::exists(DeliveryLog::path()));
    QCOMPARE(road.status(), language == 0
                                ? QStringLiteral("Your message was not sent, standing by...")
                                : QStringLiteral("Mesajul dvs. nu a fost trimis, standing by..."));
}

void ModemManagerRoadTest::modemRemovedDuringTheSendFails() {
    ModemManagerFixture road(bus.address());
    road.modemManager.setFailure(StandInModemManager::Failure::ModemRemovedDuringSend);
    road.send(QStringLiteral("0722123456"), QStringLiteral("Hello"));
    QVERIFY(road.waitUntilReady());
    QCOMPARE(road.fixture.prompt.errors,
             QStringList{"The modem was disconnected during the send; the message was not sent."});
    QCOMPARE(road.fixture.form().message(), QStringLiteral("Hello"));
    QVERIFY(road.modemManager.sentMessages().isEmpty());
    QVERIFY(!QFile::exists(DeliveryLog::path()));
}

void ModemManagerRoadTest::messageNeverSentIsGivenUpAtTheDeadline() {
    ModemManagerFixture road(bus.address());
    road.modemManager.setFailure(StandInModemManager::Failure::NeverSent);
    road.send(QStringLiteral("0722123456"), QStringLiteral("Hello"));
    QVERIFY(QTest::qWaitFor([&] { return road.modemManager.callNames().size() == 2; }, 10000));
    QTest::qWait(100); // the Send's answer and the state read
    const int deadline = ModemManagerChannel::Timing().messageDeadlineMs;
    road.fixture.clock.advance(deadline - 1);
    QVERIFY(road.fixture.prompt.errors.isEmpty());
    QVERIFY(!road.fixture.form().sendControlsEnabled());
    road.fixture.clock.advance(1);
    QCOMPARE(road.fixture.prompt.errors,
             QStringList{"The modem did not confirm the message within 120 seconds; it was not "
                         "sent."});
    QVERIFY(road.fixture.form().sendControlsEnabled());
    QVERIFY(QTest::qWaitFor([&] { return road.modemManager.messagePaths().isEmpty(); }, 5000));
}

void ModemManagerRoadTest::stopDropsTheMessageObject() {
    ModemManagerFixture road(bus.address());
    road.modemManager.setFailure(StandInModemManager::Failure::NeverSent);
    road.send(QStringLiteral("0722123456"), QStringLiteral("never"));
    QVERIFY(QTest::qWaitFor([&] { return road.modemManager.callNames().size() == 2; }, 10000));
    road.fixture.options().setValue(QStringLiteral("swiftlane"), true);
    road.fixture.funnel().Button12Click();
    QCOMPARE(road.status(), QStringLiteral("Reseted, standing by..."));
    QCOMPARE(road.fixture.form().message(), QStringLiteral("never"));
    QVERIFY(QTest::qWaitFor([&] { return road.modemManager.messagePaths().isEmpty(); }, 5000));
    road.fixture.clock.advance(ModemManagerChannel::Timing().messageDeadlineMs);
    QVERIFY(road.fixture.prompt.errors.isEmpty());
}

void ModemManagerRoadTest::movedModemIsFoundAgain() {
    ModemManagerFixture road(bus.address());
    road.modemManager.removeModem(road.modemPath);
    StandInModemManager::Modem moved = quectel;
    moved.ports = QStringList{QStringLiteral("ttyUSB6"), QStringLiteral("cdc-wdm1")};
    const QString newPath = road.modemManager.addModem(moved);
    QVERIFY(newPath != road.modemPath);
    road.send(QStringLiteral("0722123456"), QStringLiteral("Hello"));
    QVERIFY(road.waitUntilReady());
    QVERIFY(road.fixture.prompt.errors.isEmpty());
    QCOMPARE(road.modemManager.callNames().first(), "Modem.Messaging.Create " + newPath);
    QCOMPARE(road.modemManager.sentMessages().size(), 1);
}

void ModemManagerRoadTest::deliveryReportShowsABalloon_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("text");
    QTest::newRow("English") << 0 << "Delivered to 0722123456";
    QTest::newRow("Romanian") << 1 << "Livrat la 0722123456";
}

void ModemManagerRoadTest::deliveryReportShowsABalloon() {
    QFETCH(int, language);
    QFETCH(QString, text);
    ModemManagerFixture road(bus.address());
    road.fixture.options().setValue(QStringLiteral("radiogroup1"), language);
    QSignalSpy balloons(&road.fixture.core->deliveryLog->tray(), &TrayFollower::balloonShown);
    road.send(QStringLiteral("0722123456"), QStringLiteral("Hello"));
    QVERIFY(road.waitUntilReady());
    QVERIFY(balloons.isEmpty());
    road.modemManager.reportDelivery();
    QVERIFY(balloons.wait(5000));
    const auto balloon = balloons.first().first().value<TrayBalloon>();
    QCOMPARE(balloon.text, text);
    // The same report again tells nothing new.
    road.modemManager.reportDelivery();
    QTest::qWait(200);
    QCOMPARE(balloons.size(), 1);
}

void ModemManagerRoadTest::linksListModemsThatCanSend() {
    StandInModemManager modemManager(bus.address());
    QVERIFY(ModemManagerModems::links().isEmpty());
    modemManager.addModem(quectel);
    StandInModemManager::Modem other;
    other.manufacturer = QStringLiteral("Huawei");
    other.model = QStringLiteral("E3372");
    other.equipmentIdentifier = QStringLiteral("351234567890123");
    modemManager.addModem(other);
    const PhoneLinks links = ModemManagerModems::links();
    QCOMPARE(links.size(), 2);
    QCOMPARE(links.at(0).reference, reference);
    QCOMPARE(links.at(0).caption, QStringLiteral("Quectel EC25 (ModemManager)"));
    QCOMPARE(links.at(1).reference, QStringLiteral("mm:351234567890123"));
    QCOMPARE(links.at(1).caption, QStringLiteral("Huawei E3372 (ModemManager)"));
    // A modem waiting for its PIN cannot send yet.
    modemManager.setFailure(StandInModemManager::Failure::SimLocked);
    QVERIFY(ModemManagerModems::links().isEmpty());
}

void ModemManagerRoadTest::serialFailureNamesTheModemManagerEntry() {
    SimulatedModem serialModem(SimulatedModem::Mode::Error);
    QVERIFY2(serialModem.isReady(), qPrintable(serialModem.errorString()));
    StandInModemManager modemManager(bus.address());
    StandInModemManager::Modem holder = quectel;
    // ModemManager names a port by its path below /dev.
    holder.ports = QStringList{QFileInfo(serialModem.terminalPath()).canonicalFilePath().mid(5)};
    CoreFixture fixture;
    fixture.options().setValue(QStringLiteral("activesyncloc"), serialModem.devicePath());
    fixture.core->device.serial().setEnvironment(SimulatedModem::preloadEnvironment());
    const auto sendAndTell = [&fixture] {
        fixture.prompt.errors.clear();
        fixture.form().setRecipient(QStringLiteral("0722123456"));
        fixture.form().setMessage(QStringLiteral("Hello"));
        fixture.funnel().Button1Click();
        if (!QTest::qWaitFor([&fixture] { return fixture.form().sendControlsEnabled(); }, 60000))
            return QString();
        return fixture.prompt.errors.value(0);
    };
    const QString advice = QStringLiteral(
        "ModemManager manages the modem on this port and uses the port itself. Choose \"Quectel "
        "EC25 (ModemManager)\" in the drop-down of the port box");
    QVERIFY(!sendAndTell().contains(QStringLiteral("ModemManager")));
    modemManager.addModem(holder);
    const QString error = sendAndTell();
    QVERIFY2(error.startsWith(QStringLiteral("The phone did not send the message: ")),
             qPrintable(error));
    QVERIFY2(error.contains(u'\n' + advice), qPrintable(error));
    fixture.options().setValue(QStringLiteral("radiogroup1"), 1);
    QVERIFY(sendAndTell().contains(QStringLiteral("Alegeti \"Quectel EC25 (ModemManager)\" din "
                                                  "lista casetei portului")));
}

QTEST_GUILESS_MAIN(ModemManagerRoadTest)
#include "tst_modemmanagerroad.moc"
