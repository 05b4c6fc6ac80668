// The built program sends through a small ModemManager on a private message bus: from the
// command line and from the scheduler.
#include "PrivateBus.h"
#include "ProgramPlace.h"
#include "StandInModemManager.h"
#include "scheduler/ScheduledTask.h"
#include "scheduler/Scheduler.h"
#include "settings/IniDocument.h"

#include <QtTest>

Q_DECLARE_METATYPE(StandInModemManager::SentMessage)

namespace {

// One default-built modem shared by both tests; its equipmentIdentifier is what the device
// reference in the settings names.
const StandInModemManager::Modem quectel;

// A place for the program with the modem as its device and no question at exit.
IniDocument settingsFor(const QString& device) {
    // Callers pass "mm:" followed by the modem's equipment identifier as the device, stored under
    // activesyncloc.
    IniDocument settings;
    const QString options = QStringLiteral("Options");
    settings.writeString(options, QStringLiteral("activesyncloc"), device);
    settings.writeBool(options, QStringLiteral("checkbox12"), false); // no exit question
    settings.writeBool(options, QStringLiteral("checkbox14"), false); // no update check
    settings.writeBool(options, QStringLiteral("getnews"), false);
    return settings;
}

StandInModemManager::SentMessage sent(const QString& number, const QString& text) {
    return {number, text, true};
}

} // namespace

class ModemManagerProgramTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every test needs the private bus; if it failed to start, the whole run stops here.
    void initTestCase() { QVERIFY(bus.isRunning()); }
    void commandLineSendsThroughModemManager();
    void schedulerSendsThroughModemManager();

private:
    void start(ProgramPlace& place, QProcess& run, const QStringList& parameters) {
        place.environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), bus.address());
        place.environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        place.start(run, parameters);
    }

    PrivateBus bus;
};

void ModemManagerProgramTest::commandLineSendsThroughModemManager() {
    StandInModemManager modemManager(bus.address());
    QVERIFY(modemManager.isReady());
    modemManager.addModem(quectel);
    ProgramPlace place;
    QVERIFY(settingsFor(QStringLiteral("mm:") + quectel.equipmentIdentifier)
                .save(place.file(QStringLiteral("corvex.ini"))));
    QFile message(place.file(QStringLiteral("msg.txt")));
    QVERIFY(message.open(QIODevice::WriteOnly));
    // 170 'x' plus a Cyrillic word, written as UTF-8 and expected back unchanged: this checks both
    // the file's decoding and a text longer than one part.
    const QString text = QString(170, u'x') + QStringLiteral(" Привет");
    message.write(text.toUtf8());
    message.close();

    QProcess run;
    // The file name matches the one written through place.file above.
    start(place, run, {"-m", "0722123456", "msg.txt"});
    // The send, then the program closes itself ten seconds after the completion.
    QVERIFY2(run.waitForFinished(60000), qPrintable(run.readAllStandardError()));
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 0);
    QCOMPARE(modemManager.sentMessages(),
             QList<StandInModemManager::SentMessage>{sent("0722123456", text)});
    // Nothing left in the modem's storage: the message object created for the send was deleted.
    QVERIFY(modemManager.messagePaths().isEmpty());
}

void ModemManagerProgramTest::schedulerSendsThroughModemManager() {
    StandInModemManager modemManager(bus.address());
    QVERIFY(modemManager.isReady());
    modemManager.addModem(quectel);
    ProgramPlace place;
    IniDocument settings = settingsFor(QStringLiteral("mm:") + quectel.equipmentIdentifier);
    settings.writeBool(QStringLiteral("Options"), QStringLiteral("checkbox11"), true); // on
    settings.writeBool(QStringLiteral("Options"), QStringLiteral("checkbox26"), true); // passed go
    // Both entries are dated in the past (yesterday, and a minute later), so they are already due
    // when the program starts.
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
    // Stderr is forwarded so it shows while the program runs, since this test ends it with
    // terminate rather than reading its output.
    run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    start(place, run, {});
    QVERIFY(run.waitForStarted(30000));
    QVERIFY2(QTest::qWaitFor([&] { return modemManager.sentMessages().size() == 2; }, 60000),
             qPrintable(modemManager.callNames().join(u'\n')));
    QCOMPARE(modemManager.sentMessages(),
             (QList<StandInModemManager::SentMessage>{sent("0722123456", "first"),
                                                      sent("0733654321", "Доброе утро")}));
    // After both sends, both message objects must be deleted from the modem.
    QVERIFY(QTest::qWaitFor([&] { return modemManager.messagePaths().isEmpty(); }, 10000));
    run.terminate(); // the exit sequence, without its question
    QVERIFY(run.waitForFinished(30000));
}

QTEST_GUILESS_MAIN(ModemManagerProgramTest)
#include "tst_modemmanagerprogram.moc"
