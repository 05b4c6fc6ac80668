// The device road through a real gsmsendsms into a simulated GSM modem on a pseudo-terminal.
#include "BusWaits.h"
#include "CoreFixture.h"
#include "ProcessStatus.h"
#include "SimulatedModem.h"

#include <QtTest>
#include <unistd.h>

// Registers ModemRecord and Mode with Qt's meta-type system so they can serve as QTest data
// columns and be read back with QFETCH.
Q_DECLARE_METATYPE(ModemRecord)
Q_DECLARE_METATYPE(SimulatedModem::Mode)

namespace {

// The program's logic with the device target set to a simulated modem.
struct SerialFixture {
    // Both members are built before this body runs, so the option and the environment are set
    // before any send can start the tool.
    explicit SerialFixture(SimulatedModem::Mode mode = SimulatedModem::Mode::Accept)
        : modem(mode) {
        // Points the device target option at the simulated modem's pseudo-terminal, so every send
        // in this fixture reaches it instead of a real port.
        fixture.options().setValue("activesyncloc", modem.devicePath());
        // Gives the serial channel the simulated modem's process environment before the first
        // press, so the tool started by that press already runs with it.
        fixture.core->device.serial().setEnvironment(SimulatedModem::preloadEnvironment());
    }
    // Fills both boxes and then presses, as a user would. The send goes on after this returns, so
    // callers check the result with waitUntilReady or a polling check.
    void send(const QString& recipient, const QString& message) {
        fixture.form().setRecipient(recipient);
        fixture.form().setMessage(message);
        fixture.funnel().Button1Click();
    }
    // Waits for the press to end, by completion or by failure.
    bool waitUntilReady() {
        // qWaitFor spins the event loop until the send controls are enabled again or 60000 ms
        // pass. It returns false on timeout, which the callers turn into a failure through
        // QVERIFY.
        return QTest::qWaitFor([this] { return fixture.form().sendControlsEnabled(); }, 60000);
    }
    QString status() const { return fixture.core->status.currentText(); }

    // Declared before fixture, so it is built first and destroyed last. The program logic never
    // outlives the device it talks to.
    SimulatedModem modem;
    CoreFixture fixture;
};

// Builds the form in which the modem's log is compared, number then text.
ModemRecord record(const QString& number, const QString& text) {
    return {number, text};
}

// The gsmsendsms processes this test program has started and not yet reaped.
int runningTools() {
    // Counts only the children of this test process, so a tool left over from another process
    // cannot change the result.
    return runningChildren(QStringLiteral("gsmsendsms"), ::getpid());
}

// The tool has given the modem the message, or begun to.
bool submitted(const SimulatedModem& modem) {
    // AT+CMGS is the AT command that submits a message, so its presence in the dialogue shows the
    // tool has reached the modem.
    return modem.dialogue().contains(QLatin1String("AT+CMGS"));
}

} // namespace

class SerialRoadTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Fails the whole run at once, with the modem's own error text, if a simulated modem cannot be
    // set up here.
    void initTestCase() {
        SimulatedModem probe;
        QVERIFY2(probe.isReady(), qPrintable(probe.errorString()));
    }
    void whatTheModemReceives_data();
    void whatTheModemReceives();
    void cutMessageGoesOutInTwoRunsInOrder();
    void listGoesToEachRecipient();
    void modemErrorIsShownAndNothingCompletes();
    void missingToolIsReported();
    void stopEndsTheRunningTool();
    void silentModemIsGivenUpAfterNinetySeconds();
    void closingDuringTheRunReportsNothing();
    void longTextGoesOutAsOneConcatenatedSms_data();
    void longTextGoesOutAsOneConcatenatedSms();
    void textThePhoneCannotCarryIsAskedAbout_data();
    void textThePhoneCannotCarryIsAskedAbout();
    void whatWasTypedComesBack_data();
    void whatWasTypedComesBack();
    void declinedSecondCutSaysOnlyPartWasSent();
};

// Each row pairs what is typed with what the modem records. The +40 number arrives as 0722123456,
// and Romanian letters and typography are folded: Ş to S, € to EUR, brackets to parentheses.
// Latin-1 letters, quotes and a line break pass unchanged.
void SerialRoadTest::whatTheModemReceives_data() {
    QTest::addColumn<QString>("recipient");
    QTest::addColumn<QString>("message");
    QTest::addColumn<ModemRecord>("received");

    QTest::newRow("plain") << "0722123456"
                           << "Hello" << record("0722123456", "Hello");
    QTest::newRow("international number") << "+40722123456"
                                          << "Hi" << record("0722123456", "Hi");
    // Checks that a message whose text begins with a dash still reaches the modem unchanged.
    QTest::newRow("begins with a dash") << "0722123456"
                                        << "-hello" << record("0722123456", "-hello");
    QTest::newRow("Romanian diacritics")
        << "0722123456"
        << "Şcoală în Ţară ș ț" << record("0722123456", "Scoala in Tara s t");
    QTest::newRow("Latin-1 letters of the alphabet")
        << "0722123456"
        << "café £5 Müße ¿" << record("0722123456", "café £5 Müße ¿");
    QTest::newRow("typography and signs")
        << "0722123456"
        << "„Da” – 10 € [ok]" << record("0722123456", "\"Da\" - 10 EUR (ok)");
    QTest::newRow("quotes and a line break")
        << "0722123456"
        << "say \"hi\"\nbye" << record("0722123456", "say \"hi\"\nbye");
}

void SerialRoadTest::whatTheModemReceives() {
    QFETCH(QString, recipient);
    QFETCH(QString, message);
    QFETCH(ModemRecord, received);
    SerialFixture serial;
    serial.send(recipient, message);
    // Checked right after the press: the tool is still running, so sending is locked and only Stop
    // is offered.
    QVERIFY(!serial.fixture.form().sendControlsEnabled());
    QVERIFY(serial.fixture.form().stopEnabled());
    QVERIFY(serial.waitUntilReady());
    // The joined error texts are printed if any dialog was shown.
    QVERIFY2(serial.fixture.prompt.errors.isEmpty(),
             qPrintable(serial.fixture.prompt.errors.join(u'\n')));
    // Exactly one message was recorded, so nothing was sent twice.
    QCOMPARE(serial.modem.records(), QList<ModemRecord>{received});
    QCOMPARE(serial.status(), QStringLiteral("Your message was confirmed, standing by..."));
    // The recipient stays in its box after a confirmed send.
    QCOMPARE(serial.fixture.form().recipient(), recipient);
    QVERIFY(!serial.fixture.form().stopEnabled());
}

void SerialRoadTest::cutMessageGoesOutInTwoRunsInOrder() {
    SerialFixture serial;
    // With "end" added the text has 163 characters. It is cut into the first 160 and the last 3,
    // and each part goes out in its own run.
    const QString first(160, u'a');
    serial.send(QStringLiteral("0722123456"), first + QStringLiteral("end"));
    QVERIFY(serial.waitUntilReady());
    QCOMPARE(serial.modem.records(),
             (QList<ModemRecord>{record("0722123456", first), record("0722123456", "end")}));
    // The cut is asked about once, and both parts still reach the modem in the order typed.
    QCOMPARE(serial.fixture.prompt.questions.size(), 1);
}

void SerialRoadTest::listGoesToEachRecipient() {
    SerialFixture serial;
    // The "; " separated list gives one record per number, in the order typed. The recipient box
    // keeps the whole list.
    serial.send(QStringLiteral("0722123456; 0733654321"), QStringLiteral("Party at 8"));
    QVERIFY(serial.waitUntilReady());
    QCOMPARE(serial.modem.records(), (QList<ModemRecord>{record("0722123456", "Party at 8"),
                                                         record("0733654321", "Party at 8")}));
    QCOMPARE(serial.fixture.form().recipient(), QStringLiteral("0722123456; 0733654321"));
}

void SerialRoadTest::modemErrorIsShownAndNothingCompletes() {
    // In Error mode the modem refuses the submit. The 162-character text would be cut, but the
    // refused first part stops the rest.
    SerialFixture serial(SimulatedModem::Mode::Error);
    const QString text = QString(160, u'x') + QStringLiteral("yz");
    serial.send(QStringLiteral("0722-123-456"), text);
    QVERIFY(serial.waitUntilReady());
    QCOMPARE(serial.fixture.prompt.errors.size(), 1);
    // Only the modem's own error report is matched, not the whole dialog text.
    QVERIFY2(serial.fixture.prompt.errors.first().contains(
                 QStringLiteral("ME/TA error 'unknown error' (code 500)")),
             qPrintable(serial.fixture.prompt.errors.first()));
    // Message and recipient are put back as typed, dashes included, and no second part waits to be
    // sent.
    QVERIFY(serial.modem.records().isEmpty());
    QCOMPARE(serial.fixture.form().message(), text);
    QCOMPARE(serial.fixture.form().recipient(), QStringLiteral("0722-123-456"));
    QVERIFY(!serial.fixture.funnel().SplitPending());
    QCOMPARE(serial.status(), QStringLiteral("Your message was not sent, standing by..."));
}

void SerialRoadTest::missingToolIsReported() {
    SerialFixture serial;
    // Swaps in a tool name that does not exist, so starting the process fails. The error names the
    // missing tool and its package.
    serial.fixture.core->device.serial().setTool(QStringLiteral("gsmsendsms-not-here"));
    serial.send(QStringLiteral("0722123456"), QStringLiteral("Hello"));
    // Reported once the program has asked, without waiting, whether ModemManager holds the port.
    QTRY_COMPARE(serial.fixture.prompt.errors,
                 QStringList{"gsmsendsms-not-here is not installed (Debian package gsm-utils)."});
    // The controls come back without the test having to wait for a run to end.
    QVERIFY(serial.fixture.form().sendControlsEnabled());
}

void SerialRoadTest::stopEndsTheRunningTool() {
    // SilentOnSubmit keeps the modem quiet after the submit, so the tool is still running when
    // Stop is pressed.
    SerialFixture serial(SimulatedModem::Mode::SilentOnSubmit);
    serial.send(QStringLiteral("0722123456"), QStringLiteral("never"));
    QVERIFY(serial.fixture.form().stopEnabled());
    QTRY_VERIFY(submitted(serial.modem)); // the tool is talking to the modem
    // Exactly one tool process runs during the send.
    QCOMPARE(runningTools(), 1);
    QVERIFY(serial.fixture.funnel().partWithPeer());
    // The tool must be ended by the time this press returns, since the count below is read with no
    // wait.
    serial.fixture.funnel().Button12Click();
    QCOMPARE(runningTools(), 0);
    QVERIFY(serial.fixture.form().sendControlsEnabled());
    // The tool was talking to the phone: the message may have reached it.
    QCOMPARE(serial.status(),
             QStringLiteral("Reseted; your message may have been sent, standing by..."));
    QCOMPARE(serial.fixture.form().message(), QStringLiteral("never"));
    // Runs the fake clock past the whole tool timeout: a timer left over from the stopped send
    // would show up here as an error.
    serial.fixture.clock.advance(SerialChannel::toolTimeoutMs);
    QVERIFY(serial.fixture.prompt.errors.isEmpty());
}

// A modem that took the message and went quiet may still send it: the send is given up
// without a claim that nothing went out, and the text waits in the box for the user.
void SerialRoadTest::silentModemIsGivenUpAfterNinetySeconds() {
    SerialFixture serial(SimulatedModem::Mode::SilentOnSubmit);
    // Makes the funnel report the end of the send through commandLineSendEnded, which the spy
    // records.
    serial.fixture.funnel().setLaunchedWithParameters(true);
    QSignalSpy ended(&serial.fixture.funnel(), &SendFunnel::commandLineSendEnded);
    serial.send(QStringLiteral("0722123456"), QStringLiteral("never"));
    // Boundary check: at one millisecond short of toolTimeoutMs nothing is reported, and the
    // single extra millisecond brings exactly one error.
    serial.fixture.clock.advance(SerialChannel::toolTimeoutMs - 1);
    QVERIFY(serial.fixture.prompt.errors.isEmpty());
    serial.fixture.clock.advance(1);
    QCOMPARE(serial.fixture.prompt.errors.size(), 1);
    QVERIFY2(serial.fixture.prompt.errors.first().startsWith(
                 QStringLiteral("The phone did not confirm the message within 90 seconds; it "
                                "may have been sent.")),
             qPrintable(serial.fixture.prompt.errors.first()));
    QCOMPARE(serial.status(), QStringLiteral("Your message may have been sent, standing by..."));
    QCOMPARE(serial.fixture.form().message(), QStringLiteral("never"));
    QVERIFY(serial.fixture.form().sendControlsEnabled());
    // On timeout the tool process is ended, not left running.
    QCOMPARE(runningTools(), 0);
    QCOMPARE(ended.size(), 1);
    // The single end signal carries MayHaveBeenSent, not a plain failure.
    QCOMPARE(ended.first().first().value<SendOutcome>(), SendOutcome::MayHaveBeenSent);
}

void SerialRoadTest::closingDuringTheRunReportsNothing() {
    SerialFixture serial;
    serial.send(QStringLiteral("0722123456"), QStringLiteral("late"));
    // Shuts down straight after the press, while the tool's run is still open.
    serial.fixture.funnel().shutDown();
    // The tool is ended with the close: what could still come of it is a failure told once
    // ModemManager has said whether it holds the port.
    QCOMPARE(runningTools(), 0);
    QVERIFY(waitOutAModemManagerQuestion());
    QVERIFY(serial.fixture.prompt.errors.isEmpty());
    // The status keeps the text from the press, since no end of the run is written after the
    // shutdown.
    QCOMPARE(serial.status(), QStringLiteral("Sending message..."));
}

void SerialRoadTest::longTextGoesOutAsOneConcatenatedSms_data() {
    QTest::addColumn<bool>("warn");
    QTest::addColumn<bool>("exemptRecipient");
    // The two rows cover both ways of skipping the cut question: warnings off, or warnings on with
    // the recipient exempt.
    QTest::newRow("warning off") << false << false;
    QTest::newRow("recipient exempt from the cut") << true << true;
}

void SerialRoadTest::longTextGoesOutAsOneConcatenatedSms() {
    QFETCH(bool, warn);
    QFETCH(bool, exemptRecipient);
    SerialFixture serial;
    serial.fixture.options().setValue("warnsplit", warn);
    serial.fixture.options().setValue("onuactive", exemptRecipient);
    QString text;
    // i % 26 cycles 'a' to 'z', so the 400 characters are the alphabet over and over, with index
    // 26 back at 'a'.
    for (int i = 0; i < 400; ++i)
        text += QChar(u'a' + i % 26);
    // Two messages: each reaches the phone whole, never joined with the other.
    serial.send(QStringLiteral("0722123456"), text);
    QVERIFY(serial.waitUntilReady());
    serial.send(QStringLiteral("0722123456"), text.left(170));
    QVERIFY(serial.waitUntilReady());

    QVERIFY2(serial.fixture.prompt.errors.isEmpty(),
             qPrintable(serial.fixture.prompt.errors.join(u'\n')));
    // No question is asked in either row.
    QVERIFY(serial.fixture.prompt.questions.isEmpty());
    // Each text arrives as one record: 400 and 170 characters, each whole and kept apart.
    QCOMPARE(serial.modem.records(), (QList<ModemRecord>{record("0722123456", text),
                                                         record("0722123456", text.left(170))}));
}

void SerialRoadTest::textThePhoneCannotCarryIsAskedAbout_data() {
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QList<ModemRecord>>("received");
    // Each Cyrillic letter and the emoji become one ?, and ș becomes s.
    QTest::newRow("Yes sends the folded text")
        << true << QList<ModemRecord>{record("0722123456", "?????? ? si")};
    QTest::newRow("No sends nothing") << false << QList<ModemRecord>{};
}

void SerialRoadTest::textThePhoneCannotCarryIsAskedAbout() {
    QFETCH(bool, answer);
    QFETCH(QList<ModemRecord>, received);
    SerialFixture serial;
    // The queued answer to the single question about characters the phone cannot carry.
    serial.fixture.prompt.answers = {answer};
    const QString typed = QStringLiteral("Привет 😀 și");
    serial.send(QStringLiteral("0722123456"), typed);
    QVERIFY(serial.waitUntilReady());

    QCOMPARE(serial.fixture.prompt.questions.size(), 1);
    // The question quotes the characters that cannot be carried, run together without the spaces
    // between them.
    QVERIFY2(serial.fixture.prompt.questions.first().contains(QStringLiteral("Привет😀")),
             qPrintable(serial.fixture.prompt.questions.first()));
    QCOMPARE(serial.modem.records(), received);
    // On No, the text goes back into the box exactly as typed.
    if (!answer) QCOMPARE(serial.fixture.form().message(), typed);
}

void SerialRoadTest::whatWasTypedComesBack_data() {
    QTest::addColumn<SimulatedModem::Mode>("mode");
    QTest::newRow("Stop") << SimulatedModem::Mode::SilentOnSubmit;
    QTest::newRow("refused by the modem") << SimulatedModem::Mode::Error;
}

void SerialRoadTest::whatWasTypedComesBack() {
    QFETCH(SimulatedModem::Mode, mode);
    SerialFixture serial(mode);
    // 150 x's plus the suffix pass 160 characters, so a cut is asked about as well as the smiley.
    const QString typed = QString(150, u'x') + QStringLiteral(" „Şcoală” [ţară] € ☺ end");
    serial.send(QStringLiteral("0722123456"), typed);
    QCOMPARE(serial.fixture.prompt.questions.size(), 2); // the smiley, then the cut
    // While the first part is sent, the box holds at most the 160 characters being sent.
    QVERIFY(serial.fixture.form().message().size() <= 160);
    if (mode == SimulatedModem::Mode::SilentOnSubmit) {
        QTRY_VERIFY(submitted(serial.modem));
        serial.fixture.funnel().Button12Click();
    }
    QVERIFY(serial.waitUntilReady());
    // Whether stopped or refused, the whole text comes back unfolded, not the part that was being
    // sent.
    QCOMPARE(serial.fixture.form().message(), typed);
    QVERIFY(serial.modem.records().isEmpty());
}

void SerialRoadTest::declinedSecondCutSaysOnlyPartWasSent() {
    SerialFixture serial;
    // Yes to the first question and No to the second.
    serial.fixture.prompt.answers = {true, false};
    // 330 characters: the first 160 go out, and the question asked before the next cut is
    // declined.
    serial.send(QStringLiteral("0722123456"), QString(330, u'p'));
    // The second question comes only after the first part's run has ended, hence the longer wait.
    QTRY_COMPARE_WITH_TIMEOUT(serial.fixture.prompt.questions.size(), 2, 30000);
    QVERIFY(serial.waitUntilReady());
    QCOMPARE(serial.modem.records(), QList<ModemRecord>{record("0722123456", QString(160, u'p'))});
    QCOMPARE(serial.status(), QStringLiteral("Only part of your message was sent, standing by..."));
}

// Runs the tests with a QCoreApplication, without GUI application objects.
QTEST_GUILESS_MAIN(SerialRoadTest)
#include "tst_serialroad.moc"
