#pragma once

class CorvexCore;
class MainWindow;

// The Weather tab, placed into the main window's left notebook.
namespace WeatherWidgets {
void attach(MainWindow& window, CorvexCore& core);
}
