// The forecast page: any page reads without harm into the forecast box's 34 lines in both
// languages; each value read is a piece of the page's text without tags, and reading the
// page again gives the same forecast.
#include "FuzzCheck.h"

#include "common/StripTags.h"
#include "common/TextCodec.h"
#include "weather/ForecastReading.h"

namespace {

const QString titleMarker = QStringLiteral("<title>AccuWeather.com - ");

// The page as the reader searches it: every line ended by CR LF, tags stripped.
QString searchedText(const QString& page) {
    QString text = page;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    return StripTags(text.replace(u'\n', QStringLiteral("\r\n")));
}

QStringList values(const Forecast& forecast) {
    QStringList all{forecast.high,   forecast.low,      forecast.sunrise,
                    forecast.sunset, forecast.moonrise, forecast.moonset};
    for (int index = 0; index < partValueCount; ++index)
        all << forecast.day[index] << forecast.night[index];
    return all;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString page = TextCodec::decodeFile(fuzzBytes(data, size));
    const Forecast forecast = ForecastReading::WheatherForecast(page, titleMarker);
    const QStringList english =
        ForecastReading::lines(forecast, Language::English, QStringLiteral("example.com"));
    const QStringList romanian =
        ForecastReading::lines(forecast, Language::Romanian, QStringLiteral("example.com"));
    fuzzCheck(english.size() == 34 && romanian.size() == 34, "the box does not get 34 lines");
    const QString text = searchedText(page);
    for (const QString& value : values(forecast))
        fuzzCheck(text.contains(value), "a value is no piece of the page's text");
    fuzzCheck(values(ForecastReading::WheatherForecast(page, titleMarker)) == values(forecast),
              "reading the page again gives another forecast");
    return 0;
}
