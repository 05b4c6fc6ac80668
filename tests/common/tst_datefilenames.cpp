// The names of the files kept per day: TV day files and exchange tables, over every day of a
// year under locales whose short date forms pad or do not pad the day and the month.
#include "common/FileDate.h"
#include "rates/ExchangeTable.h"
#include "tvguide/DayFile.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

// Every date of the year in order, 365 or 366 of them depending on the year.
QList<QDate> daysOf(int year) {
    QList<QDate> days;
    for (QDate day(year, 1, 1); day.year() == year; day = day.addDays(1))
        days.append(day);
    return days;
}

// The names as they were before the day and month were padded: the short date form as the
// locale writes it.
QString unpaddedDayFileName(const QDate& day, const QLocale& locale) {
    // The locale's day entry with its slashes and dots removed, used as the expected name only
    // where the short form already pads.
    QString name = DayFile::dayEntry(day, locale);
    return name.remove(u'/').remove(u'.');
}

// The short date with every slash, backslash, dash, colon and dot removed.
QString unpaddedExchangeStem(const QDate& day, const QLocale& locale) {
    return locale.toString(day, QLocale::ShortFormat)
        .remove(QRegularExpression(QStringLiteral("[/\\\\\\-:.]")));
}

} // namespace

class DateFileNamesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void paddedFormat_data();
    void paddedFormat();
    void everyDayHasItsOwnName_data();
    void everyDayHasItsOwnName();
    void monthFirstNamesOfOneDigitDays_data();
    void monthFirstNamesOfOneDigitDays();
};

void DateFileNamesTest::paddedFormat_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("format");
    // Only the month-first form changes, gaining a second M and d; forms that already pad come
    // back as they are.
    QTest::newRow("month first") << "en_US"
                                 << "MM/dd/yy";
    QTest::newRow("already padded") << "ro_RO"
                                    << "dd.MM.yyyy";
    QTest::newRow("day first, padded") << "en_GB"
                                       << "dd/MM/yyyy";
}

void DateFileNamesTest::paddedFormat() {
    QFETCH(QString, locale);
    QFETCH(QString, format);
    QCOMPARE(FileDate::paddedShortFormat(QLocale(locale)), format);
}

void DateFileNamesTest::everyDayHasItsOwnName_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("year");
    QTest::addColumn<bool>("namesAsBefore");
    // 2028 is a leap year, so its 29 February must get a name of its own too.
    for (int year : {2025, 2026, 2028}) {
        const QByteArray suffix = ' ' + QByteArray::number(year);
        // Unpadded month-first names would collide, so en_US must not keep them: 11 January 2025
        // would be 1/11/25 and 1 November 11/1/25, both 11125 once the slashes go.
        QTest::newRow("en_US" + suffix) << "en_US" << year << false;
        QTest::newRow("ro_RO" + suffix) << "ro_RO" << year << true;
        QTest::newRow("en_GB" + suffix) << "en_GB" << year << true;
        QTest::newRow("C" + suffix) << "C" << year << false;
    }
}

void DateFileNamesTest::everyDayHasItsOwnName() {
    QFETCH(QString, locale);
    QFETCH(int, year);
    QFETCH(bool, namesAsBefore);
    const QLocale dates(locale);
    QSet<QString> dayFiles;
    QSet<QString> exchangeStems;
    for (const QDate& day : daysOf(year)) {
        const QString dayFile = DayFile::name(day, dates);
        const QString stem = ExchangeTable::DateToFile(day, dates);
        QVERIFY2(!dayFiles.contains(dayFile), qPrintable(dayFile));
        QVERIFY2(!exchangeStems.contains(stem), qPrintable(stem));
        dayFiles.insert(dayFile);
        exchangeStems.insert(stem);
        // Stored files keep their names where the short date form already pads.
        if (namesAsBefore) {
            QCOMPARE(dayFile, unpaddedDayFileName(day, dates));
            QCOMPARE(stem, unpaddedExchangeStem(day, dates));
        }
    }
    // Every name was unique, and there is exactly one per day.
    QCOMPARE(dayFiles.size(), daysOf(year).size());
}

void DateFileNamesTest::monthFirstNamesOfOneDigitDays_data() {
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("dayFile");
    QTest::addColumn<QString>("exchangeStem");
    // The day file is the weekday name, a space, and the padded month, day and two-digit year; the
    // exchange stem is those six digits alone.
    QTest::newRow("15 January") << QDate(2025, 1, 15) << "Wednesday 011525"
                                << "011525";
    QTest::newRow("5 November") << QDate(2025, 11, 5) << "Wednesday 110525"
                                << "110525";
    QTest::newRow("11 January") << QDate(2026, 1, 11) << "Sunday 011126"
                                << "011126";
    QTest::newRow("1 November") << QDate(2026, 11, 1) << "Sunday 110126"
                                << "110126";
}

void DateFileNamesTest::monthFirstNamesOfOneDigitDays() {
    QFETCH(QDate, day);
    QFETCH(QString, dayFile);
    QFETCH(QString, exchangeStem);
    const QLocale american(QStringLiteral("en_US"));
    QCOMPARE(DayFile::name(day, american), dayFile);
    QCOMPARE(ExchangeTable::DateToFile(day, american), exchangeStem);
}

QTEST_GUILESS_MAIN(DateFileNamesTest)
#include "tst_datefilenames.moc"
