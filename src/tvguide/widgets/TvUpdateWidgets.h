#pragma once

class CorvexCore;
class TvGuidePage;
class MainWindow;

namespace TvUpdateWidgets {
// The reminder dialog with its message windows, put into the main window.
void attach(MainWindow& window, CorvexCore& core);
// The TV Guide tab's download buttons, when its page is built.
void attachPage(MainWindow& window, CorvexCore& core, TvGuidePage& page);
} // namespace TvUpdateWidgets
