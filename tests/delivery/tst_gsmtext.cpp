// What a message becomes on its way to gsmsendsms: the Latin-1 bytes of the GSM alphabet.
#include "delivery/DeviceRoad.h"
#include "delivery/GsmText.h"

#include <QtTest>

// The slots test how GsmText folds text into the GSM alphabet and reports lost characters, how
// SerialChannel builds the tool's arguments, and how DeviceRoad tells serial targets from other
// targets.
class GsmTextTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void folding_data();
    void folding();
    void uncarriedCharacters_data();
    void uncarriedCharacters();
    void argumentsCarryLatin1Bytes();
    void onlyATextLongerThanOneSmsIsConcatenated_data();
    void onlyATextLongerThanOneSmsIsConcatenated();
    void portNames_data();
    void portNames();
};

void GsmTextTest::folding_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("folded");

    QTest::newRow("plain") << "Hello, world! 1+1=2 @home $5 _x_"
                           << "Hello, world! 1+1=2 @home $5 _x_";
    QTest::newRow("GSM letters stay") << "café £5 Ärger Müße ¿qué? ñ å Ø"
                                      << "café £5 Ärger Müße ¿qué? ñ å Ø";
    QTest::newRow("Romanian cedilla and comma") << "Şcoală în Ţară, ș ț Ș Ț â"
                                                << "Scoala in Tara, s t S T a";
    QTest::newRow("other diacritics") << "Łódź Ĉu á ç ő"
                                      << "Lodz Cu a c o";
    QTest::newRow("typographic quotes") << "„Da” ‘nu’ «poate»"
                                        << "\"Da\" 'nu' \"poate\"";
    QTest::newRow("dashes and ellipsis") << "a – b — c…"
                                         << "a - b - c...";
    // Both brackets become parentheses, the backslash and the bar become "/", the tilde becomes
    // "-", and the caret and the backtick become "'".
    QTest::newRow("extension signs") << "[x] {y} a\\b ~ ^ | `"
                                     << "(x) (y) a/b - ' / '";
    QTest::newRow("euro and signs") << "10 € © ®"
                                    << "10 EUR (c) (R)";
    QTest::newRow("line breaks stay") << "one\ntwo\r\nthree"
                                      << "one\ntwo\r\nthree";
    // Tab and no-break space each become an ordinary space.
    QTest::newRow("tab and no-break space") << "a\tb\u00A0c"
                                            << "a b c";
    QTest::newRow("unknown scripts") << "Привет 😀 Ω"
                                     << "?????? ? ?";
}

void GsmTextTest::folding() {
    QFETCH(QString, text);
    QFETCH(QString, folded);
    QCOMPARE(GsmText::folded(text), folded);
    // The Latin-1 bytes must match the folded text, so folding leaves only Latin-1 characters.
    QCOMPARE(GsmText::toGsmLatin1(text), folded.toLatin1());
}

// "--" comes before the recipient, so a text that starts with "-" is not taken as an option. The
// text is folded and then Latin-1 encoded, which turns é into the byte 0xE9.
void GsmTextTest::argumentsCarryLatin1Bytes() {
    const QList<QByteArray> arguments = SerialChannel::toolArguments(
        QStringLiteral("/dev/ttyUSB0"), QStringLiteral("0722123456"), QStringLiteral("-ţară café"));
    QCOMPARE(arguments,
             (QList<QByteArray>{"-d", "/dev/ttyUSB0", "--", "0722123456", "-tara caf\xe9"}));
}

void GsmTextTest::uncarriedCharacters_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("uncarried");
    // Every character here has a fold, the soft hyphen included, so nothing is reported.
    QTest::newRow("everything folds") << "Şcoală „x” [y] € a\u00ADb"
                                      << "";
    // A "?" typed by the user is not reported, although folding also uses "?" for lost characters.
    QTest::newRow("a question mark of its own is no loss") << "ok?"
                                                           << "";
    // Each lost character is listed once, in order of first appearance, with no separators.
    QTest::newRow("each lost character once, in order") << "Привет 😀 Ω 😀 т"
                                                        << "Привет😀Ω";
    // A lone high surrogate is reported as itself.
    QTest::newRow("a lone surrogate") << QString(QChar(0xD83D)) + "x" << QString(QChar(0xD83D));
}

void GsmTextTest::uncarriedCharacters() {
    QFETCH(QString, text);
    QFETCH(QString, uncarried);
    QCOMPARE(GsmText::uncarried(text), uncarried);
}

void GsmTextTest::onlyATextLongerThanOneSmsIsConcatenated_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("concatenated");
    // The limit applies to the folded length: 160 characters pass as one SMS.
    QTest::newRow("160 characters") << QString(160, u'a') << false;
    QTest::newRow("161 characters") << QString(161, u'a') << true;
    // What counts is what the tool gets: "€" becomes three characters.
    QTest::newRow("folding makes it longer") << QString(158, u'a') + "€" << true;
}

void GsmTextTest::onlyATextLongerThanOneSmsIsConcatenated() {
    QFETCH(QString, text);
    QFETCH(bool, concatenated);
    const QList<QByteArray> arguments = SerialChannel::toolArguments(
        QStringLiteral("/dev/ttyUSB0"), QStringLiteral("0722123456"), text, 42);
    const QList<QByteArray> options{"-d", "/dev/ttyUSB0"};
    const QList<QByteArray> expected =
        concatenated ? options + QList<QByteArray>{"-c", "42"} : options;
    // The last three arguments are "--", the recipient and the text, so the arguments before them
    // must be exactly the options.
    QCOMPARE(arguments.mid(0, arguments.size() - 3), expected);
    QCOMPARE(arguments.mid(arguments.size() - 3, 2), (QList<QByteArray>{"--", "0722123456"}));
}

// "COMn" maps to /dev/ttyS(n-1). "COMX" is still a serial target and keeps its name. Lowercase
// "com", an empty target and a program path are not serial targets.
void GsmTextTest::portNames_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("serial");
    QTest::newRow("COM1") << "COM1"
                          << "/dev/ttyS0" << true;
    QTest::newRow("COM9") << "COM9"
                          << "/dev/ttyS8" << true;
    QTest::newRow("COM name that is no number") << "COMX"
                                                << "COMX" << true;
    QTest::newRow("device path") << "/dev/ttyUSB0"
                                 << "/dev/ttyUSB0" << true;
    QTest::newRow("lower case com is a program path") << "com9"
                                                      << "com9" << false;
    QTest::newRow("empty is ActiveSync") << ""
                                         << "" << false;
    QTest::newRow("program path") << "\\Windows\\corvex.exe"
                                  << "\\Windows\\corvex.exe" << false;
}

void GsmTextTest::portNames() {
    QFETCH(QString, target);
    QFETCH(QString, port);
    QFETCH(bool, serial);
    QCOMPARE(DeviceRoad::isSerialTarget(target), serial);
    // portPath is checked only for serial targets.
    if (serial) QCOMPARE(SerialChannel::portPath(target), port);
}

QTEST_GUILESS_MAIN(GsmTextTest)
#include "tst_gsmtext.moc"
