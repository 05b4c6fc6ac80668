#include "weather/WeatherForecaster.h"

#include "common/SiteAddress.h"
#include "common/StatusLine.h"
#include "common/TextCodec.h"
#include "common/WebFetch.h"
#include "settings/Options.h"
#include "settings/ProxySettings.h"
#include "weather/ForecastReading.h"
#include "weather/TownList.h"

namespace {

const TextPair retrievingText{QStringLiteral("Retrieving weather forecast..."),
                              QStringLiteral("Downloadez starea vremii...")};
const TextPair doneText{QStringLiteral("Done..."), QStringLiteral("Am terminat...")};

TextPair fetchFailedText(const QString& reason) {
    return {QStringLiteral("The weather forecast could not be fetched: %1").arg(reason),
            QStringLiteral("Prognoza meteo nu a putut fi descarcata: %1").arg(reason)};
}

constexpr const char* dayNames[WeatherForecaster::dayCount][2] = {
    {"Today", "Azi"},         {"Tomorow", "Maine"},     {"Today + 2", "Azi + 2"},
    {"Today + 3", "Azi + 3"}, {"Today + 4", "Azi + 4"}, {"Today + 5", "Azi + 5"},
};

// The site knows the capital by its English name only.
const QString capitalQueryName = QStringLiteral("BUCHAREST");

int withinList(int index, int count) {
    return index >= 0 && index < count ? index : 0;
}

// The settings table reads a stored day outside the forecast as the first: it counts the same
// days.
static_assert(OptionKey("daysw").setting().choices.count() == WeatherForecaster::dayCount);

} // namespace

WeatherForecaster::WeatherForecaster(Services services, QObject* parent)
    : QObject(parent)
    , services(std::move(services)) {}

WeatherForecaster::~WeatherForecaster() {
    delete pending;
}

QStringList WeatherForecaster::dayEntries(Language language) {
    QStringList entries;
    for (const auto& names : dayNames)
        entries.append(QString::fromLatin1(names[language == Language::Romanian ? 1 : 0]));
    return entries;
}

QString WeatherForecaster::townText(int townIndex) {
    QString text = townIndex == 0 ? capitalQueryName : TownList::name(townIndex);
    // Only the letters a to z are raised: the site's names are plain ASCII.
    for (QChar& c : text)
        if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - u'a' + u'A');
    return text.replace(u' ', QLatin1String("%20"));
}

int WeatherForecaster::townIndex() const {
    return withinList(services.options.number("town"), TownList::count());
}

int WeatherForecaster::dayIndex() const {
    return withinList(services.options.number("daysw"), dayCount);
}

void WeatherForecaster::selectTown(int index) {
    services.options.setValue("town", withinList(index, TownList::count()));
}

void WeatherForecaster::selectDay(int index) {
    services.options.setValue("daysw", withinList(index, dayCount));
}

QUrl WeatherForecaster::requestUrl() const {
    const QUrl base = SiteAddress::base(services.options.text("weathersite"));
    if (!base.isValid()) return {};
    return SiteAddress::page(base, QString::fromLatin1(pagePath) + townText(townIndex()) +
                                       QStringLiteral(";&fday=%1&metric=1").arg(dayIndex() + 1));
}

void WeatherForecaster::Button46Click() {
    // Two pages in flight would fill the box in the order they happen to arrive.
    delete pending;
    box.clear();
    Q_EMIT boxCleared();
    services.status.show(retrievingText);
    WebFetch::Request request;
    request.url = requestUrl();
    request.proxy = proxySettings(services.options);
    request.timeoutMilliseconds = services.timeoutMilliseconds;
    request.deadlineMilliseconds = services.deadlineMilliseconds;
    request.maxBytes = services.maxBytes;
    pending = WebFetch::start(request, this);
    connect(pending, &WebFetch::finished, this, [this](const WebPage& page) {
        QString whyNot;
        const std::optional<QString> text =
            TextCodec::decodePage(page.contentType, page.body, &whyNot);
        if (text)
            WheatherForecast(*text);
        else
            services.status.show(fetchFailedText(whyNot));
    });
    connect(pending, &WebFetch::failed, this,
            [this](const QString& reason) { services.status.show(fetchFailedText(reason)); });
}

void WeatherForecaster::WheatherForecast(const QString& page) {
    services.status.show(doneText);
    const QString titleMarker =
        QStringLiteral("<title>%1 - ").arg(services.options.text("weathertitle"));
    const QStringList lines = ForecastReading::lines(
        ForecastReading::WheatherForecast(page, titleMarker), interfaceLanguage(services.options),
        services.options.text("weatherdomain"));
    box.append(lines);
    Q_EMIT linesAppended(lines);
}
