#pragma once

class CorvexCore;
class MainWindow;

// The Curs tab, placed into the main window's left notebook.
namespace RatesWidgets {
void attach(MainWindow& window, CorvexCore& core);
}
