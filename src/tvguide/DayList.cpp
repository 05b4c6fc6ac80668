/*
 * Holds the nine days and their list texts, built by `RefreshZile`, and the selected position that
 * the day file name and the day parameter come from. Until the first refresh the list is empty and
 * nothing is selected.
 */
#include "tvguide/DayList.h"

#include "tvguide/DayFile.h"

void DayList::RefreshZile(const QDate& today, const QLocale& dateLocale) {
    locale = dateLocale;
    days.clear();
    texts.clear();
    for (int position = 0; position < dayCount; ++position) {
        // Position 0 is today minus two days and position 8 is today plus six.
        const QDate day = today.addDays(position - todayPosition);
        days.append(day);
        texts.append(DayFile::dayEntry(day, locale));
    }
    selectedPosition = todayPosition;
}

void DayList::select(int position) {
    // Any position outside the list clears the selection to -1.
    selectedPosition = position >= 0 && position < days.size() ? position : -1;
}

QString DayList::GetFileDate() const {
    return selectedPosition < 0 ? QString() : DayFile::name(days[selectedPosition], locale);
}

QString DayList::GetFileDate2() const {
    // Guards against the empty list before the first refresh.
    return days.size() > todayPosition ? DayFile::name(days[todayPosition], locale) : QString();
}

QString DayList::dayParameter() const {
    return selectedPosition < 0 ? QString() : QString::number(selectedPosition - 1);
}
