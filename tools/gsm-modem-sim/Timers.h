#pragma once

#include <chrono>
#include <ctime>
#include <functional>
#include <list>

namespace modemsim {

// Actions due after a delay, run from the server's poll loop. Each belongs to an owner (a
// client's dialogue), so that a client that goes away takes its pending actions with it.
class Timers {
public:
    using Action = std::function<void()>;

    void add(int owner, int delayMs, Action action);
    void cancel(int owner);
    // How long the loop may wait for input before the next action is due; nullptr: no action
    // is pending, wait as long as it takes.
    const timespec* untilNext();
    // Runs every action that is due, oldest first.
    void runDue();

private:
    using Clock = std::chrono::steady_clock;
    struct Entry {
        int owner;
        Clock::time_point due;
        Action action;
    };
    std::list<Entry> entries;
    timespec wait{};
};

} // namespace modemsim
