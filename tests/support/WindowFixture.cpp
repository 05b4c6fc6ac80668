#include "WindowFixture.h"

#include <QtTest>

std::unique_ptr<MainWindow> showMainWindow(CoreFixture& fixture) {
    auto window = std::make_unique<MainWindow>(*fixture.core);
    window->show();
    const bool painted = QTest::qWaitForWindowExposed(window.get()) && QTest::qWaitFor([&fixture] {
                             return !fixture.core->shell->FirstPaintPending();
                         });
    return painted ? std::move(window) : nullptr;
}
