/*
 * Tests the currency converter's static helpers with data rows: the numeric check, decimal-mark
 * cleanup, rounding and formatting. It then drives a converter over a rates table built from
 * BankRatePage rows, using scripted user actions. Each case checks the texts of the three boxes
 * and the errors collected by the fixture's prompt. init builds a fresh CoreFixture before every
 * function and data row, and cleanup drops it, so rates, options and errors never carry over
 * between cases. The wheel test advances the fixture's clock by hand to pin down when the deferred
 * conversion fires.
 */
#include "BankRatePage.h"
#include "CoreFixture.h"
#include "rates/CurrencyConverter.h"
#include "rates/ExchangeRates.h"
#include "rates/RatesFeature.h"

#include <QtTest>

namespace {

using Box = CurrencyConverter::Box;

// The scripts use "C" for the currency box and "L" for lei; any other letter, which is "V" in
// practice, means lei with VAT.
Box boxNamed(const QString& name) {
    return name == QLatin1String("C")   ? Box::Currency
           : name == QLatin1String("L") ? Box::Lei
                                        : Box::LeiWithVat;
}

// Plays a script of user actions: "type C 10" (the box's text becomes 10; "type C" empties
// it), "key C" (a key comes up in it), "enter L" and "leave L" (focus).
void play(CurrencyConverter& converter, const QStringList& actions) {
    for (const QString& action : actions) {
        const QStringList words = action.split(u' ');
        // QStringList::value returns an empty string for a missing word, so "type C" types an
        // empty text, and "enter L" and "leave L" ignore the letter.
        const Box box = boxNamed(words.value(1));
        if (words[0] == QLatin1String("type"))
            converter.typed(box, words.value(2));
        else if (words[0] == QLatin1String("key"))
            converter.keyReleased(box);
        else if (words[0] == QLatin1String("enter"))
            converter.leiFocusEntered();
        else if (words[0] == QLatin1String("leave"))
            converter.leiFocusLeft();
    }
}

} // namespace

class CurrencyConverterTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void isNumericText_data();
    void isNumericText();
    void clearDigit_data();
    void clearDigit();
    void rounder_data();
    void rounder();
    void formatAmount_data();
    void formatAmount();

    void chains_data();
    void chains();
    void roundTripsEndWhereTheyStarted_data();
    void roundTripsEndWhereTheyStarted();
    void readsTheUsersDecimalMark();
    void wheelConvertsOnceAfterTheFirstTurn();

private:
    // Both helpers reach through the fixture's core, so they are valid only between init and
    // cleanup.
    ExchangeRates& rates() { return fixture->core->rates->rates(); }
    CurrencyConverter& converter() { return fixture->core->rates->converter(); }
    void loadRates(const QStringList& rons);

    std::unique_ptr<CoreFixture> fixture;
};

void CurrencyConverterTest::init() {
    fixture = std::make_unique<CoreFixture>();
}

void CurrencyConverterTest::cleanup() {
    fixture.reset();
}

// Puts EUR, USD, ... rows with these rates into the table.
void CurrencyConverterTest::loadRates(const QStringList& rons) {
    QList<BankRatePage::Currency> page;
    for (qsizetype index = 0; index < rons.size(); ++index) {
        BankRatePage::Currency currency = BankRatePage::allCurrencies()[index];
        currency.rate = rons[index];
        page.append(currency);
    }
    if (!page.isEmpty()) rates().applyPage(BankRatePage::lines(page));
}

// Pins the rule the rows encode: an optional leading sign followed only by digits and decimal
// marks, with at least one of them. So "-." and "1.2,3" pass, while a lone sign, a letter, an
// inner sign, a space or an exponent fail.
void CurrencyConverterTest::isNumericText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("numeric");
    QTest::newRow("empty") << "" << false;
    QTest::newRow("digit") << "7" << true;
    QTest::newRow("lone comma") << "," << true;
    QTest::newRow("lone point") << "." << true;
    QTest::newRow("lone minus") << "-" << false;
    QTest::newRow("lone letter") << "a" << false;
    QTest::newRow("decimal") << "12.50" << true;
    QTest::newRow("signs lead") << "+5" << true;
    QTest::newRow("minus alone with a mark") << "-." << true;
    QTest::newRow("several marks pass") << "1.2,3" << true;
    QTest::newRow("sign inside") << "1-2" << false;
    QTest::newRow("space") << "1 2" << false;
    QTest::newRow("exponent") << "1e5" << false;
}

void CurrencyConverterTest::isNumericText() {
    QFETCH(QString, text);
    QFETCH(bool, numeric);
    QCOMPARE(CurrencyConverter::IsNumericText(text), numeric);
}

// With the C locale a comma becomes a point, but text that is not a number, such as "1,2,x", stays
// as it is. Under ro_RO, whose decimal mark is the comma, the comma is kept.
void CurrencyConverterTest::clearDigit_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cleared");
    QTest::newRow("comma to point") << "C"
                                    << "3,5153"
                                    << "3.5153";
    QTest::newRow("point stays") << "C"
                                 << "3.5153"
                                 << "3.5153";
    QTest::newRow("no number stays") << "C"
                                     << "1,2,x"
                                     << "1,2,x";
    QTest::newRow("comma locale keeps its comma") << "ro_RO"
                                                  << "3,5153"
                                                  << "3,5153";
}

void CurrencyConverterTest::clearDigit() {
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(QString, cleared);
    QCOMPARE(CurrencyConverter::ClearDigit(text, QLocale(locale)), cleared);
}

// Rounds half away from zero, and negatives mirror positives. For example, 0.125 at 2 decimals
// gives 0.13, 2.5 at 0 decimals gives 3, and -2.5 gives -3.
void CurrencyConverterTest::rounder_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("rounded");
    QTest::newRow("down") << 35.1513 << 2 << 35.15;
    QTest::newRow("half up") << 0.125 << 2 << 0.13;
    QTest::newRow("up") << 41.8285 << 2 << 41.83;
    QTest::newRow("no decimals") << 2.5 << 0 << 3.0;
    QTest::newRow("negative as its mirror") << -1.234 << 2 << -1.23;
    QTest::newRow("negative half away from zero") << -2.5 << 0 << -3.0;
    QTest::newRow("negative up") << -41.8285 << 2 << -41.83;
}

void CurrencyConverterTest::rounder() {
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(double, rounded);
    QCOMPARE(CurrencyConverter::Rounder(value, decimals), rounded);
}

// Writes the locale's decimal mark with no group separators and no trailing zeros. Negative zero
// prints as "0", and at most fifteen significant digits are kept, so 2/3 shows as
// 0.666666666666667.
void CurrencyConverterTest::formatAmount_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("decimal") << "C" << 12.5 << "12.5";
    QTest::newRow("whole") << "C" << 100.0 << "100";
    QTest::newRow("below one") << "C" << 0.84 << "0.84";
    QTest::newRow("no grouping") << "en_US" << 1234567.25 << "1234567.25";
    QTest::newRow("user's mark") << "ro_RO" << 41.83 << "41,83";
    QTest::newRow("negative zero") << "C" << -0.0 << "0";
    QTest::newRow("fifteen digits") << "C" << 2.0 / 3.0 << "0.666666666666667";
}

void CurrencyConverterTest::formatAmount() {
    QFETCH(QString, locale);
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(CurrencyConverter::formatAmount(value, QLocale(locale)), text);
}

// Each row loads rates, selects a table row, plays the script, and then compares the three boxes
// and the prompt's errors. For the first row, 10 at 3.5153 is 35.153 and rounds to 35.15 lei;
// adding 19% gives 41.83 with VAT.
void CurrencyConverterTest::chains_data() {
    QTest::addColumn<QStringList>("rons");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QString>("currency");
    QTest::addColumn<QString>("lei");
    QTest::addColumn<QString>("withVat");
    QTest::addColumn<QStringList>("errors");
    const QStringList euro = {"3,5153"};
    QTest::newRow("currency to lei to VAT and back")
        << euro << 0 << QStringList{"type C 10", "key C"} << "10"
        << "35.15"
        << "41.83" << QStringList{};
    QTest::newRow("rate written with a point")
        << QStringList{"3.5153"} << 0 << QStringList{"type C 10", "key C"} << "10"
        << "35.15"
        << "41.83" << QStringList{};
    // 100 lei / 3.5153 = 28.447, shown as 28.45. VAT is written only once lei loses focus, which
    // is why the next row, still focused, leaves VAT empty.
    QTest::newRow("lei typed, VAT follows the focus leaving")
        << euro << 0 << QStringList{"enter L", "type L 100", "key L", "leave L"} << "28.45"
        << "100"
        << "119" << QStringList{};
    QTest::newRow("VAT waits while lei has the focus")
        << euro << 0 << QStringList{"enter L", "type L 100", "key L"} << "28.45"
        << "100"
        << "" << QStringList{};
    // 119 with VAT divided by 1.19 gives 100 lei, and 100 / 3.5153 gives 28.45 in the currency
    // box.
    QTest::newRow("VAT typed") << euro << 0 << QStringList{"type V 119", "key V"} << "28.45"
                               << "100"
                               << "119" << QStringList{};
    // Emptying the currency box writes "0" into both other boxes, whereas emptying lei in the next
    // row leaves them untouched.
    QTest::newRow("empty currency zeroes lei and VAT")
        << euro << 0 << QStringList{"type C 5", "key C", "type C", "key C"} << ""
        << "0"
        << "0" << QStringList{};
    QTest::newRow("clearing lei changes nothing else")
        << euro << 0 << QStringList{"type C 10", "key C", "enter L", "type L", "key L", "leave L"}
        << "10"
        << ""
        << "41.83" << QStringList{};
    QTest::newRow("second row's rate")
        << QStringList{"3,5153", "2,7012"} << 1 << QStringList{"type C 10", "key C"} << "10"
        << "27.01"
        << "32.14" << QStringList{};
    // With a zero rate, or with no table at all, the currency box converts nothing and reports
    // nothing. Typing in lei still fills VAT (5 gives 5.95, 10 gives 11.9) and reports the missing
    // rate exactly once.
    QTest::newRow("rate of 0 converts nothing, silently")
        << QStringList{"0,0000"} << 0 << QStringList{"type C 10", "key C"} << "10"
        << ""
        << "" << QStringList{};
    QTest::newRow("rate of 0 is reported from lei")
        << QStringList{"0,0000"} << 0 << QStringList{"type L 5", "key L"} << ""
        << "5"
        << "5.95" << QStringList{"There is no exchange rate to convert with."};
    QTest::newRow("no table: the currency box waits")
        << QStringList{} << 0 << QStringList{"type C 10", "key C"} << "10"
        << ""
        << "" << QStringList{};
    QTest::newRow("no table: lei reports the missing rate")
        << QStringList{} << 0 << QStringList{"type L 10", "key L"} << ""
        << "10"
        << "11.9" << QStringList{"There is no exchange rate to convert with."};
    // These errors come from typing alone, before any key comes up, and the box keeps the text as
    // typed.
    QTest::newRow("two marks in VAT are reported")
        << euro << 0 << QStringList{"type V 1.2.3"} << ""
        << ""
        << "1.2.3" << QStringList{"'1.2.3' is not a valid floating point value"};
    QTest::newRow("the other decimal mark is reported")
        << euro << 0 << QStringList{"type L 1,5"} << ""
        << "1,5"
        << "" << QStringList{"'1,5' is not a valid floating point value"};
    // Letters in the currency box or in lei convert nothing and raise no error.
    QTest::newRow("letters pass silently")
        << euro << 0 << QStringList{"type C x", "key C", "type L y", "key L"} << "x"
        << "y"
        << "" << QStringList{};
}

void CurrencyConverterTest::chains() {
    QFETCH(QStringList, rons);
    QFETCH(int, row);
    QFETCH(QStringList, actions);
    QFETCH(QString, currency);
    QFETCH(QString, lei);
    QFETCH(QString, withVat);
    QFETCH(QStringList, errors);
    loadRates(rons);
    rates().selectRow(row);
    play(converter(), actions);
    QCOMPARE(converter().text(Box::Currency), currency);
    QCOMPARE(converter().text(Box::Lei), lei);
    QCOMPARE(converter().text(Box::LeiWithVat), withVat);
    QCOMPARE(fixture->prompt.errors, errors);
}

// Typed in one box, converted through the others and back: each amount and its negative
// give mirrored texts in as many writes, and the chain ends at the amount the user typed.
void CurrencyConverterTest::roundTripsEndWhereTheyStarted_data() {
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("currency");
    QTest::addColumn<QString>("lei");
    QTest::addColumn<QString>("withVat");
    QTest::newRow("5 at 5.0001") << "5,0001"
                                 << "C"
                                 << "5"
                                 << "5"
                                 << "25"
                                 << "29.75";
    QTest::newRow("5 at 3.5153") << "3,5153"
                                 << "C"
                                 << "5"
                                 << "5"
                                 << "17.58"
                                 << "20.92";
    QTest::newRow("10 at 3.5153") << "3,5153"
                                  << "C"
                                  << "10"
                                  << "10"
                                  << "35.15"
                                  << "41.83";
    // Shows that VAT follows the rounded lei. 0.01 at 3.5153 is 0.035153 lei, shown as 0.04, and
    // 0.04 × 1.19 = 0.0476 gives 0.05, whereas 0.035153 × 1.19 would round to 0.04.
    QTest::newRow("a cent") << "3,5153"
                            << "C"
                            << "0.01"
                            << "0.01"
                            << "0.04"
                            << "0.05";
    // 1000.01 / 3.5153 = 284.4736, which rounds to 284.47, and 1000.01 × 1.19 = 1190.0119, which
    // gives 1190.01.
    QTest::newRow("lei 1000.01") << "3,5153"
                                 << "L"
                                 << "1000.01"
                                 << "284.47"
                                 << "1000.01"
                                 << "1190.01";
    QTest::newRow("lei 17.5") << "3,5153"
                              << "L"
                              << "17.5"
                              << "4.98"
                              << "17.5"
                              << "20.83";
    QTest::newRow("VAT 119") << "3,5153"
                             << "V"
                             << "119"
                             << "28.45"
                             << "100"
                             << "119";
}

void CurrencyConverterTest::roundTripsEndWhereTheyStarted() {
    QFETCH(QString, rate);
    QFETCH(QString, box);
    QFETCH(QString, amount);
    QFETCH(QString, currency);
    QFETCH(QString, lei);
    QFETCH(QString, withVat);
    loadRates({rate});
    // Lei is typed between entering and leaving focus, because VAT is written only when lei loses
    // focus.
    const auto typeIn = [&](const QString& text) {
        const QString typed = QStringLiteral("type %1 %2").arg(box, text);
        const QString key = QStringLiteral("key ") + box;
        if (box == QLatin1String("L"))
            play(converter(), {"enter L", typed, key, "leave L"});
        else
            play(converter(), {typed, key});
    };
    // Each textWritten emission counts as one write into a box, so the spy measures how many
    // writes a single typed amount causes.
    QSignalSpy writes(&converter(), &CurrencyConverter::textWritten);
    typeIn(amount);
    QCOMPARE(converter().text(Box::Currency), currency);
    QCOMPARE(converter().text(Box::Lei), lei);
    QCOMPARE(converter().text(Box::LeiWithVat), withVat);
    const qsizetype positiveWrites = writes.size();
    QVERIFY(positiveWrites <= 4);

    // Each box is emptied by a bare "type" with no key released, so the negative pass starts from
    // blank boxes.
    for (const Box each : {Box::Currency, Box::Lei, Box::LeiWithVat})
        play(converter(), {QStringLiteral("type %1").arg(each == Box::Currency ? "C"
                                                         : each == Box::Lei    ? "L"
                                                                               : "V")});
    // Clearing the spy lets the negative pass count only its own writes, which must equal the
    // positive count.
    writes.clear();
    typeIn(QStringLiteral("-") + amount);
    QCOMPARE(converter().text(Box::Currency), QStringLiteral("-") + currency);
    QCOMPARE(converter().text(Box::Lei), QStringLiteral("-") + lei);
    QCOMPARE(converter().text(Box::LeiWithVat), QStringLiteral("-") + withVat);
    QCOMPARE(writes.size(), positiveWrites);
    QVERIFY(fixture->prompt.errors.isEmpty());
}

// A converter built with ro_RO reads and writes commas: 10,5 × 3.5153 = 36.91065, shown as 36,91,
// and with VAT 43,92. "2.5" in the currency box is ignored silently, while in the VAT box it is
// reported. Setting radiogroup1 to 1 then switches the error text to Romanian.
void CurrencyConverterTest::readsTheUsersDecimalMark() {
    loadRates({"3,5153"});
    // Built from the fixture's rates, clock, prompt and options, so its errors land in
    // fixture->prompt just like the main converter's.
    CurrencyConverter romanian({rates(), fixture->clock, fixture->prompt, fixture->options(),
                                QLocale(QStringLiteral("ro_RO"))});
    play(romanian, {"type C 10,5", "key C"});
    QCOMPARE(romanian.text(Box::Lei), QStringLiteral("36,91"));
    QCOMPARE(romanian.text(Box::LeiWithVat), QStringLiteral("43,92"));
    play(romanian, {"type C 2.5", "key C"});
    QCOMPARE(romanian.text(Box::Lei), QStringLiteral("36,91"));
    QVERIFY(fixture->prompt.errors.isEmpty());
    play(romanian, {"type V 2.5"});
    QCOMPARE(fixture->prompt.errors, QStringList{"'2.5' is not a valid floating point value"});
    fixture->options().setValue("radiogroup1", 1);
    play(romanian, {"type V 3.5"});
    QCOMPARE(fixture->prompt.errors.last(),
             QStringLiteral("'3.5' nu este o valoare numerica valida"));
}

// The first turn starts a 250 ms wait that the second turn, 100 ms later, does not restart. So
// nothing is written at 249 ms, and at 250 ms lei shows row 1's rate: 10 × 2.7012 = 27.01. After
// that, no further writes come.
void CurrencyConverterTest::wheelConvertsOnceAfterTheFirstTurn() {
    loadRates({"3,5153", "2,7012"});
    play(converter(), {"type C 10"});
    QSignalSpy writes(&converter(), &CurrencyConverter::textWritten);
    converter().gridWheelTurned();
    fixture->clock.advance(100);
    rates().selectRow(1);
    converter().gridWheelTurned();
    fixture->clock.advance(149);
    QCOMPARE(writes.size(), 0);
    fixture->clock.advance(1);
    QCOMPARE(converter().text(Box::Lei), QStringLiteral("27.01"));
    const qsizetype afterFirst = writes.size();
    fixture->clock.advance(1000);
    QCOMPARE(writes.size(), afterFirst);
    // A later turn starts a new wait.
    rates().selectRow(0);
    converter().gridWheelTurned();
    fixture->clock.advance(250);
    QCOMPARE(converter().text(Box::Lei), QStringLiteral("35.15"));
}

QTEST_MAIN(CurrencyConverterTest)
#include "tst_currencyconverter.moc"
