#pragma once

class CorvexCore;
class MainWindow;

// The editor's controls on the Messages page: the queue label beside the "Message" caption
// and its pop-up menu, the counters, NoSpaces, Add Spaces and the Signature box.
namespace EditorWidgets {
void attach(MainWindow& window, CorvexCore& core);
}
