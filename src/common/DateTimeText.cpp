/*
 * Turns a QLocale date or time format into a list of pieces once, then reads text against that
 * list in a single left-to-right scan. compile() sets each numeric field's digit range and copies
 * the locale's month names and AM/PM texts into the object. read() walks the pieces in order from
 * one text position, gathers the fields and builds a QDateTime in the system time zone. Either
 * step gives nothing rather than guessing, so the caller can fall back to QLocale.
 */
#include "common/DateTimeText.h"

#include <QTimeZone>

namespace {

// Reads minDigits..maxDigits ASCII digits at pos; -1 when there are too few.
int readNumber(QStringView text, qsizetype& pos, int minDigits, int maxDigits) {
    int value = 0;
    int digits = 0;
    // Stopping at maxDigits lets two numeric fields sit side by side: "0512" read as 2..2 digits
    // from 0 gives 5 and leaves pos at 2.
    while (digits < maxDigits && pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9') {
        value = value * 10 + (text[pos].unicode() - u'0');
        ++pos;
        ++digits;
    }
    return digits >= minDigits ? value : -1;
}

// At pos, the run of one letter: its length.
qsizetype runLength(const QString& format, qsizetype pos) {
    // For "yyyy-MM" at 0 this gives 4.
    qsizetype run = 1;
    while (pos + run < format.size() && format[pos + run] == format[pos])
        ++run;
    return run;
}

} // namespace

std::optional<DateTimeText> DateTimeText::compile(const QString& format, const QLocale& locale) {
    DateTimeText compiled;
    bool twelveHour = false;
    bool amPm = false;
    // Adjacent literal characters join one piece, so read() matches a separator such as ", " with
    // a single startsWith.
    auto literal = [&compiled](const QString& text) {
        if (compiled.m_pieces.empty() || compiled.m_pieces.back().field != Field::Literal)
            compiled.m_pieces.push_back({Field::Literal, 0, 0, {}});
        compiled.m_pieces.back().literal += text;
    };
    for (qsizetype pos = 0; pos < format.size();) {
        const QChar c = format[pos];
        if (c == u'\'') {
            // 'text' is literal; '' is one quote.
            const qsizetype close = format.indexOf(u'\'', pos + 1);
            if (close < 0) return std::nullopt;
            // Two quotes in a row give one quote; "'at'" gives the literal "at".
            literal(close == pos + 1 ? QStringLiteral("'") : format.mid(pos + 1, close - pos - 1));
            pos = close + 1;
            continue;
        }
        // Only ASCII letters name fields; any other character, letters of other scripts included,
        // is matched as it stands.
        if (!(c.unicode() < 0x80 && c.isLetter())) {
            literal(QString(c));
            ++pos;
            continue;
        }
        const qsizetype run = runLength(format, pos);
        pos += run;
        const auto numeric = [&](Field field, qsizetype letters) -> bool {
            // A one-letter field takes a run of one or two letters. One letter reads 1..2 digits
            // and two read exactly 2, so "d" accepts "5" and "05" while "dd" accepts only "05".
            if (run != letters && !(letters == 1 && run == 2)) return false;
            compiled.m_pieces.push_back({field, run == 2 ? 2 : 1, 2, {}});
            return true;
        };
        bool known = false;
        switch (c.unicode()) {
        case u'd':
            // Runs of three or more ("ddd", a day name) are not known and the whole format is
            // refused.
            known = run <= 2 && numeric(Field::Day, 1);
            break;
        case u'M':
            if (run <= 2) {
                known = numeric(Field::Month, 1);
            } else if (run <= 4) {
                // "MMM" gives the short names and "MMMM" the long ones, stored in month order so
                // that index plus one is the month.
                const auto form = run == 3 ? QLocale::ShortFormat : QLocale::LongFormat;
                for (int month = 1; month <= 12; ++month)
                    compiled.m_monthNames << locale.monthName(month, form);
                compiled.m_pieces.push_back({Field::MonthName, 0, 0, {}});
                known = true;
            }
            break;
        case u'y':
            if (run == 4 || run == 2) {
                compiled.m_pieces.push_back(
                    {run == 4 ? Field::Year4 : Field::Year2, int(run), int(run), {}});
                known = true;
            }
            break;
        case u'H':
            known = run <= 2 && numeric(Field::Hour24, 1);
            break;
        case u'h':
            known = run <= 2 && numeric(Field::Hour12, 1);
            twelveHour = true;
            break;
        case u'm':
            known = run <= 2 && numeric(Field::Minute, 1);
            break;
        case u's':
            known = run <= 2 && numeric(Field::Second, 1);
            break;
        case u'A':
        case u'a':
            // "AP" or "A": the locale's AM/PM text in capitals; "ap" or "a": in small letters.
            if (run == 1) {
                // "AP" consumes its P here, so a lone "A" and "AP" compile alike.
                if (pos < format.size() && (format[pos] == u'P' || format[pos] == u'p')) ++pos;
                const bool capitals = c == u'A';
                compiled.m_am = capitals ? locale.amText().toUpper() : locale.amText().toLower();
                compiled.m_pm = capitals ? locale.pmText().toUpper() : locale.pmText().toLower();
                compiled.m_pieces.push_back({Field::AmPm, 0, 0, {}});
                amPm = true;
                known = true;
            }
            break;
        default:
            break;
        }
        if (!known) return std::nullopt;
    }
    // "h" means 12-hour only beside an AM/PM field, which must then be there.
    if (twelveHour != amPm) return std::nullopt;
    return compiled;
}

std::optional<QDateTime> DateTimeText::read(QStringView text) const {
    // Day, month and year start at -1 so a missing one is caught; the time defaults to zero, so a
    // date-only format gives midnight; pm stays -1 without an AM/PM field.
    int day = -1, month = -1, year = -1, hour = 0, minute = 0, second = 0;
    int pm = -1;
    qsizetype pos = 0;
    for (const Piece& piece : m_pieces) {
        switch (piece.field) {
        case Field::Literal:
            if (!text.sliced(pos).startsWith(piece.literal)) return std::nullopt;
            pos += piece.literal.size();
            continue;
        case Field::MonthName: {
            month = -1;
            // Names are tried from January on, and the first that matches is taken.
            for (int m = 0; m < 12 && month < 0; ++m)
                if (!m_monthNames[m].isEmpty() && text.sliced(pos).startsWith(m_monthNames[m])) {
                    month = m + 1;
                    pos += m_monthNames[m].size();
                }
            if (month < 0) return std::nullopt;
            continue;
        }
        case Field::AmPm:
            // The AM text is tried before the PM text.
            if (!m_am.isEmpty() && text.sliced(pos).startsWith(m_am)) {
                pm = 0;
                pos += m_am.size();
            } else if (!m_pm.isEmpty() && text.sliced(pos).startsWith(m_pm)) {
                pm = 1;
                pos += m_pm.size();
            } else {
                return std::nullopt;
            }
            continue;
        default:
            break;
        }
        const int value = readNumber(text, pos, piece.minDigits, piece.maxDigits);
        if (value < 0) return std::nullopt;
        switch (piece.field) {
        case Field::Day:
            day = value;
            break;
        case Field::Month:
            month = value;
            break;
        case Field::Year4:
            year = value;
            break;
        case Field::Year2:
            // "24" gives 1924.
            year = 1900 + value;
            break; // as QLocale reads "yy"
        case Field::Hour24:
            hour = value;
            break;
        case Field::Hour12:
            // QTime checks the 24-hour range later; a 12-hour value outside 1..12 is refused here.
            if (value < 1 || value > 12) return std::nullopt;
            hour = value;
            break;
        case Field::Minute:
            minute = value;
            break;
        case Field::Second:
            second = value;
            break;
        default:
            break;
        }
    }
    // Text left over after the last piece is refused, for example a time after a date-only format.
    if (pos != text.size() || day < 0 || month < 0 || year < 0) return std::nullopt;
    // "12 AM" gives 0, "12 PM" gives 12 and "3 PM" gives 15.
    if (pm >= 0) hour = hour % 12 + 12 * pm;
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    // QDate refuses 31 February and QTime refuses hour 24 or minute 60.
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    // In the system's zone by its own table, not as Qt::LocalTime, whose every conversion makes
    // glibc look at /etc/localtime again. The two name the same moment, except within hours of
    // a change of summer time, where they may choose different hours: such text goes to QLocale.
    static const QTimeZone zone = QTimeZone::systemTimeZone();
    // The zone is taken once per process, so a later change of the system's zone is not seen here.
    if (!zone.isValid()) return std::nullopt;
    const QDateTime value(date, time, zone);
    const int offset = value.offsetFromUtc();
    constexpr qint64 margin = 3 * 3600;
    // A time inside a summer-time gap comes back shifted (02:30 becomes 03:30) and fails the time
    // check. A moment within three hours of any change of offset also fails, and that text goes to
    // QLocale.
    if (!value.isValid() || value.time() != time ||
        zone.offsetFromUtc(value.addSecs(-margin)) != offset ||
        zone.offsetFromUtc(value.addSecs(margin)) != offset)
        return std::nullopt;
    return value;
}
