#include "weather/WeatherFeature.h"

#include "weather/WeatherForecaster.h"

WeatherFeature::WeatherFeature(const Services& services)
    : weatherForecaster(std::make_unique<WeatherForecaster>(
          WeatherForecaster::Services{services.status, services.options})) {}

WeatherFeature::~WeatherFeature() = default;
