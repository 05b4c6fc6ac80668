#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>
#include <vector>

// A date or date-and-time format of a locale, taken apart once so that text in it can be read
// by a scan instead of by QLocale's general parser, which costs tens of microseconds a call.
// Readers of long files (the delivery log, the task list) read one such text per entry.
//
// Only the plain forms are understood: numeric day, month, year, hour, minute and second
// fields, the locale's month names, its AM/PM texts and literal separators. read() accepts
// only text it reads exactly as QLocale would read it; for anything else (another format,
// native digits, a missing field) it gives nothing, and the caller asks QLocale.
class DateTimeText {
public:
    // Empty when the format holds a field this reader does not know.
    static std::optional<DateTimeText> compile(const QString& format, const QLocale& locale);

    // The moment the text gives, in the system's time zone (the moment QLocale would give as
    // local time), midnight when the format has no time; nothing when the text does not read
    // as this format.
    std::optional<QDateTime> read(QStringView text) const;

private:
    enum class Field {
        Literal,
        Day,
        Month,
        MonthName,
        Year4,
        Year2,
        Hour24,
        Hour12,
        AmPm,
        Minute,
        Second
    };
    struct Piece {
        Field field = Field::Literal;
        int minDigits = 1; // numeric fields: "d" reads 1-2 digits, "dd" exactly 2
        int maxDigits = 2;
        QString literal; // the text of a Literal piece
    };
    std::vector<Piece> m_pieces;
    QStringList m_monthNames; // 12 names, for MonthName
    QString m_am;
    QString m_pm;
};
