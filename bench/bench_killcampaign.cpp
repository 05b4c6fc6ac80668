// A kill and signal campaign against the built program: round after round, the program sends
// a run of due tasks through the simulated modem and is ended at a random moment by SIGKILL,
// by SIGTERM, by systemd's SIGTERM, SIGCONT and SIGHUP back to back, or by SIGINT; a second
// start finishes the schedule (a task cut short waits for the user, who never answers here).
// It reports, never asserts: per ending, the rounds, the messages that went out twice and the
// tasks lost (neither sent nor kept in the file).
//
// Usage: bench_killcampaign [rounds] (20 by default)
#include "DueTasks.h"
#include "ProgramPlace.h"
#include "SimulatedModem.h"
#include "scheduler/Scheduler.h"

#include <QCoreApplication>
#include <QMap>
#include <QRandomGenerator>
#include <QtTest>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

const QString program = QStringLiteral(CORVEX_BINARY);
constexpr int taskCount = 20;

struct Ending {
    const char* name;
    QList<int> signalNumbers;
};
const QList<Ending> endings{{"SIGKILL", {SIGKILL}},
                            {"SIGTERM", {SIGTERM}},
                            {"SIGTERM+SIGCONT+SIGHUP", {SIGTERM, SIGCONT, SIGHUP}},
                            {"SIGINT", {SIGINT}}};

struct Tally {
    int rounds = 0;
    int sentBeforeTheEnd = 0;
    int duplicates = 0;
    int lost = 0;
    int heldForTheUser = 0;
};

QMap<QString, int> receivedCounts(const SimulatedModem& modem) {
    QMap<QString, int> counts;
    for (const ModemRecord& record : modem.records())
        ++counts[record.text];
    return counts;
}

bool waitFor(const std::function<bool()>& done, int timeoutMs) {
    return QTest::qWaitFor(done, timeoutMs);
}

void runRound(const Ending& ending, Tally& tally) {
    SimulatedModem modem;
    QTemporaryDir home;
    QTemporaryDir runtime;
    QStringList messages;
    for (int task = 1; task <= taskCount; ++task)
        messages.append(QStringLiteral("task %1").arg(task, 2, 10, QLatin1Char('0')));
    const QString settingsPath = home.filePath(QStringLiteral("corvex.ini"));
    if (!modem.isReady() || !dueTaskSettings(modem.devicePath(), messages).save(settingsPath)) {
        std::fprintf(stderr, "round not set up: %s\n", qPrintable(modem.errorString()));
        return;
    }
    QProcessEnvironment environment = programEnvironment(home.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    const auto start = [&](QProcess& run) {
        run.setProcessEnvironment(environment);
        run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        run.start(program, QStringList{});
        run.waitForStarted(30000);
    };

    QProcess first;
    start(first);
    const int endAfter = int(QRandomGenerator::global()->bounded(1, taskCount - 2));
    waitFor([&] { return modem.records().size() >= endAfter; }, 120000);
    QTest::qWait(int(QRandomGenerator::global()->bounded(1500)));
    const pid_t pid = static_cast<pid_t>(first.processId());
    for (int signalNumber : ending.signalNumbers)
        ::kill(pid, signalNumber);
    first.waitForFinished(30000);
    tally.sentBeforeTheEnd += int(modem.records().size());

    QProcess second;
    start(second);
    const auto accounted = [&] {
        const IniDocument stored = IniDocument::load(settingsPath);
        const QStringList held = scheduledMessages(stored, Scheduler::sendingSection);
        const QMap<QString, int> received = receivedCounts(modem);
        return std::all_of(messages.cbegin(), messages.cend(), [&](const QString& text) {
            return received.contains(text) || held.contains(text);
        });
    };
    waitFor(accounted, 120000);
    QTest::qWait(3000); // anything that would still go out
    ::kill(static_cast<pid_t>(second.processId()), SIGTERM);
    second.waitForFinished(30000);

    const IniDocument stored = IniDocument::load(settingsPath);
    const QStringList kept = scheduledMessages(stored, Scheduler::section) +
                             scheduledMessages(stored, Scheduler::sendingSection);
    const QMap<QString, int> received = receivedCounts(modem);
    ++tally.rounds;
    tally.heldForTheUser += int(scheduledMessages(stored, Scheduler::sendingSection).size());
    for (const QString& text : messages) {
        if (received.value(text) > 1) tally.duplicates += received.value(text) - 1;
        if (!received.contains(text) && !kept.contains(text)) ++tally.lost;
    }
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 20;
    QMap<QString, Tally> tallies;
    for (int round = 0; round < rounds; ++round) {
        const Ending& ending = endings.at(round % endings.size());
        runRound(ending, tallies[QString::fromLatin1(ending.name)]);
        std::fprintf(stderr, "round %d of %d done (%s)\n", round + 1, rounds, ending.name);
    }
    std::printf("%-24s %6s %12s %10s %6s %14s\n", "ending", "rounds", "sent before", "duplicates",
                "lost", "held for user");
    for (auto tally = tallies.cbegin(); tally != tallies.cend(); ++tally)
        std::printf("%-24s %6d %12d %10d %6d %14d\n", qPrintable(tally.key()), tally->rounds,
                    tally->sentBeforeTheEnd, tally->duplicates, tally->lost, tally->heldForTheUser);
    return 0;
}
