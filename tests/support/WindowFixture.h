#pragma once

#include "CoreFixture.h"
#include "app/widgets/MainWindow.h"

#include <memory>

// The main window over a fixture's logic, shown, past its first paint and with every page
// built, as at start; null when the window never showed.
std::unique_ptr<MainWindow> showMainWindow(CoreFixture& fixture);

// A new fixture with "checkbox12" off and the given options preset, and its main window
// shown; the window is null when it never showed.
void openMainWindow(std::unique_ptr<CoreFixture>& fixture, std::unique_ptr<MainWindow>& window,
                    const QList<OptionPreset>& options = {});
