#pragma once

#include <QString>
#include <functional>
#include <memory>

class Clock;
class ReminderForm;
class SchedulerFeature;
class ShowReminders;
class StatusLine;
class TrayFollower;
class TvGuide;
class TvStore;
class UserPrompt;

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
    };

    struct Services {
        Clock& clock;
        StatusLine& status;
        UserPrompt& prompt;
        TrayFollower& tray;
        SchedulerFeature& scheduler;
    };

    TvReminderFeature(const Services& services, TvStore& store, TvGuide& guide);
    ~TvReminderFeature();

    ShowReminders& reminders() { return *showReminders; }
    ReminderForm& form() { return *reminderForm; }
    Desktop& desktop() { return desktopHooks; }

    // `ListBox2DblClick` in the day listing: the dialog opens for a show line.
    void openFor(const QString& viewLine);
    // At the first paint, once the day list is built: today's reminders and the minute check.
    void start();

private:
    TvStore& store;
    Desktop desktopHooks;
    std::unique_ptr<ShowReminders> showReminders;
    std::unique_ptr<ReminderForm> reminderForm;
};
