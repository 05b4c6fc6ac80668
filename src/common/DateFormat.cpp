/*
 * Converts between date-times and text using a locale's short date form widened to four-digit
 * years, plus its long time form with the zone removed. rewrite walks a format in runs of equal
 * characters so that callers can edit its letters. Reading tries the widened form and then the
 * locale's own form, each first with the time and then without. It uses compiled fast readers
 * where possible and falls back to QLocale parsing. The compiled forms are cached per thread for
 * the last locale used.
 */
#include "common/DateFormat.h"

#include "common/DateTimeText.h"

#include <QDate>

#include <optional>

QString DateFormat::rewrite(const QString& format,
                            const std::function<QString(QChar letter, qsizetype count)>& edit) {
    QString out;
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format[i];
        if (c == u'\'') {
            // Quoted text, copied as it stands ("''" is two quoted runs back to back).
            const qsizetype close = format.indexOf(u'\'', i + 1);
            // An unclosed quote copies the rest of the format.
            const qsizetype end = close < 0 ? format.size() : close + 1;
            out += format.mid(i, end - i);
            i = end;
            continue;
        }
        qsizetype run = 1;
        while (i + run < format.size() && format[i + run] == c)
            ++run;
        // For example "dd.MM.yy" calls edit('d',2), copies ".", calls edit('M',2), copies ".",
        // then calls edit('y',2).
        out += c.isLetter() ? edit(c, run) : QString(run, c);
        i += run;
    }
    return out;
}

namespace {

QString writtenDateFormat(const QLocale& locale) {
    return DateFormat::rewrite(locale.dateFormat(QLocale::ShortFormat),
                               [](QChar letter, qsizetype n) {
                                   // Only a run of exactly two y widens, so "dd.MM.yy" becomes
                                   // "dd.MM.yyyy"; a single y is left alone.
                                   return QString(letter == u'y' && n == 2 ? 4 : n, letter);
                               });
}

QString writtenTimeFormat(const QLocale& locale) {
    QString format =
        DateFormat::rewrite(locale.timeFormat(QLocale::LongFormat), [](QChar letter, qsizetype n) {
            // Zone letters are removed, and trimming drops the space they leave, so "HH:mm:ss t"
            // becomes "HH:mm:ss".
            return letter == u't' ? QString() : QString(n, letter);
        });
    return format.trimmed();
}

// Qt reads a two-digit year as 19yy; take it within 50 years of today instead.
QDate withCenturyWindow(QDate date) {
    if (!date.isValid()) return date;
    const int current = QDate::currentDate().year();
    // For example, if the current year ends in 24, a two-digit year of 90 first lands 66 years
    // ahead and so moves back a century, while 30 stays in the current century.
    int year = (current / 100) * 100 + date.year() % 100;
    if (year > current + 50)
        year -= 100;
    else if (year <= current - 50)
        year += 100;
    return QDate(year, date.month(), date.day());
}

} // namespace

QString DateFormat::dateTimeToText(const QDateTime& value, const QLocale& locale) {
    if (!value.isValid()) return {};
    const QString dateFormat = writtenDateFormat(locale);
    // A time of exactly midnight is written as the date alone.
    if (value.time() == QTime(0, 0)) return locale.toString(value.date(), dateFormat);
    return locale.toString(value, dateFormat + u' ' + writtenTimeFormat(locale));
}

namespace {

// The forms textToDateTime() tries, taken apart once per locale: the files that hold one date
// per entry are read a date at a time.
struct LocaleDateForms {
    QLocale locale;
    QString time;
    QString written;
    QString own;
    // written + time, written, own + time, own; empty where DateTimeText cannot read the form
    std::optional<DateTimeText> fast[4];

    static const LocaleDateForms& of(const QLocale& locale) {
        // Only the last locale is kept, so alternating between locales rebuilds the forms on every
        // switch.
        thread_local std::optional<LocaleDateForms> last;
        if (!last || last->locale != locale) {
            last.emplace();
            last->locale = locale;
            last->time = writtenTimeFormat(locale);
            last->written = writtenDateFormat(locale);
            last->own = locale.dateFormat(QLocale::ShortFormat);
            int n = 0;
            for (const QString& date : {last->written, last->own}) {
                last->fast[n++] = DateTimeText::compile(date + u' ' + last->time, locale);
                last->fast[n++] = DateTimeText::compile(date, locale);
            }
        }
        return *last;
    }
};

} // namespace

QDateTime DateFormat::textToDateTime(const QString& text, const QLocale& locale) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return {};
    const LocaleDateForms& forms = LocaleDateForms::of(locale);

    int form = 0;
    for (const QString& dateFormat : {forms.written, forms.own}) {
        const bool shortYear = dateFormat != forms.written;
        std::optional<QDateTime> value;
        // The form with time is tried before the date alone; an empty slot is skipped.
        for (int withTime = 0; withTime < 2 && !value; ++withTime)
            if (const auto& fast = forms.fast[form + withTime]) value = fast->read(trimmed);
        form += 2;
        if (!value) {
            value = locale.toDateTime(trimmed, dateFormat + u' ' + forms.time);
            if (!value->isValid()) {
                const QDate date = locale.toDate(trimmed, dateFormat);
                // When only the date parses, the time is set to midnight.
                value = date.isValid() ? QDateTime(date, QTime(0, 0)) : QDateTime();
            }
        }
        if (value->isValid()) {
            // Only the locale's own form, which may hold a two-digit year, gets the century
            // window.
            if (shortYear) value->setDate(withCenturyWindow(value->date()));
            return *value;
        }
        // When both forms are the same, the second pass would only repeat the first.
        if (forms.own == forms.written) break;
    }
    return {};
}
