#pragma once

#include <QList>
#include <functional>

class ChannelLists;

// The channel selection dialog's logic: moving channels between the available list (kept in
// alphabetical order) and the active list (in the user's order), and reordering the active
// list by dragging. Every move refills the tab's channel list.
class ChannelSelection {
public:
    ChannelSelection(ChannelLists& lists, std::function<void()> FillCombobox1);

    // ">>": every available channel made active.
    void Button2Click();
    // "->": the selected available channels made active.
    void Button30Click(const QList<int>& selectedAvailable);
    // "<-": the selected active channel made available.
    void Button31Click(int selectedActive);
    // "<<": every active channel made available.
    void Button3Click();
    // A drag in the active list: the channel pressed at `from` goes to the place of the one
    // released over at `to`. False, changing nothing, when there is nothing to move.
    bool dragActive(int from, int to);

private:
    ChannelLists& lists;
    std::function<void()> refill;
};
