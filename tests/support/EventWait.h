#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <functional>

// Runs the event loop until `done` holds or `timeoutMs` has passed; true when it holds.
// Unlike QTest::qWaitFor it never sleeps between events, so a peer that talks in many small
// messages through the event loop (the embedded browser) runs at its own speed.
inline bool runEventsUntil(const std::function<bool()>& done, int timeoutMs) {
    if (done()) return true;
    QEventLoop loop;
    QTimer check;
    QElapsedTimer elapsed;
    elapsed.start();
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done() || elapsed.hasExpired(timeoutMs)) loop.quit();
    });
    check.start(5);
    loop.exec();
    return done();
}

// Runs the event loop for `milliseconds`, as qWait does but without its sleeps.
inline void runEventsFor(int milliseconds) {
    runEventsUntil([] { return false; }, milliseconds);
}
