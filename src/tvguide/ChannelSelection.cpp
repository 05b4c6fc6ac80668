/*
 * Moves channel names between the available and active lists of a shared ChannelLists, then calls
 * the refill callback so the caller can rebuild its box. Every move sorts the list that receives
 * the names, ignoring case. As a result, any move into the active list drops the user's order
 * there. dragActive only reorders the active list and calls no refill.
 */
#include "tvguide/ChannelSelection.h"

#include "tvguide/ChannelLists.h"

namespace {

// The names at the given positions, in list order, moved to the end of `target`, which is
// then sorted ignoring case.
void moveNames(QStringList& source, QList<int> positions, QStringList& target) {
    // Sorted and deduplicated so each name is taken once. For example, positions {3,1,3} become
    // {1,3}.
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    for (int position : std::as_const(positions))
        if (position >= 0 && position < source.size()) target.append(source[position]);
    // Removal runs from the back, so earlier removals don't shift positions still to come:
    // removing 3 and then 1 hits both.
    for (auto at = positions.crbegin(); at != positions.crend(); ++at)
        if (*at >= 0 && *at < source.size()) source.removeAt(*at);
    target.sort(Qt::CaseInsensitive);
}

QList<int> everyPosition(const QStringList& list) {
    QList<int> positions;
    for (int position = 0; position < list.size(); ++position)
        positions.append(position);
    return positions;
}

bool anyWithin(const QList<int>& positions, const QStringList& list) {
    return std::any_of(positions.begin(), positions.end(),
                       [&list](int position) { return position >= 0 && position < list.size(); });
}

} // namespace

ChannelSelection::ChannelSelection(ChannelLists& lists, std::function<void()> FillCombobox1)
    : lists(lists)
    , refill(std::move(FillCombobox1)) {}

void ChannelSelection::Button2Click() {
    moveNames(lists.available, everyPosition(lists.available), lists.active);
    refill();
}

void ChannelSelection::Button30Click(const QList<int>& selectedAvailable) {
    // When no valid position is selected, nothing moves and refill is not called.
    if (!anyWithin(selectedAvailable, lists.available)) return;
    moveNames(lists.available, selectedAvailable, lists.active);
    refill();
}

void ChannelSelection::Button31Click(int selectedActive) {
    if (!anyWithin({selectedActive}, lists.active)) return;
    moveNames(lists.active, {selectedActive}, lists.available);
    refill();
}

void ChannelSelection::Button3Click() {
    moveNames(lists.active, everyPosition(lists.active), lists.available);
    refill();
}

bool ChannelSelection::dragActive(int from, int to) {
    const qsizetype count = lists.active.size();
    // Out-of-range positions and a drop onto the same place return false and change nothing.
    if (from < 0 || to < 0 || from >= count || to >= count || from == to) return false;
    lists.active.move(from, to);
    return true;
}
