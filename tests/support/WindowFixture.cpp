#include "WindowFixture.h"

#include <QtTest>

std::unique_ptr<MainWindow> showMainWindow(CoreFixture& fixture) {
    auto window = std::make_unique<MainWindow>(*fixture.core);
    window->show();
    const bool painted =
        QTest::qWaitForWindowExposed(window.get()) && QTest::qWaitFor([&fixture, &window] {
            return !fixture.core->shell->FirstPaintPending() && window->remainingPartsBuilt();
        });
    return painted ? std::move(window) : nullptr;
}

void openMainWindow(std::unique_ptr<CoreFixture>& fixture, std::unique_ptr<MainWindow>& window,
                    const QList<OptionPreset>& options) {
    window.reset();
    fixture = std::make_unique<CoreFixture>();
    fixture->presetOptions(QList<OptionPreset>{{"checkbox12", false}} + options);
    window = showMainWindow(*fixture);
}
