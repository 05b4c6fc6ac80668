// The built program sends through the desktop's phone links, a small ModemManager and a small
// KDE Connect daemon on a private message bus: from the command line and from the scheduler.
#include "PhoneLinkSends.h"
#include "PrivateBus.h"
#include "ProgramPlace.h"
#include "StandInKdeConnect.h"
#include "StandInModemManager.h"
#include "delivery/MessageForm.h"
#include "scheduler/ScheduledTask.h"
#include "scheduler/Scheduler.h"
#include "settings/IniDocument.h"

#include <QtTest>

namespace {

const StandInModemManager::Modem quectel;
const QString phoneId = QStringLiteral("0123456789abcdef");

// The settings of a program with `device` as its device and no question at exit.
IniDocument settingsFor(const QString& device) {
    IniDocument settings;
    const QString options = QStringLiteral("Options");
    settings.writeString(options, QStringLiteral("activesyncloc"), device);
    settings.writeBool(options, QStringLiteral("checkbox12"), false); // no exit question
    settings.writeBool(options, QStringLiteral("checkbox14"), false); // no update check
    settings.writeBool(options, QStringLiteral("getnews"), false);
    return settings;
}

// Both stand-ins on the bus; what reached either, as "<number> <text>".
struct PhoneLinks {
    explicit PhoneLinks(const QString& busAddress)
        : modemManager(busAddress)
        , kdeConnect(busAddress) {
        modemManager.addModem(quectel);
        kdeConnect.setPhone({phoneId, QStringLiteral("Pixel 7")});
    }
    bool ready() const { return modemManager.isReady() && kdeConnect.isRunning(); }
    QStringList sent() const { return sentThroughLinks(modemManager, kdeConnect); }

    StandInModemManager modemManager;
    StandInKdeConnect kdeConnect;
};

void addRoads() {
    QTest::addColumn<QString>("device");
    QTest::newRow("ModemManager") << QStringLiteral("mm:") + quectel.equipmentIdentifier;
    QTest::newRow("KDE Connect") << QStringLiteral("kdeconnect:") + phoneId;
}

} // namespace

class PhoneLinkProgramTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(bus.isRunning()); }
    void commandLineSendsThroughTheLink_data() { addRoads(); }
    void commandLineSendsThroughTheLink();
    void schedulerSendsThroughTheLink_data() { addRoads(); }
    void schedulerSendsThroughTheLink();
    void commandLineSendsNothingToAnAwayPhone();

private:
    void start(ProgramPlace& place, QProcess& run, const QStringList& parameters) {
        place.environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), bus.address());
        place.environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        place.start(run, parameters);
    }

    PrivateBus bus;
};

void PhoneLinkProgramTest::commandLineSendsThroughTheLink() {
    QFETCH(QString, device);
    PhoneLinks links(bus.address());
    QVERIFY(links.ready());
    ProgramPlace place;
    QVERIFY(settingsFor(device).save(place.file(QStringLiteral("corvex.ini"))));
    QFile message(place.file(QStringLiteral("msg.txt")));
    QVERIFY(message.open(QIODevice::WriteOnly));
    const QString text = QString(170, u'x') + QStringLiteral(" Привет");
    message.write(text.toUtf8());
    message.close();

    QProcess run;
    start(place, run, {"-m", "0722123456", "msg.txt"});
    // The send, then the program closes itself ten seconds after the completion.
    QVERIFY2(run.waitForFinished(60000), qPrintable(run.readAllStandardError()));
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 0);
    // The message file's lines come joined, each followed by a blank.
    QCOMPARE(links.sent(), QStringList{QStringLiteral("0722123456 ") + text + u' '});
    QVERIFY(links.modemManager.messagePaths().isEmpty());
}

void PhoneLinkProgramTest::schedulerSendsThroughTheLink() {
    QFETCH(QString, device);
    PhoneLinks links(bus.address());
    QVERIFY(links.ready());
    ProgramPlace place;
    IniDocument settings = settingsFor(device);
    settings.writeBool(QStringLiteral("Options"), QStringLiteral("checkbox11"), true); // on
    settings.writeBool(QStringLiteral("Options"), QStringLiteral("checkbox26"), true); // passed go
    const QDateTime yesterday = QDateTime::currentDateTime().addDays(-1);
    settings.writeInt(Scheduler::section, QStringLiteral("entries"), 1);
    settings.writeString(Scheduler::section, QStringLiteral("0"),
                         ScheduledTask{yesterday, QStringLiteral("0722123456"), Operator::MyX,
                                       QStringLiteral("ion"), QStringLiteral("first")}
                             .entry());
    settings.writeString(Scheduler::section, QStringLiteral("1"),
                         ScheduledTask{yesterday.addSecs(60), QStringLiteral("0733654321"),
                                       Operator::MyX, QStringLiteral("ion"),
                                       QStringLiteral("Доброе утро")}
                             .entry());
    QVERIFY(settings.save(place.file(QStringLiteral("corvex.ini"))));

    QProcess run;
    run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    start(place, run, {});
    QVERIFY(run.waitForStarted(30000));
    QVERIFY2(QTest::qWaitFor([&] { return links.sent().size() == 2; }, 60000),
             qPrintable(links.sent().join(u'\n')));
    QCOMPARE(links.sent(), (QStringList{"0722123456 first", "0733654321 Доброе утро"}));
    QVERIFY(QTest::qWaitFor([&] { return links.modemManager.messagePaths().isEmpty(); }, 10000));
    run.terminate(); // the exit sequence, without its question
    QVERIFY(run.waitForFinished(30000));
}

// The phone is away: the error is shown and waits for the user, nothing goes out.
void PhoneLinkProgramTest::commandLineSendsNothingToAnAwayPhone() {
    PhoneLinks links(bus.address());
    QVERIFY(links.ready());
    links.kdeConnect.setPhone({phoneId, QStringLiteral("Pixel 7"), false});
    ProgramPlace place;
    QVERIFY(settingsFor(QStringLiteral("kdeconnect:") + phoneId)
                .save(place.file(QStringLiteral("corvex.ini"))));
    QFile message(place.file(QStringLiteral("msg.txt")));
    QVERIFY(message.open(QIODevice::WriteOnly));
    message.write("Hello");
    message.close();

    QProcess run;
    start(place, run, {"-m", "0722123456", "msg.txt"});
    QVERIFY(run.waitForStarted(30000));
    const QString properties = QStringLiteral("/modules/kdeconnect/devices/%1 "
                                              "org.freedesktop.DBus.Properties.GetAll(s)")
                                   .arg(phoneId);
    QVERIFY2(QTest::qWaitFor([&] { return links.kdeConnect.calls().contains(properties); }, 60000),
             qPrintable(links.kdeConnect.calls().join(u'\n')));
    // The send has ended, as the console says: nothing more goes out of it.
    QByteArray console;
    QVERIFY(QTest::qWaitFor(
        [&] {
            console += run.readAllStandardError();
            return !programLines(console).isEmpty();
        },
        60000));
    QVERIFY2(programLines(console).first().startsWith(
                 QLatin1String("corvex: the message was not sent: ")),
             console.constData());
    QVERIFY(links.sent().isEmpty());
    QCOMPARE(links.kdeConnect.calls().filter(QStringLiteral("sendSms")), QStringList());
    run.terminate(); // the exit sequence, without its question
    QVERIFY(run.waitForFinished(30000));
}

QTEST_GUILESS_MAIN(PhoneLinkProgramTest)
#include "tst_phonelinkprogram.moc"
