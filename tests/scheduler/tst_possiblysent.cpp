// A task whose send an earlier run left unfinished, at the next start: its road is asked what
// became of the send before the user is. A phone tool still running is waited for, a send
// the road had confirmed or ModemManager's message in state sent settles the task as sent,
// and otherwise the question says what is likely. Fake time, a real process for the tool,
// the ModemManager stand-in on a private bus.
#include "CoreFixture.h"
#include "PrivateBus.h"
#include "StandInModemManager.h"
#include "delivery/HeldPartCheck.h"
#include "delivery/ModemManagerTypes.h"
#include "delivery/SerialChannel.h"
#include "scheduler/ScheduledTask.h"
#include "scheduler/Scheduler.h"
#include "scheduler/SchedulerFeature.h"
#include "scheduler/SendingRecord.h"
#include "settings/IniDocument.h"
#include "settings/SettingsStore.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QtTest>

namespace {

const QString phone = QStringLiteral("0722123456");

QString cutShortEntry() {
    return ScheduledTask{QDateTime(QDate(2026, 12, 15), QTime(8, 0)), phone, Operator::MyX,
                         QString(), QStringLiteral("cut short")}
        .entry();
}

const QString mostLikelySent =
    QStringLiteral("Corvex ended while it was sending this scheduled message. It was most likely "
                   "sent: the phone finishes a send on its own.\n\n%1\n\nSend it again (Yes: the "
                   "recipient gets it a second time) or delete it (No)?");
const QString notConfirmed =
    QStringLiteral("Corvex ended while it was sending this scheduled message. ModemManager still "
                   "holds it and did not confirm that it was sent:\n\n%1\n\nSend it (Yes) or "
                   "delete it (No)?");
const QString sentStatus =
    QStringLiteral("The scheduled message to %1 that Corvex was sending when it ended was sent, "
                   "standing by...")
        .arg(phone);

// The entries of a numbered section of corvex.ini, as "entries" counts them.
QStringList storedEntries(const QString& section) {
    const IniDocument settings = IniDocument::load(SettingsStore::path());
    QStringList entries;
    const int last = settings.readInt(section, QStringLiteral("entries"), -1);
    for (int key = 0; key <= last; ++key)
        entries.append(settings.readString(section, QString::number(key)));
    return entries;
}

// What the killed run left: the task in "ScheduleSending" and what its road had said.
void leaveCutShort(const std::optional<PartHold>& hold, bool completed, bool moreToSend = false) {
    IniDocument::update(SettingsStore::path(), [](IniDocument& settings) {
        settings.writeInt(Scheduler::sendingSection, QStringLiteral("entries"), 0);
        settings.writeString(Scheduler::sendingSection, QStringLiteral("0"), cutShortEntry());
        settings.writeBool(QStringLiteral("Options"), QStringLiteral("checkbox11"), true);
    });
    SendingRecord record(SendingRecord::defaultPath());
    record.follow(cutShortEntry(), {});
    if (hold) record.held(*hold, moreToSend);
    if (completed) record.completed();
}

PartHold toolHold(const ProcessIdentity& tool) {
    return {PartHold::Road::SerialTool, tool, {}, {}, {}, 1};
}

} // namespace

class PossiblySentTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(bus.isRunning());
        bus.useAsSystemAndSession();
    }
    void init() { fixture = std::make_unique<CoreFixture>(); }
    void cleanup() { fixture.reset(); }

    void recordDecides_data();
    void recordDecides();
    void runningToolIsWaitedFor();
    void toolRunningTooLongIsEnded();
    void modemManagerIsAsked_data();
    void modemManagerIsAsked();
    void recordFollowsTheSchedule();

private:
    // The start is over: the roads are asked; fake time runs for `milliseconds`.
    void startAndWait(int milliseconds) {
        fixture->core->readSettings();
        fixture->core->shell->deferredStart();
        QCoreApplication::processEvents();
        fixture->clock.advance(milliseconds);
        QCoreApplication::processEvents();
    }
    // The start is over and the task settled (left the list, or a question asked).
    bool settledWithin(int milliseconds) {
        return QTest::qWaitFor(
            [this] {
                fixture->clock.advance(100);
                return !fixture->prompt.questions.isEmpty() ||
                       fixture->core->scheduler->schedule().count() == 0;
            },
            milliseconds);
    }
    bool recordExists() const { return QFile::exists(SendingRecord::defaultPath()); }

    std::unique_ptr<CoreFixture> fixture;
    PrivateBus bus;
};

void PossiblySentTest::recordDecides_data() {
    QTest::addColumn<bool>("withHold");
    QTest::addColumn<bool>("toolGone");
    QTest::addColumn<bool>("completed");
    QTest::addColumn<bool>("asked");
    QTest::newRow("nothing recorded: most likely sent") << false << false << false << true;
    QTest::newRow("the tool ended: most likely sent") << true << true << false << true;
    // A process of the same number that started at another moment is another process.
    QTest::newRow("the tool's number now names another process") << true << false << false << true;
    QTest::newRow("the phone confirmed it before the end") << true << true << true << false;
}

void PossiblySentTest::recordDecides() {
    QFETCH(bool, withHold);
    QFETCH(bool, toolGone);
    QFETCH(bool, completed);
    QFETCH(bool, asked);
    ProcessIdentity tool = *ProcessIdentity::of(QCoreApplication::applicationPid());
    if (toolGone) {
        QProcess ended;
        ended.start(QStringLiteral("true"), QStringList{});
        QVERIFY(ended.waitForStarted());
        tool = ProcessIdentity::of(ended.processId()).value_or(ProcessIdentity{1 << 30, 1});
        QVERIFY(ended.waitForFinished());
    } else {
        ++tool.startTicks;
    }
    leaveCutShort(withHold ? std::optional(toolHold(tool)) : std::nullopt, completed);
    fixture->prompt.answers = {false};
    startAndWait(2000);

    Scheduler& schedule = fixture->core->scheduler->schedule();
    if (asked) {
        QCOMPARE(fixture->prompt.questions, QStringList{mostLikelySent.arg(cutShortEntry())});
    } else {
        QVERIFY(fixture->prompt.questions.isEmpty());
        QCOMPARE(fixture->core->status.current().english, sentStatus);
        QVERIFY(fixture->core->status.current().romanian.contains(QLatin1String("a fost trimis")));
    }
    // Either way the task is gone (No, or sent) and written so, and nothing was sent again.
    QCOMPARE(schedule.count(), 0);
    QCOMPARE(storedEntries(Scheduler::sendingSection), QStringList());
    QVERIFY(fixture->sentCommandLines().isEmpty());
    QVERIFY(!recordExists());
}

// The tool the killed run started still runs: the question waits until it ends, and no task
// takes the port meanwhile.
void PossiblySentTest::runningToolIsWaitedFor() {
    QProcess tool;
    tool.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    QVERIFY(tool.waitForStarted());
    leaveCutShort(toolHold(*ProcessIdentity::of(tool.processId())), false);
    const QString dueMeanwhile = ScheduledTask{fixture->clock.now().addSecs(30), phone,
                                               Operator::MyX, QString(), QStringLiteral("due")}
                                     .entry();
    IniDocument::update(SettingsStore::path(), [&dueMeanwhile](IniDocument& settings) {
        settings.writeInt(Scheduler::section, QStringLiteral("entries"), 0);
        settings.writeString(Scheduler::section, QStringLiteral("0"), dueMeanwhile);
    });
    fixture->prompt.answers = {true};
    startAndWait(60000);
    Scheduler& schedule = fixture->core->scheduler->schedule();
    QVERIFY(fixture->prompt.questions.isEmpty());
    QCOMPARE(schedule.possiblySentEntries(), QStringList{cutShortEntry()});
    QVERIFY(fixture->sentCommandLines().isEmpty());
    QCOMPARE(schedule.pendingEntries(), QStringList{dueMeanwhile});

    tool.kill();
    QVERIFY(tool.waitForFinished());
    fixture->clock.advance(HeldPartCheck::pollMs);
    QCOMPARE(fixture->prompt.questions, QStringList{mostLikelySent.arg(cutShortEntry())});
    // Yes: it goes again, as a task to send like any other, and so does the one due meanwhile.
    QVERIFY(schedule.possiblySentEntries().isEmpty());
    fixture->clock.advance(60000);
    const QString sent = fixture->sentCommandLines().join(u'\n');
    QCOMPARE(fixture->sentCommandLines().size(), 2);
    QVERIFY2(sent.contains(QLatin1String("due")) && sent.contains(QLatin1String("cut short")),
             qPrintable(sent));
    QCOMPARE(schedule.count(), 0);
}

// A tool that runs on past the time a send of the program gives it is ended, as the program
// would have ended it; then the user is asked.
void PossiblySentTest::toolRunningTooLongIsEnded() {
    QProcess tool;
    tool.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    QVERIFY(tool.waitForStarted());
    leaveCutShort(toolHold(*ProcessIdentity::of(tool.processId())), false);
    fixture->prompt.answers = {false};
    startAndWait(SerialChannel::toolTimeoutMs - 1000);
    QVERIFY(fixture->prompt.questions.isEmpty());
    QCOMPARE(tool.state(), QProcess::Running);
    fixture->clock.advance(2000);
    QVERIFY(tool.waitForFinished(5000));
    QCOMPARE(tool.exitStatus(), QProcess::CrashExit);
    QCOMPARE(fixture->prompt.questions, QStringList{mostLikelySent.arg(cutShortEntry())});
    QCOMPARE(fixture->core->scheduler->schedule().count(), 0);
}

void PossiblySentTest::modemManagerIsAsked_data() {
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<QString>("question");
    QTest::newRow("in state sent: sent") << "sent" << true << QString();
    QTest::newRow("still sending, then sent") << "sending" << true << QString();
    // The first part of a cut message, or the message to the first of several recipients.
    QTest::newRow("sent, more was to follow") << "first of more" << false << mostLikelySent;
    QTest::newRow("refused by the network: not confirmed") << "refused" << false << notConfirmed;
    QTest::newRow("another ModemManager since") << "restarted" << false << mostLikelySent;
    QTest::newRow("the message is gone") << "gone" << false << mostLikelySent;
}

// The killed run left ModemManager's message behind: its state says what became of it.
void PossiblySentTest::modemManagerIsAsked() {
    QFETCH(QString, what);
    QFETCH(bool, sent);
    QFETCH(QString, question);
    StandInModemManager modemManager(bus.address());
    QVERIFY(modemManager.isReady());
    const QString modem = modemManager.addModem();
    if (what == QLatin1String("refused"))
        modemManager.setFailure(StandInModemManager::Failure::NetworkTimeout);

    // The send of the killed run: Create, then Send.
    QDBusConnection system = QDBusConnection::systemBus();
    QDBusMessage create = QDBusMessage::createMethodCall(
        ModemManagerBus::service, modem, ModemManagerBus::messaging, QStringLiteral("Create"));
    create << QVariantMap{{QStringLiteral("number"), phone},
                          {QStringLiteral("text"), QStringLiteral("cut short")}};
    const QDBusMessage created = system.call(create);
    QCOMPARE(created.type(), QDBusMessage::ReplyMessage);
    const QString message = created.arguments().value(0).value<QDBusObjectPath>().path();
    if (what == QLatin1String("sending")) modemManager.setSendDelay(3000);
    const QDBusPendingCall sending = system.asyncCall(QDBusMessage::createMethodCall(
        ModemManagerBus::service, message, ModemManagerBus::sms, QStringLiteral("Send")));
    if (what != QLatin1String("sending")) QDBusPendingCall(sending).waitForFinished();
    if (what == QLatin1String("gone")) {
        QDBusMessage remove = QDBusMessage::createMethodCall(
            ModemManagerBus::service, modem, ModemManagerBus::messaging, QStringLiteral("Delete"));
        remove << QVariant::fromValue(QDBusObjectPath(message));
        system.call(remove);
    }
    const QString owner =
        what == QLatin1String("restarted") ? QStringLiteral(":1.9999") : created.service();
    leaveCutShort(PartHold{PartHold::Road::ModemManager, {}, owner, modem, message, 1}, false,
                  what == QLatin1String("first of more"));

    fixture->prompt.answers = {false};
    startAndWait(0);
    QVERIFY(settledWithin(10000));
    QCOMPARE(fixture->prompt.questions,
             question.isEmpty() ? QStringList() : QStringList{question.arg(cutShortEntry())});
    if (sent) QCOMPARE(fixture->core->status.current().english, sentStatus);
    QCOMPARE(fixture->core->scheduler->schedule().count(), 0);
    QCOMPARE(storedEntries(Scheduler::sendingSection), QStringList());
    // Only the killed run's send reached the network; the message left behind does not stay
    // on the modem.
    QCOMPARE(modemManager.sentMessages().size(), what == QLatin1String("refused") ? 0 : 1);
    if (what != QLatin1String("restarted"))
        QVERIFY(QTest::qWaitFor([&] { return modemManager.messagePaths().isEmpty(); }, 5000));
}

// The record follows the schedule: a task fired gets a fresh one, which leaves with the send.
void PossiblySentTest::recordFollowsTheSchedule() {
    const QString entry = ScheduledTask{QDateTime(QDate(2026, 12, 16), QTime(12, 0, 5)), phone,
                                        Operator::MyX, QString(), QStringLiteral("now")}
                              .entry();
    fixture->core->scheduler->schedule().add(entry);
    fixture->options().setValue("checkbox11", true);
    fixture->clock.advance(5000);
    QCOMPARE(fixture->sentCommandLines().size(), 1);
    // The ActiveSync road reports no peer that goes on alone: nothing but the entry.
    SendingRecord record(SendingRecord::defaultPath());
    record.load();
    QVERIFY(record.find(entry));
    QVERIFY(!record.find(entry)->hold);
    fixture->clock.advance(15000);
    QVERIFY(fixture->core->scheduler->schedule().sendingEntries().isEmpty());
    QVERIFY(!recordExists());
}

QTEST_GUILESS_MAIN(PossiblySentTest)
#include "tst_possiblysent.moc"
