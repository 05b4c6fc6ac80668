/*
 * Builds the widget tests' CoreFixture and a MainWindow over its core, and for a shown window
 * waits until it is exposed, has painted once and has built every part. Opening and restarting
 * always drop the old window before the logic is replaced, since the window was made over the old
 * core.
 */
#include "WindowFixture.h"

#include <QtTest>

std::unique_ptr<CoreFixture> windowFixture(const StoredOptions& options,
                                           const QStringList& parameters) {
    auto fixture = std::make_unique<CoreFixture>(parameters);
    // The exit-question preset comes first and the given options follow it.
    fixture->presetOptions(StoredOptions{{"checkbox12", false}} + options);
    return fixture;
}

std::unique_ptr<MainWindow> showMainWindow(CoreFixture& fixture) {
    auto window = std::make_unique<MainWindow>(*fixture.core);
    window->show();
    // Both waits use QtTest's default five-second timeout; if either runs out, the window is
    // destroyed on return and null comes back.
    const bool painted =
        QTest::qWaitForWindowExposed(window.get()) && QTest::qWaitFor([&fixture, &window] {
            return !fixture.core->shell->FirstPaintPending() && window->remainingPartsBuilt();
        });
    return painted ? std::move(window) : nullptr;
}

std::unique_ptr<MainWindow> builtMainWindow(CoreFixture& fixture) {
    auto window = std::make_unique<MainWindow>(*fixture.core);
    // Builds the parts at once instead of waiting for a paint, since this window is never shown.
    window->buildRemainingParts();
    return window;
}

bool openMainWindow(std::unique_ptr<CoreFixture>& fixture, std::unique_ptr<MainWindow>& window,
                    const StoredOptions& options) {
    window.reset();
    fixture = windowFixture(options);
    window = showMainWindow(*fixture);
    return window != nullptr;
}

bool restartMainWindow(CoreFixture& fixture, std::unique_ptr<MainWindow>& window) {
    // Uses the fixture's own scripted prompt.
    return restartMainWindow(fixture, window, fixture.prompt);
}

bool restartMainWindow(CoreFixture& fixture, std::unique_ptr<MainWindow>& window,
                       UserPrompt& prompt) {
    window.reset();
    fixture.restart(prompt);
    window = showMainWindow(fixture);
    return window != nullptr;
}
