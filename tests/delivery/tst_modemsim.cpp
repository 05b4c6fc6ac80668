// The real gsmsendsms (gsmlib) against the simulated GSM modem: what the modem receives for
// a given command line, and how gsmsendsms ends when the modem refuses or stops answering.
//
// What these runs establish about gsmsendsms 1.10 (Debian gsm-utils):
//
// - It takes its text argument as bytes and reads every byte as one ISO-8859-1 character.
//   Each character the GSM 7-bit default alphabet has becomes that GSM character; every
//   other byte becomes the GSM character 0x10, which the phone shows as "Δ". The escape
//   extension table is never used, so "[ \ ] ^ ` { | } ~" and "€" all come out as "Δ".
//   Of ASCII, only those nine are lost; of the C0 controls only LF and CR survive (a tab
//   becomes "Δ"). Of the upper half of Latin-1, exactly these 29 survive:
//   ¡ £ ¤ ¥ § ¿ Ä Å Æ Ç É Ñ Ö Ø Ü ß à ä å æ è é ì ñ ò ö ø ù ü.
// - QProcess hands arguments over in UTF-8, so a non-ASCII character reaches gsmsendsms
//   as two or three bytes, each mapped on its own: "é" (C3 A9) arrives as "ΔΔ", "ä" (C3 A4)
//   as "Δ¤", "£" (C2 A3) as "Δ£", "ţ" (C5 A3) as "Å£", "€" (E2 82 AC) as "ΔΔΔ".
// - The 160-character limit counts those bytes: 161 bytes end in
//   "<argv0>[ERROR]: SMS text is larger than allowed", exit code 1, nothing sent.
// - Options are parsed with GNU getopt, which also looks behind the operands: a text that
//   starts with "-" is taken for options ("-hello" prints the usage and exits 0 without
//   sending, "-x" fails with "unknown option", "-d/x" even switches the device) unless
//   "--" comes before the number.
// - A number with "+" goes out as an international number (type of address 0x91), any
//   other as it is, type 0x81. The PDU carries no SMSC ("00"), a relative validity period
//   and the data coding scheme 0x00.
// - Every failure is one line on stderr, "<argv0>[ERROR]: <reason>", exit code 1; nothing
//   is written to stdout. A refused SMS gives "ME/TA error '<text>' (code <n>)" after one
//   attempt. A modem that stops answering after AT+CMGS gives "timeout when reading from
//   TA (errno: ...)" after about 60 seconds; one that never answers gives the same line
//   after about 130 seconds (three resets, the first waiting 3 s, the others 60 s).
//   A device that cannot be opened: "opening device '<path>' (errno: 2/No such file or
//   directory)". A pseudo-terminal without the DTR helper: "clearing DTR failed (errno:
//   25/Inappropriate ioctl for device)".
// - A successful run takes a little under a second (gsmlib sleeps while resetting).

#include "SimulatedModem.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

Q_DECLARE_METATYPE(ModemRecord)

namespace {

// Generous bound for one gsmsendsms run; a modem that never answers keeps it busy for
// about 130 seconds.
constexpr int runBoundMs = 240000;

struct Run {
    bool finished = false;
    int exitCode = -1;
    QByteArray standardOutput;
    QByteArray standardError;
};

QString gsmsendsms() {
    return QStandardPaths::findExecutable(QStringLiteral("gsmsendsms"));
}

void startGsmSendSms(QProcess& process, const QString& program, const QStringList& arguments) {
    process.setProcessEnvironment(SimulatedModem::preloadEnvironment());
    process.start(program, arguments);
}

Run finish(QProcess& process) {
    Run run;
    run.finished = process.waitForFinished(runBoundMs);
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.standardOutput = process.readAllStandardOutput();
    run.standardError = process.readAllStandardError();
    return run;
}

// gsmsendsms with an argument list, the way the program runs it.
Run runGsmSendSms(const QStringList& arguments) {
    QProcess process;
    startGsmSendSms(process, gsmsendsms(), arguments);
    return finish(process);
}

// gsmsendsms with a text given as raw bytes, which a QString argument cannot carry:
// the shell's printf rebuilds the bytes from octal escapes.
Run runGsmSendSmsWithBytes(const QString& device, const QString& number, const QByteArray& text) {
    QByteArray escapes;
    for (const char byte : text) {
        escapes += '\\' + QByteArray::number(static_cast<unsigned char>(byte), 8);
    }
    QProcess process;
    startGsmSendSms(
        process, QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"),
         QStringLiteral(R"(text=$(printf "$3."); exec "$0" -d "$1" -- "$2" "${text%.}")"),
         gsmsendsms(), device, number, QString::fromLatin1(escapes)});
    return finish(process);
}

// A client that talks to the simulated modem directly, byte by byte.
class TerminalClient {
public:
    explicit TerminalClient(const QString& path)
        : fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY)) {
        termios raw{};
        if (fd >= 0 && ::tcgetattr(fd, &raw) == 0) {
            ::cfmakeraw(&raw);
            ::tcsetattr(fd, TCSANOW, &raw);
        }
    }
    ~TerminalClient() {
        if (fd >= 0) ::close(fd);
    }
    bool isOpen() const { return fd >= 0; }

    bool send(const QByteArray& bytes) {
        return ::write(fd, bytes.constData(), bytes.size()) == bytes.size();
    }

    // Reads until what came ends with one of `endings` (or a bound of ten seconds passes)
    // and returns all of it.
    QByteArray readUntil(const QList<QByteArray>& endings) {
        QByteArray received;
        QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired()) {
            for (const QByteArray& ending : endings) {
                if (received.endsWith(ending)) return received;
            }
            pollfd in{fd, POLLIN, 0};
            if (::poll(&in, 1, static_cast<int>(deadline.remainingTime())) <= 0) break;
            char buffer[512];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0) break;
            received.append(buffer, n);
        }
        return received;
    }

    // AT+CMGS=<length>, the PDU and Ctrl-Z; returns the modem's answer to the PDU.
    QByteArray submit(int tpduLength, const QByteArray& pdu) {
        send("AT+CMGS=" + QByteArray::number(tpduLength) + '\r');
        const QByteArray prompt = readUntil({"> ", "ERROR: 304\r\n"});
        if (prompt != "\r\n> ") return prompt;
        send(pdu + '\x1a');
        return readUntil({"\r\nOK\r\n", "ERROR: 304\r\n"});
    }

private:
    int fd;
};

} // namespace

class TestModemSim : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<SimulatedModem> modem; // accepting, shared by the tests that send

    QString device() const { return modem->devicePath(); }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(!gsmsendsms().isEmpty(), "gsmsendsms (gsm-utils) is not installed");
        QVERIFY2(!SimulatedModem::dtrLibrary().isEmpty(), "the ptydtr library is not built");
        modem = std::make_unique<SimulatedModem>();
        QVERIFY2(modem->isReady(), qPrintable(modem->errorString()));
        QVERIFY(QFileInfo(modem->devicePath()).symLinkTarget() == modem->terminalPath());
    }

    void cleanupTestCase() {
        const QString link = modem ? modem->devicePath() : QString();
        modem.reset();
        QVERIFY(link.isEmpty() || !QFileInfo(link).isSymLink());
    }

    // Texts as the program hands them over: QString arguments, that is UTF-8 bytes.
    void textArrivesAsGsmsendsmsMapsIt_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("received");
        const QString ascii = QStringLiteral("Hello, world! 0712-345 (ok) @ $ _ # % & * + / : ; "
                                             "< = > ? 'quoted'");
        QTest::newRow("plain ASCII") << ascii << ascii;
        QTest::newRow("double quotes and a line break")
            << QStringLiteral("He said \"hi\"\nand left")
            << QStringLiteral("He said \"hi\"\nand left");
        QTest::newRow("CR LF") << QStringLiteral("one\r\ntwo") << QStringLiteral("one\r\ntwo");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("Latin-1 letters in UTF-8")
            << QStringLiteral("é ä £ ¿") << QStringLiteral("ΔΔ Δ¤ Δ£ Δ¿");
        QTest::newRow("Romanian letters in UTF-8")
            << QStringLiteral("ţ ș ă â î Ţ Ș Ă Â Î")
            << QStringLiteral("Å£ ΔΔ ÄΔ ΔΔ ΔΔ ÅΔ ΔΔ ÄΔ ΔΔ ΔΔ");
        QTest::newRow("GSM extension characters")
            << QStringLiteral("[a] {b} ~ ^ | \\ ` €") << QStringLiteral("ΔaΔ ΔbΔ Δ Δ Δ Δ Δ ΔΔΔ");
        QTest::newRow("tab") << QStringLiteral("a\tb") << QStringLiteral("aΔb");
    }
    void textArrivesAsGsmsendsmsMapsIt() {
        QFETCH(QString, text);
        QFETCH(QString, received);
        const auto before = modem->records().size();

        const Run run = runGsmSendSms({QStringLiteral("-d"), device(), QStringLiteral("--"),
                                       QStringLiteral("0712345678"), text});

        QVERIFY(run.finished);
        QCOMPARE(run.standardError, QByteArray());
        QCOMPARE(run.exitCode, 0);
        const QList<ModemRecord> records = modem->records();
        QCOMPARE(records.size(), before + 1);
        QCOMPARE(records.last(), (ModemRecord{QStringLiteral("0712345678"), received}));
    }

    // Texts as raw bytes: gsmsendsms reads them as ISO-8859-1.
    void latin1BytesMapToGsm_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("received");
        QTest::newRow("é ä £ ¿") << QByteArray("\xE9 \xE4 \xA3 \xBF") << QStringLiteral("é ä £ ¿");
        const QString gsmLatin1 = QStringLiteral("¡£¤¥§¿ÄÅÆÇÉÑÖØÜßàäåæèéìñòöøùü");
        QTest::newRow("every Latin-1 letter GSM has") << gsmLatin1.toLatin1() << gsmLatin1;
        QTest::newRow("Latin-1 letters GSM lacks")
            << QStringLiteral("ÀÂÈÊÎÔÛçêëïôûÿ©®°±µ×÷").toLatin1()
            << QStringLiteral("Δ").repeated(21);
        QTest::newRow("C1 controls, 0x80 included")
            << QByteArray("\x80\x9F") << QStringLiteral("ΔΔ");
        QTest::newRow("C0 controls") << QByteArray("\x01\x07\x1B\x7F") << QStringLiteral("ΔΔΔΔ");
    }
    void latin1BytesMapToGsm() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, received);
        const auto before = modem->records().size();

        const Run run = runGsmSendSmsWithBytes(device(), QStringLiteral("0712345678"), bytes);

        QVERIFY(run.finished);
        QCOMPARE(run.standardError, QByteArray());
        QCOMPARE(run.exitCode, 0);
        const QList<ModemRecord> records = modem->records();
        QCOMPARE(records.size(), before + 1);
        QCOMPARE(records.last().text, received);
    }

    void numbersKeepTheirForm_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("addressInPdu"); // length, type of address, semi-octets
        QTest::newRow("international")
            << QStringLiteral("+40712345678") << QStringLiteral("0B910417325476F8");
        QTest::newRow("national") << QStringLiteral("0712345678")
                                  << QStringLiteral("0A817021436587");
        QTest::newRow("international written with 00")
            << QStringLiteral("0040712345678") << QStringLiteral("0D81000417325476F8");
    }
    void numbersKeepTheirForm() {
        QFETCH(QString, number);
        QFETCH(QString, addressInPdu);
        const auto before = modem->records().size();
        const auto dialogueBefore = modem->dialogue().size();

        const Run run = runGsmSendSms(
            {QStringLiteral("-d"), device(), QStringLiteral("--"), number, QStringLiteral("hi")});

        QCOMPARE(run.exitCode, 0);
        const QList<ModemRecord> records = modem->records();
        QCOMPARE(records.size(), before + 1);
        QCOMPARE(records.last(), (ModemRecord{number, QStringLiteral("hi")}));
        // SMSC left to the modem, SMS-SUBMIT with a relative validity period, reference 0.
        const QString dialogue = modem->dialogue().mid(dialogueBefore);
        QVERIFY2(dialogue.contains(QStringLiteral("<- 001500") + addressInPdu + "0000"),
                 qPrintable(dialogue));
    }

    void lengthLimitCountsBytes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("sent");
        QTest::newRow("160 ASCII") << QStringLiteral("x").repeated(160) << true;
        QTest::newRow("161 ASCII") << QStringLiteral("x").repeated(161) << false;
        QTest::newRow("80 ă, 160 bytes") << QStringLiteral("ă").repeated(80) << true;
        QTest::newRow("81 ă, 162 bytes") << QStringLiteral("ă").repeated(81) << false;
    }
    void lengthLimitCountsBytes() {
        QFETCH(QString, text);
        QFETCH(bool, sent);
        const auto before = modem->records().size();

        const Run run = runGsmSendSms(
            {QStringLiteral("-d"), device(), QStringLiteral("--"), QStringLiteral("0712"), text});

        QCOMPARE(modem->records().size(), before + (sent ? 1 : 0));
        QCOMPARE(run.exitCode, sent ? 0 : 1);
        QCOMPARE(run.standardError,
                 sent ? QByteArray()
                      : gsmsendsms().toLocal8Bit() + "[ERROR]: SMS text is larger than allowed\n");
    }

    void concatenatedTextArrivesWhole_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("161 characters, two parts") << QStringLiteral("y").repeated(161);
        QString longText;
        for (int i = 0; i < 500; ++i)
            longText += QChar(u'a' + i % 26);
        QTest::newRow("500 characters, four parts") << longText;
    }
    void concatenatedTextArrivesWhole() {
        QFETCH(QString, text);
        const auto before = modem->records().size();
        const auto dialogueBefore = modem->dialogue().size();

        const Run run = runGsmSendSms({QStringLiteral("-d"), device(), QStringLiteral("-c"),
                                       QStringLiteral("9"), QStringLiteral("--"),
                                       QStringLiteral("0712"), text});

        QCOMPARE(run.exitCode, 0);
        QCOMPARE(modem->records().mid(before), QList<ModemRecord>{(ModemRecord{"0712", text})});
        QVERIFY(modem->dialogue().mid(dialogueBefore).count(QStringLiteral("<- AT+CMGS=")) > 1);
    }

    void partsAreJoinedWhateverTheirOrder() {
        const auto before = modem->records().size();
        const QByteArray head = "0049000D81000417325476F800000102030405060712";
        const QByteArray text = "E6E5F1DB4D06C1C3723A"; // "second part"
        TerminalClient client(device());
        QVERIFY(client.isOpen());

        QVERIFY(client.submit(37, head + "0500032B0202" + text).endsWith("OK\r\n"));
        QCOMPARE(modem->records().size(), before);
        QVERIFY(client.submit(37, head + "0500032B0201" + text).endsWith("OK\r\n"));
        QCOMPARE(modem->records().mid(before),
                 QList<ModemRecord>{(ModemRecord{"0040712345678", "second partsecond part"})});
    }

    void doubleDashEndsTheOptions_data() {
        QTest::addColumn<QStringList>("arguments"); // after "-d <device>"
        QTest::addColumn<QString>("sentText");      // null: nothing sent
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("standardErrorStart");
        const QString program = gsmsendsms();
        QTest::newRow("-- before the number") << QStringList{"--", "0712345678", "-hello"}
                                              << QStringLiteral("-hello") << 0 << QString();
        QTest::newRow("no --, -hello taken for -h")
            << QStringList{"0712345678", "-hello"} << QString() << 0
            << program + ": [-b baudrate][-c concatenatedID][-C sca][-d device][-h]";
        QTest::newRow("no --, -x taken for an option")
            << QStringList{"0712345678", "-x"} << QString() << 1
            << program + ": invalid option -- 'x'\n" + program + "[ERROR]: unknown option\n";
    }
    void doubleDashEndsTheOptions() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, sentText);
        QFETCH(int, exitCode);
        QFETCH(QString, standardErrorStart);
        const auto before = modem->records().size();

        const Run run = runGsmSendSms(QStringList{QStringLiteral("-d"), device()} + arguments);

        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(QString::fromLocal8Bit(run.standardError).startsWith(standardErrorStart),
                 run.standardError.constData());
        const QList<ModemRecord> records = modem->records();
        if (sentText.isNull()) {
            QCOMPARE(records.size(), before);
        } else {
            QCOMPARE(records.size(), before + 1);
            QCOMPARE(records.last().text, sentText);
        }
    }

    void refusedSmsEndsInError_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("reason");
        QTest::newRow("500") << 500 << QStringLiteral("ME/TA error 'unknown error' (code 500)");
        QTest::newRow("38") << 38 << QStringLiteral("ME/TA error 'Network out of order' (code 38)");
    }
    void refusedSmsEndsInError() {
        QFETCH(int, code);
        QFETCH(QString, reason);
        SimulatedModem refusing(SimulatedModem::Mode::Error, code);
        QVERIFY2(refusing.isReady(), qPrintable(refusing.errorString()));

        const Run run = runGsmSendSms({QStringLiteral("-d"), refusing.devicePath(),
                                       QStringLiteral("0712345678"), QStringLiteral("hello")});

        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(QString::fromLocal8Bit(run.standardError),
                 gsmsendsms() + QStringLiteral("[ERROR]: ") + reason + u'\n');
        QCOMPARE(run.standardOutput, QByteArray());
        QVERIFY(refusing.records().isEmpty());
        // The PDU was offered once; gsmsendsms does not try again after a refusal.
        QCOMPARE(refusing.dialogue().count(QStringLiteral("<- AT+CMGS=")), 1);
    }

    // Both modems are tried at once: gsmsendsms waits about 60 s for the one that stops
    // at AT+CMGS and about 130 s for the one that never answers.
    void silentModemMakesGsmsendsmsGiveUp() {
        SimulatedModem stopsAtSubmit(SimulatedModem::Mode::SilentOnSubmit);
        SimulatedModem mute(SimulatedModem::Mode::Silent);
        QVERIFY2(stopsAtSubmit.isReady(), qPrintable(stopsAtSubmit.errorString()));
        QVERIFY2(mute.isReady(), qPrintable(mute.errorString()));

        QProcess toStopsAtSubmit;
        QProcess toMute;
        startGsmSendSms(toStopsAtSubmit, gsmsendsms(),
                        {QStringLiteral("-d"), stopsAtSubmit.devicePath(),
                         QStringLiteral("0712345678"), QStringLiteral("hello")});
        startGsmSendSms(toMute, gsmsendsms(),
                        {QStringLiteral("-d"), mute.devicePath(), QStringLiteral("0712345678"),
                         QStringLiteral("hello")});
        const Run runs[] = {finish(toStopsAtSubmit), finish(toMute)};

        const QString timeout =
            gsmsendsms() + QStringLiteral("[ERROR]: timeout when reading from TA");
        for (const Run& run : runs) {
            QVERIFY(run.finished);
            QCOMPARE(run.exitCode, 1);
            QVERIFY2(QString::fromLocal8Bit(run.standardError).startsWith(timeout),
                     run.standardError.constData());
            QCOMPARE(run.standardError.count('\n'), 1);
        }
        QVERIFY(stopsAtSubmit.dialogue().contains(QStringLiteral("<- AT+CMGS=")));
        QVERIFY(stopsAtSubmit.records().isEmpty());
        // gsmlib resets the modem three times before giving up.
        QCOMPARE(mute.dialogue().count(QStringLiteral("<- ATZ")), 3);
    }

    // The simulator itself, fed PDUs that gsmsendsms never produces.
    void simulatorDecodesSubmitPdus_data() {
        QTest::addColumn<int>("tpduLength");
        QTest::addColumn<QByteArray>("pdu");
        QTest::addColumn<ModemRecord>("record");
        QTest::newRow("7-bit, escape extension table, relative validity")
            << 48
            << QByteArray("0011000B910417325476F80000A726427978BC2ED3E7A00D0FBFF18136A8FC26"
                          "05DAF436940D70F3028DDF733AA8B62903")
            << ModemRecord{"+40712345678", "Brackets [x] {y} ~^|\\ cost 5€"};
        QTest::newRow("7-bit, whole default alphabet but LF, CR and ESC, no validity")
            << 122
            << QByteArray("0001000A81702143658700007D8080604028180E88C482E17840229209A562B9"
                          "60321A4EC7F30185442352C97442A5542B56CBF582C564335ACD76C3E5743B"
                          "5ECFF70306854362D1784426954B66D3F98446A5536AD57AC566B55B6ED7FB"
                          "0587C56372D97C46A7D56B76DBFD86C7E5737ADD7EC7E7F57B7EDFFF07")
            << ModemRecord{"0712345678",
                           QStringLiteral("@£$¥èéùìòÇØøÅåΔ_ΦΓΛΩΠΨΣΘΞÆæßÉ !\"#¤%&'()*+,-./"
                                          "0123456789:;<=>?¡ABCDEFGHIJKLMNOPQRSTUVWXYZÄÖÑÜ§¿"
                                          "abcdefghijklmnopqrstuvwxyzäöñüà")};
        QTest::newRow("SMSC given, absolute validity")
            << 28
            << QByteArray(
                   "07910427024000F019000D91945111325476F800005221513140000808D67418346D4E87")
            << ModemRecord{"+4915112345678", "Via SMSC"};
        // The header holds a text formatting element, which changes nothing of the text.
        QTest::newRow("7-bit after a user data header, enhanced validity")
            << 37
            << QByteArray(
                   "0049000D81000417325476F800000102030405060712050A032A0202E6E5F1DB4D06C1C3723A")
            << ModemRecord{"0040712345678", "second part"};
        QTest::newRow("8-bit data") << 14 << QByteArray("000100038121F3000405486920E9A3")
                                    << ModemRecord{"123", QStringLiteral("Hi é£")};
        QTest::newRow("UCS2 with tab, backslash, line break and a surrogate pair")
            << 38
            << QByteArray("0011000B910417325476F80008A7180162006100720103002002190009005C00"
                          "6E000AD83DDE00")
            << ModemRecord{"+40712345678", QStringLiteral("Ţară ș\t\\n\n😀")};
        QTest::newRow("UCS2 after a user data header")
            << 27 << QByteArray("0041000B910417325476F800080E050A030702010064006F00750103")
            << ModemRecord{"+40712345678", QStringLiteral("două")};
    }
    void simulatorDecodesSubmitPdus() {
        QFETCH(int, tpduLength);
        QFETCH(QByteArray, pdu);
        QFETCH(ModemRecord, record);
        const auto before = modem->records().size();
        TerminalClient client(device());
        QVERIFY(client.isOpen());

        const QByteArray answer = client.submit(tpduLength, pdu);

        QVERIFY2(answer.startsWith("\r\n+CMGS: ") && answer.endsWith("\r\n\r\nOK\r\n"),
                 answer.constData());
        const QList<ModemRecord> records = modem->records();
        QCOMPARE(records.size(), before + 1);
        QCOMPARE(records.last(), record);
    }

    void simulatorRefusesWhatIsNoSubmit_data() {
        QTest::addColumn<int>("tpduLength");
        QTest::addColumn<QByteArray>("pdu");
        QTest::newRow("length announced wrong")
            << 12 << QByteArray("000100038121F3000405486920E9A3");
        QTest::newRow("SMS-DELIVER") << 14 << QByteArray("000000038121F3000405486920E9A3");
        QTest::newRow("user data cut short") << 13 << QByteArray("000100038121F3000405486920E9");
        QTest::newRow("not hexadecimal") << 2 << QByteArray("00010G");
    }
    void simulatorRefusesWhatIsNoSubmit() {
        QFETCH(int, tpduLength);
        QFETCH(QByteArray, pdu);
        const auto before = modem->records().size();
        TerminalClient client(device());
        QVERIFY(client.isOpen());

        QCOMPARE(client.submit(tpduLength, pdu), QByteArray("\r\n+CMS ERROR: 304\r\n"));
        QCOMPARE(modem->records().size(), before);
    }

    void simulatorAnswersWhatGsmlibAsks_data() {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("reset") << QByteArray("ATZ") << QByteArray("\r\nOK\r\n");
        QTest::newRow("manufacturer")
            << QByteArray("AT+CGMI") << QByteArray("\r\nGSM Modem Simulator\r\n\r\nOK\r\n");
        QTest::newRow("message service")
            << QByteArray("AT+CSMS=1") << QByteArray("\r\n+CSMS: 1,1,1\r\n\r\nOK\r\n");
        QTest::newRow("two commands on a line")
            << QByteArray("ATE0;+CMGF?") << QByteArray("\r\n+CMGF: 0\r\n\r\nOK\r\n");
        QTest::newRow("anything else") << QByteArray("AT+XYZ=3") << QByteArray("\r\nOK\r\n");
    }
    void simulatorAnswersWhatGsmlibAsks() {
        QFETCH(QByteArray, command);
        QFETCH(QByteArray, answer);
        TerminalClient client(device());
        QVERIFY(client.isOpen());

        client.send(command + '\r');

        QCOMPARE(client.readUntil({"OK\r\n", "ERROR\r\n"}), answer);
    }

    // A client that goes away in the middle of a PDU does not spoil the next one.
    void simulatorForgetsAHalfSentPdu() {
        const auto before = modem->records().size();
        {
            TerminalClient client(device());
            QVERIFY(client.isOpen());
            client.send("AT+CMGS=14\r");
            QCOMPARE(client.readUntil({"> "}), QByteArray("\r\n> "));
            client.send("000100038121");
        }
        const Run run = runGsmSendSms(
            {QStringLiteral("-d"), device(), QStringLiteral("0712"), QStringLiteral("after")});

        QCOMPARE(run.exitCode, 0);
        const QList<ModemRecord> records = modem->records();
        QCOMPARE(records.size(), before + 1);
        QCOMPARE(records.last(), (ModemRecord{"0712", "after"}));
    }

    void escapeCancelsThePdu() {
        const auto before = modem->records().size();
        TerminalClient client(device());
        QVERIFY(client.isOpen());
        client.send("AT+CMGS=14\r");
        QCOMPARE(client.readUntil({"> "}), QByteArray("\r\n> "));

        client.send("000100038121\x1b");

        QCOMPARE(client.readUntil({"OK\r\n"}), QByteArray("\r\nOK\r\n"));
        QCOMPARE(modem->records().size(), before);
    }

    void recordFileIsParsedAndUnescaped() {
        const QList<ModemRecord> records =
            SimulatedModem::parseRecords("+40712\tone\\ttwo\\nthree\\\\n\\r\n0712\t\n\n");
        const QList<ModemRecord> expected = {{"+40712", "one\ttwo\nthree\\n\r"}, {"0712", ""}};
        QCOMPARE(records, expected);
    }
};

QTEST_GUILESS_MAIN(TestModemSim)
#include "tst_modemsim.moc"
