#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

// Dates in the names of the files the program keeps per day (TV day files, exchange tables).
// The user's short date form is followed, with the day and the month numbers always two
// digits: a form that leaves them unpadded ("M/d/yy") would give two days the same digits
// once its separators are dropped (15 Jan and 5 Nov both "1525"). Forms that already pad
// ("dd.MM.yyyy") give the names they always gave.
namespace FileDate {

// The short date format of the locale with "d" and "M" widened to "dd" and "MM"; day and
// month names, the year and quoted text are left as they are.
QString paddedShortFormat(const QLocale& locale);
// A day in that format.
QString shortDate(const QDate& day, const QLocale& locale);

} // namespace FileDate
