#pragma once

class CorvexCore;
class MainWindow;

// The TV Guide tab and the channel selection dialog, placed into the main window.
namespace TvGuideWidgets {
void attach(MainWindow& window, CorvexCore& core);
}
