#pragma once

class PageHost;
class OnlineFeature;
class Options;

// The news and FAQ tabs of the right notebook, their fold buttons, and the Update page of
// the About tab, placed into the main window.
namespace OnlineWidgets {
// What these widgets show and change.
struct Parts {
    OnlineFeature* online;
    Options& options;
};

void attach(PageHost& window, const Parts& parts);
} // namespace OnlineWidgets
