// What a message becomes on its way to gsmsendsms: the Latin-1 bytes of the GSM alphabet.
#include "delivery/DeviceRoad.h"
#include "delivery/GsmText.h"

#include <QtTest>

class GsmTextTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void folding_data();
    void folding();
    void argumentsCarryLatin1Bytes();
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
    QTest::newRow("extension signs") << "[x] {y} a\\b ~ ^ | `"
                                     << "(x) (y) a/b - ' / '";
    QTest::newRow("euro and signs") << "10 € © ®"
                                    << "10 EUR (c) (R)";
    QTest::newRow("line breaks stay") << "one\ntwo\r\nthree"
                                      << "one\ntwo\r\nthree";
    QTest::newRow("tab and no-break space") << "a\tb\u00A0c"
                                            << "a b c";
    QTest::newRow("unknown scripts") << "Привет 😀 Ω"
                                     << "?????? ? ?";
}

void GsmTextTest::folding() {
    QFETCH(QString, text);
    QFETCH(QString, folded);
    QCOMPARE(GsmText::folded(text), folded);
    QCOMPARE(GsmText::toGsmLatin1(text), folded.toLatin1());
}

void GsmTextTest::argumentsCarryLatin1Bytes() {
    const QList<QByteArray> arguments = SerialChannel::toolArguments(
        QStringLiteral("/dev/ttyUSB0"), QStringLiteral("0722123456"), QStringLiteral("-ţară café"));
    QCOMPARE(arguments,
             (QList<QByteArray>{"-d", "/dev/ttyUSB0", "--", "0722123456", "-tara caf\xe9"}));
}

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
    if (serial) QCOMPARE(SerialChannel::portPath(target), port);
}

QTEST_GUILESS_MAIN(GsmTextTest)
#include "tst_gsmtext.moc"
