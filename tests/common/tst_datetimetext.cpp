// The quick reader of dates in a locale's forms must read exactly what QLocale reads, or leave
// the text to QLocale: it may never read a text another way.
#include "common/DateFormat.h"
#include "common/DateTimeText.h"

#include <QtTest>

#include <ctime>

namespace {

// Each row of readsAsQLocaleOrNotAtAll runs in one of these locales.
const char* const kLocales[] = {"C",     "en_US", "ro_RO", "en_GB", "de_DE", "fr_FR",
                                "ja_JP", "ko_KR", "zh_CN", "hi_IN", "ar_EG", "ru_RU"};

// The texts to try in a locale: its own written forms of several moments, and each of them
// spoiled in small ways (a character dropped, a digit changed, one character added).
QStringList candidates(const QLocale& locale) {
    QStringList texts;
    // Moments chosen for hours with one or two digits, midnight, noon, a leap day and the last
    // second of a year.
    const QDateTime moments[] = {
        {QDate(2026, 1, 5), QTime(9, 5, 7)},
        {QDate(2025, 11, 15), QTime(0, 0)},
        {QDate(1999, 12, 31), QTime(23, 59, 59)},
        {QDate(2031, 3, 1), QTime(12, 0, 0)},
        {QDate(2024, 2, 29), QTime(0, 30, 0)},
        {QDate(2026, 7, 4), QTime(13, 1, 2)},
        // Summer time begins at 03:00 and ends at 04:00 on these days in Bucharest.
        {QDate(2026, 3, 29), QTime(2, 30)},
        {QDate(2026, 3, 29), QTime(4, 30)},
        {QDate(2026, 10, 25), QTime(3, 30)},
        {QDate(2026, 10, 25), QTime(5, 0)}};
    for (const QDateTime& moment : moments) {
        // Three writings of each moment: the program's own date-time text, the short date alone,
        // and the short date with the long time form.
        texts << DateFormat::dateTimeToText(moment, locale)
              << locale.toString(moment.date(), QLocale::ShortFormat)
              << locale.toString(moment, locale.dateFormat(QLocale::ShortFormat) + u' ' +
                                             locale.timeFormat(QLocale::LongFormat));
    }
    // The count is taken before spoiling, so only the original writings are spoiled and spoiled
    // texts are not spoiled again.
    const qsizetype whole = texts.size();
    for (qsizetype n = 0; n < whole; ++n) {
        const QString text = texts[n];
        for (qsizetype at = 0; at < text.size(); ++at) {
            texts << QString(text).remove(at, 1);
            // Turning a digit into 9 can push a field out of range, for example a month 01 into
            // 91.
            if (text[at].isDigit()) texts << QString(text).replace(at, 1, u'9');
            texts << QString(text).insert(at, u'0') << QString(text).insert(at, u'x');
        }
        texts << text.toLower() << text.toUpper() << text + u'1';
    }
    // Hand-made texts: impossible dates such as 31 February or month 13, 13 PM, hour 24, hours on
    // the days summer time begins and ends, an unpadded hour where the form pads, day 00, and the
    // empty text.
    texts << "31.02.2026"
          << "2/31/26"
          << "13/13/2026"
          << "1/5/26 13:05:07 PM"
          << "5 Jan 2026 24:00:00"
          << "29 Mar 2026 03:30:00"
          << "29.03.2026 03:30:00"
          << "3/29/2026 3:30:00 AM"
          << "25 Oct 2026 03:30:00"
          << "25.10.2026 03:30:00"
          << "05.01.2026 9:05:07"
          << "00.01.2026"
          << "";
    return texts;
}

} // namespace

class TestDateTimeText : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void readsAsQLocaleOrNotAtAll_data();
    void readsAsQLocaleOrNotAtAll();
    void plainFormsAreReadQuickly_data();
    void plainFormsAreReadQuickly();
};

void TestDateTimeText::initTestCase() {
    // A zone with summer time, so that the hours around its changes are read too.
    qputenv("TZ", "Europe/Bucharest");
    // tzset makes the C library take up the new TZ at once, so local times in every test of this
    // run follow that zone.
    tzset();
}

void TestDateTimeText::readsAsQLocaleOrNotAtAll_data() {
    QTest::addColumn<QString>("localeName");
    for (const char* name : kLocales)
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestDateTimeText::readsAsQLocaleOrNotAtAll() {
    QFETCH(QString, localeName);
    const QLocale locale(localeName);
    // Four formats per locale: the short date with a two-digit year widened to four digits and the
    // short date as it stands, each with and without the long time form, the time form having its
    // zone letter t removed.
    QString written = locale.dateFormat(QLocale::ShortFormat);
    // The lookarounds widen only a lone yy, so a yyyy already in the form is left as it is.
    written.replace(QRegularExpression("(?<!y)yy(?!y)"), "yyyy");
    const QString time = locale.timeFormat(QLocale::LongFormat).remove(u't').trimmed();
    const QStringList formats = {written + u' ' + time, written,
                                 locale.dateFormat(QLocale::ShortFormat) + u' ' + time,
                                 locale.dateFormat(QLocale::ShortFormat)};
    for (const QString& format : formats) {
        const std::optional<DateTimeText> quick = DateTimeText::compile(format, locale);
        // A format the quick reader cannot compile is left entirely to QLocale, so there is
        // nothing to compare.
        if (!quick) continue;
        // A format without m has no minutes and is read as a date alone; QLocale's date is then
        // put at midnight for the comparison.
        const bool dateOnly = !format.contains(u'm');
        for (const QString& text : candidates(locale)) {
            const std::optional<QDateTime> read = quick->read(text);
            // A text the quick reader declines passes, because leaving it to QLocale is allowed;
            // reading it differently from QLocale is not.
            if (!read) continue;
            const QDateTime expected = dateOnly
                                           ? QDateTime(locale.toDate(text, format), QTime(0, 0))
                                           : locale.toDateTime(text, format);
            // The same moment, and the same date and time on its face.
            QVERIFY2(expected.isValid() && *read == expected && read->date() == expected.date() &&
                         read->time() == expected.time(),
                     qPrintable(QStringLiteral("\"%1\" as \"%2\": %3, QLocale %4")
                                    .arg(text, format, read->toString(Qt::ISODate),
                                         expected.toString(Qt::ISODate))));
        }
    }
}

void TestDateTimeText::plainFormsAreReadQuickly_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("localeName");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");
    const QDateTime morning(QDate(2026, 1, 5), QTime(9, 5, 7));
    QTest::newRow("C") << "d MMM yyyy HH:mm:ss"
                       << "C"
                       << "5 Jan 2026 09:05:07" << morning;
    QTest::newRow("en_US") << "M/d/yyyy h:mm:ss AP"
                           << "en_US"
                           << "1/5/2026 9:05:07 AM" << morning;
    QTest::newRow("en_US noon") << "M/d/yyyy h:mm:ss AP"
                                << "en_US"
                                << "1/5/2026 12:00:00 PM"
                                << QDateTime(QDate(2026, 1, 5), QTime(12, 0));
    QTest::newRow("en_US midnight")
        << "M/d/yyyy h:mm:ss AP"
        << "en_US"
        << "1/5/2026 12:10:00 AM" << QDateTime(QDate(2026, 1, 5), QTime(0, 10));
    QTest::newRow("ro_RO") << "dd.MM.yyyy HH:mm:ss"
                           << "ro_RO"
                           << "05.01.2026 09:05:07" << morning;
    // A two-digit year of 26 reads as 1926, and the last check confirms that QLocale reads it the
    // same way.
    QTest::newRow("two-digit year") << "dd.MM.yy"
                                    << "de_DE"
                                    << "05.01.26" << QDateTime(QDate(1926, 1, 5), QTime(0, 0));
    // Quoted parts of the format must appear in the text literally.
    QTest::newRow("quoted literal") << "yyyy'年'M'月'd'日'"
                                    << "C"
                                    << "2026年1月5日" << QDateTime(QDate(2026, 1, 5), QTime(0, 0));
}

void TestDateTimeText::plainFormsAreReadQuickly() {
    QFETCH(QString, format);
    QFETCH(QString, localeName);
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    const QLocale locale(localeName);
    const std::optional<DateTimeText> quick = DateTimeText::compile(format, locale);
    QVERIFY(quick);
    QCOMPARE(quick->read(text), std::optional<QDateTime>(expected));
    // The table row is also checked against QLocale itself; a date-only format gives an invalid
    // QDateTime from toDateTime, so the date at midnight is used instead.
    QCOMPARE(expected, locale.toDateTime(text, format).isValid()
                           ? locale.toDateTime(text, format)
                           : QDateTime(locale.toDate(text, format), QTime(0, 0)));
}

QTEST_GUILESS_MAIN(TestDateTimeText)
#include "tst_datetimetext.moc"
