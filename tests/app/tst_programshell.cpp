// The program's life: start-up steps, the command line, the tray, the keys and the exit.
#include "BusWaits.h"
#include "CoreFixture.h"
#include "FakeShellWindow.h"
#include "SimulatedModem.h"
#include "common/ProgramFolder.h"
#include "settings/IniDocument.h"
#include "settings/SettingsStore.h"

#include <QtTest>

namespace {

// A fixture whose shell has a window and has gone through creation, first show and first
// paint, as the program does at start.
struct StartedProgram {
    // Builds the fixture from the given parameters first and then the fake window over its shell.
    // The constructor's first preset is checkbox12, set to confirmExit. Any preset added later is
    // appended after that entry.
    explicit StartedProgram(const QStringList& parameters, bool confirmExit = false)
        : fixture(parameters)
        , window(*fixture.core->shell) {
        // The confirmExit argument is stored as the checkbox12 option. The test with the exit
        // question on by default passes true here.
        presets.append({"checkbox12", confirmExit});
    }
    // A stored setting, read by the start-up.
    void preset(OptionKey key, const QVariant& value) { presets.append({key, value}); }
    // Runs the start-up in the order the program uses. The options are stored first because the
    // creation step reads them. Then come creation, first show and first paint. Tests that need to
    // stop part way, such as ending the session before the first show, call these steps by hand
    // instead.
    void start() {
        fixture.presetOptions(presets);
        shell().FormCreate();
        shell().FormShow();
        shell().FormPaint();
        QCoreApplication::processEvents(); // the deferred start-up event
    }
    ProgramShell& shell() { return *fixture.core->shell; }

    // Declared before window on purpose: members are built in declaration order, and the window's
    // constructor dereferences fixture.core->shell, which must already exist.
    CoreFixture fixture;
    FakeShellWindow window;
    QList<OptionPreset> presets;
};

// The QVERIFY only returns from this helper, so the calling test goes on even if the open failed.
// The file is closed and flushed when the QFile leaves scope.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that no one may read, root included: the kernel's write-only cache switch.
const QString unreadableFile = QStringLiteral("/proc/sys/vm/drop_caches");

// The processes this one started that still run under the given name.
QStringList runningChildren(const QString& name) {
    // Walks every entry of /proc and keeps the pids whose parent is this test process, whose state
    // is not zombie and whose command name equals the given name.
    QStringList found;
    const QByteArray self = QByteArray::number(QCoreApplication::applicationPid());
    // Non-numeric entries such as "self" or "sys" either have no stat file or fail the parent
    // check, so they drop out without a special case.
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        // A process may end between the listing and the open; its entry is then skipped.
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray line = stat.readAll();
        // pid (comm) state ppid ...
        const qsizetype close = line.lastIndexOf(')');
        const QByteArray comm = line.mid(line.indexOf('(') + 1, close - line.indexOf('(') - 1);
        // After the split, field 0 is the state letter and field 1 the parent pid. For the example
        // above these are "S" and "456".
        const QList<QByteArray> rest = line.mid(close + 2).split(' ');
        // The kernel keeps at most 15 characters of a command name, so a longer name passed here
        // would never match.
        if (rest.size() > 1 && rest.at(1) == self && rest.at(0) != "Z" && comm == name.toLatin1())
            found.append(entry);
    }
    return found;
}

} // namespace

// Each slot builds its own StartedProgram, so no shell state carries over between slots. A slot
// with a matching _data slot runs once per row, each row with a fresh program.
class ProgramShellTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void commandLine_data();
    void commandLine();
    void messageFileBesideTheProgram();
    void commandLineSendClosesTenSecondsAfterCompletion();
    void commandLineCloseAsksNothing();
    void unreadableMessageFileIsReported();
    void failedCommandLineSendEndsItsClaim_data();
    void failedCommandLineSendEndsItsClaim();
    void messageFileSizeLimit_data();
    void messageFileSizeLimit();
    void messageFileLinesJoin_data();
    void messageFileLinesJoin();
    void sendAndClose_data();
    void sendAndClose();
    void exitDuringADeviceWait();
    void sessionEndSkipsTheQuestionAndWrites();
    void sessionEndGoesOnPastAWriteThatFails();
    void sessionEndBeforeTheFirstShowWritesNoFiles();
    void exitAnsweredNoStays();
    void closeBoxHidesToTrayWhenAsked();
    void exitWritesTheTraceInDebuggingMode();
    void exitStopsWhenTheTraceCannotBeWritten();
    void exitCreatesTheChannelsFolderAndStartDeletesALeftOverUpdate();
    void startRemovesOnlyItsOwnStaleCopies_data();
    void startRemovesOnlyItsOwnStaleCopies();
    void trayOptions_data();
    void trayOptions();
    void keys();
    void operatorBars();
};

// Columns in order are the argument list, the operator index the form ends on, the recipient
// field, the message field, and whether a send was launched. The last two are whether the window
// starts in the tray and the boxes shown.
void ProgramShellTest::commandLine_data() {
    QTest::addColumn<QStringList>("parameters");
    QTest::addColumn<int>("chosenOperator");
    QTest::addColumn<QString>("recipient");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<bool>("inTray");
    QTest::addColumn<QStringList>("messages");

    const QStringList none;
    // With no parameters nothing is filled in, nothing is sent and the window stays visible.
    QTest::newRow("no parameters") << QStringList{} << 0 << ""
                                   << "" << false << false << none;
    // msg.txt is written in the working folder by the test. Its two lines, one ending CR LF and
    // one LF, become "first line second line ", each line followed by one blank.
    QTest::newRow("-m with a message file")
        << QStringList{"-m", "0722123456", "msg.txt"} << 0 << "0722123456"
        << "first line second line " << true << false << none;
    QTest::newRow("-M behaves as -m")
        << QStringList{"-M", "0722123456", "msg.txt"} << 0 << "0722123456"
        << "first line second line " << true << false << none;
    // "Hello" is not a file, so it lands in the message field as text. No send starts and the
    // window goes to the tray.
    QTest::newRow("-m with a text") << QStringList{"-m", "0722123456", "Hello"} << 0 << "0722123456"
                                    << "Hello" << false << true << none;
    // -z picks operator 1 and fills the recipient but leaves the message field empty.
    QTest::newRow("-z with a text is ignored")
        << QStringList{"-z", "0788123456", "Hello"} << 1 << "0788123456"
        << "" << false << true << none;
    QTest::newRow("-m with a recipient only")
        << QStringList{"-m", "0722123456"} << 0 << "0722123456"
        << "" << false << true << none;
    QTest::newRow("-x selects nothing") << QStringList{"-x"} << 0 << ""
                                        << "" << false << true << none;
    // Both spellings of the help switch show the usage text as the only box.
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

    // The current folder is switched to a temporary one so that the relative name msg.txt is found
    // there. It is switched back right after the start, before the checks, so later slots see the
    // old folder.
    QTemporaryDir workFolder;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(workFolder.path());
    writeFile(QStringLiteral("msg.txt"), "first line\r\nsecond line\n");
    StartedProgram program(parameters);
    program.start();
    QDir::setCurrent(previous);

    CoreFixture& fixture = program.fixture;
    // The operator is compared as an int because the data column holds plain ints.
    QCOMPARE(static_cast<int>(fixture.form().selectedOperator()), chosenOperator);
    QCOMPARE(fixture.form().message(), message);
    QCOMPARE(fixture.funnel().LaunchedWithParameters(), sent);
    QCOMPARE(fixture.sentCommandLines().size(), sent ? 1 : 0);
    QCOMPARE(program.window.windowVisible, !inTray);
    QCOMPARE(program.window.trayIconVisible, inTray);
    QCOMPARE(fixture.prompt.messages, messages);
    // The recipient field is only compared for rows that did not launch a send.
    if (!sent) QCOMPARE(fixture.form().recipient(), recipient);
}

void ProgramShellTest::messageFileBesideTheProgram() {
    // The program is built before the file is written, and the file name is resolved through
    // ProgramFolder. The send below shows the file is found beside the program, with no
    // current-folder change.
    StartedProgram program({"-m", "0722123456", "beside.txt"});
    writeFile(ProgramFolder::file(QStringLiteral("beside.txt")), "from the program folder");
    program.start();
    // The sent command line quotes the message, with the blank that follows its only line inside
    // the quotes.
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
    // After the device send completes, no close is asked yet: the close waits its own delay on the
    // fake clock.
    program.fixture.clock.advance(ActiveSyncChannel::completionDelayMs);
    QCOMPARE(program.window.closeRequests, 0);
    // One millisecond short of the close delay still gives no close request. The final millisecond
    // then closes, emits exiting once, writes the closing trace line and leaves status 0.
    program.fixture.clock.advance(SendFunnel::commandLineCloseDelayMs - 1);
    QCOMPARE(program.window.closeRequests, 0);
    program.fixture.clock.advance(1);
    QVERIFY(program.window.closed);
    QCOMPARE(exiting.size(), 1);
    QVERIFY(program.fixture.core->trace.lines().contains("session terminated, over and out!"));
    QCOMPARE(program.shell().commandLineSend(), ProgramShell::CommandLineSend::Sent);
    QCOMPARE(program.shell().exitCode(), 0);
}

// "Confirmation on exit" is on by default: the close the command line asked for asks nothing
// all the same, since no one may be there to answer (a script, cron).
void ProgramShellTest::commandLineCloseAsksNothing() {
    // Passing true turns on the exit question. The queued "no" answer would keep the program open
    // if the question were ever asked.
    StartedProgram program({"-m", "0722123456", "note.txt"}, true);
    writeFile(ProgramFolder::file(QStringLiteral("note.txt")), "hi");
    program.fixture.prompt.answers = {false};
    QSignalSpy exiting(&program.shell(), &ProgramShell::exiting);
    program.start();
    // Changed after the start so that the check on the saved settings file proves the command-line
    // close still saved the settings.
    program.fixture.options().setValue("checkbox17", true); // changed in the run
    program.fixture.clock.advance(ActiveSyncChannel::completionDelayMs +
                                  SendFunnel::commandLineCloseDelayMs);
    // The empty question list, together with the close, shows the exit question was skipped rather
    // than answered.
    QVERIFY(program.fixture.prompt.questions.isEmpty());
    QVERIFY(program.window.closed);
    QCOMPARE(exiting.size(), 1);
    QVERIFY(program.shell().hasEnded());
    QCOMPARE(program.shell().exitCode(), 0);
    QVERIFY(IniDocument::load(SettingsStore::path()).readBool("Options", "checkbox17", false));
}

void ProgramShellTest::unreadableMessageFileIsReported() {
    // Both preconditions are checked first: the path must exist and still refuse to open.
    // Otherwise the case would not test an unreadable file at all.
    QVERIFY(QFileInfo(unreadableFile).isFile());
    QVERIFY(!QFile(unreadableFile).open(QIODevice::ReadOnly));
    StartedProgram program({"-m", "0722123456", unreadableFile});
    program.start();
    QCOMPARE(program.fixture.prompt.errors.size(), 1);
    QVERIFY(program.fixture.prompt.errors.first().contains(unreadableFile));
    // The one error box names the path, and the device is never called.
    QVERIFY(program.fixture.deviceCalls().isEmpty());
}

// Relative file names are written beside the program with the given content. The absolute
// unreadable path is used as it is. The console column is the single line the console must
// receive; "%1" in it stands for the full path of the file.
void ProgramShellTest::failedCommandLineSendEndsItsClaim_data() {
    QTest::addColumn<QString>("recipient");
    QTest::addColumn<QString>("file"); // beside the program, or an absolute path
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("deviceMode");
    QTest::addColumn<bool>("stop");
    QTest::addColumn<QString>("console");

    const QByteArray hi = "hi";
    const QString notSent = QStringLiteral("corvex: the message was not sent");
    // "12" is refused as a phone number before any send starts.
    QTest::newRow("bad number") << "12"
                                << "note.txt" << hi << "connected" << false
                                << notSent + ": The phone number is incorrect";
    // An empty QByteArray writes a file with no bytes, so the message is empty.
    QTest::newRow("empty file") << "0722123456"
                                << "note.txt" << QByteArray() << "connected" << false
                                << notSent + ": Please write the message";
    // The refuse-init device mode makes the device step fail. The console line then carries the
    // full hint about serial ports.
    QTest::newRow("device failure") << "0722123456"
                                    << "note.txt" << hi << "refuse-init" << false
                                    << notSent + ": Not connected to ActiveSync...\nTo send "
                                                 "through a phone or modem on a serial port, set "
                                                 "its port in Settings > Network, \"WM corvex.exe "
                                                 "path or COM port\": the drop-down beside that "
                                                 "box lists the ports present.";
    // 170 characters, together with the warnsplit preset and the "no" queued for the split
    // question, refuse the split. The console line then ends with a bare ".".
    QTest::newRow("split refused")
        << "0722123456"
        << "note.txt" << QByteArray(170, 'a') << "connected" << false << notSent + ".";
    // The companion program runs on the device from the hand-over: it may send all the same.
    QTest::newRow("stopped after the hand-over")
        << "0722123456"
        << "note.txt" << hi << "connected" << true
        << "corvex: the message may have been sent: Stop was pressed after the message was "
           "handed over; it may have been sent";
    // No content is written here: the path is absolute, so the write step skips it.
    QTest::newRow("unreadable file")
        << "0722123456" << unreadableFile << QByteArray() << "connected" << false
        << notSent + ": Cannot open file \"" + unreadableFile + "\". Permission denied";
    // One byte over the limit, so the file is not read. The "%1" is filled in by the test with the
    // path beside the program.
    QTest::newRow("oversized file")
        << "0722123456"
        << "big.txt" << QByteArray(ProgramShell::maxMessageFileBytes + 1, 'a') << "connected"
        << false << notSent + ": The message file \"%1\" is larger than 64 KB, so it was not read.";
}

// Whatever ends a send the command line asked for, the console hears why, and once its box
// (if any) is answered the program ends without the exit question, with status 1 (3 when the
// message may have gone out).
void ProgramShellTest::failedCommandLineSendEndsItsClaim() {
    QFETCH(QString, recipient);
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QString, deviceMode);
    QFETCH(bool, stop);
    QFETCH(QString, console);

    StartedProgram program({"-m", recipient, file});
    // Only names that do not start with '/' are written, so the unreadable system file is never
    // touched.
    if (!file.startsWith(u'/')) writeFile(ProgramFolder::file(file), content);
    program.preset("warnsplit", true);
    program.preset("swiftlane", true);
    program.preset("checkbox12", true);       // the exit question is not asked
    program.fixture.prompt.answers = {false}; // to the split question
    program.fixture.setDeviceMode(deviceMode);
    QSignalSpy report(&program.shell(), &ProgramShell::consoleReport);
    QSignalSpy exiting(&program.shell(), &ProgramShell::exiting);
    program.start();
    // Stop is pressed only once the start has run and the program has not ended, which is after
    // the hand-over to the device.
    if (stop) {
        QVERIFY(!program.shell().hasEnded());
        program.fixture.funnel().Button12Click();
    }
    // QTRY_VERIFY polls while processing events, because some failures end the program only after
    // queued events run.
    QTRY_VERIFY(program.shell().hasEnded());
    QVERIFY(program.window.closed);
    QCOMPARE(exiting.size(), 1);
    QVERIFY(!program.fixture.funnel().LaunchedWithParameters());
    // The outcome is chosen from the expected text. Any console line saying "may have been sent"
    // expects MayHaveBeenSent and status 3. Every other row expects NotSent and status 1.
    const bool mayHaveGone = console.contains(QLatin1String("may have been sent"));
    QCOMPARE(program.shell().commandLineSend(), mayHaveGone
                                                    ? ProgramShell::CommandLineSend::MayHaveBeenSent
                                                    : ProgramShell::CommandLineSend::NotSent);
    QCOMPARE(report.size(), 1);
    // Only the oversized row has "%1". It is filled with ProgramFolder::file(file), the same path
    // the shell reports.
    if (console.contains(QLatin1String("%1"))) console = console.arg(ProgramFolder::file(file));
    QCOMPARE(report.first().first().toString(), console);
    QVERIFY(!program.fixture.prompt.questions.contains("Are you sure you want to exit Corvex?"));
    // The settings file must still be written even though the send failed.
    QVERIFY(QFile::exists(SettingsStore::path()));
    QCOMPARE(program.shell().exitCode(), mayHaveGone ? 3 : 1);
    // Nothing more of the send runs afterwards.
    program.fixture.clock.advance(ActiveSyncChannel::completionDelayMs +
                                  SendFunnel::commandLineCloseDelayMs + 120000);
    QCOMPARE(exiting.size(), 1);
}

void ProgramShellTest::messageFileSizeLimit_data() {
    QTest::addColumn<qint64>("size");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("error");
    // A file of exactly maxMessageFileBytes is read. One byte more is refused with the message in
    // the language chosen by radiogroup1, where 0 and 1 give the two texts shown.
    QTest::newRow("at the limit") << ProgramShell::maxMessageFileBytes << 0 << QString();
    QTest::newRow("over the limit")
        << ProgramShell::maxMessageFileBytes + 1 << 0
        << "The message file \"%1\" is larger than 64 KB, so it was not read.";
    QTest::newRow("over the limit, in Romanian")
        << ProgramShell::maxMessageFileBytes + 1 << 1
        << "Fisierul cu mesajul \"%1\" are mai mult de 64 KB, deci nu a fost citit.";
}

// The scheduler reads its message files the same way.
void ProgramShellTest::messageFileSizeLimit() {
    QFETCH(qint64, size);
    QFETCH(int, language);
    QFETCH(QString, error);
    StartedProgram program({});
    program.start();
    // The language is set after the start, so the error text follows the option at the time of the
    // call.
    program.fixture.options().setValue("radiogroup1", language);
    const QString path = ProgramFolder::file(QStringLiteral("file.txt"));
    writeFile(path, QByteArray(size, 'x'));
    program.fixture.form().setMessage(QStringLiteral("kept "));
    // The return value is true exactly when no error is expected.
    QCOMPARE(program.shell().AppendFileToMessage(path), error.isEmpty());
    if (error.isEmpty()) {
        // "kept " is 5 characters, the file adds size characters, and its single line gets one
        // trailing blank. At the limit that is maxMessageFileBytes + 6.
        QCOMPARE(program.fixture.form().message().size(), size + 6);
        QVERIFY(program.fixture.prompt.errors.isEmpty());
    } else {
        // On refusal the existing text is left as it was and one error box names the path.
        QCOMPARE(program.fixture.form().message(), QStringLiteral("kept "));
        QCOMPARE(program.fixture.prompt.errors, QStringList{error.arg(path)});
    }
}

void ProgramShellTest::messageFileLinesJoin_data() {
    QTest::addColumn<QByteArray>("content");
    // Every row must give the same text, whatever the bytes, line ends or trailing newline.
    QTest::newRow("LF") << QByteArray("\xc5\xa2"
                                      "ar\xc4\x83\nnou\xc4\x83\n");
    QTest::newRow("CR LF") << QByteArray("\xc5\xa2"
                                         "ar\xc4\x83\r\nnou\xc4\x83");
    QTest::newRow("CR only") << QByteArray("\xc5\xa2"
                                           "ar\xc4\x83\rnou\xc4\x83\r");
    QTest::newRow("Windows-1250") << QByteArray("\xde"
                                                "ar\xe3\r\nnou\xe3\r\n");
    // The length 20 is given explicitly because the data holds zero bytes, and a C string would
    // stop at the first one.
    QTest::newRow("UTF-16 with its mark") << QByteArray("\xff\xfe\x62\x01"
                                                        "a\0r\0\x03\x01\n\0n\0o\0u\0\x03\x01",
                                                        20);
}

// Each line of the file and one blank, whatever ends its lines and however it is encoded.
void ProgramShellTest::messageFileLinesJoin() {
    QFETCH(QByteArray, content);
    StartedProgram program({});
    program.start();
    const QString path = ProgramFolder::file(QStringLiteral("lines.txt"));
    writeFile(path, content);
    QVERIFY(program.shell().AppendFileToMessage(path));
    // Two lines give two words, each followed by one blank, with nothing added for a trailing line
    // end.
    QCOMPARE(program.fixture.form().message(), QStringLiteral("Ţară nouă "));
}

void ProgramShellTest::sendAndClose_data() {
    QTest::addColumn<bool>("sendAndClose");
    QTest::addColumn<bool>("checkbox29");
    QTest::addColumn<bool>("closes");
    // The form's send-and-close box closes the program only when checkbox29 is off. Any run that
    // stays open has its send controls enabled again.
    QTest::newRow("send and close") << true << false << true;
    QTest::newRow("send and close held back by its hidden switch") << true << true << false;
    QTest::newRow("not ticked") << false << false << false;
}

void ProgramShellTest::sendAndClose() {
    QFETCH(bool, sendAndClose);
    QFETCH(bool, checkbox29);
    QFETCH(bool, closes);
    StartedProgram program({});
    program.preset("checkbox29", checkbox29);
    QSignalSpy exiting(&program.shell(), &ProgramShell::exiting);
    program.start();
    program.fixture.form().setSendAndClose(sendAndClose);
    program.fixture.form().setRecipient(QStringLiteral("0722123456"));
    program.fixture.form().setMessage(QStringLiteral("bye"));
    program.fixture.funnel().Button1Click();
    // One millisecond before completion nothing has closed. At completion the close comes with no
    // further delay, unlike the command-line send.
    program.fixture.clock.advance(ActiveSyncChannel::completionDelayMs - 1);
    QCOMPARE(program.window.closeRequests, 0);
    program.fixture.clock.advance(1); // closes at the completion, with no wait
    QCOMPARE(program.fixture.sentCommandLines(), QStringList{"0722123456 \"bye\""});
    QCOMPARE(program.window.closed, closes);
    QCOMPARE(exiting.size(), closes ? 1 : 0);
    // The exit code is 0 whether or not the program closed.
    QCOMPARE(program.shell().exitCode(), 0);
    if (!closes) QVERIFY(program.fixture.form().sendControlsEnabled());
}

// Exit while gsmsendsms waits for a modem that does not answer: the tool is ended, nothing
// about the send is said afterwards, and the settings are written.
void ProgramShellTest::exitDuringADeviceWait() {
    // The simulated modem stays silent after the submit, so the tool waits until its timeout.
    // isReady fails when the modem cannot be set up, and errorString says why.
    SimulatedModem modem(SimulatedModem::Mode::SilentOnSubmit);
    QVERIFY2(modem.isReady(), qPrintable(modem.errorString()));
    StartedProgram program({});
    // The activesyncloc option points the send at the simulated modem's device instead of the
    // default route.
    program.preset("activesyncloc", modem.devicePath());
    program.fixture.core->device.serial().setEnvironment(SimulatedModem::preloadEnvironment());
    program.start();
    program.fixture.form().setRecipient(QStringLiteral("0722999888"));
    program.fixture.form().setMessage(QStringLiteral("never"));
    program.fixture.funnel().Button1Click();
    // Both waits allow 20 s. The tool must be running as a child of this process, and the modem
    // must have seen the submit command before the exit is pressed mid-send.
    QVERIFY(QTest::qWaitFor([] { return !runningChildren("gsmsendsms").isEmpty(); }, 20000));
    QVERIFY(QTest::qWaitFor([&modem] { return modem.dialogue().contains("CMGS"); }, 20000));
    // Kept so that the status line can be shown to be unchanged by anything the ended tool reports
    // later.
    const QString statusBefore = program.fixture.core->status.currentText();
    program.fixture.options().setValue("checkbox17", true); // changed in the run

    program.shell().Button2Click();
    QVERIFY(program.window.closed);
    QVERIFY(QTest::qWaitFor([] { return runningChildren("gsmsendsms").isEmpty(); }, 20000));
    // The fake clock is moved well past the tool's own timeout so that any timer left from the
    // send would fire now.
    program.fixture.clock.advance(SerialChannel::toolTimeoutMs + 60000);
    // Any late word of the ended tool: the last that could come is a failure told once
    // ModemManager has said whether it holds the port.
    QVERIFY(waitOutAModemManagerQuestion());
    // No box of any kind, no change to the status line and no record on the modem: the send left
    // no trace after the exit.
    QVERIFY(program.fixture.prompt.everything().isEmpty());
    QCOMPARE(program.fixture.core->status.currentText(), statusBefore);
    QVERIFY(modem.records().isEmpty());
    QVERIFY(IniDocument::load(SettingsStore::path()).readBool("Options", "checkbox17", false));
}

// A logout or kill: the exit sequence runs without its question and writes what it writes.
void ProgramShellTest::sessionEndSkipsTheQuestionAndWrites() {
    // The exit question and trayclose are both on. Ending the session must bypass both: it closes
    // instead of hiding, and asks nothing.
    StartedProgram program({}, true);
    // The "bug" preset is what makes the exit write dev.txt, as the file check below shows.
    program.preset("bug", true);
    program.preset("trayclose", true);
    QSignalSpy exiting(&program.shell(), &ProgramShell::exiting);
    program.start();
    program.fixture.options().setValue("checkbox17", true); // changed in the run
    program.shell().endSession();
    QVERIFY(program.window.closed);
    QCOMPARE(exiting.size(), 1);
    QVERIFY(program.fixture.prompt.questions.isEmpty());
    QVERIFY(IniDocument::load(SettingsStore::path()).readBool("Options", "checkbox17", false));
    QVERIFY(QFile::exists(ProgramFolder::file(QStringLiteral("dev.txt"))));
    QCOMPARE(program.shell().exitCode(), 0);
}

// dev.txt cannot be written: no box, the console hears of it, and the program ends all the
// same with a status that says so.
void ProgramShellTest::sessionEndGoesOnPastAWriteThatFails() {
    StartedProgram program({}, true);
    program.preset("bug", true);
    // A folder at the dev.txt path makes the trace write fail, since a folder cannot be opened as
    // a file.
    QDir().mkpath(ProgramFolder::file(QStringLiteral("dev.txt"))); // a folder is no file
    QSignalSpy exiting(&program.shell(), &ProgramShell::exiting);
    QSignalSpy report(&program.shell(), &ProgramShell::consoleReport);
    program.start();
    program.fixture.options().setValue("checkbox17", true);
    program.shell().endSession();
    QVERIFY(program.window.closed);
    QCOMPARE(exiting.size(), 1);
    QVERIFY(program.fixture.prompt.everything().isEmpty());
    // The failure goes to the console once, with no box. The settings are still saved and the
    // status is 1.
    QCOMPARE(report.size(), 1);
    QCOMPARE(report.first().first().toString(),
             "corvex: Unable to write to " + ProgramFolder::file("dev.txt"));
    QVERIFY(IniDocument::load(SettingsStore::path()).readBool("Options", "checkbox17", false));
    QCOMPARE(program.shell().exitCode(), 1);
}

// A session that ends during a start-up box, before the channel lists were read, leaves the
// files as they were instead of writing empty lists over them.
void ProgramShellTest::sessionEndBeforeTheFirstShowWritesNoFiles() {
    // Nothing is started. The presets are stored by hand so that only the creation step runs
    // before the session ends.
    StartedProgram program({}, true);
    program.fixture.presetOptions(program.presets);
    // A snapshot of the settings file as the presets left it. The later open must succeed, so
    // storing the presets must have written the file.
    const QByteArray before = [] {
        QFile file(SettingsStore::path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    program.shell().FormCreate();
    program.shell().endSession();
    QVERIFY(program.shell().hasEnded());
    QFile after(SettingsStore::path());
    QVERIFY(after.open(QIODevice::ReadOnly));
    // The settings file is byte for byte unchanged and no channel list file was created, although
    // the session ended with status 0.
    QCOMPARE(after.readAll(), before);
    QVERIFY(!QFile::exists(ProgramFolder::file(QStringLiteral("channels/channels1.rtg"))));
    QCOMPARE(program.shell().exitCode(), 0);
}

void ProgramShellTest::exitAnsweredNoStays() {
    StartedProgram program({}, true);
    program.start();
    // Two "no" answers are queued, one for the Exit button and one for the later close box.
    program.fixture.prompt.answers = {false, false};
    program.shell().Button2Click();
    QVERIFY(!program.window.closed);
    QVERIFY(!program.shell().ExitRequested());
    // A later close box click asks again.
    QVERIFY(!program.window.requestClose());
    // Each refused attempt asked once, so the question is not remembered as already answered.
    QCOMPARE(program.fixture.prompt.questions.size(), 2);
}

void ProgramShellTest::closeBoxHidesToTrayWhenAsked() {
    StartedProgram program({}, true);
    program.preset("trayclose", true);
    program.start();
    // With trayclose on, the close box is refused and the window goes to the tray. Neither the
    // exit question nor the shutdown trace line appears, so this is a hide, not an exit.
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
    // Two full runs share one home folder, taken from CORVEX_HOME. ProgramFolder::reset is called
    // after setting it so that the new value is read.
    for (int run = 0; run < 2; ++run) {
        StartedProgram program({});
        qputenv("CORVEX_HOME", home.path().toLocal8Bit());
        ProgramFolder::reset();
        program.preset("bug", true);
        program.start();
        program.shell().Button2Click();
        QVERIFY(program.window.closed);
    }
    QFile dev(home.filePath(QStringLiteral("dev.txt")));
    QVERIFY(dev.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(dev.readAll()).split(u'\n');
    // Two start lines and two 52-dash separators show the second run appended to dev.txt instead
    // of replacing it.
    QCOMPARE(lines.count(QStringLiteral("Corvex 4.47 initializing...")), 2);
    QCOMPARE(lines.count(QString(52, u'-')), 2);
    const QStringList ending{"releasing used memory by Corvex",
                             "thank you for debugging help",
                             "please send dev.txt to support@corvex.ro",
                             "session terminated, over and out!",
                             QString(52, u'-'),
                             " ",
                             ""};
    // The tail of the file is the closing block. The last element is empty because the file ends
    // with a newline, which split turns into an empty string.
    QCOMPARE(lines.mid(lines.size() - ending.size()), ending);
}

void ProgramShellTest::exitStopsWhenTheTraceCannotBeWritten() {
    StartedProgram program({});
    program.preset("bug", true);
    // The same folder-in-the-way setup as for the session end. Here the exit is a plain Exit
    // click, which stops and shows a box instead.
    QDir().mkpath(ProgramFolder::file(QStringLiteral("dev.txt"))); // a folder is no file
    program.start();
    program.shell().Button2Click();
    // The window stays open, and the one error box names the path.
    QVERIFY(!program.window.closed);
    QCOMPARE(program.fixture.prompt.errors,
             QStringList{"Unable to write to " + ProgramFolder::file("dev.txt")});
}

void ProgramShellTest::exitCreatesTheChannelsFolderAndStartDeletesALeftOverUpdate() {
    StartedProgram program({});
    // A leftover update.sh is deleted by the start itself, before any exit.
    writeFile(ProgramFolder::file(QStringLiteral("update.sh")), "#!/bin/sh\n");
    program.start();
    QVERIFY(!QFile::exists(ProgramFolder::file(QStringLiteral("update.sh"))));
    // The channels folder does not exist after the start. The exit creates it.
    QVERIFY(!QFileInfo(ProgramFolder::file(QStringLiteral("channels"))).isDir());
    program.shell().Button2Click();
    QVERIFY(QFileInfo(ProgramFolder::file(QStringLiteral("channels"))).isDir());
    // Without the "bug" preset the exit writes no dev.txt.
    QVERIFY(!QFile::exists(ProgramFolder::file(QStringLiteral("dev.txt"))));
}

void ProgramShellTest::startRemovesOnlyItsOwnStaleCopies_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("ageSeconds"); // below 0: written after the start
    QTest::addColumn<bool>("removed");
    // User files with similar suffixes, and a copy-style name in a folder the program does not
    // save into, are all kept although they are an hour old.
    for (const char* user :
         {"corvex.ini.backup", "log.txt.backup", "notes.txt.bak123", "Report.HTM.draft1",
          "exchange/rates.xml.backup", "corvex.ini.Ab3dE9", "channels/tvr1/16122026.xml.Pp09Oo",
          "channels/channels1.rtg.old123", "docs/.corvex-save-a.txt-Ab3dE9"})
        QTest::newRow(user) << QString::fromLatin1(user) << 3600 << false;
    // Hour-old files named ".corvex-save-<name>-<six characters>" in the root, exchange, channels
    // and a channel's own folder are removed.
    for (const char* copy :
         {".corvex-save-corvex.ini-Ab3dE9", ".corvex-save-log.txt-q7RtwZ",
          "exchange/.corvex-save-16122026.xml-zz91QQ", "channels/.corvex-save-channels2.rtg-k1L2m3",
          "channels/tvr1/.corvex-save-16122026.xml-Pp09Oo"})
        QTest::newRow(copy) << QString::fromLatin1(copy) << 3600 << true;
    // An age of -60 dates the file one minute after now, so it counts as written since the start
    // and is kept.
    QTest::newRow("a copy written since the start")
        << QStringLiteral(".corvex-save-corvex.ini-Zz9Yy8") << -60 << false;
}

// The start removes the copies a save cut short left behind, and nothing of the user's: only
// the program's own copy names, in the folders it saves into, written before it started.
void ProgramShellTest::startRemovesOnlyItsOwnStaleCopies() {
    QFETCH(QString, name);
    QFETCH(int, ageSeconds);
    QFETCH(bool, removed);
    StartedProgram program({});
    const QString path = ProgramFolder::file(name);
    // Creates any subfolder the name needs before the file is written.
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write("[Options]\n") > 0);
    QVERIFY(file.flush()); // before the time is set: a later write would set it anew
    // The modification time is moved back by ageSeconds. A negative age moves it forward.
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds),
                             QFileDevice::FileModificationTime));
    file.close();
    program.start();
    // The file must be gone exactly when removed is true.
    QCOMPARE(QFileInfo::exists(path), !removed);
}

void ProgramShellTest::trayOptions_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("trayIcon");
    // By default the window shows with no tray icon. showicon adds the icon. checkbox23 starts in
    // the tray with the window hidden.
    QTest::newRow("defaults") << "" << true << false;
    QTest::newRow("always show the icon") << "showicon" << true << true;
    QTest::newRow("start minimised") << "checkbox23" << false << true;
}

void ProgramShellTest::trayOptions() {
    QFETCH(QString, option);
    QFETCH(bool, visible);
    QFETCH(bool, trayIcon);
    StartedProgram program({});
    if (!option.isEmpty()) {
        // An unknown option name gives an empty optional, which fails the QVERIFY instead of
        // presetting nothing.
        const std::optional<OptionKey> key = OptionKey::find(option);
        QVERIFY(key);
        program.preset(*key, true);
    }
    program.start();
    QCOMPARE(program.window.windowVisible, visible);
    QCOMPARE(program.window.trayIconVisible, trayIcon);
    // OnMyMessage brings the window back and hides the tray icon in every row, including when
    // showicon is on.
    program.shell().OnMyMessage();
    QVERIFY(program.window.windowVisible);
    QVERIFY(!program.window.trayIconVisible); // hidden even when always shown
}

void ProgramShellTest::keys() {
    StartedProgram program({});
    program.start();
    // Escape hides the window only while escmin is on. With it off, the window stays visible.
    program.fixture.options().setValue("escmin", false);
    program.shell().escapePressed();
    QVERIFY(program.window.windowVisible);
    program.fixture.options().setValue("escmin", true);
    program.shell().escapePressed();
    QVERIFY(!program.window.windowVisible);
    // The window is shown again first, so the minimise checks below start from a visible window.
    program.shell().OnMyMessage();
    // Ctrl+A is passed to the window as one select-all request.
    program.shell().ctrlKeyPressed(Qt::Key_A);
    QCOMPARE(program.window.selectAllRequests, 1);
    // A minimise hides the window only while checkbox13 is on.
    program.fixture.options().setValue("checkbox13", false);
    program.shell().minimized();
    QVERIFY(program.window.windowVisible);
    program.fixture.options().setValue("checkbox13", true);
    program.shell().minimized();
    QVERIFY(!program.window.windowVisible);
}

void ProgramShellTest::operatorBars() {
    StartedProgram program({});
    program.start();
    // The bar colour follows the chosen operator: lime for 0 and red for 1. With onuactive on,
    // operator 0 shows skyblue instead.
    QCOMPARE(program.shell().operatorBarColour(), QStringLiteral("lime"));
    program.shell().selectOperator(1);
    QCOMPARE(program.shell().operatorBarColour(), QStringLiteral("red"));
    program.fixture.options().setValue("onuactive", true);
    program.shell().selectOperator(0);
    QCOMPARE(program.shell().operatorBarColour(), QStringLiteral("skyblue"));
}

// Runs every slot in declaration order under a QCoreApplication, with no GUI application object.
QTEST_GUILESS_MAIN(ProgramShellTest)
#include "tst_programshell.moc"
