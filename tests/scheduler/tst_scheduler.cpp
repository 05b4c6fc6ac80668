// The schedule in fake time over the real send road (the ActiveSync stand-in): the due check,
// passed tasks, the pending list and its guard, firing through the Messages tab, the
// "Schedule" section across a restart, and a task whose send a crash or an exit cut short.
#include "CoreFixture.h"
#include "SlowPrompt.h"
#include "contacts/AccountManager.h"
#include "contacts/ContactsFeature.h"
#include "delivery/ActiveSyncChannel.h"
#include "scheduler/ScheduledTask.h"
#include "scheduler/Scheduler.h"
#include "scheduler/SchedulerFeature.h"
#include "settings/IniDocument.h"
#include "settings/SettingsStore.h"

#include <QtTest>
#include <csignal>
#include <sys/resource.h>

namespace {

const QString phone = QStringLiteral("0722123456");
const QString passedQuestion =
    QStringLiteral("You have a passed scheduled task. Execute (Yes) or delete (No)?");

QDateTime at(int day, QTime time, int month = 12) {
    return QDateTime(QDate(2026, month, day), time);
}

QString entry(const QDateTime& when, const QString& message, Operator account = Operator::MyX,
              const QString& accountName = {}) {
    return ScheduledTask{when, phone, account, accountName, message}.entry();
}

QString sent(const QString& message) {
    return ActiveSyncChannel::commandLine(phone, message);
}

QString possiblySentQuestion(const QString& entry, int language) {
    return language == 0
               ? QStringLiteral("Corvex ended while it was sending this scheduled message. It "
                                "was most likely sent: the phone finishes a send on its "
                                "own.\n\n%1\n\nSend it again (Yes: the recipient gets it a "
                                "second time) or delete it (No)?")
                     .arg(entry)
               : QStringLiteral("Corvex s-a inchis in timp ce trimitea acest mesaj programat. "
                                "Cel mai probabil a fost trimis: telefonul termina singur "
                                "trimiterea.\n\n%1\n\nDoriti sa il trimiteti din nou (Yes: "
                                "destinatarul il primeste a doua oara) sau sa il stergeti (No)?")
                     .arg(entry);
}

// The entries of a numbered section of corvex.ini, as "entries" counts them.
QStringList storedEntries(const QString& section) {
    const IniDocument settings = IniDocument::load(SettingsStore::path());
    QStringList entries;
    const int last = settings.readInt(section, QStringLiteral("entries"), -1);
    for (int key = 0; key <= last; ++key)
        entries.append(settings.readString(section, QString::number(key)));
    return entries;
}

void storeEntries(IniDocument& settings, const QString& section, const QStringList& entries) {
    settings.writeInt(section, QStringLiteral("entries"), int(entries.size()) - 1);
    for (int key = 0; key < entries.size(); ++key)
        settings.writeString(section, QString::number(key), entries[key]);
}

// Limits the size of the files this process writes, for the lifetime of the object.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved);
        oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved{};
    void (*oldHandler)(int) = nullptr;
};

// A user whose answer never comes: the program is ended while the question is open.
class EndedWhileAsking : public ScriptedPrompt {
public:
    std::function<void()> ending = [] {};
    bool askYesNo(const QString& text) override {
        ScriptedPrompt::askYesNo(text);
        ending();
        return false; // what a box closed by the exit gives
    }
};

} // namespace

class SchedulerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { fixture = std::make_unique<CoreFixture>(); }
    void cleanup() { fixture.reset(); }

    void dueTaskFiresInTheCheckOfItsSecond();
    void twoDueInOneSecondWhileBusy_data();
    void twoDueInOneSecondWhileBusy();
    void switchedOnWithPassedTasks_data();
    void switchedOnWithPassedTasks();
    void monthEndComparesPointsInTime();
    void midnightTaskIsNeverDueButPassesASecondLater();
    void removingAPendingTaskTakesItOffThePendingList();
    void noTaskStartsInsideTheQuestionOfAnother();
    void firingAMessage_data();
    void firingAMessage();
    void firingTakesTheNamedAccountAndOperator();
    void scheduleSurvivesARestart();
    void emptySectionGivesNoTasksAndNoActivity();
    void overstatedCountReadsTheKeysPresent_data();
    void overstatedCountReadsTheKeysPresent();
    void dueCheckFollowsModifyAndRemove();
    void theUsersChangesAreInTheFileAtOnce();
    void firingWritesTheScheduleBeforeTheSend();
    void possiblySentTaskWaitsForTheUser_data();
    void possiblySentTaskWaitsForTheUser();
    void exitDuringTheQuestionKeepsTheTask();
    void refusedWriteSendsNothing();

private:
    Scheduler& schedule() { return fixture->core->scheduler->schedule(); }
    void enable() { fixture->options().setValue("checkbox11", true); }

    std::unique_ptr<CoreFixture> fixture;
};

void SchedulerTest::dueTaskFiresInTheCheckOfItsSecond() {
    schedule().add(entry(at(16, QTime(12, 0, 5)), QStringLiteral("Hello")));
    enable();
    fixture->clock.advanceTo(at(16, QTime(12, 0, 4, 800)));
    QVERIFY(fixture->sentCommandLines().isEmpty());
    fixture->clock.advanceTo(at(16, QTime(12, 0, 5)));
    QCOMPARE(fixture->sentCommandLines(), QStringList{sent("Hello")});
    QCOMPARE(schedule().count(), 0);
    QVERIFY(fixture->prompt.everything().isEmpty());
}

void SchedulerTest::twoDueInOneSecondWhileBusy_data() {
    QTest::addColumn<bool>("executeWithoutAsking");
    QTest::addColumn<int>("questions");
    QTest::newRow("asking") << false << 1;
    QTest::newRow("without asking") << true << 0;
}

// "first" keeps Send busy until 12:00:15. "second" and "third" come due at 12:00:07: the first
// of them goes on the pending list, the guard keeps "third" off until its second has passed.
// The pending list then drains in due order (of two due together, the one queued first), each
// task once Send is free again.
void SchedulerTest::twoDueInOneSecondWhileBusy() {
    QFETCH(bool, executeWithoutAsking);
    QFETCH(int, questions);
    fixture->options().setValue("checkbox26", executeWithoutAsking);
    for (const auto& [time, message] :
         {std::pair{QTime(12, 0, 5), "first"}, std::pair{QTime(12, 0, 7), "second"},
          std::pair{QTime(12, 0, 7), "third"}})
        schedule().add(entry(at(16, time), QString::fromLatin1(message)));
    enable();

    fixture->clock.advanceTo(at(16, QTime(12, 0, 7)));
    QCOMPARE(schedule().pendingEntries(), QStringList{schedule().entries().first()});
    QVERIFY(schedule().queueGuardSet());

    fixture->clock.advanceTo(at(16, QTime(12, 0, 14, 900)));
    QCOMPARE(fixture->sentCommandLines(), QStringList{sent("first")});
    QCOMPARE(schedule().pendingEntries().size(), 2); // each task once
    QCOMPARE(fixture->prompt.questions.size(), questions);

    fixture->clock.advanceTo(at(16, QTime(12, 0, 16)));
    QCOMPARE(fixture->sentCommandLines(), (QStringList{sent("first"), sent("second")}));
    fixture->clock.advanceTo(at(16, QTime(12, 0, 25, 900)));
    QCOMPARE(fixture->sentCommandLines().size(), 2);
    fixture->clock.advanceTo(at(16, QTime(12, 0, 27)));
    QCOMPARE(fixture->sentCommandLines(),
             (QStringList{sent("first"), sent("second"), sent("third")}));
    QCOMPARE(schedule().count(), 0);
    QCOMPARE(fixture->prompt.questions.size(), questions); // a pending task is never asked about
}

void SchedulerTest::switchedOnWithPassedTasks_data() {
    QTest::addColumn<bool>("executeWithoutAsking");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QStringList>("sentMessages");
    QTest::newRow("No deletes, Yes sends")
        << false << QList<bool>{false, true} << QStringList{"late"};
    QTest::newRow("No to both") << false << QList<bool>{false, false} << QStringList{};
    QTest::newRow("without asking, one at a time")
        << true << QList<bool>{} << QStringList{"early", "late"};
}

void SchedulerTest::switchedOnWithPassedTasks() {
    QFETCH(bool, executeWithoutAsking);
    QFETCH(QList<bool>, answers);
    QFETCH(QStringList, sentMessages);
    fixture->options().setValue("checkbox26", executeWithoutAsking);
    fixture->prompt.answers = answers;
    const QString future = entry(at(17, QTime(9, 0)), QStringLiteral("future"));
    schedule().add(entry(at(16, QTime(11, 0)), QStringLiteral("early")));
    schedule().add(future);
    schedule().add(entry(at(15, QTime(18, 30)), QStringLiteral("late")));

    fixture->clock.advance(60000); // off: nothing happens
    QCOMPARE(schedule().count(), 3);
    enable();
    fixture->clock.advance(60000);

    QStringList expected;
    for (const QString& message : sentMessages)
        expected << sent(message);
    QCOMPARE(fixture->sentCommandLines(), expected);
    QCOMPARE(fixture->prompt.questions, QStringList(answers.size(), passedQuestion));
    QCOMPARE(schedule().entries(), QStringList{future});
}

void SchedulerTest::monthEndComparesPointsInTime() {
    fixture->clock.advanceTo(at(30, QTime(12, 0), 11));
    const QString firstOfNext = entry(at(1, QTime(9, 0), 12), QStringLiteral("next month"));
    schedule().add(firstOfNext);
    schedule().add(entry(at(29, QTime(9, 0), 11), QStringLiteral("yesterday")));
    fixture->prompt.answers = {false};
    enable();
    fixture->clock.advance(200);
    QCOMPARE(fixture->prompt.questions, QStringList{passedQuestion});
    QCOMPARE(schedule().entries(), QStringList{firstOfNext});
}

void SchedulerTest::midnightTaskIsNeverDueButPassesASecondLater() {
    fixture->clock.advanceTo(at(16, QTime(23, 59, 59)));
    const QString midnight = entry(at(17, QTime(0, 0)), QStringLiteral("at midnight"));
    QVERIFY(!ScheduledTask::whenText(midnight).contains(u':'));
    schedule().add(midnight);
    enable();
    fixture->clock.advanceTo(at(17, QTime(0, 0, 0, 800)));
    QVERIFY(fixture->sentCommandLines().isEmpty());
    QVERIFY(fixture->prompt.questions.isEmpty());
    fixture->clock.advanceTo(at(17, QTime(0, 0, 1)));
    QCOMPARE(fixture->prompt.questions, QStringList{passedQuestion});
    QCOMPARE(fixture->sentCommandLines(), QStringList{sent("at midnight")});
}

void SchedulerTest::removingAPendingTaskTakesItOffThePendingList() {
    fixture->form().setSendControlsEnabled(false); // a send in progress
    schedule().add(entry(at(16, QTime(12, 0, 1)), QStringLiteral("soon")));
    enable();
    fixture->clock.advanceTo(at(16, QTime(12, 0, 1)));
    QCOMPARE(schedule().pendingEntries().size(), 1);
    schedule().removeAt(0);
    QVERIFY(schedule().pendingEntries().isEmpty());
    fixture->form().setSendControlsEnabled(true);
    fixture->clock.advance(5000);
    QVERIFY(fixture->sentCommandLines().isEmpty());
}

// The user takes two seconds over the split question of the first task; meanwhile the second
// task's second comes and goes, and it waits for the first send instead of starting inside it.
void SchedulerTest::noTaskStartsInsideTheQuestionOfAnother() {
    SlowPrompt user(fixture->clock);
    CorvexCore core(user, fixture->clock, {});
    core.device.activeSync().setLibraryName(QStringLiteral(CORVEX_TOOL_RAPI_STUB));
    core.options.setValue("activesyncloc", QStringLiteral("\\Windows\\sms.exe"));
    core.options.setValue("checkbox26", true);
    Scheduler& tasks = core.scheduler->schedule();
    const QString longText(170, u'x');
    tasks.add(entry(at(16, QTime(12, 0, 1)), longText));
    tasks.add(entry(at(16, QTime(12, 0, 2)), QStringLiteral("second")));
    core.options.setValue("checkbox11", true);

    fixture->clock.advanceTo(at(16, QTime(12, 0, 1)));
    QCOMPARE(user.questions.size(), 1);
    QCOMPARE(fixture->sentCommandLines(), QStringList{sent(longText.left(160))});
    QCOMPARE(tasks.count(), 1);
    fixture->clock.advance(60000);
    QCOMPARE(fixture->sentCommandLines().last(), sent(QStringLiteral("second")));
}

void SchedulerTest::firingAMessage_data() {
    QTest::addColumn<QString>("message"); // "@file" stands for the message file's path
    QTest::addColumn<QByteArray>("fileContent");
    QTest::addColumn<QString>("sentText"); // empty: nothing sent, the missing file reported
    QTest::newRow("text") << "See you at 8" << QByteArray() << "See you at 8";
    QTest::newRow("file lines joined, trailing space")
        << "@file" << QByteArray("line one\r\nline two\n") << "line one line two ";
    QTest::newRow("a name that is also a file beside the program is text")
        << "corvex.ini" << QByteArray() << "corvex.ini";
    QTest::newRow("missing file") << "@missing" << QByteArray() << "";
    QTest::newRow("a Windows path is a file, and missing here")
        << "C:\\Users\\ana\\Corvex\\2030_1.txt" << QByteArray() << "";
}

void SchedulerTest::firingAMessage() {
    QFETCH(QString, message);
    QFETCH(QByteArray, fileContent);
    QFETCH(QString, sentText);
    if (message == QLatin1String("@file")) {
        message = fixture->home.filePath(QStringLiteral("msg.txt"));
        QFile file(message);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(fileContent);
    } else if (message == QLatin1String("@missing")) {
        message = fixture->home.filePath(QStringLiteral("gone.txt"));
    }
    fixture->form().setMessage(QStringLiteral("left over"));
    schedule().add(entry(at(16, QTime(12, 0, 1)), message));
    enable();
    fixture->clock.advance(1000);

    QCOMPARE(schedule().count(), 0);
    if (sentText.isEmpty()) {
        QVERIFY(fixture->sentCommandLines().isEmpty());
        QCOMPARE(fixture->prompt.errors.size(), 1);
        QVERIFY(fixture->prompt.errors.first().contains(message));
    } else {
        QCOMPARE(fixture->sentCommandLines(), QStringList{sent(sentText)});
        QVERIFY(fixture->prompt.errors.isEmpty());
    }
}

void SchedulerTest::firingTakesTheNamedAccountAndOperator() {
    AccountManager& zapp = fixture->core->contacts->zappManager();
    for (const char* name : {"ana", "bo"}) {
        zapp.setUserNameBox(QString::fromLatin1(name));
        zapp.setPasswordBox(QStringLiteral("secret-") + QString::fromLatin1(name));
        zapp.Add();
    }
    QCOMPARE(zapp.count(), 2);
    schedule().add(entry(at(16, QTime(12, 0, 1)), QStringLiteral("Hi"), Operator::Zapp,
                         QStringLiteral("ana")));
    enable();
    fixture->clock.advance(1000);
    QCOMPARE(fixture->form().selectedOperator(), Operator::Zapp);
    QCOMPARE(fixture->core->accounts.zappUser(), QStringLiteral("ana"));
}

void SchedulerTest::scheduleSurvivesARestart() {
    const QStringList entries = {
        entry(at(20, QTime(8, 15, 30)), QStringLiteral("first line\nsecond line\r\nthird")),
        entry(at(21, QTime(0, 0)), QStringLiteral("a | b"), Operator::Zapp, QStringLiteral("bo")),
        entry(at(22, QTime(9, 0)), QStringLiteral("  blanks and \"quotes\"  "))};
    for (const QString& line : entries)
        schedule().add(line);
    QVERIFY(fixture->core->saveSettings());

    CorvexCore restarted(fixture->prompt, fixture->clock, {});
    restarted.readSettings();
    QCOMPARE(restarted.scheduler->schedule().entries(), entries);
    QVERIFY(!restarted.scheduler->schedule().dueCheckRunning());

    // A shorter list leaves none of the old keys behind, so no reader finds a removed task.
    restarted.scheduler->schedule().removeAt(0);
    QVERIFY(restarted.saveSettings());
    const IniDocument settings = IniDocument::load(SettingsStore::path());
    QCOMPARE(settings.readInt(QStringLiteral("Schedule"), QStringLiteral("entries"), 0), 1);
    QCOMPARE(settings.keys(QStringLiteral("Schedule")), (QStringList{"entries", "0", "1"}));
    CorvexCore again(fixture->prompt, fixture->clock, {});
    again.readSettings();
    QCOMPARE(again.scheduler->schedule().entries(), entries.mid(1));
}

void SchedulerTest::emptySectionGivesNoTasksAndNoActivity() {
    IniDocument::update(SettingsStore::path(), [](IniDocument& settings) {
        settings.writeInt(QStringLiteral("Schedule"), QStringLiteral("entries"), -1);
        settings.writeString(QStringLiteral("Schedule"), QStringLiteral("0"),
                             entry(at(1, QTime(9, 0)), QStringLiteral("stale")));
        settings.writeBool(QStringLiteral("Options"), QStringLiteral("checkbox11"), true);
    });
    fixture->core->readSettings();
    QCOMPARE(schedule().count(), 0);
    QVERIFY(schedule().dueCheckRunning());
    fixture->clock.advance(10000);
    QVERIFY(fixture->prompt.everything().isEmpty());
    QVERIFY(fixture->sentCommandLines().isEmpty());
}

void SchedulerTest::overstatedCountReadsTheKeysPresent_data() {
    QTest::addColumn<QString>("entries");
    QTest::newRow("largest int") << "2147483647";
    QTest::newRow("largest int, hexadecimal") << "0x7fffffff";
    QTest::newRow("three hundred million") << "300000000";
}

// A count no list of this program reaches must not make start-up walk (or hold) that many
// entries: the tasks are the keys the section holds.
void SchedulerTest::overstatedCountReadsTheKeysPresent() {
    QFETCH(QString, entries);
    const QStringList tasks = {entry(at(20, QTime(9, 0)), QStringLiteral("one")),
                               entry(at(21, QTime(9, 0)), QStringLiteral("two"))};
    IniDocument::update(SettingsStore::path(), [&](IniDocument& settings) {
        settings.writeString(Scheduler::section, QStringLiteral("entries"), entries);
        for (int key = 0; key < tasks.size(); ++key)
            settings.writeString(Scheduler::section, QString::number(key), tasks[key]);
    });
    fixture->core->readSettings();
    QCOMPARE(schedule().entries(), tasks);
}

// Tasks are read once when they are added or modified; the due check goes by what they hold
// now, and by where they are now.
void SchedulerTest::dueCheckFollowsModifyAndRemove() {
    schedule().add(entry(at(16, QTime(12, 0, 2)), QStringLiteral("removed")));
    schedule().add(entry(at(16, QTime(12, 0, 3)), QStringLiteral("moved later")));
    schedule().add(entry(at(16, QTime(12, 0, 4)), QStringLiteral("stays")));
    const Scheduler::TaskId moved = schedule().idAt(1);
    enable();
    fixture->clock.advanceTo(at(16, QTime(12, 0, 1)));
    QVERIFY(schedule().replace(moved, entry(at(16, QTime(12, 0, 20)), QStringLiteral("moved"))));
    schedule().removeAt(0);

    fixture->clock.advanceTo(at(16, QTime(12, 0, 3, 800)));
    QVERIFY(fixture->sentCommandLines().isEmpty());
    fixture->clock.advanceTo(at(16, QTime(12, 0, 4)));
    QCOMPARE(fixture->sentCommandLines(), QStringList{sent("stays")});
    // Send is busy for ten seconds after each message.
    fixture->clock.advanceTo(at(16, QTime(12, 0, 19, 800)));
    QCOMPARE(fixture->sentCommandLines().size(), 1);
    fixture->clock.advanceTo(at(16, QTime(12, 0, 20)));
    QCOMPARE(fixture->sentCommandLines(), (QStringList{sent("stays"), sent("moved")}));
    QCOMPARE(schedule().count(), 0);
    QVERIFY(fixture->prompt.everything().isEmpty());
}

// Added, modified and removed tasks are written when the user makes the change, so a crash or
// a kill after it loses nothing; a task's "ScheduleSending" record stays as it is.
void SchedulerTest::theUsersChangesAreInTheFileAtOnce() {
    const QString first = entry(at(20, QTime(9, 0)), QStringLiteral("first"));
    const QString second = entry(at(21, QTime(9, 0)), QStringLiteral("second"));
    const QString changed = entry(at(22, QTime(10, 0)), QStringLiteral("changed"));
    schedule().add(first);
    QCOMPARE(storedEntries(Scheduler::section), QStringList{first});
    schedule().add(second);
    QCOMPARE(storedEntries(Scheduler::section), (QStringList{first, second}));
    QVERIFY(schedule().replace(schedule().idAt(0), changed));
    QCOMPARE(storedEntries(Scheduler::section), (QStringList{changed, second}));
    schedule().removeAt(1);
    QCOMPARE(storedEntries(Scheduler::section), QStringList{changed});
    const IniDocument settings = IniDocument::load(SettingsStore::path());
    QCOMPARE(settings.keys(Scheduler::section), (QStringList{"entries", "0"}));
    QVERIFY(fixture->prompt.everything().isEmpty());
}

// The task leaves "Schedule" for "ScheduleSending" in the file before the device has it, and
// leaves that once the send is over: a crash during the send never finds it still to send.
void SchedulerTest::firingWritesTheScheduleBeforeTheSend() {
    const QString first = entry(at(16, QTime(12, 0, 5)), QStringLiteral("first"));
    const QString later = entry(at(17, QTime(9, 0)), QStringLiteral("later"));
    schedule().add(first);
    schedule().add(later);
    enable();
    fixture->clock.advanceTo(at(16, QTime(12, 0, 5)));
    QCOMPARE(fixture->sentCommandLines(), QStringList{sent("first")});
    QCOMPARE(schedule().sendingEntries(), QStringList{first});
    QCOMPARE(storedEntries(Scheduler::section), QStringList{later});
    QCOMPARE(storedEntries(Scheduler::sendingSection), QStringList{first});

    // The program is killed now: the next start has the task back, possibly sent.
    {
        CorvexCore restarted(fixture->prompt, fixture->clock, {});
        restarted.readSettings();
        Scheduler& again = restarted.scheduler->schedule();
        QCOMPARE(again.entries(), (QStringList{later, first}));
        QCOMPARE(again.possiblySentEntries(), QStringList{first});
    }
    // An exit during the send keeps it so too.
    QVERIFY(fixture->core->saveSettings());
    QCOMPARE(storedEntries(Scheduler::sendingSection), QStringList{first});
    QCOMPARE(storedEntries(Scheduler::section), QStringList{later});

    // Send is busy for ten seconds after each message; then the send is over.
    fixture->clock.advanceTo(at(16, QTime(12, 0, 16)));
    QVERIFY(schedule().sendingEntries().isEmpty());
    QCOMPARE(storedEntries(Scheduler::sendingSection), QStringList());
    QCOMPARE(storedEntries(Scheduler::section), QStringList{later});
    QCOMPARE(fixture->sentCommandLines(), QStringList{sent("first")});
    QVERIFY(fixture->prompt.everything().isEmpty());
}

void SchedulerTest::possiblySentTaskWaitsForTheUser_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<bool>("executeWithoutAsking");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<bool>("passedQuestionFirst");
    QTest::addColumn<QStringList>("sentMessages");
    QTest::newRow("Yes: it goes again")
        << 0 << true << QList<bool>{true} << false << QStringList{"to send", "cut short"};
    QTest::newRow("No: it is deleted, in Romanian")
        << 1 << true << QList<bool>{false} << false << QStringList{"to send"};
    QTest::newRow("Yes is the only question it gets")
        << 0 << false << QList<bool>{true, true} << true << QStringList{"to send", "cut short"};
}

// At the next start a task whose send was cut short is not sent with the others: once the
// start is over the user is asked, and only a Yes sends it.
void SchedulerTest::possiblySentTaskWaitsForTheUser() {
    QFETCH(int, language);
    QFETCH(bool, executeWithoutAsking);
    QFETCH(QList<bool>, answers);
    QFETCH(bool, passedQuestionFirst);
    QFETCH(QStringList, sentMessages);
    const QString toSend = entry(at(15, QTime(9, 0)), QStringLiteral("to send"));
    const QString cutShort = entry(at(15, QTime(8, 0)), QStringLiteral("cut short"));
    IniDocument::update(SettingsStore::path(), [&](IniDocument& settings) {
        storeEntries(settings, Scheduler::section, {toSend});
        storeEntries(settings, Scheduler::sendingSection, {cutShort});
        settings.writeBool(QStringLiteral("Options"), QStringLiteral("checkbox11"), true);
        settings.writeBool(QStringLiteral("Options"), QStringLiteral("checkbox26"),
                           executeWithoutAsking);
        settings.writeInt(QStringLiteral("Options"), QStringLiteral("radiogroup1"), language);
    });
    fixture->prompt.answers = answers;
    fixture->core->readSettings();
    QCOMPARE(schedule().possiblySentEntries(), QStringList{cutShort});

    fixture->clock.advance(30000);
    QCOMPARE(fixture->sentCommandLines(), QStringList{sent("to send")});
    QStringList questions;
    if (passedQuestionFirst) questions << passedQuestion;
    QCOMPARE(fixture->prompt.questions, questions);

    fixture->core->shell->deferredStart();
    QCoreApplication::processEvents();
    questions << possiblySentQuestion(cutShort, language);
    QCOMPARE(fixture->prompt.questions, questions);
    QVERIFY(schedule().possiblySentEntries().isEmpty());

    fixture->clock.advance(30000);
    QStringList expected;
    for (const QString& message : sentMessages)
        expected << sent(message);
    QCOMPARE(fixture->sentCommandLines(), expected);
    QCOMPARE(fixture->prompt.questions, questions);
    QCOMPARE(schedule().count(), 0);
    QCOMPARE(storedEntries(Scheduler::section), QStringList());
    QCOMPARE(storedEntries(Scheduler::sendingSection), QStringList());
}

// The program is ended while the question is open: the box it closes is no No, and the task
// waits for the next start.
void SchedulerTest::exitDuringTheQuestionKeepsTheTask() {
    const QString cutShort = entry(at(15, QTime(8, 0)), QStringLiteral("cut short"));
    IniDocument::update(SettingsStore::path(), [&](IniDocument& settings) {
        storeEntries(settings, Scheduler::sendingSection, {cutShort});
        settings.writeBool(QStringLiteral("Options"), QStringLiteral("checkbox12"), false);
    });
    EndedWhileAsking user;
    CorvexCore core(user, fixture->clock, {});
    user.ending = [&core] { core.shell->endSession(); };
    core.readSettings();
    core.shell->deferredStart();
    QCoreApplication::processEvents();
    QCOMPARE(user.questions, QStringList{possiblySentQuestion(cutShort, 0)});
    QCOMPARE(core.scheduler->schedule().possiblySentEntries(), QStringList{cutShort});
    QCOMPARE(storedEntries(Scheduler::sendingSection), QStringList{cutShort});
}

// A task fires only once its firing is on record: when corvex.ini cannot be written it is not
// sent, stays listed, and is not fired (nor reported) again and again.
void SchedulerTest::refusedWriteSendsNothing() {
    const QString blocked = entry(at(16, QTime(12, 0, 1)), QStringLiteral("blocked"));
    schedule().add(blocked);
    enable();
    {
        const FileSizeLimit limit(16);
        fixture->clock.advanceTo(at(16, QTime(12, 0, 1)));
        fixture->clock.advance(5000);
    }
    QVERIFY(fixture->sentCommandLines().isEmpty());
    QCOMPARE(fixture->prompt.errors,
             QStringList{IniDocument::writeErrorText(SettingsStore::path())});
    QCOMPARE(schedule().entries(), QStringList{blocked});
    fixture->clock.advance(60000);
    QVERIFY(fixture->sentCommandLines().isEmpty());
    QCOMPARE(fixture->prompt.errors.size(), 1);
    QVERIFY(fixture->prompt.questions.isEmpty());
}

QTEST_GUILESS_MAIN(SchedulerTest)
#include "tst_scheduler.moc"
