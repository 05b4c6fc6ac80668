#include "tvguide/ReminderForm.h"

namespace {

// A show line: the start time, three spaces, the title.
constexpr int timeLength = 5;
constexpr int titleStart = 8;

QString withoutMark(const QString& line) {
    return line.startsWith(u'@') ? line.mid(1) : line;
}

} // namespace

const TextPair ReminderForm::caption = {QStringLiteral("Notification"),
                                        QStringLiteral("Notificare Automata")};

ReminderForm::ReminderForm(Listing listing, QObject* parent)
    : QObject(parent)
    , listing(std::move(listing)) {}

bool ReminderForm::isShowLine(const QString& viewLine) {
    const QString line = withoutMark(viewLine);
    return line.size() > 3 && line.at(2) == u':';
}

void ReminderForm::open(const QString& viewLine) {
    shownEntry = withoutMark(viewLine);
    row = listing.rowFor(shownEntry);
    settings = {};
    settings.entry = shownEntry;
    if (row) {
        settings = *row;
        settings.entry = shownEntry;
        if (settings.message.isEmpty()) settings.message = shownEntry.mid(titleStart);
        if (settings.time.isEmpty()) settings.time = shownEntry.left(timeLength);
    }
    shown = true;
    Q_EMIT opened();
}

void ReminderForm::Button3Click() {
    if (!shown) return;
    shown = false;
    Q_EMIT closed();
    if (!row) return;
    listing.storeRow(shownEntry, settings);
    listing.markLine(shownEntry, settings.schedule);
    listing.remindersChanged();
}

void ReminderForm::Button2Click() {
    if (!shown) return;
    shown = false;
    Q_EMIT closed();
}

void ReminderForm::CheckBox2Click(bool ticked) {
    settings.sms = ticked;
    if (!ticked || !settings.schedule) return;
    const QTime time = QTime::fromString(settings.time, QStringLiteral("HH:mm"));
    listing.scheduleSms(time.isValid() ? time : QTime(0, 0), listing.dayParameter(),
                        settings.message);
}
