// The send funnel end to end on the ActiveSync road (a stand-in device library) in fake time:
// checks, number rules, cuts, lists, failures and Stop.
#include "CoreFixture.h"
#include "SlowPrompt.h"
#include "scheduler/ScheduledTask.h"
#include "scheduler/Scheduler.h"
#include "scheduler/SchedulerFeature.h"

#include <QtTest>

namespace {

// The device-side program path used as the ActiveSync target in the due-task test. It is also the
// path named by the "could not be started" errors.
const QString device = QStringLiteral("\\Windows\\sms.exe");

// The one text expected for both kinds of connection failure and for an ActiveSync library that
// cannot be loaded, in English.
const QString notConnected = QStringLiteral(
    "Not connected to ActiveSync...\nTo send through a phone or modem on a serial port, set its "
    "port in Settings > Network, \"WM corvex.exe path or COM port\": the drop-down beside that "
    "box lists the ports present.");

QString commandLine(const QString& number, const QString& text) {
    return number + QStringLiteral(" \"") + text + u'"';
}

} // namespace

// Each test builds its own CoreFixture with a fake clock. Time moves only through clock.advance,
// so each part stays with the device until completionDelayMs has been advanced.
class SendFunnelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void numberRules_data();
    void numberRules();
    void emptyMessageIsRefusedInTheChosenLanguage_data();
    void emptyMessageIsRefusedInTheChosenLanguage();
    void cutAtTheSegmentSize_data();
    void cutAtTheSegmentSize();
    void declinedCutSendsNothingAndRestores();
    void listGivesEveryRecipientEveryPart();
    void threeRecipientsEndReady();
    void exemptRecipientsAreNotCut();
    void zappChecks_data();
    void zappChecks();
    void deviceFailureEndsThePressLikeStop_data();
    void deviceFailureEndsThePressLikeStop();
    void notConnectedPointsToThePortSetting_data();
    void notConnectedPointsToThePortSetting();
    void stopDuringTheWaitSendsNothingMore();
    void whatTheCommandLineIsTold_data();
    void whatTheCommandLineIsTold();
    void laterPartRefusedSaysWhichPartsWent_data();
    void laterPartRefusedSaysWhichPartsWent();
    void messageWithQuotesAndLineBreakTravelsWhole();
    void lineBreakCountsTwoForTheCut();
    void dueTaskWaitsUntilTheSendEnds_data();
    void dueTaskWaitsUntilTheSendEnds();
};

// An empty sentTo marks a refusal. Accepted forms are normalized to a leading 0 and nine digits:
// "+40722123456" and "40722123456" lose the country code, "722123456" gains a 0, and hyphens, dots
// and commas are dropped. Spaces between groups are refused.
void SendFunnelTest::numberRules_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("sentTo"); // empty: refused as incorrect

    QTest::newRow("international with plus") << "+40722123456"
                                             << "0722123456";
    QTest::newRow("country code without plus") << "40722123456"
                                               << "0722123456";
    QTest::newRow("hyphen groups") << "0722-123-456"
                                   << "0722123456";
    QTest::newRow("dots and commas") << "0722.123,456"
                                     << "0722123456";
    QTest::newRow("nine digits") << "722123456"
                                 << "0722123456";
    QTest::newRow("blank") << ""
                           << "";
    QTest::newRow("blanks between groups") << "0722 123 456"
                                           << "";
    QTest::newRow("letters") << "07221234ab"
                             << "";
    QTest::newRow("sign inside") << "0722*23456"
                                 << "";
    QTest::newRow("too short") << "07221234"
                               << "";
    QTest::newRow("ten digits without leading zero") << "7221234567"
                                                     << "";
}

// For an accepted number, the send is checked while in flight (Send disabled, Stop enabled) and
// then ended by advancing one completion delay. Only then are the restored-form checks valid.
void SendFunnelTest::numberRules() {
    QFETCH(QString, typed);
    QFETCH(QString, sentTo);
    CoreFixture fixture;
    fixture.form().setRecipient(typed);
    fixture.form().setMessage(QStringLiteral("Hello"));
    fixture.funnel().Button1Click();
    if (sentTo.isEmpty()) {
        QCOMPARE(fixture.prompt.errors, QStringList{"The phone number is incorrect"});
        QVERIFY(fixture.sentCommandLines().isEmpty());
    } else {
        QVERIFY2(fixture.prompt.errors.isEmpty(), qPrintable(fixture.prompt.errors.join(u'|')));
        QCOMPARE(fixture.sentCommandLines(), QStringList{commandLine(sentTo, "Hello")});
        QVERIFY(!fixture.form().sendControlsEnabled());
        QVERIFY(fixture.form().stopEnabled());
        // One completion delay is enough to finish a single-part send, which is what re-enables
        // Send below.
        fixture.clock.advance(ActiveSyncChannel::completionDelayMs);
    }
    // Either way the press ends with the box as the user typed it and Send available.
    QCOMPARE(fixture.form().recipient(), typed);
    QCOMPARE(fixture.form().message(), QStringLiteral("Hello"));
    QVERIFY(fixture.form().sendControlsEnabled());
    QVERIFY(!fixture.form().stopEnabled());
}

// 0 selects English, and any other value, even 5, selects Romanian.
void SendFunnelTest::emptyMessageIsRefusedInTheChosenLanguage_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("error");
    QTest::newRow("English") << 0 << "Please write the message";
    QTest::newRow("Romanian") << 1 << "Va rog scrieti mesajul";
    QTest::newRow("above one reads as Romanian") << 5 << "Va rog scrieti mesajul";
}

void SendFunnelTest::emptyMessageIsRefusedInTheChosenLanguage() {
    QFETCH(int, language);
    QFETCH(QString, error);
    CoreFixture fixture;
    fixture.options().setValue("radiogroup1", language);
    fixture.form().setRecipient(QStringLiteral("0722123456"));
    fixture.funnel().Button1Click();
    QCOMPARE(fixture.prompt.errors, QStringList{error});
    // The empty message is refused before the device is contacted at all, so no device call of any
    // kind is made.
    QVERIFY(fixture.deviceCalls().isEmpty());
}

// Each cut asks its own question when warnsplit is on: 321 characters give parts of 160, 160 and 1
// with two questions. With warnsplit off, 161 characters go as one part with no question.
void SendFunnelTest::cutAtTheSegmentSize_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("warn");
    QTest::addColumn<int>("questions");
    QTest::addColumn<QList<int>>("parts");

    QTest::newRow("160 goes whole") << 160 << true << 0 << QList<int>{160};
    QTest::newRow("161 asks, then 160 and 1") << 161 << true << 1 << QList<int>{160, 1};
    QTest::newRow("321 asks twice") << 321 << true << 2 << QList<int>{160, 160, 1};
    QTest::newRow("161 without the warning goes whole") << 161 << false << 0 << QList<int>{161};
}

// Letters cycle a to z, so every part's content differs. Cutting one character early or late
// changes the command lines compared below.
void SendFunnelTest::cutAtTheSegmentSize() {
    QFETCH(int, length);
    QFETCH(bool, warn);
    QFETCH(int, questions);
    QFETCH(QList<int>, parts);
    CoreFixture fixture;
    fixture.options().setValue("warnsplit", warn);
    QString text;
    for (int i = 0; i < length; ++i)
        text += QChar(u'a' + i % 26);
    fixture.form().setRecipient(QStringLiteral("0722123456"));
    fixture.form().setMessage(text);
    fixture.funnel().Button1Click();
    // Each part is handed over only after the previous one completes. The count grows by one per
    // completion delay, and Send stays disabled until the last part.
    for (int i = 0; i < parts.size(); ++i) {
        QCOMPARE(fixture.sentCommandLines().size(), i + 1);
        QVERIFY(!fixture.form().sendControlsEnabled());
        fixture.clock.advance(ActiveSyncChannel::completionDelayMs);
    }
    QStringList expected;
    int from = 0;
    // The expected parts are rebuilt by slicing in order. For 161 characters that gives mid(0,
    // 160) and then mid(160, 1).
    for (int size : parts) {
        expected.append(commandLine(QStringLiteral("0722123456"), text.mid(from, size)));
        from += size;
    }
    QCOMPARE(fixture.sentCommandLines(), expected);
    QCOMPARE(fixture.prompt.questions.size(), questions);
    if (questions > 0)
        QCOMPARE(fixture.prompt.questions.first(),
                 QStringLiteral("Your message is longer than 160 characters. Should I split to "
                                "more SMSs?"));
    QVERIFY(fixture.form().sendControlsEnabled());
    QCOMPARE(fixture.core->status.currentText(),
             QStringLiteral("Your message was confirmed, standing by..."));
}

// Declining the only split question ends the press before any device call. It leaves the recipient
// as typed, with its hyphens, and no split pending for the next press.
void SendFunnelTest::declinedCutSendsNothingAndRestores() {
    CoreFixture fixture;
    fixture.prompt.answers = {false};
    const QString text(200, u'x');
    fixture.form().setRecipient(QStringLiteral("0722-123-456"));
    fixture.form().setMessage(text);
    fixture.funnel().Button1Click();
    QVERIFY(fixture.deviceCalls().isEmpty());
    QCOMPARE(fixture.form().message(), text);
    QCOMPARE(fixture.form().recipient(), QStringLiteral("0722-123-456"));
    QVERIFY(!fixture.funnel().SplitPending());
    QVERIFY(fixture.form().sendControlsEnabled());
}

// 164 characters to two recipients give four parts, in recipient order: both parts to the first
// number, then both to the second. Hence four completion delays.
void SendFunnelTest::listGivesEveryRecipientEveryPart() {
    CoreFixture fixture;
    const QString text = QString(160, u'a') + QStringLiteral("tail");
    const QString typed = QStringLiteral("0722123456; 0733-123-456");
    fixture.form().setRecipient(typed);
    fixture.form().setMessage(text);
    fixture.funnel().Button1Click();
    QStringList statuses;
    // The connection is made after the click, so only statuses from the completions are collected.
    connect(&fixture.core->status, &StatusLine::changed,
            [&statuses](const QString& shown) { statuses.append(shown); });
    for (int i = 0; i < 4; ++i)
        fixture.clock.advance(ActiveSyncChannel::completionDelayMs);
    QCOMPARE(fixture.sentCommandLines(), (QStringList{commandLine("0722123456", QString(160, u'a')),
                                                      commandLine("0722123456", "tail"),
                                                      commandLine("0733123456", QString(160, u'a')),
                                                      commandLine("0733123456", "tail")}));
    // The status names the recipient without its leading zero, exactly as asserted here.
    QVERIFY(statuses.contains(QStringLiteral("Your message was sent to 722123456")));
    // One question for the cut: the later recipient reuses the answer.
    QCOMPARE(fixture.prompt.questions.size(), 1);
    QCOMPARE(fixture.form().recipient(), typed);
    QVERIFY(fixture.form().sendControlsEnabled());
    QVERIFY(!fixture.funnel().MultiSendPending());
}

// Three recipients are sent one after another. Send stays disabled between them, and the message
// is cleared only once the third part completes.
void SendFunnelTest::threeRecipientsEndReady() {
    CoreFixture fixture;
    fixture.options().setValue("checkbox17", true); // clear after sending
    fixture.form().setRecipient(QStringLiteral("0722000001; 0722000002; 0722000003"));
    fixture.form().setMessage(QStringLiteral("Hi"));
    fixture.funnel().Button1Click();
    for (int i = 0; i < 2; ++i) {
        fixture.clock.advance(ActiveSyncChannel::completionDelayMs);
        QVERIFY(!fixture.form().sendControlsEnabled());
    }
    fixture.clock.advance(ActiveSyncChannel::completionDelayMs);
    QCOMPARE(fixture.sentCommandLines(),
             (QStringList{commandLine("0722000001", "Hi"), commandLine("0722000002", "Hi"),
                          commandLine("0722000003", "Hi")}));
    QVERIFY(fixture.form().sendControlsEnabled());
    QVERIFY(!fixture.form().stopEnabled());
    QCOMPARE(fixture.form().message(), QString());
}

// With onuactive set, the 300-character text is sent as one part with no question. SendWhole is
// true only while that part is in flight.
void SendFunnelTest::exemptRecipientsAreNotCut() {
    CoreFixture fixture;
    fixture.options().setValue("onuactive", true);
    const QString text(300, u'z');
    fixture.form().setRecipient(QStringLiteral("0722123456"));
    fixture.form().setMessage(text);
    fixture.funnel().Button1Click();
    QVERIFY(fixture.prompt.questions.isEmpty());
    QVERIFY(fixture.funnel().SendWhole());
    QCOMPARE(fixture.sentCommandLines(), QStringList{commandLine("0722123456", text)});
    fixture.clock.advance(ActiveSyncChannel::completionDelayMs);
    QVERIFY(!fixture.funnel().SendWhole());
}

// Username and password are checked before the number. Only a 0788 number is accepted, alone or
// with the 40 country code, and its tail is the digits after 0788: "0788123456" and "40788123456"
// both give "123456". Lists and blanks are refused.
void SendFunnelTest::zappChecks_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("tail");

    QTest::newRow("no user") << ""
                             << "pw"
                             << "0788123456" << 5 << "Please input your username"
                             << "";
    QTest::newRow("no password") << "ion"
                                 << ""
                                 << "0788123456" << 5 << "Please input your password"
                                 << "";
    QTest::newRow("other prefix") << "ion"
                                  << "pw"
                                  << "0722123456" << 5 << "The phone number is incorrect"
                                  << "";
    QTest::newRow("list") << "ion"
                          << "pw"
                          << "0788123456; 0788654321" << 5 << "The phone number is incorrect"
                          << "";
    QTest::newRow("blank") << "ion"
                           << "pw"
                           << "" << 5 << "The phone number is incorrect"
                           << "";
    QTest::newRow("788 accepted") << "ion"
                                  << "pw"
                                  << "0788123456" << 5 << ""
                                  << "123456";
    QTest::newRow("788 with country code") << "ion"
                                           << "pw"
                                           << "40788123456" << 5 << ""
                                           << "123456";
}

void SendFunnelTest::zappChecks() {
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, typed);
    QFETCH(int, length);
    QFETCH(QString, error);
    QFETCH(QString, tail);
    CoreFixture fixture;
    auto& funnel = fixture.funnel();
    fixture.core->accounts.setZapp(user, password);
    fixture.form().setOperator(Operator::Zapp);
    fixture.form().setRecipient(typed);
    fixture.form().setMessage(QString(length, u'm'));
    // The spy is created before the click so that its first entry is the very first status shown
    // for this press.
    QSignalSpy shown(&fixture.core->status, &StatusLine::changed);
    funnel.Button1Click();
    if (!error.isEmpty()) {
        QCOMPARE(fixture.prompt.errors, QStringList{error});
        QCOMPARE(fixture.form().recipient(), typed);
        return;
    }
    // The tail is computed before the browser road is tried, so it can be checked even though that
    // road then fails.
    QCOMPARE(funnel.ZappNumberTail(), tail);
    QVERIFY(!shown.isEmpty());
    QCOMPARE(shown.first().first().toString(),
             QStringLiteral("Contacting the www.zapp.ro server..."));
    // This test program has no browser module beside it: the road cannot start, and the status
    // line does not go on telling of a server being contacted.
    QCOMPARE(fixture.prompt.errors.size(), 1);
    QVERIFY2(fixture.prompt.errors.first().startsWith(
                 QLatin1String("The embedded browser could not be started")),
             qPrintable(fixture.prompt.errors.first()));
    QCOMPARE(fixture.core->status.currentText(),
             QStringLiteral("Your message was not sent, standing by..."));
}

void SendFunnelTest::deviceFailureEndsThePressLikeStop_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("error");
    QTest::newRow("not connected") << "refuse-init" << notConnected;
    QTest::newRow("connection reports failure") << "fail-init-result" << notConnected;
    QTest::newRow("program not started")
        << "refuse-process"
        << "The program \\Windows\\sms.exe could not be started on the device.";
}

void SendFunnelTest::deviceFailureEndsThePressLikeStop() {
    QFETCH(QString, mode);
    QFETCH(QString, error);
    CoreFixture fixture;
    const QString text = QString(160, u'a') + QStringLiteral("b");
    fixture.form().setRecipient(QStringLiteral("0722000001; 0722000002"));
    fixture.form().setMessage(text);
    // The failing mode is set before the click, so the very first part fails. The whole press
    // ends, with neither the cut nor the second recipient left pending.
    fixture.setDeviceMode(mode);
    fixture.funnel().Button1Click();
    QCOMPARE(fixture.prompt.errors, QStringList{error});
    QCOMPARE(fixture.form().message(), text);
    QCOMPARE(fixture.form().recipient(), QStringLiteral("0722000001; 0722000002"));
    QVERIFY(!fixture.funnel().SplitPending());
    QVERIFY(!fixture.funnel().MultiSendPending());
    QVERIFY(fixture.form().sendControlsEnabled());

    // The next, unrelated send carries nothing of the failed one.
    fixture.setDeviceMode(QStringLiteral("connected"));
    fixture.form().setRecipient(QStringLiteral("0744000000"));
    fixture.form().setMessage(QStringLiteral("other"));
    fixture.funnel().Button1Click();
    // Sixty seconds is more than enough to complete the single unrelated part.
    fixture.clock.advance(60000);
    QCOMPARE(fixture.sentCommandLines().last(), commandLine("0744000000", "other"));
    // A refused process still leaves its command line in the record, while an init failure leaves
    // none. That is why the total is 2 for refuse-process and 1 otherwise.
    QCOMPARE(fixture.sentCommandLines().size(), mode == "refuse-process" ? 2 : 1);
}

void SendFunnelTest::notConnectedPointsToThePortSetting_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("error");
    QTest::newRow("English") << 0 << notConnected;
    // In the Romanian row, the first line stays in English and only the pointer to the port
    // setting is translated.
    QTest::newRow("Romanian")
        << 1
        << "Not connected to ActiveSync...\nPentru a trimite printr-un telefon sau modem pe un "
           "port serial, alegeti portul in Setari > Retea, \"WM corvex.exe path or COM port\": "
           "lista de langa acea caseta arata porturile prezente.";
}

// A fresh install has no device target, which means ActiveSync: the message says where a
// phone or modem's port is chosen.
void SendFunnelTest::notConnectedPointsToThePortSetting() {
    QFETCH(int, language);
    QFETCH(QString, error);
    CoreFixture fixture;
    // An empty target means ActiveSync. Naming a library that does not exist makes the connection
    // fail with the not-connected text.
    fixture.options().setValue("activesyncloc", QString());
    fixture.options().setValue("radiogroup1", language);
    fixture.core->device.activeSync().setLibraryName(QStringLiteral("no-such-librapi.so"));
    fixture.form().setRecipient(QStringLiteral("0722123456"));
    fixture.form().setMessage(QStringLiteral("hello"));
    fixture.funnel().Button1Click();
    QCOMPARE(fixture.prompt.errors, QStringList{error});
    QVERIFY(fixture.form().sendControlsEnabled());
}

void SendFunnelTest::stopDuringTheWaitSendsNothingMore() {
    CoreFixture fixture;
    const QString text = QString(160, u'a') + QStringLiteral("rest");
    fixture.form().setRecipient(QStringLiteral("0722000001; 0722000002"));
    fixture.form().setMessage(text);
    fixture.funnel().Button1Click();
    QVERIFY(fixture.form().stopEnabled());
    // Five seconds in, the first part is still with the device; whatTheCommandLineIsTold asserts
    // partWithPeer at this same moment.
    fixture.clock.advance(5000);
    fixture.funnel().Button12Click();
    // The long advance after Stop shows that neither the second part nor the second recipient goes
    // out later.
    fixture.clock.advance(60000);
    QCOMPARE(fixture.sentCommandLines().size(), 1);
    QCOMPARE(fixture.form().message(), text);
    QCOMPARE(fixture.form().recipient(), QStringLiteral("0722000001; 0722000002"));
    // The companion program was running on the device: the first part may have gone out.
    QCOMPARE(fixture.core->status.currentText(),
             QStringLiteral("Reseted; your message may have been sent, standing by..."));
    QVERIFY(fixture.form().sendControlsEnabled());
    QVERIFY(!fixture.form().stopEnabled());
}

// Whatever ends a command-line send, its outcome is what can be proved: a part handed to the
// device and then given up on, or a send ended after some parts went, may have been sent.
void SendFunnelTest::whatTheCommandLineIsTold_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("mode");
    // A value of -1 means nothing ends the send early and it runs to its own end.
    QTest::addColumn<int>("endAfterMs"); // Stop (or the program's end) after this long
    QTest::addColumn<bool>("programEnds");
    QTest::addColumn<SendOutcome>("outcome");
    const QString twoParts = QString(160, u'a') + QStringLiteral("b");
    QTest::newRow("sent") << "one"
                          << "connected" << -1 << false << SendOutcome::Sent;
    QTest::newRow("refused before the hand-over")
        << "one"
        << "refuse-init" << -1 << false << SendOutcome::NotSent;
    QTest::newRow("Stop while the device has the part")
        << "one"
        << "connected" << 5000 << false << SendOutcome::MayHaveBeenSent;
    QTest::newRow("program ends while the device has the part")
        << "one"
        << "connected" << 5000 << true << SendOutcome::MayHaveBeenSent;
    QTest::newRow("program ends while the second part is with the device")
        << twoParts << "connected" << 15000 << true << SendOutcome::MayHaveBeenSent;
}

void SendFunnelTest::whatTheCommandLineIsTold() {
    QFETCH(QString, text);
    QFETCH(QString, mode);
    QFETCH(int, endAfterMs);
    QFETCH(bool, programEnds);
    QFETCH(SendOutcome, outcome);
    CoreFixture fixture;
    // Two yes answers cover every split question, so splitting never stops a row.
    fixture.prompt.answers = {true, true};
    fixture.setDeviceMode(mode);
    fixture.form().setRecipient(QStringLiteral("0722000001"));
    fixture.form().setMessage(text);
    QSignalSpy ended(&fixture.funnel(), &SendFunnel::commandLineSendEnded);
    // Marking the funnel as started with parameters is what makes it emit commandLineSendEnded
    // with an outcome.
    fixture.funnel().setLaunchedWithParameters(true);
    fixture.funnel().Button1Click();
    if (endAfterMs >= 0) {
        fixture.clock.advance(endAfterMs);
        // The part is with the device at the moment of ending, which is why the outcome can only
        // be MayHaveBeenSent.
        QVERIFY(fixture.funnel().partWithPeer());
        if (programEnds)
            fixture.funnel().shutDown();
        else
            fixture.funnel().Button12Click();
    }
    fixture.clock.advance(60000);
    // Exactly one outcome is reported, whether the send ended by itself, by Stop or by shutDown.
    QCOMPARE(ended.size(), 1);
    QCOMPARE(ended.first().first().value<SendOutcome>(), outcome);
    QVERIFY(!fixture.funnel().partWithPeer());
}

void SendFunnelTest::laterPartRefusedSaysWhichPartsWent_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("error");
    const QString refused =
        QStringLiteral("The program \\Windows\\sms.exe could not be started on the device.");
    QTest::newRow("English") << 0
                             << refused + "\nThe first part of the message went out; part 2 "
                                          "and the rest were not sent.";
    QTest::newRow("Romanian") << 1
                              << QStringLiteral("Programul \\Windows\\sms.exe nu a putut fi "
                                                "pornit pe dispozitiv.\nPrima parte a mesajului a "
                                                "plecat; partea 2 si restul nu au fost trimise.");
}

void SendFunnelTest::laterPartRefusedSaysWhichPartsWent() {
    QFETCH(int, language);
    QFETCH(QString, error);
    CoreFixture fixture;
    fixture.options().setValue("radiogroup1", language);
    fixture.prompt.answers = {true, true};
    // 321 characters make three parts. The refusal is set after the click, so the first part goes
    // out, the second is refused, and the third is never tried.
    const QString text = QString(160, u'a') + QString(160, u'b') + QStringLiteral("c");
    fixture.form().setRecipient(QStringLiteral("0722000001"));
    fixture.form().setMessage(text);
    QSignalSpy ended(&fixture.funnel(), &SendFunnel::commandLineSendEnded);
    fixture.funnel().setLaunchedWithParameters(true);
    fixture.funnel().Button1Click();
    fixture.setDeviceMode(QStringLiteral("refuse-process"));
    fixture.clock.advance(60000);
    // The refused second part is still recorded, which is why the count is 2.
    QCOMPARE(fixture.sentCommandLines().size(), 2); // the second one refused
    QCOMPARE(fixture.prompt.errors, QStringList{error});
    QCOMPARE(fixture.form().message(), text); // the user decides what to send again
    QCOMPARE(ended.size(), 1);
    // A part had already gone out, so the outcome is MayHaveBeenSent rather than NotSent.
    QCOMPARE(ended.first().first().value<SendOutcome>(), SendOutcome::MayHaveBeenSent);
}

// Quotes and the line break reach the device unchanged and unescaped, as commandLine builds them.
void SendFunnelTest::messageWithQuotesAndLineBreakTravelsWhole() {
    CoreFixture fixture;
    const QString text = QStringLiteral("say \"hi\"\nbye");
    fixture.form().setRecipient(QStringLiteral("0722123456"));
    fixture.form().setMessage(text);
    fixture.funnel().Button1Click();
    QCOMPARE(fixture.sentCommandLines(), QStringList{commandLine("0722123456", text)});
}

void SendFunnelTest::lineBreakCountsTwoForTheCut() {
    CoreFixture fixture;
    // 158 letters and a line break count 160: no question. One letter more counts 161.
    const QString fits = QString(79, u'a') + u'\n' + QString(79, u'b');
    fixture.form().setRecipient(QStringLiteral("0722123456"));
    fixture.form().setMessage(fits);
    fixture.funnel().Button1Click();
    QVERIFY(fixture.prompt.questions.isEmpty());
    // The first send is completed before the second press so that the second one starts with Send
    // available.
    fixture.clock.advance(ActiveSyncChannel::completionDelayMs);

    // 159 letters, a break counted as two and one letter count as 162, so one question is asked.
    const QString tooLong = QString(159, u'a') + u'\n' + QStringLiteral("z");
    fixture.form().setMessage(tooLong);
    fixture.funnel().Button1Click();
    QCOMPARE(fixture.prompt.questions.size(), 1);
    // Both parts are recorded after a single completion delay because the second part needs one
    // more delay only to complete, not to be handed over.
    fixture.clock.advance(ActiveSyncChannel::completionDelayMs);
    // The break would straddle the cut: it goes with the second part.
    QCOMPARE(fixture.sentCommandLines().mid(1),
             (QStringList{commandLine("0722123456", QString(159, u'a')),
                          commandLine("0722123456", "\nz")}));
}

// The task falls due in two places: while the split question is open, or while the empty-message
// error is shown. An empty message sends nothing of the user's own.
void SendFunnelTest::dueTaskWaitsUntilTheSendEnds_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("userSends"); // what the user's own press sends

    const QString longText = QString(160, u'u') + QStringLiteral("tail");
    QTest::newRow("inside the split question")
        << longText
        << QStringList{commandLine("0722123456", QString(160, u'u')),
                       commandLine("0722123456", "tail")};
    QTest::newRow("inside the empty-message error") << QString() << QStringList{};
}

// The user takes two seconds over every question and message: long enough for a task to
// fall due while the send waits for an answer.
void SendFunnelTest::dueTaskWaitsUntilTheSendEnds() {
    QFETCH(QString, typed);
    QFETCH(QStringList, userSends);
    CoreFixture fixture;
    SlowPrompt user(fixture.clock);
    CorvexCore core(user, fixture.clock, {});
    core.device.activeSync().setLibraryName(QStringLiteral(CORVEX_TOOL_RAPI_STUB));
    core.options.setValue("activesyncloc", device);
    // Due one second ahead, shorter than the two seconds the prompt takes, so it falls due while
    // the press is still waiting for the user.
    const QDateTime due = fixture.clock.now().addSecs(1);
    core.scheduler->schedule().add(ScheduledTask{due, QStringLiteral("0733000111"), Operator::MyX,
                                                 QString(), QStringLiteral("task text")}
                                       .entry());
    core.options.setValue("checkbox11", true);

    core.form.setRecipient(QStringLiteral("0722123456"));
    core.form.setMessage(typed);
    core.funnel->Button1Click();
    // Right after the click, only the first part at most has gone out. The due task is still
    // pending, because it waits for the press to end.
    QCOMPARE(fixture.sentCommandLines(), userSends.mid(0, 1));
    QCOMPARE(core.scheduler->schedule().pendingEntries().size(), 1);
    // The advance lets the user's parts complete before the scheduler sends its task, which then
    // comes last in the record.
    fixture.clock.advance(60000);

    QCOMPARE(fixture.sentCommandLines(),
             userSends + QStringList{commandLine("0733000111", "task text")});
    // The task is sent through the form, so its number is left in the recipient box. The funnel
    // ends idle.
    QCOMPARE(core.form.recipient(), QStringLiteral("0733000111"));
    QVERIFY(core.funnel->idle());
}

QTEST_GUILESS_MAIN(SendFunnelTest)
#include "tst_sendfunnel.moc"
