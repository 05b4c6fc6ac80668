// A scheduled task whose send a kill cut short, at the next start of the built program: the
// phone tool (the real gsmsendsms, on a simulated modem that takes seconds to confirm) goes on
// after the kill, and the next start waits for it before it asks; a message that ModemManager
// (the stand-in, on a private bus) marked sent after the kill leaves the list as sent, without
// a question. Nothing goes out twice.
#include "DueTasks.h"
#include "PrivateBus.h"
#include "SimulatedModem.h"
#include "StandInModemManager.h"
#include "delivery/MessageForm.h"
#include "scheduler/ScheduledTask.h"
#include "scheduler/Scheduler.h"
#include "settings/IniDocument.h"

#include <QtTest>
#include <csignal>

namespace {

const QString program = QStringLiteral(CORVEX_BINARY);
const QString waitingLine = QStringLiteral("waiting for the phone tool of a send cut short");
const QString answeredLine = QStringLiteral("the road of a send cut short has answered");
const QString confirmedLine = QStringLiteral("a scheduled task cut short was confirmed sent");

// The program with its folder, a private runtime folder, the modem's helper preloaded and the
// private bus as its system bus.
struct ProgramRun {
    explicit ProgramRun(const QString& busAddress) {
        environment.insert(QStringLiteral("CORVEX_HOME"), home.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), busAddress);
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    }
    void start(QProcess& run) const {
        run.setProcessEnvironment(environment);
        run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        run.start(program, QStringList{});
    }
    QString file(const QString& name) const { return home.filePath(name); }
    IniDocument settings() const { return IniDocument::load(file(QStringLiteral("corvex.ini"))); }
    QStringList sendingEntries() const {
        const IniDocument stored = settings();
        QStringList entries;
        const int last = stored.readInt(Scheduler::sendingSection, QStringLiteral("entries"), -1);
        for (int key = 0; key <= last; ++key)
            entries.append(stored.readString(Scheduler::sendingSection, QString::number(key)));
        return entries;
    }
    // The developer trace of the runs so far.
    QStringList trace() const {
        QFile dev(file(QStringLiteral("dev.txt")));
        if (!dev.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(dev.readAll()).split(u'\n');
    }
    bool recordHolds(const QString& road) const {
        QFile record(file(QStringLiteral("corvex-sending.json")));
        return record.open(QIODevice::ReadOnly) && record.readAll().contains(road.toUtf8());
    }

    QTemporaryDir home;
    QTemporaryDir runtime;
    QProcessEnvironment environment = SimulatedModem::preloadEnvironment();
};

// One task due since yesterday, sent without asking, through `device`; debugging on, so that
// the trace tells what the program did.
QString saveOneDueTask(const ProgramRun& place, const QString& device) {
    IniDocument settings = dueTaskSettings(device, {QStringLiteral("cut short")});
    settings.writeBool(QStringLiteral("Options"), QStringLiteral("bug"), true);
    settings.save(place.file(QStringLiteral("corvex.ini")));
    return settings.readString(Scheduler::section, QStringLiteral("0"));
}

void kill(QProcess& run, int signal) {
    ::kill(pid_t(run.processId()), signal);
    QVERIFY(run.waitForFinished(30000));
}

} // namespace

class KillPossiblySentTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(bus.isRunning()); }
    void phoneToolIsWaitedForAfterTheKill();
    void modemManagerSentItAfterTheKill();

private:
    PrivateBus bus;
};

void KillPossiblySentTest::phoneToolIsWaitedForAfterTheKill() {
    // Long enough for a start under the sanitizers to be over well before the tool ends.
    constexpr int networkSeconds = 25;
    SimulatedModem modem(SimulatedModem::Mode::Accept, 500, networkSeconds);
    QVERIFY2(modem.isReady(), qPrintable(modem.errorString()));
    ProgramRun place(bus.address());
    const QString entry = saveOneDueTask(place, modem.devicePath());

    // Killed while the tool waits for the network's confirmation.
    QProcess first;
    place.start(first);
    QVERIFY(first.waitForStarted(30000));
    QVERIFY2(QTest::qWaitFor([&] { return modem.dialogue().contains(QLatin1String("answers in")); },
                             60000),
             qPrintable(modem.dialogue()));
    QVERIFY(place.recordHolds(QStringLiteral("serial")));
    kill(first, SIGKILL);
    QVERIFY(modem.records().isEmpty());
    QCOMPARE(place.sendingEntries(), QStringList{entry});

    // Started again while the tool still runs, and ended before it finishes: it was waiting.
    QProcess second;
    place.start(second);
    QVERIFY(second.waitForStarted(30000));
    // The program says what it waited for only in the trace it writes at its exit, and gives
    // no sign of it before: the tool runs for 25 s, time enough for a start (even under the
    // sanitizers) to reach the wait, and the exit to follow well before the tool ends.
    QTest::qWait(8000);
    QVERIFY(modem.records().isEmpty());
    kill(second, SIGTERM);
    QVERIFY(modem.records().isEmpty());
    QVERIFY(place.trace().contains(waitingLine));
    QVERIFY(!place.trace().contains(answeredLine));
    QCOMPARE(place.sendingEntries(), QStringList{entry});
    QVERIFY(place.recordHolds(QStringLiteral("serial")));

    // The tool finishes the send on its own.
    QVERIFY2(QTest::qWaitFor([&] { return modem.records().size() == 1; }, 60000),
             qPrintable(modem.dialogue()));

    // The next start finds it ended: the road has answered, the question is open (no one
    // answers here), and the task waits for the user's word without going again.
    QProcess third;
    place.start(third);
    QVERIFY(third.waitForStarted(30000));
    // As above: what the start made of the ended tool shows only in the trace of its exit.
    QTest::qWait(8000);
    kill(third, SIGTERM);
    const QStringList trace = place.trace();
    QCOMPARE(trace.count(waitingLine), 2);
    QCOMPARE(trace.count(answeredLine), 1);
    QVERIFY(!trace.contains(confirmedLine));
    QCOMPARE(place.sendingEntries(), QStringList{entry});
    QCOMPARE(modem.records().size(), 1);
    QCOMPARE(modem.records().first().text, QStringLiteral("cut short"));
}

void KillPossiblySentTest::modemManagerSentItAfterTheKill() {
    StandInModemManager modemManager(bus.address());
    QVERIFY(modemManager.isReady());
    const StandInModemManager::Modem quectel;
    modemManager.addModem(quectel);
    modemManager.setSendDelay(6000);
    ProgramRun place(bus.address());
    const QString entry =
        saveOneDueTask(place, QStringLiteral("mm:") + quectel.equipmentIdentifier);

    // Killed while ModemManager sends the message.
    QProcess first;
    place.start(first);
    QVERIFY(first.waitForStarted(30000));
    const auto sendCalled = [&] {
        for (const QString& call : modemManager.callNames())
            if (call.startsWith(QLatin1String("Sms.Send"))) return true;
        return false;
    };
    QVERIFY2(QTest::qWaitFor(sendCalled, 60000), qPrintable(modemManager.callNames().join(u'\n')));
    QVERIFY(place.recordHolds(QStringLiteral("modemmanager")));
    kill(first, SIGKILL);
    QCOMPARE(place.sendingEntries(), QStringList{entry});
    QVERIFY(QTest::qWaitFor([&] { return modemManager.sentMessages().size() == 1; }, 30000));

    // The next start reads the message's state: sent. The task leaves the list, and the
    // file, without a question; the message does not stay on the modem.
    QProcess second;
    place.start(second);
    QVERIFY(second.waitForStarted(30000));
    QVERIFY(QTest::qWaitFor([&] { return place.sendingEntries().isEmpty(); }, 30000));
    QVERIFY(QTest::qWaitFor([&] { return modemManager.messagePaths().isEmpty(); }, 10000));
    kill(second, SIGTERM);
    QVERIFY(place.trace().contains(confirmedLine));
    QCOMPARE(place.sendingEntries(), QStringList());
    QCOMPARE(modemManager.sentMessages().size(), 1);
    QVERIFY(!QFile::exists(place.file(QStringLiteral("corvex-sending.json"))));
}

QTEST_GUILESS_MAIN(KillPossiblySentTest)
#include "tst_killpossiblysent.moc"
