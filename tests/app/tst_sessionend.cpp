// The built program, ended from outside and ending by itself: a session's end always ends it,
// when a write fails (a folder made a plain file, a read-only program folder, a file-size
// limit) and while a start-up box is open; and a command-line send with the default settings
// ends by itself, sent or not.
#include "ProgramPlace.h"
#include "SimulatedModem.h"
#include "app/SingleInstance.h"
#include "common/ProgramFolder.h"
#include "rates/ExchangeTable.h"
#include "settings/IniDocument.h"
#include "settings/SettingsStore.h"

#include <QLocalSocket>
#include <QScopeGuard>
#include <QtTest>
#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

const QString caption = QStringLiteral("Corvex 4.47 by Tamsel");

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The folder refuses new entries, for root too: read-only by its mode for other users, by
// the immutable flag for root (false where the file system has no such flag).
bool makeReadOnly(const QString& folder, bool readOnly) {
    if (::geteuid() != 0)
        return QFile::setPermissions(folder, readOnly ? QFile::ReadOwner | QFile::ExeOwner
                                                      : QFile::ReadOwner | QFile::WriteOwner |
                                                            QFile::ExeOwner);
    const int descriptor = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (descriptor < 0) return false;
    int flags = 0;
    bool done = ::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = readOnly ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = ::ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(descriptor);
    return done;
}

constexpr rlim_t fileSizeLimit = 512;

} // namespace

class SessionEndTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writeThatFailsDoesNotStopTheEnd_data();
    void writeThatFailsDoesNotStopTheEnd();
    void endDuringAStartUpBox();
    void commandLineSendWithDefaultSettingsEndsByItself();
    void failedCommandLineSendWithDefaultSettingsEndsByItself();
};

void SessionEndTest::writeThatFailsDoesNotStopTheEnd_data() {
    QTest::addColumn<QString>("way");
    QTest::newRow("exchange made a plain file") << "exchange";
    QTest::newRow("read-only program folder") << "read-only";
    QTest::newRow("file-size limit") << "file size";
    QTest::newRow("settings file made a folder") << "settings";
}

// SIGTERM runs the exit sequence without its question; what cannot be written is named on
// standard error (and in dev.txt where that can be written), the rest is written, and the
// program ends with status 1.
void SessionEndTest::writeThatFailsDoesNotStopTheEnd() {
    QFETCH(QString, way);
    ProgramPlace place;
    const QString settingsPath = place.file(QStringLiteral("corvex.ini"));
    IniDocument settings;
    settings.writeBool(QStringLiteral("Options"), QStringLiteral("bug"), way == "exchange");
    QVERIFY(settings.save(settingsPath));
    const QByteArray settingsBefore = contentOf(settingsPath);
    // Today's exchange table, loaded at start and saved again at exit.
    const QString exchangeTable =
        place.file(QStringLiteral("exchange/") +
                   ExchangeTable::DateToFile(QDate::currentDate(), QLocale::system()) +
                   QStringLiteral(".xml"));
    QVERIFY(QDir(place.home.path()).mkpath(QStringLiteral("exchange")));
    QVERIFY(ExchangeTable::toPacket({{QStringLiteral("Euro"), QStringLiteral("EUR"),
                                      QStringLiteral("49000"), QStringLiteral("4,9")}})
                .save(exchangeTable));

    QProcess run;
    if (way == "file size")
        run.setChildProcessModifier([] {
            const rlimit limit{fileSizeLimit, fileSizeLimit};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(120);
        });
    if (way == "read-only" && !makeReadOnly(place.home.path(), true))
        QSKIP("this file system cannot refuse a write to root");
    const auto writable = qScopeGuard([&] { makeReadOnly(place.home.path(), false); });
    place.start(run, {});
    QVERIFY(waitUntilStarted(caption));
    if (way == "exchange") {
        QVERIFY(QDir(place.home.path())
                    .rename(QStringLiteral("exchange"), QStringLiteral("exchange.moved")));
        writeFile(place.file(QStringLiteral("exchange")), "a plain file");
    } else if (way == "settings") {
        QVERIFY(QFile::remove(settingsPath) && QDir().mkdir(settingsPath));
        QVERIFY(QFile::remove(exchangeTable));
    }
    ::kill(static_cast<pid_t>(run.processId()), SIGTERM);
    QVERIFY(run.waitForFinished(20000));
    makeReadOnly(place.home.path(), false);
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 1);

    const QStringList said = programLines(run.readAllStandardError());
    const QString failedPath = way == "exchange" ? exchangeTable : settingsPath;
    QVERIFY2(std::any_of(said.begin(), said.end(),
                         [&](const QString& line) { return line.contains(failedPath); }),
             qPrintable(said.join(u'\n')));
    const IniDocument written = IniDocument::load(settingsPath);
    if (way == "exchange") {
        // Written before the exchange table, and the failure is in the trace.
        QVERIFY(written.keys(QStringLiteral("Options")).contains(QStringLiteral("checkbox13")));
        const QByteArray trace = contentOf(place.file(QStringLiteral("dev.txt")));
        QVERIFY(trace.contains("session terminated, over and out!"));
        QVERIFY(trace.contains("not saved at exit: The file " + exchangeTable.toUtf8()));
    } else if (way == "settings") {
        // The files after the settings are still written.
        QVERIFY(QFileInfo(exchangeTable).isFile());
    } else if (way == "read-only") {
        QCOMPARE(contentOf(settingsPath), settingsBefore);
    } else {
        // What was written is whole; what would have passed the limit was not written at all.
        QVERIFY(contentOf(settingsPath).size() <= qsizetype(fileSizeLimit));
        QVERIFY(!written.readBool(QStringLiteral("Options"), QStringLiteral("bug"), true));
        QVERIFY(!written.keys(QStringLiteral("Options")).contains(QStringLiteral("checkbox13")));
    }
}

// While the command-line hint box of the start-up is open, SIGTERM ends the program; the
// channel lists are not read yet, so no file is written over, only the trace.
void SessionEndTest::endDuringAStartUpBox() {
    ProgramPlace place;
    const QString settingsPath = place.file(QStringLiteral("corvex.ini"));
    IniDocument settings;
    settings.writeBool(QStringLiteral("Options"), QStringLiteral("bug"), true);
    QVERIFY(settings.save(settingsPath));
    const QByteArray settingsBefore = contentOf(settingsPath);
    QProcess run;
    place.start(run, {"/?"});
    // The signal comes once the program has claimed its name, before or while the box is up:
    // it is taken up in the box's own event loop, the first the program runs.
    const QString instanceName = SingleInstance::serverName(caption);
    QVERIFY(QTest::qWaitFor([&instanceName] { return listening(instanceName); }, 20000));
    ::kill(static_cast<pid_t>(run.processId()), SIGTERM);
    const bool ended = run.waitForFinished(20000);
    if (!ended) {
        run.kill();
        run.waitForFinished();
    }
    QVERIFY2(ended, "the program went on running with its start-up box");
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 0);
    QCOMPARE(contentOf(settingsPath), settingsBefore);
    QVERIFY(contentOf(place.file(QStringLiteral("dev.txt")))
                .contains("session terminated, over and out!"));
}

// "Confirmation on exit" is on by default: the close that the command line asked for asks
// nothing.
void SessionEndTest::commandLineSendWithDefaultSettingsEndsByItself() {
    SimulatedModem modem;
    QVERIFY2(modem.isReady(), qPrintable(modem.errorString()));
    ProgramPlace place;
    IniDocument settings;
    settings.writeString(QStringLiteral("Options"), QStringLiteral("activesyncloc"),
                         modem.devicePath());
    QVERIFY(settings.save(place.file(QStringLiteral("corvex.ini"))));
    writeFile(place.file(QStringLiteral("msg.txt")), "See you at eight");
    QProcess run;
    place.start(run, {"-m", "0722123456", "msg.txt"});
    const bool ended = run.waitForFinished(90000);
    if (!ended) {
        run.kill();
        run.waitForFinished();
    }
    QVERIFY2(ended, "the program waits for an answer");
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 0);
    const QList<ModemRecord> expected{
        {QStringLiteral("0722123456"), QStringLiteral("See you at eight ")}};
    QCOMPARE(modem.records(), expected);
    // The exit wrote the settings.
    QVERIFY(IniDocument::load(place.file(QStringLiteral("corvex.ini")))
                .readBool(QStringLiteral("Options"), QStringLiteral("checkbox12"), false));
}

// The error box of a failed send closes by itself after its time ("failedsendclose", one
// second here) and the program ends with status 1.
void SessionEndTest::failedCommandLineSendWithDefaultSettingsEndsByItself() {
    ProgramPlace place;
    IniDocument settings;
    settings.writeInt(QStringLiteral("Options"), QStringLiteral("failedsendclose"), 1);
    QVERIFY(settings.save(place.file(QStringLiteral("corvex.ini"))));
    writeFile(place.file(QStringLiteral("msg.txt")), "hello");
    QProcess run;
    place.start(run, {"-m", "12", "msg.txt"});
    const bool ended = run.waitForFinished(30000);
    if (!ended) {
        run.kill();
        run.waitForFinished();
    }
    QVERIFY2(ended, "the error box waits for an answer");
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 1);
    QCOMPARE(programLines(run.readAllStandardError()),
             QStringList{"corvex: the message was not sent: The phone number is incorrect"});
}

QTEST_GUILESS_MAIN(SessionEndTest)
#include "tst_sessionend.moc"
