#pragma once

#include <memory>

class CorvexCore;
class WeatherForecaster;

// The Weather tab's logic put into the program. The town and day are general settings, so
// nothing else is read at start or written at exit.
class WeatherFeature {
public:
    explicit WeatherFeature(CorvexCore& core);
    ~WeatherFeature();

    WeatherForecaster& forecaster() { return *weatherForecaster; }

private:
    std::unique_ptr<WeatherForecaster> weatherForecaster;
};
