// The program's life: start-up steps, the command line, the tray, the keys and the exit.
#include "CoreFixture.h"
#include "FakeShellWindow.h"
#include "common/ProgramFolder.h"

#include <QtTest>

namespace {

// A fixture whose shell has a window and has gone through creation, first show and first
// paint, as the program does at start.
struct StartedProgram {
    explicit StartedProgram(const QStringList& parameters, bool confirmExit = false)
        : fixture(parameters)
        , window(*fixture.core->shell) {
        presets.append({QStringLiteral("checkbox12"), confirmExit});
    }
    // A stored setting, read by the start-up.
    void preset(const QString& key, const QVariant& value) { presets.append({key, value}); }
    void start() {
        fixture.presetOptions(presets);
        shell().FormCreate();
        shell().FormShow();
        shell().FormPaint();
        QCoreApplication::processEvents(); // the deferred start-up event
    }
    ProgramShell& shell() { return *fixture.core->shell; }

    CoreFixture fixture;
    FakeShellWindow window;
    QList<std::pair<QString, QVariant>> presets;
};

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class ProgramShellTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void commandLine_data();
    void commandLine();
    void messageFileBesideTheProgram();
    void commandLineSendClosesTenSecondsAfterCompletion();
    void commandLineCloseAnsweredNoLeavesTheProgramReady();
    void unreadableMessageFileIsReported();
    void exitAnsweredNoStays();
    void closeBoxHidesToTrayWhenAsked();
    void exitWritesTheTraceInDebuggingMode();
    void exitStopsWhenTheTraceCannotBeWritten();
    void exitCreatesTheChannelsFolderAndStartDeletesALeftOverUpdate();
    void trayOptions_data();
    void trayOptions();
    void keys();
    void operatorBars();
};

void ProgramShellTest::commandLine_data() {
    QTest::addColumn<QStringList>("parameters");
    QTest::addColumn<int>("chosenOperator");
    QTest::addColumn<QString>("recipient");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<bool>("inTray");
    QTest::addColumn<QStringList>("messages");

    const QStringList none;
    QTest::newRow("no parameters") << QStringList{} << 0 << ""
                                   << "" << false << false << none;
    QTest::newRow("-m with a message file")
        << QStringList{"-m", "0722123456", "msg.txt"} << 0 << "0722123456"
        << "first line second line " << true << false << none;
    QTest::newRow("-M behaves as -m")
        << QStringList{"-M", "0722123456", "msg.txt"} << 0 << "0722123456"
        << "first line second line " << true << false << none;
    QTest::newRow("-m with a text") << QStringList{"-m", "0722123456", "Hello"} << 0 << "0722123456"
                                    << "Hello" << false << true << none;
    QTest::newRow("-z with a text is ignored")
        << QStringList{"-z", "0788123456", "Hello"} << 1 << "0788123456"
        << "" << false << true << none;
    QTest::newRow("-m with a recipient only")
        << QStringList{"-m", "0722123456"} << 0 << "0722123456"
        << "" << false << true << none;
    QTest::newRow("-x selects nothing") << QStringList{"-x"} << 0 << ""
                                        << "" << false << true << none;
    QTest::newRow("/? shows the hint")
        << QStringList{"/?"} << 0 << ""
        << "" << false << true << QStringList{CommandLine::usageText()};
    QTest::newRow("? shows the hint")
        << QStringList{"?"} << 0 << ""
        << "" << false << true << QStringList{CommandLine::usageText()};
}

void ProgramShellTest::commandLine() {
    QFETCH(QStringList, parameters);
    QFETCH(int, chosenOperator);
    QFETCH(QString, recipient);
    QFETCH(QString, message);
    QFETCH(bool, sent);
    QFETCH(bool, inTray);
    QFETCH(QStringList, messages);

    QTemporaryDir workFolder;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(workFolder.path());
    writeFile(QStringLiteral("msg.txt"), "first line\r\nsecond line\n");
    StartedProgram program(parameters);
    program.start();
    QDir::setCurrent(previous);

    CoreFixture& fixture = program.fixture;
    QCOMPARE(static_cast<int>(fixture.form().selectedOperator()), chosenOperator);
    QCOMPARE(fixture.form().message(), message);
    QCOMPARE(fixture.funnel().LaunchedWithParameters(), sent);
    QCOMPARE(fixture.sentCommandLines().size(), sent ? 1 : 0);
    QCOMPARE(program.window.windowVisible, !inTray);
    QCOMPARE(program.window.trayIconVisible, inTray);
    QCOMPARE(fixture.prompt.messages, messages);
    if (!sent) QCOMPARE(fixture.form().recipient(), recipient);
}

void ProgramShellTest::messageFileBesideTheProgram() {
    StartedProgram program({"-m", "0722123456", "beside.txt"});
    writeFile(ProgramFolder::file(QStringLiteral("beside.txt")), "from the program folder");
    program.start();
    QCOMPARE(program.fixture.sentCommandLines(),
             QStringList{"0722123456 \"from the program folder \""});
}

void ProgramShellTest::commandLineSendClosesTenSecondsAfterCompletion() {
    StartedProgram program({"-m", "0722123456", "note.txt"});
    writeFile(ProgramFolder::file(QStringLiteral("note.txt")), "hi");
    QSignalSpy exiting(&program.shell(), &ProgramShell::exiting);
    program.start();
    // The device send runs with the window shown: the tray step does not hide it.
    QVERIFY(program.window.windowVisible);
    program.fixture.clock.advance(ActiveSyncChannel::completionDelayMs);
    QCOMPARE(program.window.closeRequests, 0);
    program.fixture.clock.advance(SendFunnel::commandLineCloseDelayMs - 1);
    QCOMPARE(program.window.closeRequests, 0);
    program.fixture.clock.advance(1);
    QVERIFY(program.window.closed);
    QCOMPARE(exiting.size(), 1);
    QVERIFY(program.fixture.core->trace.lines().contains("session terminated, over and out!"));
}

void ProgramShellTest::commandLineCloseAnsweredNoLeavesTheProgramReady() {
    StartedProgram program({"-m", "0722123456", "note.txt"}, true);
    writeFile(ProgramFolder::file(QStringLiteral("note.txt")), "hi");
    program.fixture.prompt.answers = {false};
    program.start();
    program.fixture.clock.advance(ActiveSyncChannel::completionDelayMs +
                                  SendFunnel::commandLineCloseDelayMs);
    QCOMPARE(program.fixture.prompt.questions,
             QStringList{"Are you sure you want to exit Corvex?"});
    QVERIFY(!program.window.closed);
    QVERIFY(program.fixture.form().sendControlsEnabled());
    QCOMPARE(program.fixture.form().recipient(), QStringLiteral("0722123456"));
}

void ProgramShellTest::unreadableMessageFileIsReported() {
    StartedProgram program({"-m", "0722123456", "locked.txt"});
    const QString path = ProgramFolder::file(QStringLiteral("locked.txt"));
    writeFile(path, "secret");
    QFile::setPermissions(path, QFileDevice::Permissions());
    if (QFile(path).open(QIODevice::ReadOnly)) QSKIP("running with rights that read any file");
    program.start();
    QCOMPARE(program.fixture.prompt.errors.size(), 1);
    QVERIFY(program.fixture.prompt.errors.first().contains(path));
    QVERIFY(program.fixture.deviceCalls().isEmpty());
}

void ProgramShellTest::exitAnsweredNoStays() {
    StartedProgram program({}, true);
    program.start();
    program.fixture.prompt.answers = {false, false};
    program.shell().Button2Click();
    QVERIFY(!program.window.closed);
    QVERIFY(!program.shell().ExitRequested());
    // A later close box click asks again.
    QVERIFY(!program.window.requestClose());
    QCOMPARE(program.fixture.prompt.questions.size(), 2);
}

void ProgramShellTest::closeBoxHidesToTrayWhenAsked() {
    StartedProgram program({}, true);
    program.preset(QStringLiteral("trayclose"), true);
    program.start();
    QVERIFY(!program.window.requestClose());
    QVERIFY(!program.window.windowVisible);
    QVERIFY(program.window.trayIconVisible);
    QVERIFY(program.fixture.prompt.questions.isEmpty());
    QVERIFY(!program.fixture.core->trace.lines().contains("Corvex is shutting down..."));
    // Exit from the tray menu asks and then exits.
    program.shell().Button2Click();
    QCOMPARE(program.fixture.prompt.questions.size(), 1);
    QVERIFY(program.window.closed);
}

void ProgramShellTest::exitWritesTheTraceInDebuggingMode() {
    QTemporaryDir home;
    for (int run = 0; run < 2; ++run) {
        StartedProgram program({});
        qputenv("CORVEX_HOME", home.path().toLocal8Bit());
        ProgramFolder::reset();
        program.preset(QStringLiteral("bug"), true);
        program.start();
        program.shell().Button2Click();
        QVERIFY(program.window.closed);
    }
    QFile dev(home.filePath(QStringLiteral("dev.txt")));
    QVERIFY(dev.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(dev.readAll()).split(u'\n');
    QCOMPARE(lines.count(QStringLiteral("Corvex 4.47 initializing...")), 2);
    QCOMPARE(lines.count(QString(52, u'-')), 2);
    const QStringList ending{"releasing used memory by Corvex",
                             "thank you for debugging help",
                             "please send dev.txt to support@corvex.ro",
                             "session terminated, over and out!",
                             QString(52, u'-'),
                             " ",
                             ""};
    QCOMPARE(lines.mid(lines.size() - ending.size()), ending);
}

void ProgramShellTest::exitStopsWhenTheTraceCannotBeWritten() {
    StartedProgram program({});
    program.preset(QStringLiteral("bug"), true);
    QDir().mkpath(ProgramFolder::file(QStringLiteral("dev.txt"))); // a folder is no file
    program.start();
    program.shell().Button2Click();
    QVERIFY(!program.window.closed);
    QCOMPARE(program.fixture.prompt.errors,
             QStringList{"Unable to write to " + ProgramFolder::file("dev.txt")});
}

void ProgramShellTest::exitCreatesTheChannelsFolderAndStartDeletesALeftOverUpdate() {
    StartedProgram program({});
    writeFile(ProgramFolder::file(QStringLiteral("update.sh")), "#!/bin/sh\n");
    program.start();
    QVERIFY(!QFile::exists(ProgramFolder::file(QStringLiteral("update.sh"))));
    QVERIFY(!QFileInfo(ProgramFolder::file(QStringLiteral("channels"))).isDir());
    program.shell().Button2Click();
    QVERIFY(QFileInfo(ProgramFolder::file(QStringLiteral("channels"))).isDir());
    QVERIFY(!QFile::exists(ProgramFolder::file(QStringLiteral("dev.txt"))));
}

void ProgramShellTest::trayOptions_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("trayIcon");
    QTest::newRow("defaults") << "" << true << false;
    QTest::newRow("always show the icon") << "showicon" << true << true;
    QTest::newRow("start minimised") << "checkbox23" << false << true;
}

void ProgramShellTest::trayOptions() {
    QFETCH(QString, option);
    QFETCH(bool, visible);
    QFETCH(bool, trayIcon);
    StartedProgram program({});
    if (!option.isEmpty()) program.preset(option, true);
    program.start();
    QCOMPARE(program.window.windowVisible, visible);
    QCOMPARE(program.window.trayIconVisible, trayIcon);
    program.shell().OnMyMessage();
    QVERIFY(program.window.windowVisible);
    QVERIFY(!program.window.trayIconVisible); // hidden even when always shown
}

void ProgramShellTest::keys() {
    StartedProgram program({});
    program.start();
    program.fixture.options().setValue(QStringLiteral("escmin"), false);
    program.shell().escapePressed();
    QVERIFY(program.window.windowVisible);
    program.fixture.options().setValue(QStringLiteral("escmin"), true);
    program.shell().escapePressed();
    QVERIFY(!program.window.windowVisible);
    program.shell().OnMyMessage();
    program.shell().ctrlKeyPressed(Qt::Key_A);
    QCOMPARE(program.window.selectAllRequests, 1);
    program.fixture.options().setValue(QStringLiteral("checkbox13"), false);
    program.shell().minimized();
    QVERIFY(program.window.windowVisible);
    program.fixture.options().setValue(QStringLiteral("checkbox13"), true);
    program.shell().minimized();
    QVERIFY(!program.window.windowVisible);
}

void ProgramShellTest::operatorBars() {
    StartedProgram program({});
    program.start();
    QCOMPARE(program.shell().operatorBarColour(), QStringLiteral("lime"));
    program.shell().selectOperator(1);
    QCOMPARE(program.shell().operatorBarColour(), QStringLiteral("red"));
    program.fixture.options().setValue(QStringLiteral("onuactive"), true);
    program.shell().selectOperator(0);
    QCOMPARE(program.shell().operatorBarColour(), QStringLiteral("skyblue"));
}

QTEST_GUILESS_MAIN(ProgramShellTest)
#include "tst_programshell.moc"
