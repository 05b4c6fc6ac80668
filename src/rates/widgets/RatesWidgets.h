#pragma once

class PageHost;
class RatesFeature;

// The Curs tab, placed into the main window's left notebook.
namespace RatesWidgets {
// What these widgets show and change.
struct Parts {
    RatesFeature* rates;
};

void attach(PageHost& window, const Parts& parts);
} // namespace RatesWidgets
