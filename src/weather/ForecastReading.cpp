/*
 * Reads a weather forecast out of an HTML page by plain text search and turns it into display
 * lines. WheatherForecast first makes every line end in CR LF. It takes the title and the two
 * descriptions from the raw HTML. It then strips the tags and splits the text into a day half and
 * a night half. Each labelled value is cut from one half, a fixed distance after its marker, up to
 * a terminator. lines renders the result in either language: title, day block, night block, sky
 * times and a credit. The two tables drive both steps, so their order sets the output order.
 */
#include "weather/ForecastReading.h"

#include "common/StripTags.h"

namespace {

// The day and night markers differ only in the padding value, 3px for day and 7px for night.
const QString dayDescriptionMarker = QStringLiteral(
    "<td style=\"width:75%\" align=\"left\"><div class=\"textsmall\" style=\"padding-right:3px\">");
const QString nightDescriptionMarker = QStringLiteral(
    "<td style=\"width:75%\" align=\"left\"><div class=\"textsmall\" style=\"padding-right:7px\">");
const QString highMarker = QStringLiteral("High Temperature:");
const QString lowMarker = QStringLiteral("Low Temperature:");
// Values lie this far after their marker: past the line break and the cell's indentation.
constexpr int valueDistance = 17;

// The values given for the day and again for the night, with their labels in the box. Only
// the real feel is labelled differently for the night in Romanian.
struct PartValueDef {
    const char* marker;
    // How the value ends: at the next ampersand, or two characters before a run of two or three
    // spaces.
    ValueEnd end;
    const char* english;
    const char* dayRomanian;
    const char* nightRomanian;
};
// Entry n fills and prints Forecast::day[n] and night[n], so reordering entries reorders the
// output.
constexpr PartValueDef partValues[partValueCount] = {
    {"RealFeel&reg;:", ValueEnd::Ampersand, "Real Feel: ", "Maxima Simtita: ", "Minima Simtita: "},
    {"Winds:", ValueEnd::TwoSpaces, "Winds: ", "Vant: ", "Vant: "},
    {"Wind Gusts:", ValueEnd::ThreeSpaces,
     "Wind Gusts: ", "Viteza Vantului: ", "Viteza Vantului: "},
    {"Maximum UV:", ValueEnd::ThreeSpaces, "Maximum UV: ", "UV Maxim: ", "UV Maxim: "},
    {"Thunderstorm Probability:", ValueEnd::ThreeSpaces,
     "Thunderstorm Probability: ", "Descarcari Electrice: ", "Descarcari Electrice: "},
    {"Amount of Precipitation:", ValueEnd::ThreeSpaces,
     "Amount of Precipitation: ", "Cantitati de Precipitatii: ", "Cantitati de Precipitatii: "},
    {"Amount of Rain:", ValueEnd::ThreeSpaces,
     "Amount of Rain: ", "Cantitati de Ploaie: ", "Cantitati de Ploaie: "},
    {"Amount of Snow:", ValueEnd::ThreeSpaces,
     "Amount of Snow: ", "Cantitati de Zapada: ", "Cantitati de Zapada: "},
    {"Hours of Precipitation:", ValueEnd::ThreeSpaces,
     "Hours of Precipitation: ", "Ore de Precipitatii: ", "Ore de Precipitatii: "},
    {"Hours of Rain:", ValueEnd::ThreeSpaces,
     "Hours of Rain: ", "Ore de Ploaie: ", "Ore de Ploaie: "},
};

// Sun and moon times, read from the night half right after their marker.
struct SkyValueDef {
    const char* marker;
    // Where the value is stored in the Forecast, and where lines reads it back.
    QString Forecast::*value;
    const char* english;
    const char* romanian;
};
// Read with distance 0: the value starts right at the end of its marker.
const SkyValueDef skyValues[] = {
    {" Sunrise: ", &Forecast::sunrise, "Sunrise: ", "Soarele Rasare la: "},
    {"Sunset: ", &Forecast::sunset, "Sunset: ", "Soarele Apune la: "},
    {"Moonrise: ", &Forecast::moonrise, "Moonrise: ", "Luna Rasare la: "},
    {"Moonset: ", &Forecast::moonset, "Moonset: ", "Luna Apune la: "},
};

QString text(const char* latin1) {
    return QString::fromLatin1(latin1);
}

// The site's pages end their lines with CR LF, and the values that end at a run of spaces
// drop exactly that line break; a page that ends its lines otherwise is read as if it did.
QString withCrLfLineEnds(const QString& page) {
    QString result;
    // Leaves room for one added CR per 32 characters before the string must grow.
    result.reserve(page.size() + page.size() / 32);
    for (qsizetype index = 0; index < page.size(); ++index) {
        const QChar c = page.at(index);
        // A lone CR and a CR LF pair both become one CR LF, and a lone LF becomes CR LF too. So
        // "a\nb\r\nc\rd" comes out with three CR LF breaks.
        if (c == u'\r') {
            result += QLatin1String("\r\n");
            if (index + 1 < page.size() && page.at(index + 1) == u'\n') ++index;
        } else if (c == u'\n') {
            result += QLatin1String("\r\n");
        } else {
            result += c;
        }
    }
    return result;
}

} // namespace

QString ForecastReading::rawTextAfter(const QString& page, const QString& marker) {
    // An empty marker would match at position 0, so it is treated as not found.
    const qsizetype found = marker.isEmpty() ? -1 : page.indexOf(marker);
    if (found < 0) return {};
    const qsizetype start = found + marker.size();
    // The search starts one past the value's start, so a '<' right after the marker does not end
    // the text.
    const qsizetype stop = page.indexOf(u'<', start + 1);
    // Marker found but no later '<' gives an empty result.
    return stop < 0 ? QString() : page.mid(start, stop - start);
}

QString ForecastReading::valueAfter(const QString& part, const QString& marker, int distance,
                                    ValueEnd end) {
    const qsizetype found = part.indexOf(marker);
    if (found < 0) return {};
    // Example: a marker followed by CR LF and 15 spaces, with distance 17, puts start on the
    // value's first character.
    const qsizetype start = found + marker.size() + distance;
    // A start at or past the end gives an empty result.
    if (start >= part.size()) return {};
    qsizetype stop = -1;
    switch (end) {
    case ValueEnd::Ampersand:
        // For "21&deg;F" after the skip, the search finds the '&' and the value is "21".
        stop = part.indexOf(u'&', start + 1);
        break;
    case ValueEnd::TwoSpaces:
    case ValueEnd::ThreeSpaces: {
        const QLatin1String spaces(end == ValueEnd::TwoSpaces ? "  " : "   ");
        const qsizetype run = part.indexOf(spaces, start + 1);
        // The two characters before the run are the line break: in "12 km/h\r\n   ", stop lands on
        // the CR, giving "12 km/h".
        if (run >= 0) stop = run - 2;
        break;
    }
    }
    // No terminator (stop -1) or a terminator at or before start gives an empty value.
    return stop <= start ? QString() : part.mid(start, stop - start);
}

ForecastReading::Parts ForecastReading::splitDayAndNight(const QString& text) {
    Parts parts;
    const qsizetype night = text.indexOf(QLatin1String("Night"));
    // The day half runs through the 'N' of the first "Night". Without any "Night", the day half
    // stays empty.
    if (night >= 0) parts.day = text.left(night + 1);
    const qsizetype nightWord = text.indexOf(QLatin1String("Night "));
    // The night half starts after the first "Night " (six characters). Without it, the night half
    // is everything from index 5 on.
    parts.night = nightWord >= 0 ? text.mid(nightWord + 6) : text.mid(5);
    return parts;
}

Forecast ForecastReading::WheatherForecast(const QString& page, const QString& titleMarker) {
    // Done before any search, so the run-of-spaces rule always finds a CR LF to drop.
    const QString source = withCrLfLineEnds(page);
    Forecast forecast;
    forecast.title = rawTextAfter(source, titleMarker);
    // The descriptions come from the raw HTML, since their markers are tags that stripping would
    // remove.
    forecast.dayDescription = rawTextAfter(source, dayDescriptionMarker);
    forecast.nightDescription = rawTextAfter(source, nightDescriptionMarker);
    const Parts parts = splitDayAndNight(StripTags(source));
    forecast.high = valueAfter(parts.day, highMarker, valueDistance, ValueEnd::Ampersand);
    // Low is read from the night half when that half has the marker, and otherwise from the day
    // half.
    forecast.low = valueAfter(parts.night.contains(lowMarker) ? parts.night : parts.day, lowMarker,
                              valueDistance, ValueEnd::Ampersand);
    for (int index = 0; index < partValueCount; ++index) {
        const PartValueDef& value = partValues[index];
        // The same marker is searched in each half, so day and night values never mix.
        forecast.day[index] = valueAfter(parts.day, text(value.marker), valueDistance, value.end);
        forecast.night[index] =
            valueAfter(parts.night, text(value.marker), valueDistance, value.end);
    }
    for (const SkyValueDef& value : skyValues)
        forecast.*value.value =
            valueAfter(parts.night, text(value.marker), 0, ValueEnd::ThreeSpaces);
    return forecast;
}

QStringList ForecastReading::lines(const Forecast& forecast, Language language,
                                   const QString& domain) {
    // Every language other than Romanian gets the English labels.
    const bool romanian = language == Language::Romanian;
    QStringList lines;
    const auto add = [&](const char* english, const char* romanianLabel, const QString& value) {
        lines.append(text(romanian ? romanianLabel : english) + value);
    };
    // The title, then a blank line separating it from the day block.
    lines << forecast.title << QString();
    add("Day: ", "Zi: ", forecast.dayDescription);
    add("High Temperature: ", "Temperatura Maxima: ", forecast.high);
    for (int index = 0; index < partValueCount; ++index)
        add(partValues[index].english, partValues[index].dayRomanian, forecast.day[index]);
    lines << QString();
    add("Night: ", "Noapte: ", forecast.nightDescription);
    add("Low Temperature: ", "Temperatura Minima: ", forecast.low);
    for (int index = 0; index < partValueCount; ++index)
        add(partValues[index].english, partValues[index].nightRomanian, forecast.night[index]);
    lines << QString();
    for (const SkyValueDef& value : skyValues)
        add(value.english, value.romanian, forecast.*value.value);
    lines << QString();
    // The credit names the domain the caller passes in.
    lines << (romanian ? QStringLiteral("Informatii oferite de %1 si Corvex").arg(domain)
                       : QStringLiteral("Brought to you by %1 and Corvex").arg(domain));
    return lines;
}
