#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <functional>

namespace DateFormat {

// A QLocale date or time format with each run of one letter ("d", "MM", "yyyy", "AP") replaced
// by edit(letter, run length); quoted text and the characters between fields stay as they are.
QString rewrite(const QString& format,
                const std::function<QString(QChar letter, qsizetype count)>& edit);

// The form the program's files hold a moment in (the settings, the task list, the delivery
// log): the locale's short date and long time format (without a time-zone part; a two-digit
// year is written with four digits so the century survives); the time is left out when it is
// exactly midnight.
QString dateTimeToText(const QDateTime& value, const QLocale& locale);
// Reads dateTimeToText() text, and also the locale's own short date format with a two-digit
// year (taken within 50 years of the current year). Invalid on failure.
QDateTime textToDateTime(const QString& text, const QLocale& locale);

} // namespace DateFormat
