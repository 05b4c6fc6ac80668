#pragma once

#include "common/TextPair.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

class Options;
class StatusLine;
class WebFetch;

// The Weather tab's logic: the chosen town and day (kept in the settings "town" and "daysw"),
// Go, which asks the forecast site for that town and day, and the forecast box's lines, which
// the page that comes back fills in the language of the moment.
class WeatherForecaster : public QObject {
    Q_OBJECT
public:
    static constexpr const char* pagePath =
        "/world-forecast-detail.asp?partner=accuweather&myadc=0&traveler=0&zipcode=EUR;RO;-;";
    static constexpr int dayCount = 6;
    static constexpr int requestTimeoutMilliseconds = 30000;
    // The site's detail page is a few hundred KB; far more, or a page still coming after a
    // minute, is not a forecast.
    static constexpr qint64 maxPageBytes = 4 * 1024 * 1024;
    static constexpr int requestDeadlineMilliseconds = 60000;

    struct Services {
        StatusLine& status;
        Options& options;
        int timeoutMilliseconds = requestTimeoutMilliseconds;
        int deadlineMilliseconds = requestDeadlineMilliseconds;
        qint64 maxBytes = maxPageBytes;
    };

    explicit WeatherForecaster(Services services, QObject* parent = nullptr);
    ~WeatherForecaster() override;

    // The six entries of the day list in `language`.
    static QStringList dayEntries(Language language);
    // The town as the site's query names it: upper case, spaces written as "%20".
    static QString townText(int townIndex);

    // The chosen entries; a stored index outside its list counts as the first entry.
    int townIndex() const;
    int dayIndex() const;
    void selectTown(int index);
    void selectDay(int index);

    // The address Go asks for the chosen town and day.
    QUrl requestUrl() const;
    // Go: clears the box and asks for the forecast. A request still under way is dropped, so
    // the box shows only the forecast asked for last.
    void Button46Click();
    // A page that came back: its forecast appended to the box.
    void WheatherForecast(const QString& page);

    const QStringList& boxLines() const { return box; }
    bool requestPending() const { return !pending.isNull(); }
    void setRequestTimeout(int milliseconds) { services.timeoutMilliseconds = milliseconds; }
    // The largest page taken, and how long a whole page may take to come.
    void setFetchLimits(qint64 maxBytes, int deadlineMilliseconds) {
        services.maxBytes = maxBytes;
        services.deadlineMilliseconds = deadlineMilliseconds;
    }

Q_SIGNALS:
    void boxCleared();
    void linesAppended(const QStringList& lines);

private:
    Services services;
    QPointer<WebFetch> pending;
    QStringList box;
};
