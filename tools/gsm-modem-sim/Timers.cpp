/*
 * Keeps pending actions in an unordered list. Each entry carries its owner and a due time on the
 * steady clock, so wall-clock changes do not move it. The server loop uses untilNext as its wait
 * timeout and calls runDue after each wake. cancel drops all entries of one owner.
 */
#include "Timers.h"

#include <algorithm>

namespace modemsim {

void Timers::add(int owner, int delayMs, Action action) {
    entries.push_back(
        {owner, Clock::now() + std::chrono::milliseconds(delayMs), std::move(action)});
}

void Timers::cancel(int owner) {
    entries.remove_if([owner](const Entry& entry) { return entry.owner == owner; });
}

const timespec* Timers::untilNext() {
    if (entries.empty()) return nullptr;
    const auto next =
        std::min_element(entries.begin(), entries.end(),
                         [](const Entry& a, const Entry& b) { return a.due < b.due; });
    // A due time already past is clamped to zero, so the wait returns at once. The timespec is a
    // member, so the returned pointer stays valid until the next call.
    const auto left = std::max(Clock::duration::zero(), next->due - Clock::now());
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
    wait.tv_sec = static_cast<time_t>(seconds.count());
    wait.tv_nsec = static_cast<long>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(left - seconds).count());
    return &wait;
}

void Timers::runDue() {
    // An action may add or cancel others: take the due ones out first.
    const auto now = Clock::now();
    std::list<Entry> due;
    for (auto entry = entries.begin(); entry != entries.end();) {
        const auto next = std::next(entry);
        if (entry->due <= now) due.splice(due.end(), entries, entry);
        entry = next;
    }
    // list::sort is stable, so entries due at the same time run in the order they were added.
    // Actions added while these run wait for a later call.
    due.sort([](const Entry& a, const Entry& b) { return a.due < b.due; });
    for (Entry& entry : due)
        entry.action();
}

} // namespace modemsim
