#include "tvguide/DayList.h"

#include "tvguide/DayFile.h"

void DayList::RefreshZile(const QDate& today, const QLocale& locale) {
    days.clear();
    texts.clear();
    for (int position = 0; position < dayCount; ++position) {
        const QDate day = today.addDays(position - todayPosition);
        days.append(day);
        texts.append(DayFile::dayEntry(day, locale));
    }
    selectedPosition = todayPosition;
}

void DayList::select(int position) {
    selectedPosition = position >= 0 && position < days.size() ? position : -1;
}

QString DayList::GetFileDate() const {
    return selectedPosition < 0 ? QString() : DayFile::nameOfEntry(texts[selectedPosition]);
}

QString DayList::GetFileDate2() const {
    return texts.size() > todayPosition ? DayFile::nameOfEntry(texts[todayPosition]) : QString();
}

QString DayList::dayParameter() const {
    return selectedPosition < 0 ? QString() : QString::number(selectedPosition - 1);
}
