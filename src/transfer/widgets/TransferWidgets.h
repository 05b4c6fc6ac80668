#pragma once

class CorvexCore;
class MainWindow;

// The export page in the About notebook (its tab shown only once the About tab's "Export
// Settings..." button asks for it) and the import dialog, placed into the main window.
namespace TransferWidgets {
void attach(MainWindow& window, CorvexCore& core);
}
