// Scheduled messages survive a kill without going out twice: the built program sends 30 due
// tasks one after another through a simulated GSM modem, is killed (SIGKILL) in the middle of
// the run and started again. What the modem received holds every task at most once; the task
// whose send the kill cut short waits for the user's word instead of going again, unless the
// phone had confirmed it before the kill.
#include "DueTasks.h"
#include "SimulatedModem.h"
#include "delivery/MessageForm.h"
#include "scheduler/ScheduledTask.h"
#include "scheduler/Scheduler.h"
#include "settings/IniDocument.h"

#include <QJsonDocument>
#include <QtTest>
#include <csignal>

namespace {

const QString program = QStringLiteral(CORVEX_BINARY);
constexpr int taskCount = 30;
constexpr int sentBeforeTheKill = 12;

QString message(int task) {
    return QStringLiteral("task %1").arg(task, 2, 10, QLatin1Char('0'));
}

// The entries of a numbered section, as "entries" counts them.
QStringList storedEntries(const IniDocument& settings, const QString& section) {
    QStringList entries;
    const int last = settings.readInt(section, QStringLiteral("entries"), -1);
    for (int key = 0; key <= last; ++key)
        entries.append(settings.readString(section, QString::number(key)));
    return entries;
}

QStringList messagesOf(const QStringList& entries) {
    QStringList messages;
    for (const QString& entry : entries)
        if (const auto task = ScheduledTask::readBack(entry)) messages.append(task->message);
    return messages;
}

// How often each message reached the modem.
QMap<QString, int> receivedCounts(const SimulatedModem& modem) {
    QMap<QString, int> counts;
    for (const ModemRecord& record : modem.records())
        ++counts[record.text];
    return counts;
}

// The program with its folder, a private runtime folder and the modem as its device.
struct ProgramRun {
    ProgramRun() {
        environment.insert(QStringLiteral("CORVEX_HOME"), home.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    void start(QProcess& run) const {
        run.setProcessEnvironment(environment);
        run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        run.start(program, QStringList{});
    }
    QString settingsPath() const { return home.filePath(QStringLiteral("corvex.ini")); }

    QTemporaryDir home;
    QTemporaryDir runtime;
    QProcessEnvironment environment = SimulatedModem::preloadEnvironment();
};

// Every task due since yesterday, executed without asking, one after another.
IniDocument dueTasks(const QString& device) {
    QStringList messages;
    for (int task = 1; task <= taskCount; ++task)
        messages << message(task);
    return dueTaskSettings(device, messages);
}

} // namespace

class KillScheduleTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void killedDuringARunOfDueTasks();
};

void KillScheduleTest::killedDuringARunOfDueTasks() {
    SimulatedModem modem;
    QVERIFY2(modem.isReady(), qPrintable(modem.errorString()));
    ProgramRun place;
    QVERIFY(dueTasks(modem.devicePath()).save(place.settingsPath()));
    QStringList all;
    for (int task = 1; task <= taskCount; ++task)
        all.append(message(task));

    QProcess first;
    place.start(first);
    QVERIFY(first.waitForStarted(30000));
    QVERIFY2(QTest::qWaitFor([&] { return modem.records().size() >= sentBeforeTheKill; }, 180000),
             qPrintable(QStringLiteral("%1 sent").arg(modem.records().size())));
    ::kill(pid_t(first.processId()), SIGKILL);
    QVERIFY(first.waitForFinished(30000));

    // What the file says after the kill: no task that reached the modem is still to send, and
    // every task is somewhere.
    const IniDocument afterKill = IniDocument::load(place.settingsPath());
    const QStringList toSend = messagesOf(storedEntries(afterKill, Scheduler::section));
    const QStringList cutShort = messagesOf(storedEntries(afterKill, Scheduler::sendingSection));
    QMap<QString, int> received = receivedCounts(modem);
    QVERIFY(cutShort.size() <= 1);
    // The phone confirmed the task cut short before the kill (its tool ended with success):
    // the next start takes that as the send's proof, and asks nothing.
    QFile record(place.home.filePath(QStringLiteral("corvex-sending.json")));
    const bool confirmedBeforeTheKill =
        record.open(QIODevice::ReadOnly) &&
        QJsonDocument::fromJson(record.readAll())["tasks"][0]["completed"].toBool();
    if (confirmedBeforeTheKill) QCOMPARE(received.value(cutShort.value(0)), 1);
    for (const QString& text : toSend)
        QVERIFY2(!received.contains(text), qPrintable(text + QStringLiteral(" went out and is "
                                                                            "still to send")));
    for (const QString& text : all)
        QVERIFY2(received.contains(text) || toSend.contains(text) || cutShort.contains(text),
                 qPrintable(text + QStringLiteral(" was lost")));
    const qsizetype receivedBeforeRestart = modem.records().size();
    const QMap<QString, int> receivedBefore = received;

    // Started again: the rest goes out; the task cut short waits for an answer that no one
    // gives here.
    QProcess second;
    place.start(second);
    QVERIFY(second.waitForStarted(30000));
    const auto everyTaskAccounted = [&] {
        const QMap<QString, int> now = receivedCounts(modem);
        for (const QString& text : all)
            if (!now.contains(text) && !cutShort.contains(text)) return false;
        return true;
    };
    QVERIFY2(QTest::qWaitFor(everyTaskAccounted, 180000),
             qPrintable(QStringLiteral("%1 sent").arg(modem.records().size())));
    // Anything that would still go out has gone once the schedule is sent out, and the task
    // cut short has left the file as sent when the phone had confirmed it.
    const QStringList stillCutShort = confirmedBeforeTheKill ? QStringList() : cutShort;
    QVERIFY(QTest::qWaitFor(
        [&] {
            return scheduleSentOut(place.settingsPath(), second.processId()) &&
                   messagesOf(storedEntries(IniDocument::load(place.settingsPath()),
                                            Scheduler::sendingSection)) == stillCutShort;
        },
        30000));
    received = receivedCounts(modem);
    for (auto count = received.cbegin(); count != received.cend(); ++count)
        QVERIFY2(
            count.value() == 1,
            qPrintable(QStringLiteral("%1 went out %2 times").arg(count.key()).arg(count.value())));
    for (const QString& text : all)
        if (!cutShort.contains(text)) QCOMPARE(received.value(text), 1);
    // Whether or not it had reached the modem, the task cut short did not go again.
    for (const QString& text : cutShort)
        QCOMPARE(received.value(text), receivedBefore.value(text));
    qInfo("%lld sent before the kill, %d after it; %s%s", qlonglong(receivedBeforeRestart),
          int(modem.records().size() - receivedBeforeRestart),
          cutShort.isEmpty() ? "no send was cut short"
                             : qPrintable(cutShort[0] + QStringLiteral(" was cut short")),
          confirmedBeforeTheKill ? ", confirmed by the phone before the kill" : "");

    // The end of the session with the question still open keeps the task for the next start;
    // a task confirmed sent left the list without one.
    ::kill(pid_t(second.processId()), SIGTERM);
    QVERIFY(second.waitForFinished(30000));
    const IniDocument atExit = IniDocument::load(place.settingsPath());
    QCOMPARE(messagesOf(storedEntries(atExit, Scheduler::sendingSection)), stillCutShort);
    QCOMPARE(storedEntries(atExit, Scheduler::section), QStringList());
}

QTEST_GUILESS_MAIN(KillScheduleTest)
#include "tst_killschedule.moc"
