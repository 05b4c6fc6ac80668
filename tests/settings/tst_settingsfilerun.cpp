// corvex.ini as the built program meets it, with due tasks sent through a simulated modem:
//  - a file that is not wholly UTF-8 (a Windows-1250 line, a cut last character, UTF-16
//    without a byte order mark) sends the task's Romanian text as written, is kept beside
//    itself before it is first written, and keeps its UTF-8 lines byte for byte;
//  - a file of 100,000 sections costs the program little memory, and sent tasks leave no
//    numbered key behind in the schedule.
#include "DueTasks.h"
#include "ProgramPlace.h"
#include "SimulatedModem.h"
#include "delivery/MessageForm.h"
#include "scheduler/ScheduledTask.h"
#include "scheduler/Scheduler.h"
#include "settings/IniDocument.h"

#include <QStringEncoder>
#include <QtTest>
#include <csignal>

namespace {

const QString kMessage = QString::fromUtf8("Întâlnire mâine la ora 9, în fața școlii");
const QByteArray kNote = QString::fromUtf8("[Note]\nutf8=Școala din Brașov\n").toUtf8();

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// The most memory the process has held so far, in kB.
qint64 peakMemory(qint64 pid) {
    for (const QByteArray& line : readAll(QStringLiteral("/proc/%1/status").arg(pid)).split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

struct Run {
    QStringList received; // what the modem received, in order
    qint64 peakKb = -1;
    int exitCode = -1;
};

// The program started on the place's folder until `count` messages reached the modem and its
// schedule is sent out, then ended as a session ends it.
Run runUntilSent(const ProgramPlace& place, const SimulatedModem& modem, qsizetype count) {
    Run result;
    QProcess program;
    place.start(program, {});
    const auto cleanUp = qScopeGuard([&] {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished();
        }
    });
    if (!program.waitForStarted(30000) ||
        !QTest::qWaitFor([&] { return modem.records().size() >= count; }, 120000) ||
        // Anything that would still go out has gone by then.
        !QTest::qWaitFor(
            [&] {
                return scheduleSentOut(place.file(QStringLiteral("corvex.ini")),
                                       program.processId());
            },
            60000))
        return result;
    result.peakKb = peakMemory(program.processId());
    ::kill(pid_t(program.processId()), SIGTERM);
    if (program.waitForFinished(20000)) result.exitCode = program.exitCode();
    for (const ModemRecord& record : modem.records())
        result.received.append(record.text);
    return result;
}

} // namespace

class SettingsFileRunTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void notWhollyUtf8FileSendsItsText_data();
    void notWhollyUtf8FileSendsItsText();
    void manySectionsStayBoundedAndSentTasksLeave();
};

void SettingsFileRunTest::notWhollyUtf8FileSendsItsText_data() {
    QTest::addColumn<QByteArray>("tail"); // after the tasks and the UTF-8 note
    QTest::addColumn<bool>("utf16");      // the whole file in UTF-16 LE without byte order mark
    QTest::addColumn<QString>("keptAs");
    QTest::newRow("one Windows-1250 line")
        << QByteArray("old=Bra\xBAov\n") << false << "corvex.ini.windows-1250";
    QTest::newRow("cut in its last character")
        << QByteArray("last=cas\xC4") << false << "corvex.ini.utf-8-cut";
    QTest::newRow("UTF-16 without byte order mark")
        << QByteArray() << true << "corvex.ini.utf-16le";
}

void SettingsFileRunTest::notWhollyUtf8FileSendsItsText() {
    QFETCH(QByteArray, tail);
    QFETCH(bool, utf16);
    QFETCH(QString, keptAs);
    SimulatedModem modem;
    QVERIFY2(modem.isReady(), qPrintable(modem.errorString()));
    ProgramPlace place;
    const QString path = place.file(QStringLiteral("corvex.ini"));
    IniDocument settings = dueTaskSettings(modem.devicePath(), {kMessage});
    settings.writeBool(QStringLiteral("Options"), QStringLiteral("bug"), true); // the trace
    QByteArray original = settings.toBytes() + kNote + tail;
    if (utf16) {
        QStringEncoder encoder(QStringConverter::Utf16LE);
        original = encoder.encode(QString::fromUtf8(original));
    }
    QVERIFY(writeAll(path, original));

    const Run run = runUntilSent(place, modem, 1);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.received, QStringList{QStringLiteral("Intalnire maine la ora 9, in fata scolii")});
    QCOMPARE(readAll(place.file(keptAs)), original);
    // Said once in the developer trace.
    QCOMPARE(readAll(place.file(QStringLiteral("dev.txt"))).count(keptAs.toUtf8()), 1);
    const QByteArray written = readAll(path);
    QVERIFY(written.contains(kNote.sliced(kNote.indexOf('\n') + 1)));
    const IniDocument after = IniDocument::fromBytes(written);
    QCOMPARE(after.foundEncoding(), TextCodec::FoundEncoding::Utf8);
    QCOMPARE(after.readString("Note", "utf8"), QString::fromUtf8("Școala din Brașov"));
    if (tail.startsWith("old="))
        QVERIFY(written.contains(QString::fromUtf8("old=Braşov\n").toUtf8()));
    QCOMPARE(scheduledMessages(after, Scheduler::section), QStringList());
}

// 100,000 one-key sections (1.3 MB) beside the schedule, whose count leaves two old entries
// behind: the tasks go out once each, in due order, the old entries never, and the file keeps
// its sections but no numbered key of the schedule. The program's memory with the big file
// stays within a small distance of its memory with the tasks alone.
void SettingsFileRunTest::manySectionsStayBoundedAndSentTasksLeave() {
    constexpr int sectionCount = 100000;
    const QStringList messages{"first task", "second task", "third task"};
    qint64 peaks[2] = {};
    for (const bool big : {false, true}) {
        SimulatedModem modem;
        QVERIFY2(modem.isReady(), qPrintable(modem.errorString()));
        ProgramPlace place;
        IniDocument settings = dueTaskSettings(modem.devicePath(), messages);
        const QDateTime past = QDateTime::currentDateTime().addDays(-2);
        for (int key = 3; key < 5; ++key)
            settings.writeString(Scheduler::section, QString::number(key),
                                 ScheduledTask{past, QStringLiteral("0722123456"), Operator::MyX,
                                               QStringLiteral("ion"),
                                               QStringLiteral("old task %1").arg(key)}
                                     .entry());
        QByteArray bytes = settings.toBytes();
        if (big)
            for (int i = 0; i < sectionCount; ++i)
                bytes += "[s" + QByteArray::number(i) + "]\nk=1\n";
        const QString path = place.file(QStringLiteral("corvex.ini"));
        QVERIFY(writeAll(path, bytes));

        const Run run = runUntilSent(place, modem, messages.size());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.received, messages);
        QVERIFY(run.peakKb > 0);
        peaks[big] = run.peakKb;
        const IniDocument after = IniDocument::load(path);
        QCOMPARE(after.keys(Scheduler::section), QStringList{QStringLiteral("entries")});
        QCOMPARE(after.readInt(Scheduler::section, QStringLiteral("entries"), 0), -1);
        if (big) {
            QCOMPARE(after.sections().filter(QRegularExpression("^s\\d+$")).size(), sectionCount);
            QVERIFY(after.hasSection(QStringLiteral("s99999")));
        }
    }
    qInfo("peak memory: %lld kB with the tasks alone, %lld kB with %d sections more", peaks[0],
          peaks[1], sectionCount);
    // Before the reader was bounded, the sections alone took 250 MB (three times that under
    // AddressSanitizer, whose shadow memory and red zones triple what each allocation takes).
#if defined(__SANITIZE_ADDRESS__)
    constexpr qint64 boundKb = 300 * 1024;
#else
    constexpr qint64 boundKb = 100 * 1024;
#endif
    QVERIFY2(peaks[1] - peaks[0] < boundKb, "the sections cost more than the bound");
}

QTEST_GUILESS_MAIN(SettingsFileRunTest)
#include "tst_settingsfilerun.moc"
