// The delivery log: the entry written at the top of log.txt, the "Save log file" switch, and
// a log that survives a write that fails. Dates are in the C locale's form (ctest runs the
// tests with LC_ALL=C.UTF-8): the short date, then the long time.
#include "CoreFixture.h"
#include "delivery/DeliveryLog.h"
#include "delivery/DeliveryLogFeature.h"

#include <QStringEncoder>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

const QByteArray firstEntry = "Date: 16 Dec 2026 12:00:00\r\n"
                              "Network: Zapp\r\n"
                              "Account Name: ion\r\n"
                              "Destination: 0788123456\r\n"
                              "Message: Hello\r\n"
                              "\r\n";

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Files beside log.txt that a write may have left behind.
QStringList strayFiles(const QString& folder) {
    return QDir(folder)
        .entryList({QStringLiteral("log.*")}, QDir::Files | QDir::Hidden)
        .filter(QRegularExpression(QStringLiteral("^log\\.(?!txt$)")));
}

} // namespace

class DeliveryLogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void entryLayout_data();
    void entryLayout();
    void switchedOffTouchesNothing();
    void windowsLogIsKeptBelowTheNewEntry();
    void earlierLogInAnyFormIsKept_data();
    void earlierLogInAnyFormIsKept();
    void logIsReadableByItsOwnerOnly_data();
    void logIsReadableByItsOwnerOnly();
    void unreadableLogIsReportedAndKept();
    void failedWriteIsReportedAndKeepsTheLog();
};

void DeliveryLogTest::entryLayout_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("recipient");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("after");

    const QDateTime noon(QDate(2026, 12, 16), QTime(12, 0));
    QTest::newRow("first entry") << QByteArray() << noon << "0788123456"
                                 << "Hello" << firstEntry;
    QTest::newRow("second above the first")
        << firstEntry << noon.addSecs(65) << "Maria!"
        << "Hi"
        << QByteArray("Date: 16 Dec 2026 12:01:05\r\nNetwork: Zapp\r\nAccount Name: ion\r\n"
                      "Destination: Maria!\r\nMessage: Hi\r\n\r\n") +
               firstEntry;
    QTest::newRow("two-line message")
        << QByteArray() << noon << "0788123456"
        << "Dinner\nat 8"
        << QByteArray("Date: 16 Dec 2026 12:00:00\r\nNetwork: Zapp\r\nAccount Name: ion\r\n"
                      "Destination: 0788123456\r\nMessage: Dinner\r\nat 8\r\n\r\n");
    QTest::newRow("midnight writes the date alone")
        << QByteArray() << QDateTime(QDate(2026, 12, 17), QTime(0, 0)) << "0788123456"
        << "Hello"
        << QByteArray("Date: 17 Dec 2026\r\nNetwork: Zapp\r\nAccount Name: ion\r\n"
                      "Destination: 0788123456\r\nMessage: Hello\r\n\r\n");
}

void DeliveryLogTest::entryLayout() {
    QFETCH(QByteArray, before);
    QFETCH(QDateTime, when);
    QFETCH(QString, recipient);
    QFETCH(QString, message);
    QFETCH(QByteArray, after);

    CoreFixture fixture;
    if (!before.isEmpty()) writeFile(DeliveryLog::path(), before);
    fixture.clock.advanceTo(when);
    QVERIFY(fixture.core->deliveryLog->AddLogEntry(QStringLiteral("ion"), recipient, message));
    QCOMPARE(readFile(DeliveryLog::path()), after);
    QVERIFY(fixture.prompt.errors.isEmpty());
    QCOMPARE(strayFiles(fixture.home.path()), QStringList());
}

void DeliveryLogTest::switchedOffTouchesNothing() {
    CoreFixture fixture;
    fixture.options().setValue("checkbox1", false);
    const QStringList before = QDir(fixture.home.path()).entryList(QDir::Files | QDir::Hidden);
    QVERIFY(fixture.core->deliveryLog->AddLogEntry("ion", "0788123456", "Hello"));
    QCOMPARE(QDir(fixture.home.path()).entryList(QDir::Files | QDir::Hidden), before);
    QVERIFY(!QFile::exists(DeliveryLog::path()));
}

// A log written by the Windows program is in Windows-1250; it is kept, now in UTF-8.
void DeliveryLogTest::windowsLogIsKeptBelowTheNewEntry() {
    CoreFixture fixture;
    writeFile(DeliveryLog::path(), "Date: 15 Dec 2026 09:30:00\r\nNetwork: Zapp\r\n"
                                   "Account Name: ion\r\nDestination: Ana\r\n"
                                   "Message: M\xe2ine la \xba"
                                   "ase\r\n\r\n");
    QVERIFY(fixture.core->deliveryLog->AddLogEntry("ion", "0788123456", "Hello"));
    QCOMPARE(readFile(DeliveryLog::path()),
             firstEntry +
                 "Date: 15 Dec 2026 09:30:00\r\nNetwork: Zapp\r\n"
                 "Account Name: ion\r\nDestination: Ana\r\n" +
                 QStringLiteral("Message: M\u00e2ine la \u015fase\r\n\r\n").toUtf8());
}

// Whatever line ends and encoding an earlier log has, its lines stay below the new entry.
void DeliveryLogTest::earlierLogInAnyFormIsKept_data() {
    QTest::addColumn<QByteArray>("before");
    const QString earlier = QStringLiteral("Date: 15 Dec 2026 09:30:00|Network: Zapp|"
                                           "Account Name: ion|Destination: Ana|"
                                           "Message: M\u00e2ine la \u015fase||");
    QTest::newRow("CR ends") << earlier.toUtf8().replace('|', '\r');
    QTest::newRow("LF ends") << earlier.toUtf8().replace('|', '\n');
    for (const auto& [name, encoding] : {std::pair{"UTF-16 LE", QStringConverter::Utf16LE},
                                         std::pair{"UTF-16 BE", QStringConverter::Utf16BE}}) {
        QStringEncoder withMark(encoding, QStringConverter::Flag::WriteBom);
        QTest::newRow(name) << QByteArray(
            withMark.encode(QString(earlier).replace(u'|', QStringLiteral("\r\n"))));
    }
}

void DeliveryLogTest::earlierLogInAnyFormIsKept() {
    QFETCH(QByteArray, before);
    CoreFixture fixture;
    writeFile(DeliveryLog::path(), before);
    QVERIFY(fixture.core->deliveryLog->AddLogEntry("ion", "0788123456", "Hello"));
    QCOMPARE(readFile(DeliveryLog::path()),
             firstEntry + QStringLiteral("Date: 15 Dec 2026 09:30:00\r\nNetwork: Zapp\r\n"
                                         "Account Name: ion\r\nDestination: Ana\r\n"
                                         "Message: M\u00e2ine la \u015fase\r\n\r\n")
                              .toUtf8());
}

// Recipients, texts and the Zapp user name are nobody else's business: the log is written
// for its owner alone under the usual umask, and an older log readable by all is narrowed.
void DeliveryLogTest::logIsReadableByItsOwnerOnly_data() {
    QTest::addColumn<bool>("earlierLog");
    QTest::newRow("new log") << false;
    QTest::newRow("earlier log readable by all") << true;
}

void DeliveryLogTest::logIsReadableByItsOwnerOnly() {
    QFETCH(bool, earlierLog);
    CoreFixture fixture;
    if (earlierLog) {
        writeFile(DeliveryLog::path(), firstEntry);
        QVERIFY(::chmod(QFile::encodeName(DeliveryLog::path()).constData(), 0644) == 0);
    }
    const mode_t savedMask = ::umask(022);
    const bool added = fixture.core->deliveryLog->AddLogEntry("ion", "0788123456", "Hello");
    ::umask(savedMask);
    QVERIFY(added);
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(DeliveryLog::path()).constData(), &info), 0);
    QCOMPARE(info.st_mode & 07777, mode_t(0600));
}

// A log that cannot be read (here a folder stands in its place) is not replaced.
void DeliveryLogTest::unreadableLogIsReportedAndKept() {
    CoreFixture fixture;
    QVERIFY(QDir().mkpath(DeliveryLog::path()));
    writeFile(QDir(DeliveryLog::path()).filePath("inside"), "kept");
    QVERIFY(!fixture.core->deliveryLog->AddLogEntry("ion", "0788123456", "Hello"));
    QCOMPARE(fixture.prompt.errors, QStringList{"Unable to read " + DeliveryLog::path()});
    QVERIFY(QFileInfo(DeliveryLog::path()).isDir());
    QCOMPARE(readFile(QDir(DeliveryLog::path()).filePath("inside")), QByteArray("kept"));
}

// The new log is written beside the old one and replaces it only once it is whole. A file
// size limit below the new log's size makes the write fail, even for a user who may write
// anywhere.
void DeliveryLogTest::failedWriteIsReportedAndKeepsTheLog() {
    CoreFixture fixture;
    QByteArray before;
    while (before.size() < 8192)
        before += firstEntry;
    writeFile(DeliveryLog::path(), before);

    rlimit saved{};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &saved) == 0);
    rlimit limited = saved;
    limited.rlim_cur = 4096;
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    QVERIFY(setrlimit(RLIMIT_FSIZE, &limited) == 0);
    const bool added = fixture.core->deliveryLog->AddLogEntry("ion", "0788123456", "Hello");
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    QVERIFY(!added);
    QCOMPARE(fixture.prompt.errors, QStringList{"Unable to write to " + DeliveryLog::path()});
    QCOMPARE(readFile(DeliveryLog::path()), before);
    QCOMPARE(strayFiles(fixture.home.path()), QStringList());
}

QTEST_GUILESS_MAIN(DeliveryLogTest)
#include "tst_deliverylog.moc"
