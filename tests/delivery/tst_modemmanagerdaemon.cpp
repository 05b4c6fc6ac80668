// The ModemManager road against Debian's ModemManager itself: the program's logic sends through
// the real daemon, in its test mode on a private bus, to simulated AT modems on unix sockets;
// what arrived is read back from the modems' records.
//
// What these runs establish about ModemManager 1.20:
// - Messaging.Create answers after its Added signal and the change of Messages. Sms.Send
//   answers only once the modem answered +CMGS for every part, however long that takes; the
//   State becomes sent (5) in a PropertiesChanged just after Send's answer. The State never
//   shows sending (4): it stays unknown (0) until sent, and stays unknown after a refusal.
// - A +CMS ERROR makes Send fail with Message.* (331: NoNetwork, 500 and unknown codes:
//   Message.Unknown).
// - A modem turned off offers Messaging, but Create fails with Core.WrongState.
// - A modem whose port goes away during Send: Send fails with Serial.SendFailed at once; the
//   modem object stays (no InterfacesRemoved without udev) and later calls on it fail with
//   Core.Connected.
// - Messaging.Delete during a Send removes the object at once but does not stop the send:
//   the modem gets the message, and Send still answers success.
// - A status report never changes the sent message's DeliveryState: each part's report is a
//   message object of its own (Added, received), PduType status report, with that part's
//   reference; a multi-part message's own MessageReference is its last part's.
// - A text goes in GSM 7-bit septets when it can (160 to one part, 153 to each of several;
//   a character of the extension table takes two), else in UCS-2 (70 and 67 units; an emoji
//   takes two and is never cut in half).
#include "CoreFixture.h"
#include "PrivateBus.h"
#include "RealModemManager.h"
#include "base/TrayFollower.h"
#include "delivery/DeliveryLogFeature.h"
#include "delivery/MessageForm.h"
#include "delivery/ModemManagerModems.h"
#include "delivery/ModemManagerParts.h"
#include "scheduler/ScheduledTask.h"
#include "scheduler/Scheduler.h"
#include "settings/IniDocument.h"

#include <QtTest>
#include <csignal>

namespace {

const QString recipient = QStringLiteral("0722123456");
const QString messaging = QStringLiteral("org.freedesktop.ModemManager1.Modem.Messaging");

SimulatedModem::SocketOptions modemWith(const QString& imei) {
    SimulatedModem::SocketOptions options;
    options.imei = imei;
    return options;
}

QString asciiText(int length) {
    QString text;
    for (int i = 0; i < length; ++i)
        text += QChar(u'a' + i % 26);
    return text;
}

// The program's logic with the real ModemManager's modems as its devices.
struct DaemonRoad {
    explicit DaemonRoad(const QString& busAddress)
        : modemManager(busAddress) {
        fixture.options().setValue("checkbox1", true); // "Save log file"
    }
    void send(const QString& imei, const QString& message, const QString& to = recipient) {
        fixture.options().setValue("activesyncloc", QStringLiteral("mm:") + imei);
        fixture.form().setRecipient(to);
        fixture.form().setMessage(message);
        fixture.funnel().Button1Click();
    }
    bool waitUntilReady(int timeoutMs = 30000) {
        return QTest::qWaitFor([this] { return fixture.form().sendControlsEnabled(); }, timeoutMs);
    }
    QString status() const { return fixture.core->status.currentText(); }
    // The errors shown and the daemon's log, for a failure message.
    QString story() const {
        return fixture.prompt.everything().join(u'\n') + QStringLiteral("\n---\n") +
               modemManager.log().right(6000);
    }
    int submissions(int modem) {
        return modemManager.modem(modem).dialogue().count(QStringLiteral("<- AT+CMGS="));
    }

    RealModemManager modemManager;
    CoreFixture fixture;
};

} // namespace

class ModemManagerDaemonTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        if (RealModemManager::program().isEmpty())
            QSKIP("ModemManager is not installed (Debian package modemmanager)");
        QVERIFY(bus.isRunning());
        // Before anything in this process touches its buses.
        bus.useAsSystemAndSession();
    }
    void textArrivesWholeAndDecoded_data();
    void textArrivesWholeAndDecoded();
    void modemChosenByItsIdentifierSends();
    void identicalModemsAreListedApart();
    void networkRefusalIsNotSent_data();
    void networkRefusalIsNotSent();
    void confirmationAfterFortySecondsIsSent();
    void modemTurnedOffIsSaidSo();
    void modemUnpluggedDuringTheSendIsNotConfirmed();
    void modemWhosePortClosedIsNotSent();
    void stopAfterTheModemTookTheMessageMayHaveSent();
    void deliveryReportsShowOneBalloonAndLeaveNothing_data();
    void deliveryReportsShowOneBalloonAndLeaveNothing();
    void programKilledDuringAScheduledSendFindsItSent();

private:
    PrivateBus bus;
};

// The parts are as many as the modem was given (AT+CMGS), and as many as the program counts.
void ModemManagerDaemonTest::textArrivesWholeAndDecoded_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("parts");
    QTest::newRow("Cyrillic and Romanian letters, in UCS-2")
        << QStringLiteral("Привет! Știți că țara „Iași” e frumoasă?") << 1;
    QTest::newRow("400 characters, one concatenated message") << asciiText(400) << 3;
    QTest::newRow("an emoji and the euro sign") << QStringLiteral("Ne vedem la 8 😀 (10 €)") << 1;
    QTest::newRow("161 GSM characters") << asciiText(161) << 2;
    QTest::newRow("307 GSM characters") << asciiText(307) << 3;
    // The extension table's characters take two septets each.
    QTest::newRow("158 letters and one of the extension table") << asciiText(158) + u'[' << 1;
    QTest::newRow("159 letters and one of the extension table") << asciiText(159) + u'[' << 2;
    QTest::newRow("160 characters of the extension table") << QString(160, u'[') << 3;
    // GSM letters beyond ASCII take one septet, whatever their length in UTF-8.
    QTest::newRow("160 GSM letters beyond ASCII") << QString(160, QChar(0x00E9)) << 1;
    QTest::newRow("a backtick is UCS-2") << asciiText(70) + u'`' << 2;
    QTest::newRow("135 UCS-2 characters") << QString(135, QChar(0x03C9)) << 3;
    // An emoji takes two UTF-16 units and is never cut in half.
    QTest::newRow("emoji across a cut")
        << QString(66, u'x') + QStringLiteral("😀") + QString(66, u'y') << 3;
    QTest::newRow("36 emoji") << QStringLiteral("😀").repeated(36) << 2;
}

void ModemManagerDaemonTest::textArrivesWholeAndDecoded() {
    QFETCH(QString, text);
    QFETCH(int, parts);
    DaemonRoad road(bus.address());
    QVERIFY2(road.modemManager.isReady(), qPrintable(road.modemManager.errorString()));
    const QString imei = QStringLiteral("351234567890123");
    QVERIFY2(!road.modemManager.addModem(modemWith(imei)).isEmpty(),
             qPrintable(road.modemManager.errorString()));
    road.send(imei, text);
    QVERIFY(road.waitUntilReady());
    QVERIFY2(road.fixture.prompt.errors.isEmpty(), qPrintable(road.story()));
    QCOMPARE(road.status(), QStringLiteral("Your message was confirmed, standing by..."));
    // The parts were joined by the recipient's phone into one message, as typed.
    QCOMPARE(road.modemManager.modem(0).records(), (QList<ModemRecord>{{recipient, text}}));
    QCOMPARE(road.submissions(0), parts);
    QCOMPARE(ModemManagerParts::count(text), parts);
}

void ModemManagerDaemonTest::modemChosenByItsIdentifierSends() {
    DaemonRoad road(bus.address());
    QVERIFY2(road.modemManager.isReady(), qPrintable(road.modemManager.errorString()));
    // Two modems of the same make and model: only the identifier tells them apart.
    const QString first = QStringLiteral("351234567890111");
    const QString second = QStringLiteral("351234567890222");
    QVERIFY2(!road.modemManager.addModem(modemWith(first)).isEmpty(),
             qPrintable(road.modemManager.errorString()));
    QVERIFY2(!road.modemManager.addModem(modemWith(second)).isEmpty(),
             qPrintable(road.modemManager.errorString()));
    road.send(second, QStringLiteral("to the second"));
    QVERIFY(road.waitUntilReady());
    QVERIFY2(road.fixture.prompt.errors.isEmpty(), qPrintable(road.story()));
    road.send(first, QStringLiteral("to the first"));
    QVERIFY(road.waitUntilReady());
    QVERIFY2(road.fixture.prompt.errors.isEmpty(), qPrintable(road.story()));
    QCOMPARE(road.modemManager.modem(0).records(),
             (QList<ModemRecord>{{recipient, QStringLiteral("to the first")}}));
    QCOMPARE(road.modemManager.modem(1).records(),
             (QList<ModemRecord>{{recipient, QStringLiteral("to the second")}}));
}

void ModemManagerDaemonTest::identicalModemsAreListedApart() {
    DaemonRoad road(bus.address());
    QVERIFY2(road.modemManager.isReady(), qPrintable(road.modemManager.errorString()));
    const QStringList identifiers{QStringLiteral("351234567890111"),
                                  QStringLiteral("351234567890222")};
    for (const QString& imei : identifiers)
        QVERIFY2(!road.modemManager.addModem(modemWith(imei)).isEmpty(),
                 qPrintable(road.modemManager.errorString()));
    const PhoneLinks links = ModemManagerModems::links();
    QCOMPARE(links.size(), 2);
    QStringList references;
    for (const PhoneLink& link : links)
        references << link.reference;
    references.sort();
    QCOMPARE(references, (QStringList{"mm:" + identifiers[0], "mm:" + identifiers[1]}));
    // The same make and model: the captions differ by the identifiers' last digits.
    QVERIFY2(links[0].caption != links[1].caption, qPrintable(links[0].caption));
    for (const PhoneLink& link : links)
        QVERIFY2(link.caption.contains(link.reference.right(4)), qPrintable(link.caption));
}

void ModemManagerDaemonTest::networkRefusalIsNotSent_data() {
    QTest::addColumn<int>("cmsError");
    QTest::addColumn<QString>("says");
    // ModemManager: Message.NoNetwork.
    QTest::newRow("331, no network service") << 331 << "not registered on a mobile network";
    // ModemManager: Message.Unknown, "Unknown message error: 21".
    QTest::newRow("21, short message transfer rejected") << 21 << "";
    // ModemManager: Message.Unknown.
    QTest::newRow("500, unknown error") << 500 << "";
}

void ModemManagerDaemonTest::networkRefusalIsNotSent() {
    QFETCH(int, cmsError);
    QFETCH(QString, says);
    DaemonRoad road(bus.address());
    QVERIFY2(road.modemManager.isReady(), qPrintable(road.modemManager.errorString()));
    const QString imei = QStringLiteral("351234567890123");
    SimulatedModem::SocketOptions refusing = modemWith(imei);
    refusing.errorCode = cmsError;
    QVERIFY2(!road.modemManager.addModem(refusing).isEmpty(),
             qPrintable(road.modemManager.errorString()));
    const QString typed = QStringLiteral("Salut, și ție");
    road.send(imei, typed);
    QVERIFY(road.waitUntilReady());
    QCOMPARE(road.fixture.prompt.errors.size(), 1);
    const QString error = road.fixture.prompt.errors.first();
    QVERIFY2(error.contains(says), qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("was not sent")) ||
                 error.contains(QStringLiteral("not send the message")),
             qPrintable(error));
    QCOMPARE(road.status(), QStringLiteral("Your message was not sent, standing by..."));
    QCOMPARE(road.fixture.form().message(), typed);
    QVERIFY(road.modemManager.modem(0).records().isEmpty());
    QCOMPARE(road.submissions(0), 1);
}

// ModemManager waits up to five minutes for a modem's +CMGS; the program waits as long.
void ModemManagerDaemonTest::confirmationAfterFortySecondsIsSent() {
    DaemonRoad road(bus.address());
    QVERIFY2(road.modemManager.isReady(), qPrintable(road.modemManager.errorString()));
    const QString imei = QStringLiteral("351234567890123");
    SimulatedModem::SocketOptions slow = modemWith(imei);
    slow.cmgsDelaySeconds = 40;
    QVERIFY2(!road.modemManager.addModem(slow).isEmpty(),
             qPrintable(road.modemManager.errorString()));
    road.send(imei, QStringLiteral("slow network"));
    QVERIFY(road.waitUntilReady(80000));
    QVERIFY2(road.fixture.prompt.errors.isEmpty(), qPrintable(road.story()));
    QCOMPARE(road.status(), QStringLiteral("Your message was confirmed, standing by..."));
    QCOMPARE(road.modemManager.modem(0).records(),
             (QList<ModemRecord>{{recipient, QStringLiteral("slow network")}}));
}

void ModemManagerDaemonTest::modemTurnedOffIsSaidSo() {
    DaemonRoad road(bus.address());
    QVERIFY2(road.modemManager.isReady(), qPrintable(road.modemManager.errorString()));
    const QString imei = QStringLiteral("351234567890123");
    const QString path = road.modemManager.addModem(modemWith(imei), false);
    QVERIFY2(!path.isEmpty(), qPrintable(road.modemManager.errorString()));
    // Disabled, and yet offering messaging.
    QCOMPARE(road.modemManager.modemState(path), 3);
    QVERIFY(!road.modemManager.properties(path, messaging).isEmpty());
    road.send(imei, QStringLiteral("Hello"));
    QVERIFY(road.waitUntilReady());
    QCOMPARE(road.fixture.prompt.errors.size(), 1);
    QVERIFY2(road.fixture.prompt.errors.first().startsWith(
                 QStringLiteral("The modem is turned off (disabled in ModemManager)")),
             qPrintable(road.story()));
    QCOMPARE(road.status(), QStringLiteral("Your message was not sent, standing by..."));
    QCOMPARE(road.submissions(0), 0);
}

void ModemManagerDaemonTest::modemUnpluggedDuringTheSendIsNotConfirmed() {
    DaemonRoad road(bus.address());
    QVERIFY2(road.modemManager.isReady(), qPrintable(road.modemManager.errorString()));
    const QString imei = QStringLiteral("351234567890123");
    SimulatedModem::SocketOptions slow = modemWith(imei);
    slow.cmgsDelaySeconds = 20;
    QVERIFY2(!road.modemManager.addModem(slow).isEmpty(),
             qPrintable(road.modemManager.errorString()));
    road.send(imei, QStringLiteral("Hello"));
    // The modem has the PDU and keeps the network's answer.
    QVERIFY(QTest::qWaitFor(
        [&] { return road.modemManager.modem(0).dialogue().contains(QStringLiteral("^Z")); },
        10000));
    road.modemManager.unplug(0);
    // ModemManager answers Send with Serial.SendFailed at once; the program ends the send.
    QVERIFY(road.waitUntilReady(10000));
    QCOMPARE(road.fixture.prompt.errors.size(), 1);
    // The modem had the message: whether it went out is not known.
    QVERIFY2(road.fixture.prompt.errors.first().contains(QStringLiteral("may have been sent")),
             qPrintable(road.story()));
    QVERIFY(road.status() != QStringLiteral("Your message was confirmed, standing by..."));
    QCOMPARE(road.fixture.form().message(), QStringLiteral("Hello"));
}

// A modem whose port closed stays listed (until udev, when there is one, removes it): Create
// still works, and Send fails at once with Core.Connected, "Cannot run sequence: 'Could not
// open serial device ...: it has been forced close'", the error ModemManager also gives when
// a data connection holds the port ("Cannot run sequence: port is connected").
void ModemManagerDaemonTest::modemWhosePortClosedIsNotSent() {
    DaemonRoad road(bus.address());
    QVERIFY2(road.modemManager.isReady(), qPrintable(road.modemManager.errorString()));
    const QString imei = QStringLiteral("351234567890123");
    const QString path = road.modemManager.addModem(modemWith(imei));
    QVERIFY2(!path.isEmpty(), qPrintable(road.modemManager.errorString()));
    const qsizetype logBefore = road.modemManager.log().size();
    road.modemManager.unplug(0);
    // ModemManager finds the port closed in its own time, and says so in its debug log alone:
    // forced to close it, then closed.
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     const QString said = road.modemManager.log().mid(logBefore);
                     const qsizetype forced = said.indexOf(QLatin1String("forced to close port"));
                     return forced >= 0 &&
                            said.indexOf(QLatin1String("serial port closed"), forced) > forced;
                 },
                 10000),
             qPrintable(road.modemManager.log().mid(logBefore)));
    QVERIFY(road.modemManager.modemState(path) >= 0); // still listed
    road.send(imei, QStringLiteral("Hello"));
    QVERIFY(road.waitUntilReady(10000));
    QCOMPARE(road.fixture.prompt.errors.size(), 1);
    const QString error = road.fixture.prompt.errors.first();
    QVERIFY2(error.contains(QStringLiteral("was not sent")), qPrintable(road.story()));
    // Nothing holds the port for data here.
    QVERIFY2(!error.contains(QStringLiteral("mobile data")), qPrintable(error));
    QCOMPARE(road.status(), QStringLiteral("Your message was not sent, standing by..."));
}

// Deleting the message object does not stop ModemManager's send: the modem sends it anyway.
void ModemManagerDaemonTest::stopAfterTheModemTookTheMessageMayHaveSent() {
    DaemonRoad road(bus.address());
    QVERIFY2(road.modemManager.isReady(), qPrintable(road.modemManager.errorString()));
    const QString imei = QStringLiteral("351234567890123");
    SimulatedModem::SocketOptions slow = modemWith(imei);
    slow.cmgsDelaySeconds = 4;
    const QString path = road.modemManager.addModem(slow);
    QVERIFY2(!path.isEmpty(), qPrintable(road.modemManager.errorString()));
    road.send(imei, QStringLiteral("stopped too late"));
    QVERIFY(QTest::qWaitFor(
        [&] { return road.modemManager.modem(0).dialogue().contains(QStringLiteral("^Z")); },
        10000));
    road.fixture.options().setValue("swiftlane", true);
    road.fixture.funnel().Button12Click();
    QCOMPARE(road.status(),
             QStringLiteral("Reseted; your message may have been sent, standing by..."));
    QCOMPARE(road.fixture.form().message(), QStringLiteral("stopped too late"));
    QVERIFY(
        QTest::qWaitFor([&] { return !road.modemManager.modem(0).records().isEmpty(); }, 10000));
    QCOMPARE(road.modemManager.modem(0).records(),
             (QList<ModemRecord>{{recipient, QStringLiteral("stopped too late")}}));
    // Send's late answer: the program deletes the message once it has had it.
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     return qdbus_cast<QList<QDBusObjectPath>>(
                                road.modemManager.properties(path, messaging)
                                    .value(QStringLiteral("Messages")))
                         .isEmpty();
                 },
                 10000),
             qPrintable(road.story()));
    QVERIFY2(road.fixture.prompt.everything().isEmpty(), qPrintable(road.story()));
    QCOMPARE(road.status(),
             QStringLiteral("Reseted; your message may have been sent, standing by..."));
}

void ModemManagerDaemonTest::deliveryReportsShowOneBalloonAndLeaveNothing_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("one part") << QStringLiteral("Hello");
    QTest::newRow("three parts, a report for each") << asciiText(400);
}

void ModemManagerDaemonTest::deliveryReportsShowOneBalloonAndLeaveNothing() {
    QFETCH(QString, text);
    DaemonRoad road(bus.address());
    QVERIFY2(road.modemManager.isReady(), qPrintable(road.modemManager.errorString()));
    const QString imei = QStringLiteral("351234567890123");
    SimulatedModem::SocketOptions reporting = modemWith(imei);
    reporting.statusReports = true;
    const QString path = road.modemManager.addModem(reporting);
    QVERIFY2(!path.isEmpty(), qPrintable(road.modemManager.errorString()));
    QSignalSpy balloons(&road.fixture.core->deliveryLog->tray(), &TrayFollower::balloonShown);
    road.send(imei, text);
    QVERIFY(road.waitUntilReady());
    QVERIFY2(road.fixture.prompt.errors.isEmpty(), qPrintable(road.story()));
    QVERIFY2(balloons.wait(10000), qPrintable(road.story()));
    QCOMPARE(balloons.first().first().value<TrayBalloon>().text,
             QStringLiteral("Delivered to ") + recipient);
    // The modem reports each part a second after it went; neither the message sent nor its
    // reports stay in the modem's storage: once every report is out and none is stored, each
    // has been read, and no report is told twice.
    const int parts = ModemManagerParts::count(text);
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     return road.modemManager.modem(0).dialogue().count(QLatin1String("+CDS:")) ==
                                parts &&
                            qdbus_cast<QList<QDBusObjectPath>>(
                                road.modemManager.properties(path, messaging)
                                    .value(QStringLiteral("Messages")))
                                .isEmpty();
                 },
                 parts * 1000 + 10000),
             qPrintable(road.story()));
    QCOMPARE(balloons.size(), 1);
}

// The built program is killed while ModemManager sends a scheduled task; ModemManager finishes
// the send. The next start reads the message's state, sent, and the task leaves the list (and
// the file) as sent, without a question and without a second copy.
void ModemManagerDaemonTest::programKilledDuringAScheduledSendFindsItSent() {
    RealModemManager modemManager(bus.address());
    QVERIFY2(modemManager.isReady(), qPrintable(modemManager.errorString()));
    const QString imei = QStringLiteral("351234567890123");
    SimulatedModem::SocketOptions slow = modemWith(imei);
    slow.cmgsDelaySeconds = 8;
    const QString modem = modemManager.addModem(slow);
    QVERIFY2(!modem.isEmpty(), qPrintable(modemManager.errorString()));

    QTemporaryDir home;
    QTemporaryDir runtime;
    const QString settingsPath = home.filePath(QStringLiteral("corvex.ini"));
    IniDocument settings;
    const QString options = QStringLiteral("Options");
    settings.writeString(options, QStringLiteral("activesyncloc"), QStringLiteral("mm:") + imei);
    settings.writeBool(options, QStringLiteral("checkbox11"), true);  // the scheduler is on
    settings.writeBool(options, QStringLiteral("checkbox26"), true);  // passed tasks go
    settings.writeBool(options, QStringLiteral("checkbox12"), false); // no exit question
    settings.writeBool(options, QStringLiteral("checkbox14"), false); // no update check
    settings.writeBool(options, QStringLiteral("getnews"), false);
    settings.writeBool(options, QStringLiteral("bug"), true); // the trace tells what happened
    const QString entry =
        ScheduledTask{QDateTime::currentDateTime().addDays(-1), recipient, Operator::MyX,
                      QStringLiteral("ion"), QStringLiteral("cut short")}
            .entry();
    settings.writeInt(Scheduler::section, QStringLiteral("entries"), 0);
    settings.writeString(Scheduler::section, QStringLiteral("0"), entry);
    QVERIFY(settings.save(settingsPath));
    const auto sendingEntries = [&settingsPath] {
        const IniDocument stored = IniDocument::load(settingsPath);
        QStringList entries;
        const int last = stored.readInt(Scheduler::sendingSection, QStringLiteral("entries"), -1);
        for (int key = 0; key <= last; ++key)
            entries.append(stored.readString(Scheduler::sendingSection, QString::number(key)));
        return entries;
    };
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CORVEX_HOME"), home.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const auto start = [&environment](QProcess& run) {
        run.setProcessEnvironment(environment);
        run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        run.start(QStringLiteral(CORVEX_BINARY), QStringList{});
        return run.waitForStarted(30000);
    };

    QProcess first;
    QVERIFY(start(first));
    QVERIFY2(
        QTest::qWaitFor(
            [&] { return modemManager.modem(0).dialogue().contains(QLatin1String("answers in")); },
            60000),
        qPrintable(modemManager.log().right(6000)));
    ::kill(pid_t(first.processId()), SIGKILL);
    QVERIFY(first.waitForFinished(30000));
    QCOMPARE(sendingEntries(), QStringList{entry});
    QVERIFY(QTest::qWaitFor([&] { return modemManager.modem(0).records().size() == 1; }, 30000));

    const auto messages = [&] {
        return qdbus_cast<QList<QDBusObjectPath>>(
                   modemManager.properties(modem, messaging).value(QStringLiteral("Messages")))
            .size();
    };
    QCOMPARE(messages(), 1); // left by the killed run

    QProcess second;
    QVERIFY(start(second));
    QVERIFY2(QTest::qWaitFor([&] { return sendingEntries().isEmpty(); }, 30000),
             qPrintable(modemManager.log().right(6000)));
    // The message the killed run left does not stay on the modem.
    QVERIFY(QTest::qWaitFor([&] { return messages() == 0; }, 10000));
    ::kill(pid_t(second.processId()), SIGTERM);
    QVERIFY(second.waitForFinished(30000));
    QFile trace(home.filePath(QStringLiteral("dev.txt")));
    QVERIFY(trace.open(QIODevice::ReadOnly));
    QVERIFY(trace.readAll().contains("a scheduled task cut short was confirmed sent"));
    QCOMPARE(modemManager.modem(0).records(),
             (QList<ModemRecord>{{recipient, QStringLiteral("cut short")}}));
    QCOMPARE(sendingEntries(), QStringList());
}

QTEST_GUILESS_MAIN(ModemManagerDaemonTest)
#include "tst_modemmanagerdaemon.moc"
