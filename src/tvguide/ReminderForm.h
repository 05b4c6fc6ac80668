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
//
// The dialog is not modal, so the user may show another channel or day, or download again,
// while it is open: it keeps the day file and the entry it was opened for, and OK writes
// there, whatever the listing view shows by then.
class ReminderForm : public QObject {
    Q_OBJECT
public:
    enum class StoreResult { Stored, RowGone, NotSaved };

    // The day listing the dialog works on.
    struct Listing {
        // The file of the open day table (the one the listing view shows).
        std::function<QString()> openDayFile;
        // The reminder settings of that table's row for this entry; none when the table holds
        // no such row.
        std::function<std::optional<ShowReminder>(const QString& entry)> rowFor;
        // Writes the settings into the entry's row of the day file as it is now and saves it
        // (`SaveXML`); RowGone when the file no longer holds the entry. A file that could not
        // be saved has been reported already.
        std::function<StoreResult(const QString& dayFile, const QString& entry,
                                  const ShowReminder& settings)>
            storeRow;
        // The view's line of the entry gets or loses its "@" where the view shows that file.
        std::function<void(const QString& dayFile, const QString& entry, bool marked)> markLine;
        // The reminder list is gathered again (`GetScheduled`).
        std::function<void()> remindersChanged;
        // The selected listing's day parameter (`GetCanalZi`), for the name of an SMS message
        // file.
        std::function<int()> dayParameter;
        // The scheduler dialog opens for a task at the reminder's time (`TVSchedule`).
        std::function<void(QTime time, int dayParameter, const QString& message)> scheduleSms;
        // Tells the user something in a message box.
        std::function<void(const TextPair& text)> tell;
    };

    explicit ReminderForm(Listing listing, QObject* parent = nullptr);

    // A show line: longer than three characters, its third character ":" (after any "@").
    static bool isShowLine(const QString& viewLine);
    // A reminder time as typed: hours (one or two digits, 0 to 23), ":", two-digit minutes,
    // spaces around aside. Nothing for any other text.
    static std::optional<QTime> readTime(const QString& text);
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
    // The day file the dialog was opened for.
    QString dayFile() const { return shownDayFile; }
    // What the boxes hold; the dialog edits it.
    ShowReminder settings;

    static const TextPair caption;
    static TextPair unreadableTimeNotice(const QString& time);
    static TextPair rowGoneNotice(const QString& entry, const QString& dayFile);

Q_SIGNALS:
    void opened();
    void closed();
    // The SMS box was cleared again: its time did not read.
    void smsCleared();

private:
    Listing listing;
    std::optional<ShowReminder> row;
    QString shownEntry;
    QString shownDayFile;
    int shownDayParameter = 0;
    bool shown = false;
};
