#pragma once

#include <memory>

class Options;
class StatusLine;
class WeatherForecaster;

// The Weather tab's logic put into the program. The town and day are general settings, so
// nothing else is read at start or written at exit.
class WeatherFeature {
public:
    struct Services {
        StatusLine& status;
        Options& options;
    };

    explicit WeatherFeature(const Services& services);
    ~WeatherFeature();

    WeatherForecaster& forecaster() { return *weatherForecaster; }

private:
    std::unique_ptr<WeatherForecaster> weatherForecaster;
};
