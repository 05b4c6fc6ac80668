#include "weather/WeatherFeature.h"

#include "app/CorvexCore.h"
#include "weather/WeatherForecaster.h"

WeatherFeature::WeatherFeature(CorvexCore& core)
    : weatherForecaster(std::make_unique<WeatherForecaster>(
          WeatherForecaster::Services{core.status, core.options})) {}

WeatherFeature::~WeatherFeature() = default;
