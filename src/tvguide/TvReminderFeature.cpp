/*
 * Wires the show reminders and the reminder dialog to the store, the guide and the desktop.
 * ShowReminders gets the clock, a gatherer of the reminder rows in every active channel's listing
 * for a day, and ways to start a program, show a tray balloon and show a message window.
 * ReminderForm gets read and write access to the open and stored day tables, a reload of the day
 * listing, the scheduler and a message box. The guide's double-click hook sends show lines to
 * openFor.
 */
#include "tvguide/TvReminderFeature.h"

#include "base/TrayFollower.h"
#include "common/StatusLine.h"
#include "common/UserPrompt.h"
#include "scheduler/SchedulerFeature.h"
#include "tvguide/DayFile.h"
#include "tvguide/ProgramStart.h"
#include "tvguide/ReminderForm.h"
#include "tvguide/ReminderRows.h"
#include "tvguide/ShowReminders.h"
#include "tvguide/TvGuide.h"
#include "tvguide/TvStore.h"

TvReminderFeature::TvReminderFeature(const Services& services, TvStore& store, TvGuide& guide)
    : store(store) {
    // Given a default here because the header leaves it unset. The reminders' message callback
    // below reads it through this at call time, so a window that replaces it later is used.
    desktopHooks.showMessageWindow = [&prompt = services.prompt](const QString& text) {
        prompt.showMessage(text);
    };
    ShowReminders::Services reminderServices{
        services.clock,
        [&store](const QDate& day) {
            QList<ShowReminder> found;
            // One file name for the day, built with the store's locale, serves every channel.
            const QString dayFile = DayFile::name(day, store.locale());
            // Channels with no stored or readable listing for that day add nothing. std::as_const
            // keeps the loop from detaching the shared list.
            for (const QString& channel : std::as_const(store.channels().active))
                if (const auto listing = store.listing(channel, dayFile))
                    found << ReminderRows::setIn(listing->table);
            return found;
        },
        [this](const QString& program, const QString& parameters) {
            ProgramStart::start(program, parameters, desktopHooks.openDocument);
        },
        [&tray = services.tray](const QString& title, const QString& text, int seconds) {
            tray.showBalloon({title, text, TrayBalloon::Icon::Information, seconds});
        },
        [this](const QString& text) { desktopHooks.showMessageWindow(text); }};
    showReminders = std::make_unique<ShowReminders>(std::move(reminderServices));

    ReminderForm::Listing listing{
        [&store] { return store.tablePath(); },
        [&store](const QString& entry) -> std::optional<ShowReminder> {
            // The entry is looked up in the open table; it gives nothing when the table has no
            // such row.
            const auto row = ReminderRows::rowOf(store.table(), entry);
            if (!row) return std::nullopt;
            return ReminderRows::fromRow(store.table().rows.at(*row));
        },
        [&store](const QString& dayFile, const QString& entry, const ShowReminder& settings) {
            using Result = ReminderForm::StoreResult;
            DataPacket table;
            // dayTable takes the open table when the path is the open file's, so editing the shown
            // day starts from what the view holds. A missing or unreadable file counts as gone,
            // the same as a vanished row.
            if (!store.dayTable(dayFile, table)) return Result::RowGone;
            const auto row = ReminderRows::rowOf(table, entry);
            if (!row) return Result::RowGone;
            ReminderRows::write(table, *row, settings);
            // NotSaved comes only after the store has already shown its error.
            return store.saveDayTable(dayFile, table) ? Result::Stored : Result::NotSaved;
        },
        // The day listing shown again, the show with or without its mark, when it is the
        // listing of that file.
        [&store, &guide](const QString& dayFile, const QString&, bool) {
            // Nothing is reloaded in Now on TV or in search results. The entry and mark arguments
            // go unused.
            if (guide.mode() == TvGuide::Mode::DayListing && store.selectedDayFilePath() == dayFile)
                guide.LoadXML();
        },
        [this] { showReminders->GetScheduled(); }, [&store] { return store.days().selected() - 1; },
        [&scheduler = services.scheduler](QTime time, int dayParameter, const QString& message) {
            scheduler.TVSchedule(time, dayParameter, message);
        },
        [&prompt = services.prompt, &status = services.status](const TextPair& text) {
            prompt.showMessage(text.in(status.currentLanguage()));
        }};
    reminderForm = std::make_unique<ReminderForm>(std::move(listing));

    // Replaces the guide's do-nothing default, so a double click in the day listing reaches the
    // dialog.
    guide.hooks().openReminder = [this](const QString& showLine) { openFor(showLine); };
}

TvReminderFeature::~TvReminderFeature() = default;

void TvReminderFeature::start() {
    showReminders->start();
}

void TvReminderFeature::openFor(const QString& viewLine) {
    // Other lines open nothing.
    if (ReminderForm::isShowLine(viewLine)) reminderForm->open(viewLine);
}
