#pragma once

#include "CoreFixture.h"
#include "app/MainWindow.h"

#include <memory>

// The main window over a fixture's logic, shown and past its first paint as at start; null
// when the window never showed.
std::unique_ptr<MainWindow> showMainWindow(CoreFixture& fixture);
