#pragma once

class PageHost;
class TransferFeature;
class Options;

// The export page in the About notebook (its tab shown only once the About tab's "Export
// Settings..." button asks for it) and the import dialog, placed into the main window.
namespace TransferWidgets {
// What these widgets show and change.
struct Parts {
    TransferFeature* transfer;
    Options& options;
};

void attach(PageHost& window, const Parts& parts);
} // namespace TransferWidgets
