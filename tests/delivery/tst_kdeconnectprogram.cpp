// The built program sends through a stand-in kdeconnectd on a private message bus: from the
// command line and from the scheduler.
#include "PrivateBus.h"
#include "ProgramPlace.h"
#include "StandInKdeConnect.h"
#include "delivery/MessageForm.h"
#include "scheduler/ScheduledTask.h"
#include "scheduler/Scheduler.h"
#include "settings/IniDocument.h"

#include <QtTest>

namespace {

// The device id the settings reference after "kdeconnect:" and that the daemon registers in each
// test; the two must be equal, or the program would ask the daemon about a phone it does not know.
const QString phoneId = QStringLiteral("5e1f0c2a9b7d4e31");

// A place for the program with the phone as its device and no question at exit.
IniDocument settingsForThePhone() {
    IniDocument settings;
    const QString options = QStringLiteral("Options");
    // The port setting "activesyncloc" holds a "kdeconnect:" reference instead of a serial port
    // path, and that reference is what the sends below go through.
    settings.writeString(options, QStringLiteral("activesyncloc"),
                         QStringLiteral("kdeconnect:") + phoneId);
    settings.writeBool(options, QStringLiteral("checkbox12"), false); // no exit question
    settings.writeBool(options, QStringLiteral("checkbox14"), false); // no update check
    settings.writeBool(options, QStringLiteral("getnews"), false);
    return settings;
}

// Turns each message the daemon took into "addresses text", with several addresses joined by
// commas, so a whole send can be compared as one list; e.g. one SMS to 0722123456 saying "hi"
// gives "0722123456 hi".
QStringList sent(const StandInKdeConnect& daemon) {
    QStringList lines;
    for (const StandInSms& sms : daemon.messages())
        lines << sms.addresses.join(u',') + u' ' + sms.text;
    return lines;
}

} // namespace

class KdeConnectProgramTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every daemon and program started in these tests connects to this bus's address, so nothing
    // can run if the bus is not up.
    void initTestCase() { QVERIFY(bus.isRunning()); }
    void commandLineSendsThroughThePhone();
    void commandLineFailureSendsNothing();
    void schedulerSendsThroughThePhone();

private:
    // Both the system and the session bus addresses of the child point at the private bus, so the
    // program can only reach the daemon made in the test; they go into the environment before
    // place.start, because the process takes its environment when it starts.
    void start(ProgramPlace& place, QProcess& run, const QStringList& parameters) {
        place.environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), bus.address());
        place.environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        place.start(run, parameters);
    }
    // The text is written as UTF-8 into msg.txt inside the program's place, the file the command
    // line names; the QFile closes when it leaves scope, so the data is on disk before the program
    // starts. A failed QVERIFY here returns only from this helper, so the calling test goes on
    // with its remaining steps.
    void writeMessage(const ProgramPlace& place, const QString& text) {
        QFile message(place.file(QStringLiteral("msg.txt")));
        QVERIFY(message.open(QIODevice::WriteOnly));
        message.write(text.toUtf8());
    }

    PrivateBus bus;
};

void KdeConnectProgramTest::commandLineSendsThroughThePhone() {
    StandInKdeConnect daemon(bus.address());
    QVERIFY(daemon.isRunning());
    daemon.setPhone({phoneId, QStringLiteral("Pixel 7")});
    ProgramPlace place;
    QVERIFY(settingsForThePhone().save(place.file(QStringLiteral("corvex.ini"))));
    // 170 characters plus Cyrillic is longer than one plain SMS and outside the GSM 7-bit
    // alphabet, so the check below shows the whole text still reaches the daemon as one message.
    const QString text = QString(170, u'x') + QStringLiteral(" Привет");
    writeMessage(place, text);

    QProcess run;
    // "-m" with a number and a file asks for a send of that file's text to that number straight
    // from the command line.
    start(place, run, {"-m", "0722123456", "msg.txt"});
    // The send, then the program closes itself after the completion.
    QVERIFY2(run.waitForFinished(60000), qPrintable(run.readAllStandardError()));
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 0);
    // The message file's lines each end with a blank in the message box.
    QCOMPARE(sent(daemon), QStringList{QStringLiteral("0722123456 ") + text + u' '});
    // The daemon recorded no refusal of any call the program made during the send.
    QCOMPARE(daemon.refusals(), QStringList());
}

// The phone is away: the error is shown and waits for the user, nothing goes out.
void KdeConnectProgramTest::commandLineFailureSendsNothing() {
    StandInKdeConnect daemon(bus.address());
    QVERIFY(daemon.isRunning());
    // The third field is reachable, so this phone is known and paired but away.
    daemon.setPhone({phoneId, QStringLiteral("Pixel 7"), false});
    ProgramPlace place;
    QVERIFY(settingsForThePhone().save(place.file(QStringLiteral("corvex.ini"))));
    writeMessage(place, QStringLiteral("Hello"));

    QProcess run;
    start(place, run, {"-m", "0722123456", "msg.txt"});
    // The program waits for the user after showing the error instead of exiting, so the test
    // cannot wait for it to finish; instead it waits until the daemon has been asked for the
    // phone's properties, which is where the program learns that the phone is away.
    QVERIFY(run.waitForStarted(30000));
    const QString properties = QStringLiteral("/modules/kdeconnect/devices/%1 "
                                              "org.freedesktop.DBus.Properties.GetAll(s)")
                                   .arg(phoneId);
    QVERIFY2(QTest::qWaitFor([&] { return daemon.calls().contains(properties); }, 60000),
             qPrintable(daemon.calls().join(u'\n')));
    // Half a second more gives any call that would follow the properties request time to arrive,
    // so a stray sendSms would show in the checks below.
    QTest::qWait(500);
    QVERIFY(sent(daemon).isEmpty());
    // The calls are checked as well as the messages, because a sendSms that the daemon refused
    // would leave the message list empty and still have gone out.
    QCOMPARE(daemon.calls().filter(QStringLiteral("sendSms")), QStringList());
    run.terminate(); // the exit sequence, without its question
    QVERIFY(run.waitForFinished(30000));
}

void KdeConnectProgramTest::schedulerSendsThroughThePhone() {
    StandInKdeConnect daemon(bus.address());
    QVERIFY(daemon.isRunning());
    daemon.setPhone({phoneId, QStringLiteral("Pixel 7")});
    ProgramPlace place;
    IniDocument settings = settingsForThePhone();
    settings.writeBool(QStringLiteral("Options"), QStringLiteral("checkbox11"), true); // on
    settings.writeBool(QStringLiteral("Options"), QStringLiteral("checkbox26"), true); // passed go
    // Both entries fell due a day ago, so they are already due when the program starts and no
    // waiting for a time is needed.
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
    // The program's standard error goes straight to the test's own, so its messages show in the
    // test log; this test never reads that channel.
    run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // With no parameters the program starts as usual, and the sends come only from the scheduled
    // entries.
    start(place, run, {});
    QVERIFY(run.waitForStarted(30000));
    // On a timeout, the daemon's call log is printed to show how far the program got.
    QVERIFY2(QTest::qWaitFor([&] { return daemon.messages().size() == 2; }, 60000),
             qPrintable(daemon.calls().join(u'\n')));
    // The expected order follows the due times: the first entry, then the one a minute later.
    QCOMPARE(sent(daemon), (QStringList{QStringLiteral("0722123456 first"),
                                        QStringLiteral("0733654321 Доброе утро")}));
    run.terminate(); // the exit sequence, without its question
    QVERIFY(run.waitForFinished(30000));
}

QTEST_GUILESS_MAIN(KdeConnectProgramTest)
#include "tst_kdeconnectprogram.moc"
