// The developer trace: which lines reach dev.txt, run after run, for each way debugging mode
// ("bug") can be set, and a dev.txt the exit leaves alone when debugging is off.
#include "CoreFixture.h"
#include "FakeShellWindow.h"
#include "common/ProgramFolder.h"

#include <QtTest>

#include <sys/stat.h>

namespace {

// Both rows expect these two start-up lines first, even the run that turns debugging on only after
// the send.
const QStringList header{"Corvex 4.47 initializing...", "all settings loaded succesfully"};
// Every trace ends with 52 dashes and a line holding one space. A second run's header therefore
// follows that separator directly.
const QStringList exitLines{"Corvex is shutting down...",
                            "all settings saved succesfully",
                            "releasing used memory by Corvex",
                            "thank you for debugging help",
                            "please send dev.txt to support@corvex.ro",
                            "session terminated, over and out!",
                            QString(52, u'-'),
                            " "};

// Off keeps "bug" false throughout. FromStart presets it before start-up. BeforeExit sets it in
// the options after the send and before the exit button.
enum class Debugging { Off, FromStart, BeforeExit };

// One run of the program in `home`: start-up, one send through the device, exit.
void runProgram(const QString& home, Debugging debugging) {
    CoreFixture fixture;
    // Each run gets its own fixture, and the environment points the program's folder at `home`.
    // The reset that follows makes the changed variable take effect.
    qputenv("CORVEX_HOME", home.toLocal8Bit());
    ProgramFolder::reset();
    // The options are preset before FormCreate so that start-up reads them.
    fixture.presetOptions({{"checkbox12", false},
                           {"bug", debugging == Debugging::FromStart},
                           {"activesyncloc", QStringLiteral("\\Windows\\sms.exe")}});
    FakeShellWindow window(*fixture.core->shell);
    ProgramShell& shell = *fixture.core->shell;
    // Start-up runs in the order a window goes through: create, show, paint.
    shell.FormCreate();
    shell.FormShow();
    shell.FormPaint();
    QCoreApplication::processEvents();
    fixture.form().setRecipient(QStringLiteral("0722123456"));
    fixture.form().setMessage(QStringLiteral("Hello"));
    // The send is started, then the fake clock moves on by the device's completion delay so the
    // send finishes before the exit.
    fixture.funnel().Button1Click();
    fixture.clock.advance(ActiveSyncChannel::completionDelayMs);
    // Set only after the send, so this row expects no send lines between header and exit lines.
    if (debugging == Debugging::BeforeExit) fixture.options().setValue("bug", true);
    shell.Button2Click();
    QVERIFY(window.closed);
}

QStringList devLines(const QString& home) {
    QFile dev(QDir(home).filePath(QStringLiteral("dev.txt")));
    if (!dev.open(QIODevice::ReadOnly)) return {};
    // A file ending in a newline splits with a trailing empty entry. For example, "a\nb\n" gives
    // "a", "b", "", and dropping that entry leaves two lines.
    QStringList lines = QString::fromUtf8(dev.readAll()).split(u'\n');
    if (lines.last().isEmpty()) lines.removeLast();
    return lines;
}

} // namespace

class DeveloperTraceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void whatReachesDevTxt_data();
    void whatReachesDevTxt();
    void debuggingOffLeavesDevTxtAlone();
    void devTxtIsReadableByItsOwnerOnly_data();
    void devTxtIsReadableByItsOwnerOnly();
};

void DeveloperTraceTest::whatReachesDevTxt_data() {
    QTest::addColumn<int>("debugging");
    QTest::addColumn<QStringList>("run");
    QTest::newRow("on from the start")
        << int(Debugging::FromStart)
        << header +
               QStringList{"checklist completed, ready for sending...",
                           "sending subsystems engaged", "phone number accepted"} +
               exitLines;
    QTest::newRow("switched on shortly before exit")
        << int(Debugging::BeforeExit) << header + exitLines;
}

// Each run appends its whole trace, so two runs leave two traces one after the other.
void DeveloperTraceTest::whatReachesDevTxt() {
    QFETCH(int, debugging);
    QFETCH(QStringList, run);
    QTemporaryDir home;
    runProgram(home.path(), Debugging(debugging));
    QCOMPARE(devLines(home.path()), run);
    runProgram(home.path(), Debugging(debugging));
    // dev.txt is appended to, not replaced, so the second run doubles the expected trace.
    QCOMPARE(devLines(home.path()), run + run);
}

void DeveloperTraceTest::debuggingOffLeavesDevTxtAlone() {
    QTemporaryDir home;
    const QString path = QDir(home.path()).filePath(QStringLiteral("dev.txt"));
    runProgram(home.path(), Debugging::Off);
    QVERIFY(!QFile::exists(path));
    QFile earlier(path);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("from an earlier run\n");
    earlier.close();
    const QDateTime modified = QFileInfo(path).lastModified();
    runProgram(home.path(), Debugging::Off);
    QCOMPARE(devLines(home.path()), QStringList{"from an earlier run"});
    // An equal modification time shows the exit did not rewrite the file, not merely that its text
    // is the same.
    QCOMPARE(QFileInfo(path).lastModified(), modified);
}

void DeveloperTraceTest::devTxtIsReadableByItsOwnerOnly_data() {
    QTest::addColumn<bool>("earlierFile");
    QTest::newRow("new file") << false;
    QTest::newRow("earlier file readable by all") << true;
}

// Under the usual umask; an earlier dev.txt readable by all is narrowed.
void DeveloperTraceTest::devTxtIsReadableByItsOwnerOnly() {
    QFETCH(bool, earlierFile);
    QTemporaryDir home;
    const QByteArray path =
        QFile::encodeName(QDir(home.path()).filePath(QStringLiteral("dev.txt")));
    if (earlierFile) {
        QFile earlier(QFile::decodeName(path));
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("from an earlier run\n");
        earlier.close();
        // 0644 makes the earlier file readable by group and others.
        QVERIFY(::chmod(path.constData(), 0644) == 0);
    }
    // With umask 022 a newly created file would get 0644. A result of 0600 therefore comes from
    // the program itself, and the mask is put back right after the run.
    const mode_t savedMask = ::umask(022);
    runProgram(home.path(), Debugging::FromStart);
    ::umask(savedMask);
    struct stat info {};
    QCOMPARE(::stat(path.constData(), &info), 0);
    // Masking with 07777 keeps only the permission bits and drops the file type bits.
    QCOMPARE(info.st_mode & 07777, mode_t(0600));
}

QTEST_GUILESS_MAIN(DeveloperTraceTest)
#include "tst_developertrace.moc"
