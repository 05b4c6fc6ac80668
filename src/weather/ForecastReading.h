#pragma once

#include "common/TextPair.h"

#include <QString>
#include <QStringList>
#include <array>

// How a value cut out of the forecast page ends.
enum class ValueEnd {
    Ampersand,   // just before the next '&'
    TwoSpaces,   // three characters before the next two spaces: the line break goes too
    ThreeSpaces, // the same, before the next three spaces
};

// The ten values the page gives once for the day and once for the night.
constexpr int partValueCount = 10;
using PartValues = std::array<QString, partValueCount>;

// What the forecast page tells, every value empty until found.
struct Forecast {
    QString title;
    QString dayDescription;
    QString nightDescription;
    QString high;
    QString low;
    // Real feel, winds, wind gusts, maximum UV, thunderstorm probability, amounts of
    // precipitation, rain and snow, hours of precipitation and of rain.
    PartValues day;
    PartValues night;
    QString sunrise;
    QString sunset;
    QString moonrise;
    QString moonset;
};

// The forecast site's detail page, read by fixed markers as the site lays it out.
namespace ForecastReading {

// The text from the end of `marker` up to the next '<' (looked for from the second character
// after the marker on); empty when either is missing.
QString rawTextAfter(const QString& page, const QString& marker);
// The value that starts `distance` characters after the end of the first `marker` in `part`
// and ends by `end`, the end looked for from the value's second character on; empty when the
// marker or the end is missing.
QString valueAfter(const QString& part, const QString& marker, int distance, ValueEnd end);

struct Parts {
    QString day;
    QString night;
};
// The tag-free page cut into its day and night halves at the first "Night".
Parts splitDayAndNight(const QString& text);

// `titleMarker` is the text in front of the page title ("<title>Site - ").
Forecast WheatherForecast(const QString& page, const QString& titleMarker);
// The 34 lines of the forecast box, each label with its value; `domain` names the site in the
// closing credit line.
QStringList lines(const Forecast& forecast, Language language, const QString& domain);

} // namespace ForecastReading
