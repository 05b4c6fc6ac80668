#pragma once

class TvGuidePage;
class PageHost;
class TvGuideFeature;
class Options;

namespace TvUpdateWidgets {
// What these widgets show and change.
struct Parts {
    TvGuideFeature* tvGuide;
    Options& options;
};

// The reminder dialog with its message windows, put into the main window.
void attach(PageHost& window, const Parts& parts);
// The TV Guide tab's download buttons, when its page is built.
void attachPage(PageHost& window, const Parts& parts, TvGuidePage& page);
} // namespace TvUpdateWidgets
