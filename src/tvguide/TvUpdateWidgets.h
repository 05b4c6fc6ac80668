#pragma once

class CorvexCore;
class TvGuidePage;
class QWidget;

// The TV Guide tab's download buttons and the reminder dialog with its message windows,
// put into the main window.
namespace TvUpdateWidgets {
void attach(QWidget& window, CorvexCore& core, TvGuidePage& page);
}
