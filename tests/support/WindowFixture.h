#pragma once

#include "CoreFixture.h"
#include "app/widgets/MainWindow.h"

#include <memory>

// The shared set-up of the widget tests: the program's logic in a CoreFixture and its main
// window over it, as a start makes them.

// Options stored in corvex.ini for a start to read, as (key, value).
using StoredOptions = QList<OptionPreset>;

// A fixture for the main window: "checkbox12" (the exit question) off, so that a test closes
// the window at will, then the given options stored; started with `parameters`.
std::unique_ptr<CoreFixture> windowFixture(const StoredOptions& options = {},
                                           const QStringList& parameters = {});

// The main window over a fixture's logic, shown, past its first paint and with every page
// built, as at start; null when the window never showed.
std::unique_ptr<MainWindow> showMainWindow(CoreFixture& fixture);

// The main window over a fixture's logic with every page built, never shown.
std::unique_ptr<MainWindow> builtMainWindow(CoreFixture& fixture);

// A new windowFixture and its main window shown; false when the window never showed.
bool openMainWindow(std::unique_ptr<CoreFixture>& fixture, std::unique_ptr<MainWindow>& window,
                    const StoredOptions& options = {});

// The program started again on what it stored: the window closed, the logic made anew
// (telling the user through `prompt`, or the fixture's scripted one) and its window shown;
// false when the window never showed.
bool restartMainWindow(CoreFixture& fixture, std::unique_ptr<MainWindow>& window);
bool restartMainWindow(CoreFixture& fixture, std::unique_ptr<MainWindow>& window,
                       UserPrompt& prompt);

// The logic and its main window as a widget test keeps them from its set-up to its clean-up:
// a test class derives from it beside QObject.
class WindowFixture {
protected:
    // openMainWindow on these two.
    bool openWindow(const StoredOptions& options = {}) {
        return openMainWindow(fixture, window, options);
    }
    // The window closed, then the logic ended.
    void closeWindow() {
        window.reset();
        fixture.reset();
    }

    std::unique_ptr<CoreFixture> fixture;
    std::unique_ptr<MainWindow> window;
};
