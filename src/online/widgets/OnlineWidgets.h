#pragma once

class CorvexCore;
class MainWindow;

// The news and FAQ tabs of the right notebook, their fold buttons, and the Update page of
// the About tab, placed into the main window.
namespace OnlineWidgets {
void attach(MainWindow& window, CorvexCore& core);
}
