#pragma once

#include <QString>
#include <functional>
#include <memory>

class CorvexCore;
class ReminderForm;
class ShowReminders;
class TvStore;

// Show reminders put into the program: the reminder dialog on a show of the day listing, the
// reminder list of today's listings and its minute check from the first paint, and what a
// reminder does when its minute comes.
class TvReminderFeature {
public:
    // What the window provides; the defaults serve a program without one.
    struct Desktop {
        // A message window that does not wait for the user.
        std::function<void(const QString& text)> showMessageWindow;
        // Opens a document or an address with the desktop's default program.
        std::function<bool(const QString& target)> openDocument = [](const QString&) {
            return false;
        };
        // The listing view's line of a show gets or loses its reminder mark.
        std::function<void(const QString& entry, bool marked)> markLine = [](const QString&, bool) {
        };
    };

    TvReminderFeature(CorvexCore& core, TvStore& store);
    ~TvReminderFeature();

    ShowReminders& reminders() { return *showReminders; }
    ReminderForm& form() { return *reminderForm; }
    Desktop& desktop() { return desktopHooks; }

    // `ListBox2DblClick` in the day listing: the dialog opens for a show line.
    void openFor(const QString& viewLine);

private:
    TvStore& store;
    Desktop desktopHooks;
    std::unique_ptr<ShowReminders> showReminders;
    std::unique_ptr<ReminderForm> reminderForm;
};
