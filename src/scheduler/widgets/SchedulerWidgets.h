#pragma once

class PageHost;
class SchedulerFeature;
class ContactsFeature;
class Options;

// The widgets of this feature, placed into the main window.
namespace SchedulerWidgets {
// What these widgets show and change.
struct Parts {
    SchedulerFeature* scheduler;
    ContactsFeature* contacts;
    Options& options;
};

void attach(PageHost& window, const Parts& parts);
} // namespace SchedulerWidgets
