// The ModemManager road: the program's logic sends through a small ModemManager on a private
// message bus, over real D-Bus calls.
#include "CoreFixture.h"
#include "PrivateBus.h"
#include "SimulatedModem.h"
#include "StandInModemManager.h"
#include "delivery/AwaitedDeliveryReports.h"
#include "delivery/DeliveryLog.h"
#include "delivery/DeliveryLogFeature.h"
#include "delivery/ModemManagerModems.h"
#include "delivery/ModemManagerParts.h"
#include "delivery/ModemManagerTexts.h"

#include <QtTest>
#include <memory>

Q_DECLARE_METATYPE(StandInModemManager::Failure)
Q_DECLARE_METATYPE(StandInModemManager::SentMessage)

namespace {

// Shared default modem; tests copy it and change ports or identity when they need a second one.
const StandInModemManager::Modem quectel;
// The device reference for the shared modem, used as the channel's target and as the expected link
// reference.
const QString reference = QStringLiteral("mm:") + quectel.equipmentIdentifier;
const QString modemZero = QStringLiteral("/org/freedesktop/ModemManager1/Modem/0");

QString messageObject(int n) {
    return QStringLiteral("/org/freedesktop/ModemManager1/SMS/%1").arg(n);
}

// The program's logic with a ModemManager modem as its device.
struct ModemManagerFixture {
    explicit ModemManagerFixture(const QString& busAddress, bool withModem = true)
        : modemManager(busAddress) {
        if (withModem) modemPath = modemManager.addModem(quectel);
        fixture.options().setValue("activesyncloc", reference);
        fixture.options().setValue("checkbox1", true); // "Save log file"
    }
    // Fills the form and clicks the button that starts a send, as the disabled send controls right
    // after it show.
    void send(const QString& recipient, const QString& message) {
        fixture.form().setRecipient(recipient);
        fixture.form().setMessage(message);
        fixture.funnel().Button1Click();
    }
    // The send controls come back at the end of every send, whether it succeeded or failed, so
    // this is the common wait.
    bool waitUntilReady() {
        return QTest::qWaitFor([this] { return fixture.form().sendControlsEnabled(); }, 20000);
    }
    QString status() const { return fixture.core->status.currentText(); }

    StandInModemManager modemManager;
    QString modemPath;
    CoreFixture fixture;
};

StandInModemManager::SentMessage sent(const QString& number, const QString& text) {
    return {number, text, true};
}

// The ModemManager channel alone, in fake time, and what it tells.
struct ChannelFixture {
    // modemPath is initialised from modemManager in the initializer list, which relies on
    // modemManager being declared first.
    explicit ChannelFixture(const QString& busAddress)
        : modemManager(busAddress)
        , modemPath(modemManager.addModem(quectel)) {}
    // Every test on this fixture sends to the same number unless it passes another.
    void send(const QString& text, const QString& number = QStringLiteral("0722123456")) {
        channel.send(reference, number, text);
    }
    // True once the modem has been asked to send `count` messages.
    bool waitForSends(int count) {
        // Counts logged calls containing "Sms.Send", one per Send call, so the test can act while
        // Send is still pending.
        return QTest::qWaitFor(
            [&] {
                return modemManager.callNames().filter(QStringLiteral("Sms.Send")).size() >= count;
            },
            10000);
    }
    // The three outcome signals together; each send checked here expects exactly one of them.
    int told() const { return completed.size() + failed.size() + mayHaveSent.size(); }
    bool waitUntilTold() {
        return QTest::qWaitFor([this] { return told() > 0; }, 10000);
    }
    // The delivery reports of the last message sent, for its part `part` or every part.
    void reportDelivery(int part = -1) { modemManager.reportDelivery(part); }

    StandInModemManager modemManager;
    QString modemPath;
    // The channel reads this clock, so deadlines pass only when a test advances it, not in real
    // time.
    FakeClock clock;
    ModemManagerChannel channel{clock};
    QSignalSpy completed{&channel, &DeviceChannel::completed};
    QSignalSpy failed{&channel, &DeviceChannel::failed};
    QSignalSpy mayHaveSent{&channel, &DeviceChannel::mayHaveSent};
    // delivered carries the recipient as its first argument.
    QSignalSpy delivered{&channel, &ModemManagerChannel::delivered};
};

// Returns the first argument of the first emission; an empty spy gives a default TextPair, so a
// comparison fails instead of indexing an empty list.
TextPair toldText(const QSignalSpy& spy) {
    return spy.isEmpty() ? TextPair() : spy.first().first().value<TextPair>();
}

// Repeats a to z, e.g. length 28 gives the alphabet then "ab"; every character takes one septet,
// as the parts rows treat them.
QString asciiText(int length) {
    QString text;
    for (int i = 0; i < length; ++i)
        text += QChar(u'a' + i % 26);
    return text;
}

} // namespace

class ModemManagerRoadTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(bus.isRunning());
        // Before anything in this process touches its buses.
        bus.useAsSystemAndSession();
        StandInModemManager probe(bus.address());
        QVERIFY(probe.isReady());
    }
    void messageIsCreatedSentAndDeleted();
    void textGoesWholeAndAsTyped_data();
    void textGoesWholeAndAsTyped();
    void listGoesToEachRecipient();
    void failureRestoresAndLogsNothing_data();
    void failureRestoresAndLogsNothing();
    void refusalAfterSendIsTold_data();
    void refusalAfterSendIsTold();
    void errorNamesAreSaid_data();
    void errorNamesAreSaid();
    void confirmationAfterHalfAMinuteIsSent();
    void partsAreCountedAsModemManagerCuts_data();
    void partsAreCountedAsModemManagerCuts();
    void deadlineAfterSendMayHaveSent_data();
    void deadlineAfterSendMayHaveSent();
    void stopAfterSendLeavesThePartWithThePeer();
    void unconfirmedMessageIsDeletedAtTheEnd();
    void peerGoneAfterSendMayHaveSent_data();
    void peerGoneAfterSendMayHaveSent();
    void programSaysWhatMayHaveBeenSent_data();
    void programSaysWhatMayHaveBeenSent();
    void createAnsweredAfterStopIsDeleted();
    void movedModemIsFoundAgain();
    void deliveryReportShowsABalloon_data();
    void deliveryReportShowsABalloon();
    void statusReportIsDeletedOnceRead();
    void multiPartIsDeliveredWithItsLastReport();
    void newerSendTakesOverAReference();
    void recipientsCompareInEitherForm_data();
    void recipientsCompareInEitherForm();
    void reportsThatEndAPartWithoutDeliveryForgetIt();
    void linksListModemsThatCanSend();
    void serialFailureNamesTheModemManagerEntry();

private:
    PrivateBus bus;
};

void ModemManagerRoadTest::messageIsCreatedSentAndDeleted() {
    ModemManagerFixture road(bus.address());
    road.send(QStringLiteral("0722123456"), QStringLiteral("Hello"));
    // Checked right after the click, before any event loop turn: the send has started but not
    // finished.
    QVERIFY(!road.fixture.form().sendControlsEnabled());
    QVERIFY(road.fixture.form().stopEnabled());
    QVERIFY(road.waitUntilReady());
    QVERIFY2(road.fixture.prompt.errors.isEmpty(),
             qPrintable(road.fixture.prompt.errors.join(u'\n')));
    QVERIFY(QTest::qWaitFor([&] { return road.modemManager.messagePaths().isEmpty(); }, 5000));
    // The exact order: Create on the modem, Send on the first message object, then Delete on the
    // modem once Send answered.
    QCOMPARE(road.modemManager.callNames(),
             (QStringList{"Modem.Messaging.Create " + modemZero, "Sms.Send " + messageObject(0),
                          "Modem.Messaging.Delete " + modemZero}));
    QCOMPARE(road.modemManager.sentMessages(),
             QList<StandInModemManager::SentMessage>{sent("0722123456", "Hello")});
    QVERIFY(road.modemManager.messagePaths().isEmpty());
    QCOMPARE(road.status(), QStringLiteral("Your message was confirmed, standing by..."));
    // A successful send leaves the recipient in the form.
    QCOMPARE(road.fixture.form().recipient(), QStringLiteral("0722123456"));
    QVERIFY(!road.fixture.form().stopEnabled());
}

void ModemManagerRoadTest::textGoesWholeAndAsTyped_data() {
    QTest::addColumn<QString>("text");
    QString longText;
    for (int i = 0; i < 400; ++i)
        longText += QChar(u'a' + i % 26);
    // 400 characters are well past one part, yet one whole message is expected.
    QTest::newRow("400 characters") << longText;
    QTest::newRow("Cyrillic, an emoji and Romanian letters")
        << QStringLiteral("Привет 😀 și țară, „citat” – 10 €");
    // 200 Greek capitals Omega, a letter the parts test counts as GSM.
    QTest::newRow("long Greek") << QString(200, QChar(0x03A9));
}

void ModemManagerRoadTest::textGoesWholeAndAsTyped() {
    QFETCH(QString, text);
    ModemManagerFixture road(bus.address());
    // warnsplit is on by default, yet the prompt must stay empty and the whole text go as one
    // message on this road.
    QVERIFY(road.fixture.options().flag("warnsplit"));
    road.send(QStringLiteral("0722123456"), text);
    QVERIFY(road.waitUntilReady());
    QVERIFY2(road.fixture.prompt.everything().isEmpty(),
             qPrintable(road.fixture.prompt.everything().join(u'\n')));
    QCOMPARE(road.modemManager.sentMessages(),
             QList<StandInModemManager::SentMessage>{sent("0722123456", text)});
    // The message box keeps the text after sending.
    QCOMPARE(road.fixture.form().message(), text);
}

void ModemManagerRoadTest::listGoesToEachRecipient() {
    ModemManagerFixture road(bus.address());
    // A "; "-separated list gives one send per recipient, in the order typed.
    road.send(QStringLiteral("0722123456; 0733654321"), QStringLiteral("Party at 8"));
    QVERIFY(road.waitUntilReady());
    QCOMPARE(road.modemManager.sentMessages(),
             (QList<StandInModemManager::SentMessage>{sent("0722123456", "Party at 8"),
                                                      sent("0733654321", "Party at 8")}));
    QVERIFY(QTest::qWaitFor([&] { return road.modemManager.messagePaths().isEmpty(); }, 5000));
}

void ModemManagerRoadTest::failureRestoresAndLogsNothing_data() {
    // language 0 picks English and 1 Romanian, as the expected texts show; error is only the start
    // of the message, matched with startsWith.
    QTest::addColumn<StandInModemManager::Failure>("failure");
    QTest::addColumn<bool>("withModem");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("error");
    using F = StandInModemManager::Failure;
    // Refused before Send: whatever the length.
    const QString longText = QString(200, u'x') + QStringLiteral(" și");
    // Refused by Send: one part, or its first parts might have gone.
    const QString shortText = QStringLiteral("Salut, și ție");
    QTest::newRow("no modem") << F::None << false << 0 << longText
                              << "The modem 867962041234567 is not connected, or ModemManager "
                                 "does not manage it; the message was not sent.";
    QTest::newRow("no modem, in Romanian")
        << F::None << false << 1 << longText
        << "Modemul 867962041234567 nu este conectat sau ModemManager nu il gestioneaza; mesajul "
           "nu a fost trimis.";
    QTest::newRow("SIM locked") << F::SimLocked << true << 0 << longText
                                << "The modem's SIM card is locked: unlock it with its PIN";
    QTest::newRow("SIM locked, in Romanian")
        << F::SimLocked << true << 1 << longText << "Cartela SIM a modemului este blocata";
    // ModemManager offers messaging on a modem turned off, and refuses Create.
    QTest::newRow("turned off") << F::Disabled << true << 0 << longText
                                << "The modem is turned off (disabled in ModemManager): enable "
                                   "it, for example in the desktop's mobile network settings. "
                                   "The message was not sent.";
    QTest::newRow("turned off, in Romanian")
        << F::Disabled << true << 1 << longText
        << "Modemul este oprit (dezactivat in ModemManager): activati-l";
    QTest::newRow("not registered") << F::NotRegistered << true << 0 << shortText
                                    << "The modem is not registered on a mobile network";
    QTest::newRow("network timeout") << F::NetworkTimeout << true << 0 << shortText
                                     << "The mobile network did not answer in time";
    QTest::newRow("network timeout, in Romanian")
        << F::NetworkTimeout << true << 1 << shortText << "Reteaua mobila nu a raspuns la timp";
    QTest::newRow("data connection")
        << F::DataConnected << true << 0 << shortText
        << "The modem is busy with a mobile data connection, which keeps it from sending text "
           "messages: disconnect mobile data";
    QTest::newRow("data connection, in Romanian")
        << F::DataConnected << true << 1 << shortText
        << "Modemul este ocupat cu o conexiune de date mobile";
}

void ModemManagerRoadTest::failureRestoresAndLogsNothing() {
    QFETCH(StandInModemManager::Failure, failure);
    QFETCH(bool, withModem);
    QFETCH(int, language);
    QFETCH(QString, typed);
    QFETCH(QString, error);
    // The failure is set before sending; with withModem false there is no modem to fail.
    ModemManagerFixture road(bus.address(), withModem);
    road.modemManager.setFailure(failure);
    road.fixture.options().setValue("radiogroup1", language);
    // The recipient is typed with dashes, and the form keeps it exactly as typed after the
    // failure.
    road.send(QStringLiteral("0722-123-456"), typed);
    QVERIFY(road.waitUntilReady());
    QCOMPARE(road.fixture.prompt.errors.size(), 1);
    QVERIFY2(road.fixture.prompt.errors.first().startsWith(error),
             qPrintable(road.fixture.prompt.errors.first()));
    QCOMPARE(road.fixture.form().message(), typed);
    QCOMPARE(road.fixture.form().recipient(), QStringLiteral("0722-123-456"));
    QVERIFY(!road.fixture.form().stopEnabled());
    QVERIFY(road.modemManager.sentMessages().isEmpty());
    // A message the modem refused does not stay in its storage.
    QVERIFY(QTest::qWaitFor([&] { return road.modemManager.messagePaths().isEmpty(); }, 5000));
    // No delivery log file appears even though "Save log file" is on, because nothing was sent.
    QVERIFY(!QFile::exists(DeliveryLog::path()));
    // Only the first half of the status is translated; "standing by..." stays English in both.
    QCOMPARE(road.status(), language == 0
                                ? QStringLiteral("Your message was not sent, standing by...")
                                : QStringLiteral("Mesajul dvs. nu a fost trimis, standing by..."));
    // Turned off is found in the modem's state: nothing is created on it.
    if (failure == StandInModemManager::Failure::Disabled)
        QVERIFY(road.modemManager.callNames().filter(QStringLiteral("Create")).isEmpty());
}

// Once Send was called the modem may have the message: a broken connection, or a refusal of
// one of several parts, leaves open that it (or its first parts) went out.
void ModemManagerRoadTest::refusalAfterSendIsTold_data() {
    // mayHaveGone chooses which spy must carry the one outcome: mayHaveSent when true, failed when
    // false.
    QTest::addColumn<StandInModemManager::Failure>("failure");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("mayHaveGone");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("romanian");
    using F = StandInModemManager::Failure;
    QTest::newRow("modem unplugged while sending")
        << F::ModemRemovedDuringSend << "Hello" << true
        << "The connection to the modem broke off while it was sending the message (was it "
           "unplugged?): it may have been sent. Check with the recipient before sending it again."
        << "Legatura cu modemul s-a intrerupt in timp ce trimitea mesajul (a fost deconectat?): "
           "este posibil sa fi fost trimis. Verificati cu destinatarul inainte de a-l trimite din "
           "nou.";
    // 400 letters cut into 3 parts, so a refusal from Send can come after earlier parts went out.
    QTest::newRow("network refuses one part of three")
        << F::NotRegistered << asciiText(400) << true
        << "The modem stopped sending the message, which goes in 3 parts: No network service "
           "(org.freedesktop.ModemManager1.Error.Message.NoNetwork). Its first parts may have "
           "been sent. Check with the recipient before sending it again."
        << "Modemul a oprit trimiterea mesajului, care pleaca in 3 parti: No network service "
           "(org.freedesktop.ModemManager1.Error.Message.NoNetwork). Este posibil ca primele "
           "parti sa fi fost trimise. Verificati cu destinatarul inainte de a-l trimite din nou.";
    QTest::newRow("network refuses the one part")
        << F::NotRegistered << "Hello" << false
        << "The modem is not registered on a mobile network: check its signal and the SIM's "
           "subscription. The message was not sent."
        << "Modemul nu este inregistrat intr-o retea mobila: verificati semnalul si abonamentul "
           "cartelei SIM. Mesajul nu a fost trimis.";
    // Even with 3 parts, a data connection refuses before any part, so this is failed, not
    // mayHaveSent.
    QTest::newRow("a data connection refuses before any part")
        << F::DataConnected << asciiText(400) << false
        << "The modem is busy with a mobile data connection, which keeps it from sending text "
           "messages: disconnect mobile data (for example in the desktop's network settings) and "
           "send again. The message was not sent."
        << "Modemul este ocupat cu o conexiune de date mobile, care il impiedica sa trimita "
           "mesaje text: deconectati datele mobile (de exemplu din setarile de retea ale "
           "sistemului) si trimiteti din nou. Mesajul nu a fost trimis.";
}

void ModemManagerRoadTest::refusalAfterSendIsTold() {
    QFETCH(StandInModemManager::Failure, failure);
    QFETCH(QString, text);
    QFETCH(bool, mayHaveGone);
    QFETCH(QString, english);
    QFETCH(QString, romanian);
    ChannelFixture road(bus.address());
    road.modemManager.setFailure(failure);
    road.send(text);
    QVERIFY(road.waitUntilTold());
    // The modem's removal, after the answer.
    QVERIFY(road.modemManager.settle(QDBusConnection::systemBus(), HeldBack::Awaited));
    // The settle above lets a second, late outcome arrive before this count.
    QCOMPARE(road.told(), 1);
    const QSignalSpy& told = mayHaveGone ? road.mayHaveSent : road.failed;
    QCOMPARE(told.size(), 1);
    QCOMPARE(toldText(told), (TextPair{english, romanian}));
    // Once the outcome is told, nothing of the message counts as still with the modem.
    QVERIFY(!road.channel.partWithPeer());
    QVERIFY(QTest::qWaitFor([&] { return road.modemManager.messagePaths().isEmpty(); }, 5000));
}

void ModemManagerRoadTest::errorNamesAreSaid_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("english");
    const QString error = QStringLiteral("org.freedesktop.ModemManager1.Error.");
    // A modem that is not enabled (or is still being enabled) is not a network matter.
    QTest::newRow("wrong state") << error + "Core.WrongState"
                                 << "modem in wrong state"
                                 << "The modem is not ready to send (it is turned off, or still "
                                    "being turned on)";
    QTest::newRow("data connection") << error + "Core.Connected"
                                     << "Cannot run sequence: port is connected"
                                     << "The modem is busy with a mobile data connection";
    // ModemManager's answer when the modem's port closed under it.
    const QString closed = QStringLiteral("Cannot run sequence: 'Could not open serial device "
                                          "ttyUSB2: it has been forced close'");
    // The closed port's message is quoted inside the expected text.
    QTest::newRow("port closed") << error + "Core.Connected" << closed
                                 << "ModemManager cannot talk to the modem (" + closed +
                                        "): check that it is plugged in";
    QTest::newRow("serial port") << error + "Serial.OpenFailed"
                                 << "port trouble"
                                 << "ModemManager cannot talk to the modem (port trouble): check "
                                    "that it is plugged in";
    QTest::newRow("no answer") << "org.freedesktop.DBus.Error.NoReply"
                               << "no reply"
                               << "ModemManager did not answer; the message was not sent.";
    QTest::newRow("no network") << error + "Message.NoNetwork"
                                << "No network service"
                                << "The modem is not registered on a mobile network";
}

void ModemManagerRoadTest::errorNamesAreSaid() {
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(QString, english);
    // The text is chosen from the D-Bus error name together with its message: the two
    // Core.Connected rows differ only in the message.
    const TextPair text = ModemManagerTexts::notSent(name, message);
    QVERIFY2(text.english.startsWith(english), qPrintable(text.english));
    // The English text must say the message was not sent, either at its end or followed by more
    // sentences.
    QVERIFY(text.english.endsWith(QStringLiteral("not sent.")) ||
            text.english.contains(QStringLiteral("not sent. ")));
    QVERIFY(text.romanian.contains(QStringLiteral("nu a fost trimis")));
}

// ModemManager answers Send once the modem confirmed the message, up to five minutes a part:
// an answer after QtDBus's usual 25 seconds is still the message sent.
void ModemManagerRoadTest::confirmationAfterHalfAMinuteIsSent() {
    ChannelFixture road(bus.address());
    // 27 seconds is past QtDBus's 25-second default, so this fails if the channel used the default
    // call timeout.
    road.modemManager.setSendDelay(27000);
    road.send(QStringLiteral("Hello"));
    QVERIFY(road.waitForSends(1));
    // Between the Send call and its answer the part counts as with the modem.
    QVERIFY(road.channel.partWithPeer());
    // Waits 40 s of real time, enough for the 27-second answer.
    QVERIFY(QTest::qWaitFor([&] { return road.told() > 0; }, 40000));
    QCOMPARE(road.completed.size(), 1);
    QCOMPARE(road.told(), 1);
    QVERIFY(!road.channel.partWithPeer());
    QCOMPARE(road.modemManager.sentMessages().size(), 1);
    QVERIFY(QTest::qWaitFor([&] { return road.modemManager.messagePaths().isEmpty(); }, 5000));
}

void ModemManagerRoadTest::partsAreCountedAsModemManagerCuts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("parts");
    // One part holds 160 septets; a cut message takes 153 per part, so 306 = 2 × 153 fits in 2 and
    // 307 needs 3.
    QTest::newRow("160 GSM characters") << asciiText(160) << 1;
    QTest::newRow("161 GSM characters") << asciiText(161) << 2;
    QTest::newRow("306 GSM characters") << asciiText(306) << 2;
    QTest::newRow("307 GSM characters") << asciiText(307) << 3;
    // The extension table's characters take two septets each.
    QTest::newRow("158 letters and one of the extension table") << asciiText(158) + u'[' << 1;
    QTest::newRow("159 letters and one of the extension table") << asciiText(159) + u'[' << 2;
    // 160 escaped characters are 320 septets; an escape pair is not split, so a part holds 76 of
    // them (152 septets) and 320 needs 3 parts.
    QTest::newRow("160 characters of the extension table") << QString(160, u'[') << 3;
    // The euro sign is escaped too: 159 + 2 = 161 septets, two parts.
    QTest::newRow("the euro sign") << asciiText(159) + QStringLiteral("€") << 2;
    // GSM letters beyond ASCII take one septet, whatever their length in UTF-8.
    QTest::newRow("160 GSM letters beyond ASCII") << QString(160, QChar(0x00E9)) << 1;
    QTest::newRow("Greek capitals of the GSM alphabet") << QString(161, QChar(0x03A9)) << 2;
    // A backtick is outside the GSM alphabet, so the text goes as UCS-2: one part holds 70 units,
    // and 71 need two.
    QTest::newRow("a backtick is UCS-2") << asciiText(70) + u'`' << 2;
    QTest::newRow("71 UCS-2 characters") << asciiText(70) + QChar(0x0219) << 2;
    // A cut UCS-2 message takes 67 units per part: 134 = 2 × 67 fits in 2, and 135 needs 3.
    QTest::newRow("134 UCS-2 characters") << QString(134, QChar(0x03C9)) << 2;
    QTest::newRow("135 UCS-2 characters") << QString(135, QChar(0x03C9)) << 3;
    // An emoji takes two UTF-16 units and is never cut in half.
    QTest::newRow("emoji across a cut")
        << QString(66, u'x') + QStringLiteral("😀") + QString(66, u'y') << 3;
    // 35 emoji are 70 UTF-16 units, one part; 36 are 72, two.
    QTest::newRow("35 emoji") << QStringLiteral("😀").repeated(35) << 1;
    QTest::newRow("36 emoji") << QStringLiteral("😀").repeated(36) << 2;
}

void ModemManagerRoadTest::partsAreCountedAsModemManagerCuts() {
    QFETCH(QString, text);
    QFETCH(int, parts);
    QCOMPARE(ModemManagerParts::count(text), parts);
}

// A message that the modem took and never confirmed is given up after ModemManager's own time
// for each of its parts: then it may have been sent.
void ModemManagerRoadTest::deadlineAfterSendMayHaveSent_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("seconds");
    // The rows fit 360 seconds for one part plus 300 for each further part: 360 + 2 × 300 = 960.
    QTest::newRow("one part") << "Hello" << 360;
    QTest::newRow("three GSM parts") << asciiText(400) << 960;
    QTest::newRow("three UCS-2 parts") << QString(200, QChar(0x03C9)) << 960;
}

void ModemManagerRoadTest::deadlineAfterSendMayHaveSent() {
    QFETCH(QString, text);
    QFETCH(int, seconds);
    ChannelFixture road(bus.address());
    road.modemManager.setFailure(StandInModemManager::Failure::NeverConfirmed);
    road.send(text);
    QVERIFY(road.waitForSends(1));
    // Lets the Send call arrive before fake time moves, so the deadline is counted from it.
    QVERIFY(road.modemManager.settle(QDBusConnection::systemBus()));
    // One millisecond short of the deadline nothing is told and the part is still with the modem;
    // the last millisecond tells exactly once.
    road.clock.advance(seconds * 1000 - 1);
    QCOMPARE(road.told(), 0);
    QVERIFY(road.channel.partWithPeer());
    road.clock.advance(1);
    QCOMPARE(road.told(), 1);
    QCOMPARE(toldText(road.mayHaveSent),
             (TextPair{QStringLiteral("The modem took the message but did not confirm it within "
                                      "%1 seconds: it may have been sent. Check with the "
                                      "recipient before sending it again.")
                           .arg(seconds),
                       QStringLiteral("Modemul a preluat mesajul, dar nu l-a confirmat in %1 de "
                                      "secunde: este posibil sa fi fost trimis. Verificati cu "
                                      "destinatarul inainte de a-l trimite din nou.")
                           .arg(seconds)}));
    QVERIFY(!road.channel.partWithPeer());
}

// Stop after Send: the modem has the message. Its object stays until Send answers; then it is
// deleted and, as the modem sent it after all, its delivery report still tells.
void ModemManagerRoadTest::stopAfterSendLeavesThePartWithThePeer() {
    ChannelFixture road(bus.address());
    // Half a second of delay keeps Send pending, so cancel lands after the modem took the message.
    road.modemManager.setSendDelay(500);
    road.send(QStringLiteral("confirmed late"));
    // Before Send, nothing of the message is with the modem.
    QVERIFY(!road.channel.partWithPeer());
    QVERIFY(road.waitForSends(1));
    QVERIFY(road.channel.partWithPeer());
    road.channel.cancel();
    QVERIFY(!road.channel.partWithPeer());
    // The message object stays after cancel, until Send answers.
    QCOMPARE(road.modemManager.messagePaths().size(), 1);
    QVERIFY(QTest::qWaitFor([&] { return road.modemManager.sentMessages().size() == 1; }, 5000));
    QVERIFY(QTest::qWaitFor([&] { return road.modemManager.messagePaths().isEmpty(); }, 5000));
    road.reportDelivery();
    QVERIFY(road.delivered.wait(5000));
    QVERIFY(QTest::qWaitFor([&] { return road.modemManager.messagePaths().isEmpty(); }, 5000));
    // An hour of fake time after cancel shows no deadline is left running: nothing is told.
    road.clock.advance(3600000);
    QCOMPARE(road.told(), 0);
}

// A message given up on that the modem never confirms is deleted when the program ends.
void ModemManagerRoadTest::unconfirmedMessageIsDeletedAtTheEnd() {
    StandInModemManager modemManager(bus.address());
    modemManager.addModem(quectel);
    modemManager.setFailure(StandInModemManager::Failure::NeverConfirmed);
    FakeClock clock;
    {
        ModemManagerChannel channel(clock);
        QSignalSpy mayHaveSent(&channel, &DeviceChannel::mayHaveSent);
        channel.send(reference, QStringLiteral("0722123456"), QStringLiteral("never confirmed"));
        QVERIFY(QTest::qWaitFor(
            [&] { return !modemManager.callNames().filter(QStringLiteral("Sms.Send")).isEmpty(); },
            10000));
        QVERIFY(modemManager.settle(QDBusConnection::systemBus()));
        // The one-part deadline from the channel's own timing, so the test follows any change to
        // it.
        clock.advance(ModemManagerChannel::Timing().messageDeadlineMs(1));
        QCOMPARE(mayHaveSent.size(), 1);
        QVERIFY(modemManager.settle(QDBusConnection::systemBus()));
        // Giving up does not delete the message: it stays on the modem while Send is unanswered.
        QCOMPARE(modemManager.messagePaths().size(), 1);
    }
    QVERIFY(QTest::qWaitFor([&] { return modemManager.messagePaths().isEmpty(); }, 5000));
}

// The modem, or ModemManager itself, goes away while the modem has the message.
void ModemManagerRoadTest::peerGoneAfterSendMayHaveSent_data() {
    QTest::addColumn<bool>("modemManagerEnds");
    QTest::addColumn<QString>("english");
    QTest::newRow("modem removed") << false
                                   << "The modem was disconnected after it took the message: it "
                                      "may have been sent. Check with the recipient before "
                                      "sending it again.";
    QTest::newRow("ModemManager ends") << true
                                       << "ModemManager stopped answering while the modem was "
                                          "sending the message: it may have been sent. Check "
                                          "with the recipient before sending it again.";
}

void ModemManagerRoadTest::peerGoneAfterSendMayHaveSent() {
    QFETCH(bool, modemManagerEnds);
    QFETCH(QString, english);
    auto modemManager = std::make_unique<StandInModemManager>(bus.address());
    const QString modemPath = modemManager->addModem(quectel);
    modemManager->setFailure(StandInModemManager::Failure::NeverConfirmed);
    FakeClock clock;
    ModemManagerChannel channel(clock);
    QSignalSpy failed(&channel, &DeviceChannel::failed);
    QSignalSpy mayHaveSent(&channel, &DeviceChannel::mayHaveSent);
    channel.send(reference, QStringLiteral("0722123456"), QStringLiteral("Hello"));
    QVERIFY(QTest::qWaitFor(
        [&] { return !modemManager->callNames().filter(QStringLiteral("Sms.Send")).isEmpty(); },
        10000));
    if (modemManagerEnds)
        modemManager.reset();
    else
        modemManager->removeModem(modemPath);
    QVERIFY(mayHaveSent.wait(5000));
    QCOMPARE(toldText(mayHaveSent).english, english);
    QVERIFY(toldText(mayHaveSent).romanian.contains(QStringLiteral("este posibil")));
    // A peer gone after Send is never reported as not sent.
    QVERIFY(failed.isEmpty());
    QVERIFY(!channel.partWithPeer());
}

// Through the whole program: a message the modem took is never said to be not sent, and
// goes back to the message box for the user to decide.
void ModemManagerRoadTest::programSaysWhatMayHaveBeenSent_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("status");
    QTest::newRow("deadline") << "deadline" << 0
                              << "The modem took the message but did not confirm it within 360 "
                                 "seconds: it may have been sent. Check with the recipient "
                                 "before sending it again."
                              << "Your message may have been sent, standing by...";
    QTest::newRow("deadline, in Romanian")
        << "deadline" << 1
        << "Modemul a preluat mesajul, dar nu l-a confirmat in 360 de secunde: este posibil sa "
           "fi fost trimis. Verificati cu destinatarul inainte de a-l trimite din nou."
        << "Este posibil ca mesajul dvs. sa fi fost trimis, standing by...";
    // Stop shows no error prompt at all, only the status.
    QTest::newRow("Stop") << "stop" << 0 << ""
                          << "Reseted; your message may have been sent, standing by...";
}

void ModemManagerRoadTest::programSaysWhatMayHaveBeenSent() {
    QFETCH(QString, how);
    QFETCH(int, language);
    QFETCH(QString, error);
    QFETCH(QString, status);
    ModemManagerFixture road(bus.address());
    // The modem confirms after the program gave up: the message went out.
    road.modemManager.setSendDelay(1000);
    road.fixture.options().setValue("radiogroup1", language);
    road.fixture.options().setValue("swiftlane", true);
    road.send(QStringLiteral("0722123456"), QStringLiteral("Hello"));
    QVERIFY(QTest::qWaitFor(
        [&] { return !road.modemManager.callNames().filter(QStringLiteral("Sms.Send")).isEmpty(); },
        10000));
    // Not the answer to Send: the modem confirms after the program gave up.
    QVERIFY(road.modemManager.settle(QDBusConnection::systemBus()));
    // The "stop" rows press Button12; the others move the core's fake clock past the one-part
    // deadline.
    if (how == QLatin1String("stop"))
        road.fixture.funnel().Button12Click();
    else
        road.fixture.clock.advance(ModemManagerChannel::Timing().messageDeadlineMs(1));
    QVERIFY(road.waitUntilReady());
    // Exactly one error for the deadline rows, none for Stop.
    QCOMPARE(road.fixture.prompt.errors, error.isEmpty() ? QStringList() : QStringList{error});
    QCOMPARE(road.status(), status);
    // The message goes back to the message box so the user decides whether to send again.
    QCOMPARE(road.fixture.form().message(), QStringLiteral("Hello"));
    QVERIFY(QTest::qWaitFor([&] { return road.modemManager.sentMessages().size() == 1; }, 5000));
    QVERIFY(QTest::qWaitFor([&] { return road.modemManager.messagePaths().isEmpty(); }, 5000));
}

// Create's answer that comes after Stop still has its object deleted: nothing stays on the
// modem, and nothing is sent.
void ModemManagerRoadTest::createAnsweredAfterStopIsDeleted() {
    ChannelFixture road(bus.address());
    // Create answers after 300 ms, so cancel comes while it is pending.
    road.modemManager.setCreateDelay(300);
    road.send(QStringLiteral("stopped"));
    QVERIFY(QTest::qWaitFor([&] { return !road.modemManager.messagePaths().isEmpty(); }, 5000));
    road.channel.cancel();
    QVERIFY(QTest::qWaitFor([&] { return road.modemManager.messagePaths().isEmpty(); }, 5000));
    QVERIFY(road.modemManager.settle(QDBusConnection::systemBus()));
    // Sms.Send is never called on a message whose Create answered after cancel.
    QVERIFY(road.modemManager.callNames().filter(QStringLiteral("Sms.Send")).isEmpty());
    QCOMPARE(road.told(), 0);
}
void ModemManagerRoadTest::movedModemIsFoundAgain() {
    ModemManagerFixture road(bus.address());
    // The modem leaves and comes back with other ports and a new object path but the same
    // equipment identifier, which the reference names.
    road.modemManager.removeModem(road.modemPath);
    StandInModemManager::Modem moved = quectel;
    moved.ports = QStringList{QStringLiteral("ttyUSB6"), QStringLiteral("cdc-wdm1")};
    const QString newPath = road.modemManager.addModem(moved);
    QVERIFY(newPath != road.modemPath);
    road.send(QStringLiteral("0722123456"), QStringLiteral("Hello"));
    QVERIFY(road.waitUntilReady());
    QVERIFY(road.fixture.prompt.errors.isEmpty());
    // The first call goes to the new path, so the stale one was not kept.
    QCOMPARE(road.modemManager.callNames().first(), "Modem.Messaging.Create " + newPath);
    QCOMPARE(road.modemManager.sentMessages().size(), 1);
}

void ModemManagerRoadTest::deliveryReportShowsABalloon_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("text");
    QTest::newRow("English") << 0 << "Delivered to 0722123456";
    QTest::newRow("Romanian") << 1 << "Livrat la 0722123456";
}

void ModemManagerRoadTest::deliveryReportShowsABalloon() {
    QFETCH(int, language);
    QFETCH(QString, text);
    ModemManagerFixture road(bus.address());
    road.fixture.options().setValue("radiogroup1", language);
    // Spies the tray's balloons; the balloon carries a TrayBalloon as its first argument.
    QSignalSpy balloons(&road.fixture.core->deliveryLog->tray(), &TrayFollower::balloonShown);
    road.send(QStringLiteral("0722123456"), QStringLiteral("Hello"));
    QVERIFY(road.waitUntilReady());
    // No balloon when sending finishes; it waits for the delivery report.
    QVERIFY(balloons.isEmpty());
    road.modemManager.reportDelivery();
    QVERIFY(balloons.wait(5000));
    const auto balloon = balloons.first().first().value<TrayBalloon>();
    QCOMPARE(balloon.text, text);
    // The same report again tells nothing new.
    road.modemManager.reportDelivery();
    // Settle before counting, so a second balloon would already be there.
    QVERIFY(road.modemManager.settle(QDBusConnection::systemBus()));
    QCOMPARE(balloons.size(), 1);
}

// A delivery report is read, and then deleted from the modem; a report that is not of a
// message sent here stays.
void ModemManagerRoadTest::statusReportIsDeletedOnceRead() {
    ChannelFixture road(bus.address());
    road.send(QStringLiteral("Hello"));
    QVERIFY(road.waitUntilTold());
    QCOMPARE(road.completed.size(), 1);
    QVERIFY(QTest::qWaitFor([&] { return road.modemManager.messagePaths().isEmpty(); }, 5000));
    road.reportDelivery();
    QVERIFY(road.delivered.wait(5000));
    // The delivered signal names the recipient as sent, not as reported.
    QCOMPARE(road.delivered.first().first().toString(), QStringLiteral("0722123456"));
    QVERIFY(QTest::qWaitFor([&] { return road.modemManager.messagePaths().isEmpty(); }, 5000));
    // The report is read and then its object deleted, the last call in the log.
    QVERIFY(
        road.modemManager.callNames().last().startsWith(QStringLiteral("Modem.Messaging.Delete ")));
    // The same report again belongs to no message awaited any more.
    road.reportDelivery();
    QVERIFY(road.modemManager.settle(QDBusConnection::systemBus()));
    // The repeated report matches no awaited message, so it is neither told nor deleted.
    QCOMPARE(road.modemManager.messagePaths().size(), 1);
    QCOMPARE(road.delivered.size(), 1);
}

// Each part has a report of its own; the message is delivered with the last of them. The
// modem's references wrap from 255 to 0 within the message.
void ModemManagerRoadTest::multiPartIsDeliveredWithItsLastReport() {
    ChannelFixture road(bus.address());
    // The modem's next reference is 254, so the three parts take 254, 255 and 0.
    road.modemManager.setNextReference(254);
    road.send(asciiText(400)); // three parts: 254, 255 and 0
    QVERIFY(road.waitUntilTold());
    QCOMPARE(road.completed.size(), 1);
    // Part indexes 2 and 0 are references 0 and 254; the message is not delivered while 255 is
    // still awaited.
    road.reportDelivery(2);
    road.reportDelivery(0);
    QVERIFY(QTest::qWaitFor([&] { return road.modemManager.messagePaths().isEmpty(); }, 5000));
    QVERIFY(road.modemManager.settle(QDBusConnection::systemBus()));
    QVERIFY(road.delivered.isEmpty());
    // Index 1, reference 255, is the last report missing; delivered fires now, once.
    road.reportDelivery(1);
    QVERIFY(road.delivered.wait(5000));
    QCOMPARE(road.delivered.size(), 1);
    QVERIFY(QTest::qWaitFor([&] { return road.modemManager.messagePaths().isEmpty(); }, 5000));
}

// After a round of 256 references a new message takes an old one's: the reports are the
// new message's.
void ModemManagerRoadTest::newerSendTakesOverAReference() {
    ChannelFixture road(bus.address());
    road.modemManager.setNextReference(7);
    // The first message takes reference 7 and is never reported.
    road.send(QStringLiteral("never reported")); // reference 7
    QVERIFY(road.waitUntilTold());
    // Resetting to 7 makes the second message reuse 7, with 8 for its second part.
    road.modemManager.setNextReference(7);
    road.send(asciiText(200)); // references 7 and 8
    QVERIFY(QTest::qWaitFor([&] { return road.completed.size() == 2; }, 10000));
    QVERIFY(road.modemManager.settle(QDBusConnection::systemBus())); // the references read
    // Reference 7's report is taken as the new message's first part, so nothing is delivered until
    // 8 also reports.
    road.reportDelivery(0);
    QVERIFY(road.modemManager.settle(QDBusConnection::systemBus()));
    QVERIFY(road.delivered.isEmpty());
    road.reportDelivery(1);
    QVERIFY(road.delivered.wait(5000));
    QCOMPARE(road.delivered.size(), 1);
}

void ModemManagerRoadTest::recipientsCompareInEitherForm_data() {
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("reported");
    QTest::addColumn<bool>("same");
    QTest::newRow("international") << "0722123456"
                                   << "+40722123456" << true;
    QTest::newRow("international with 00") << "0722123456"
                                           << "0040722123456" << true;
    QTest::newRow("as sent") << "0722123456"
                             << "0722123456" << true;
    QTest::newRow("another subscriber") << "0722123456"
                                        << "+40722123457" << false;
    QTest::newRow("short code") << "1234"
                                << "1234" << true;
    // A reported number that merely ends in the sent digits is a different recipient.
    QTest::newRow("short code within a number") << "3456"
                                                << "+40722123456" << false;
    // An empty reported number matches nothing.
    QTest::newRow("nothing") << "0722123456"
                             << "" << false;
}

void ModemManagerRoadTest::recipientsCompareInEitherForm() {
    QFETCH(QString, sent);
    QFETCH(QString, reported);
    QFETCH(bool, same);
    QCOMPARE(AwaitedDeliveryReports::sameRecipient(sent, reported), same);
}

// A report that the network gave up on a part ends the wait for that message; one that it is
// still trying keeps it.
void ModemManagerRoadTest::reportsThatEndAPartWithoutDeliveryForgetIt() {
    const QString modem = QStringLiteral("/org/freedesktop/ModemManager1/Modem/0");
    const QString number = QStringLiteral("0722123456");
    const QString reported = QStringLiteral("+40722123456");
    AwaitedDeliveryReports reports;
    reports.expect(modem, number, 2, 0);                    // references 255 and 0
    // A report that the network is still trying is ours but delivers nothing, and keeps the wait.
    QVERIFY(reports.report(modem, reported, 0, 0x20).ours); // still trying
    // Reference 0 is reported, but 255 is still awaited, so no delivery yet.
    QVERIFY(!reports.report(modem, reported, 0, 0x00).deliveredTo);
    // The same reference from another modem path is not ours.
    QVERIFY(!reports.report(QStringLiteral("/other"), reported, 255, 0x00).ours);
    // With both references reported, delivery names the number as expected, not as reported.
    QCOMPARE(reports.report(modem, reported, 255, 0x00).deliveredTo, std::optional(number));
    // A delivered message leaves no expectation behind.
    QVERIFY(reports.isEmpty());
    reports.expect(modem, number, 1, 9);
    const auto gaveUp = reports.report(modem, reported, 9, 0x41);
    // The gaveUp report is ours without a delivery, and it alone empties the waiting list.
    QVERIFY(gaveUp.ours && !gaveUp.deliveredTo);
    QVERIFY(reports.isEmpty());
}

void ModemManagerRoadTest::linksListModemsThatCanSend() {
    StandInModemManager modemManager(bus.address());
    QVERIFY(ModemManagerModems::links().isEmpty());
    modemManager.addModem(quectel);
    StandInModemManager::Modem other;
    other.manufacturer = QStringLiteral("Huawei");
    other.model = QStringLiteral("E3372");
    other.equipmentIdentifier = QStringLiteral("351234567890123");
    modemManager.addModem(other);
    const PhoneLinks links = ModemManagerModems::links();
    QCOMPARE(links.size(), 2);
    QCOMPARE(links.at(0).reference, reference);
    // The caption is manufacturer and model, then the last four IMEI digits after an ellipsis,
    // e.g. 351234567890123 gives "…0123".
    QCOMPARE(links.at(0).caption, QStringLiteral("Quectel EC25, IMEI \u20264567 (ModemManager)"));
    QCOMPARE(links.at(1).reference, QStringLiteral("mm:351234567890123"));
    QCOMPARE(links.at(1).caption, QStringLiteral("Huawei E3372, IMEI \u20260123 (ModemManager)"));
    // A modem waiting for its PIN cannot send yet.
    modemManager.setFailure(StandInModemManager::Failure::SimLocked);
    // A SIM lock removes the modems from the list.
    QVERIFY(ModemManagerModems::links().isEmpty());
}

void ModemManagerRoadTest::serialFailureNamesTheModemManagerEntry() {
    // A serial modem that answers with errors, so every send through the port fails.
    SimulatedModem serialModem(SimulatedModem::Mode::Error);
    QVERIFY2(serialModem.isReady(), qPrintable(serialModem.errorString()));
    StandInModemManager modemManager(bus.address());
    StandInModemManager::Modem holder = quectel;
    // ModemManager names a port by its path below /dev.
    holder.ports = QStringList{QFileInfo(serialModem.terminalPath()).canonicalFilePath().mid(5)};
    CoreFixture fixture;
    fixture.options().setValue("activesyncloc", serialModem.devicePath());
    // The simulated modem needs its preload environment in the serial device's process.
    fixture.core->device.serial().setEnvironment(SimulatedModem::preloadEnvironment());
    // Clears earlier errors, sends once over the serial port and returns the first error, or an
    // empty string if the send never finished.
    const auto sendAndTell = [&fixture] {
        fixture.prompt.errors.clear();
        fixture.form().setRecipient(QStringLiteral("0722123456"));
        fixture.form().setMessage(QStringLiteral("Hello"));
        fixture.funnel().Button1Click();
        if (!QTest::qWaitFor([&fixture] { return fixture.form().sendControlsEnabled(); }, 60000))
            return QString();
        return fixture.prompt.errors.value(0);
    };
    const QString advice = QStringLiteral(
        "ModemManager manages the modem on this port and uses the port itself. Choose \"Quectel "
        "EC25, IMEI \u20264567 (ModemManager)\" in the drop-down of the port box");
    // Before any ModemManager modem holds the port, the error does not mention ModemManager.
    QVERIFY(!sendAndTell().contains(QStringLiteral("ModemManager")));
    modemManager.addModem(holder);
    const QString error = sendAndTell();
    QVERIFY2(error.startsWith(QStringLiteral("The phone did not send the message: ")),
             qPrintable(error));
    // The advice follows the error on its own line and names the ModemManager entry to choose.
    QVERIFY2(error.contains(u'\n' + advice), qPrintable(error));
    fixture.options().setValue("radiogroup1", 1);
    // With language 1 the advice comes in Romanian.
    QVERIFY(sendAndTell().contains(QStringLiteral(
        "Alegeti \"Quectel EC25, IMEI \u20264567 (ModemManager)\" din lista casetei portului")));
}

QTEST_GUILESS_MAIN(ModemManagerRoadTest)
#include "tst_modemmanagerroad.moc"
