#pragma once

class CorvexCore;
class MainWindow;

// The widgets of this feature, placed into the main window.
namespace DeliveryLogWidgets {
void attach(MainWindow& window, CorvexCore& core);
}
