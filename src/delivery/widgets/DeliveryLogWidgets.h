#pragma once

class PageHost;
class DeliveryLogFeature;
class Options;

// The widgets of this feature, placed into the main window.
namespace DeliveryLogWidgets {
// What these widgets show and change.
struct Parts {
    DeliveryLogFeature* deliveryLog;
    Options& options;
};

void attach(PageHost& window, const Parts& parts);
} // namespace DeliveryLogWidgets
