#pragma once

class PageHost;
class WeatherFeature;
class Options;

// The Weather tab, placed into the main window's left notebook.
namespace WeatherWidgets {
// What these widgets show and change.
struct Parts {
    WeatherFeature* weather;
    Options& options;
};

void attach(PageHost& window, const Parts& parts);
} // namespace WeatherWidgets
