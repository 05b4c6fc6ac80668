#pragma once

#include "common/TextPair.h"
#include "tvguide/ShowReminders.h"

#include <QObject>
#include <QTime>
#include <functional>
#include <optional>

// The reminder dialog's logic (`TForm20`): opened on a show line of the day listing, it
// shows the show's reminder settings (or proposes its title and start time), and OK writes
// them back into the show's row of the day file.
class ReminderForm : public QObject {
    Q_OBJECT
public:
    // The day listing the dialog works on.
    struct Listing {
        // The reminder settings of the loaded day table's row for this entry; none when the
        // table holds no such row.
        std::function<std::optional<ShowReminder>(const QString& entry)> rowFor;
        // Writes the settings into that row and saves the day file (`SaveXML`).
        std::function<bool(const QString& entry, const ShowReminder& settings)> storeRow;
        // The view's line of the entry gets or loses its "@".
        std::function<void(const QString& entry, bool marked)> markLine;
        // The reminder list is gathered again (`GetScheduled`).
        std::function<void()> remindersChanged;
        // The listing's day parameter (`GetCanalZi`), for the name of an SMS message file.
        std::function<int()> dayParameter;
        // The scheduler dialog opens for a task at the reminder's time (`TVSchedule`).
        std::function<void(QTime time, int dayParameter, const QString& message)> scheduleSms;
    };

    explicit ReminderForm(Listing listing, QObject* parent = nullptr);

    // A show line: longer than three characters, its third character ":" (after any "@").
    static bool isShowLine(const QString& viewLine);
    // `FormShow`: fills the boxes for the line (its "@" aside).
    void open(const QString& viewLine);
    // OK.
    void Button3Click();
    // Cancel.
    void Button2Click();
    // The SMS box was ticked or cleared by the user.
    void CheckBox2Click(bool ticked);

    bool isOpen() const { return shown; }
    bool rowFound() const { return row.has_value(); }
    QString entry() const { return shownEntry; }
    // What the boxes hold; the dialog edits it.
    ShowReminder settings;

    static const TextPair caption;

Q_SIGNALS:
    void opened();
    void closed();

private:
    Listing listing;
    std::optional<ShowReminder> row;
    QString shownEntry;
    bool shown = false;
};
