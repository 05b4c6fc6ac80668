#pragma once

class CorvexCore;
class MainWindow;

// The widgets of this feature, placed into the main window: the account managers, the phone
// book and AutoText dialogs (created hidden), the recipient row's phone-book controls, the
// account row, and the current accounts' controls among the hidden controls.
namespace ContactsWidgets {
void attach(MainWindow& window, CorvexCore& core);
}
