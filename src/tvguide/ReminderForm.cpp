/*
 * Drives the reminder dialog through the Listing callbacks. open captures the clicked line's
 * entry, the open day file and the day parameter, looks up the entry's row and fills any empty
 * message or time from the line itself. OK and Cancel each close the dialog only once. Only OK,
 * and only when a row was found, writes the settings into the captured day file, then marks the
 * view line and has the reminders gathered again, or reports that the row is gone. Ticking the SMS
 * box reads the time and either passes it to the scheduler or clears the box with a notice.
 */
#include "tvguide/ReminderForm.h"

#include <QDir>
#include <QRegularExpression>

namespace {

// A show line: the start time, three spaces, the title.
constexpr int timeLength = 5;
// With "20:30   News", left(5) gives "20:30" and mid(8) gives "News".
constexpr int titleStart = 8;

// Drops one leading "@", the view's reminder mark: "@20:30   News" becomes "20:30   News", and any
// other line comes back as it is.
QString withoutMark(const QString& line) {
    return line.startsWith(u'@') ? line.mid(1) : line;
}

} // namespace

const TextPair ReminderForm::caption = {QStringLiteral("Notification"),
                                        QStringLiteral("Notificare Automata")};

TextPair ReminderForm::unreadableTimeNotice(const QString& time) {
    return {QStringLiteral("The reminder time \"%1\" is not a time of day written as hours:minutes "
                           "(for example 20:30), so no SMS was prepared. Correct the time and "
                           "tick \"SMS notification\" again.")
                .arg(time),
            QStringLiteral("Ora \"%1\" nu este o ora a zilei scrisa ca ore:minute (de exemplu "
                           "20:30), asa ca nu a fost pregatit niciun SMS. Corectati ora si bifati "
                           "din nou \"Notificare prin SMS\".")
                .arg(time)};
}

TextPair ReminderForm::rowGoneNotice(const QString& entry, const QString& dayFile) {
    const QString file = QDir::toNativeSeparators(dayFile);
    return {QStringLiteral("The reminder was not stored: the TV listing %1 no longer holds "
                           "\"%2\" (it was downloaded again meanwhile).")
                .arg(file, entry),
            QStringLiteral("Notificarea nu a fost salvata: programul TV %1 nu mai contine \"%2\" "
                           "(a fost descarcat din nou intre timp).")
                .arg(file, entry)};
}

ReminderForm::ReminderForm(Listing listing, QObject* parent)
    : QObject(parent)
    , listing(std::move(listing)) {}

// The colon is checked after the mark is gone, so "20:30   News" and "@20:30   News" both count,
// while "9:05 x", with its colon at index 1, does not.
bool ReminderForm::isShowLine(const QString& viewLine) {
    const QString line = withoutMark(viewLine);
    return line.size() > 3 && line.at(2) == u':';
}

std::optional<QTime> ReminderForm::readTime(const QString& text) {
    // The pattern allows hours up to 99 and minutes up to 99, and QTime then refuses what is out
    // of range: " 9:05 " gives 09:05, while "24:00" and "7:75" give nothing.
    static const QRegularExpression form(QStringLiteral("^\\s*(\\d{1,2}):(\\d{2})\\s*$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch()) return std::nullopt;
    const QTime time(match.captured(1).toInt(), match.captured(2).toInt());
    if (!time.isValid()) return std::nullopt;
    return time;
}

void ReminderForm::open(const QString& viewLine) {
    // Entry, day file and day parameter are captured now, so OK writes to the table the dialog was
    // opened on even after the view has moved on.
    shownEntry = withoutMark(viewLine);
    shownDayFile = listing.openDayFile();
    shownDayParameter = listing.dayParameter();
    row = listing.rowFor(shownEntry);
    // Cleared first, so a line without a row shows empty settings rather than the previous show's.
    settings = {};
    settings.entry = shownEntry;
    if (row) {
        settings = *row;
        settings.entry = shownEntry;
        // A stored row with an empty message or time gets the line's title and start instead:
        // "20:30   News" gives "News" and "20:30".
        if (settings.message.isEmpty()) settings.message = shownEntry.mid(titleStart);
        if (settings.time.isEmpty()) settings.time = shownEntry.left(timeLength);
    }
    shown = true;
    Q_EMIT opened();
}

void ReminderForm::Button3Click() {
    // A second OK after the dialog has closed does nothing; shown is cleared before closed is
    // emitted, so handlers already see the dialog as closed.
    if (!shown) return;
    shown = false;
    Q_EMIT closed();
    // Without a row there is nothing to write, and OK only closes the dialog.
    if (!row) return;
    // "9:05" is stored as the minute check writes the time, so that it fires.
    if (const std::optional<QTime> time = readTime(settings.time))
        settings.time = time->toString(QStringLiteral("HH:mm"));
    // The captured day file and entry are used, not those the view shows now.
    switch (listing.storeRow(shownDayFile, shownEntry, settings)) {
    case StoreResult::Stored:
        // Only a stored row has its view line marked by the schedule flag and the reminder list
        // gathered again; NotSaved changes nothing more.
        listing.markLine(shownDayFile, shownEntry, settings.schedule);
        listing.remindersChanged();
        break;
    case StoreResult::RowGone:
        listing.tell(rowGoneNotice(shownEntry, shownDayFile));
        break;
    case StoreResult::NotSaved:
        break;
    }
}

void ReminderForm::Button2Click() {
    if (!shown) return;
    shown = false;
    Q_EMIT closed();
}

// The box's state is kept first, and an SMS is planned only when the box is ticked and the
// reminder is on. A time that does not read, such as "8.30", clears the box again and emits
// smsCleared so the view follows.
void ReminderForm::CheckBox2Click(bool ticked) {
    settings.sms = ticked;
    if (!ticked || !settings.schedule) return;
    const std::optional<QTime> time = readTime(settings.time);
    if (!time) {
        settings.sms = false;
        Q_EMIT smsCleared();
        listing.tell(unreadableTimeNotice(settings.time));
        return;
    }
    // The time goes on as read (" 9:05" becomes 09:05), together with the day parameter captured
    // by open.
    listing.scheduleSms(*time, shownDayParameter, settings.message);
}
