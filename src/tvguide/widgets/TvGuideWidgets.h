#pragma once

#include "tvguide/widgets/TvUpdateWidgets.h"

class PageHost;

// The TV Guide tab and the channel selection dialog, placed into the main window.
namespace TvGuideWidgets {
// What the TV guide's widgets show and change.
using Parts = TvUpdateWidgets::Parts;
void attach(PageHost& window, const Parts& parts);
} // namespace TvGuideWidgets
