// Task entries: built from their fields and read back by position, in the C locale the tests
// run in ("d MMM yyyy HH:mm:ss").
#include "delivery/MessageForm.h"
#include "scheduler/ScheduledTask.h"

#include <QtTest>

// Each "_data" slot declares the columns and rows, and QtTest runs the slot of the same name once
// per row, with QFETCH giving that row's values.
class ScheduledTaskTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void entryReadsBackToItsFields_data();
    void entryReadsBackToItsFields();
    void unreadableEntries_data();
    void unreadableEntries();
    void messageIsAFileOnlyAsAnAbsolutePath_data();
    void messageIsAFileOnlyAsAnAbsolutePath();
};

void ScheduledTaskTest::entryReadsBackToItsFields_data() {
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<int>("account");
    QTest::addColumn<QString>("accountName");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("entry");

    // Each row but the midnight one uses this time, so every entry there begins "16 Dec 2026
    // 20:30:05".
    const QDateTime evening(QDate(2026, 12, 16), QTime(20, 30, 5));
    QTest::newRow("plain") << evening << "0722123456" << 0 << "ana"
                           << "Hello"
                           << "16 Dec 2026 20:30:05 | 0722123456 | 0 | ana | Hello";
    // Bars in the message survive: the message is whatever follows the account name's bar, so its
    // own bars stay text.
    QTest::newRow("message holding the separator")
        << evening << "0722123456" << 1 << "ana"
        << "a | b | c"
        << "16 Dec 2026 20:30:05 | 0722123456 | 1 | ana | a | b | c";
    // An empty account name leaves two spaces between its bars and still reads back as empty.
    QTest::newRow("empty account") << evening << "0722" << 0 << ""
                                   << "Hi"
                                   << "16 Dec 2026 20:30:05 | 0722 | 0 |  | Hi";
    // At exactly 00:00:00 the entry holds only the date, and reading the date alone gives midnight
    // of that day back.
    QTest::newRow("midnight is the date alone")
        << QDateTime(QDate(2027, 1, 1), QTime(0, 0)) << "0722" << 1 << "bo"
        << "Happy new year"
        << "1 Jan 2027 | 0722 | 1 | bo | Happy new year";
    // The newline stays raw in the entry, so reading back must not stop at the end of a line.
    QTest::newRow("multi-line message") << evening << "0722" << 0 << "ana"
                                        << "one\ntwo"
                                        << "16 Dec 2026 20:30:05 | 0722 | 0 | ana | one\ntwo";
}

void ScheduledTaskTest::entryReadsBackToItsFields() {
    QFETCH(QDateTime, when);
    QFETCH(QString, phone);
    QFETCH(int, account);
    QFETCH(QString, accountName);
    QFETCH(QString, message);
    QFETCH(QString, entry);
    // Rows use only 0 and 1 for the account; a 2 is unreadable, as a row in unreadableEntries
    // shows.
    const ScheduledTask task{when, phone, Operator(account), accountName, message};
    QCOMPARE(task.entry(), entry);
    // Parsing the expected text rather than task.entry() tests reading on its own, even when
    // writing already failed the comparison above.
    const auto read = ScheduledTask::readBack(entry);
    QVERIFY(read);
    QCOMPARE(read->when, when);
    QCOMPARE(read->phone, phone);
    QCOMPARE(int(read->account), account);
    QCOMPARE(read->accountName, accountName);
    QCOMPARE(read->message, message);
}

void ScheduledTaskTest::unreadableEntries_data() {
    QTest::addColumn<QString>("entry");
    QTest::newRow("empty (a missing key)") << "";
    QTest::newRow("no bars") << "16 Dec 2026 20:30:05";
    QTest::newRow("two fields") << "16 Dec 2026 20:30:05 | 0722";
    // Three fields with no bar after the operator digit are unreadable, even though the time,
    // phone and operator are all valid.
    QTest::newRow("no account bar") << "16 Dec 2026 20:30:05 | 0722 | 0";
    QTest::newRow("date not readable") << "someday | 0722 | 0 | ana | Hi";
    QTest::newRow("operator not a known digit") << "16 Dec 2026 20:30:05 | 0722 | 2 | ana | Hi";
    // The phone would have to end before it begins: read by position, the rest would shift.
    QTest::newRow("no phone between two bars") << "16 Dec 2026 20:30:05 || 0 | acc | msg";
    // A bare bar inside the phone is enough to make the whole entry unreadable.
    QTest::newRow("bar inside the phone") << "16 Dec 2026 20:30:05 | 07|22 | 0 | acc | msg";
}

void ScheduledTaskTest::unreadableEntries() {
    QFETCH(QString, entry);
    QVERIFY(!ScheduledTask::readBack(entry));
}

void ScheduledTaskTest::messageIsAFileOnlyAsAnAbsolutePath_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("isFile");
    // A single-line message counts as a file only when it is an absolute path or a drive path.
    QTest::newRow("absolute path") << "/home/ana/msg.txt" << true;
    QTest::newRow("a name beside the program") << "corvex.ini" << false;
    QTest::newRow("relative path") << "notes/msg.txt" << false;
    QTest::newRow("text over lines") << "/home/ana\nsee you" << false;
    // As a corvex.ini made by the Windows program holds them.
    QTest::newRow("Windows drive path") << "C:\\Users\\ana\\Corvex\\2030_1.txt" << true;
    QTest::newRow("drive path with slashes") << "d:/sms/msg.txt" << true;
    // A letter and a colon followed by a space, not a slash, is not a drive path.
    QTest::newRow("a letter and a colon in text") << "A: yes, at 8" << false;
    QTest::newRow("a drive path over lines") << "C:\\notes\nsee you" << false;
}

void ScheduledTaskTest::messageIsAFileOnlyAsAnAbsolutePath() {
    QFETCH(QString, message);
    QFETCH(bool, isFile);
    // Only the message is set on a default task, so messageIsFile can depend on nothing else.
    ScheduledTask task;
    task.message = message;
    QCOMPARE(task.messageIsFile(), isFile);
}

// Builds a main with a QCoreApplication and no widgets, enough for these tests.
QTEST_GUILESS_MAIN(ScheduledTaskTest)
#include "tst_scheduledtask.moc"
