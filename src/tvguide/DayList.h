#pragma once

#include <QDate>
#include <QLocale>
#include <QStringList>

// The TV guide's nine days, from two days before today to six days after it; today is the
// third. The list is built once per run, so "today" is the day the run started.
class DayList {
public:
    static constexpr int dayCount = 9;
    static constexpr int todayPosition = 2;

    // `RefreshZile`: the nine days around `today`, today selected.
    void RefreshZile(const QDate& today, const QLocale& locale);

    bool isEmpty() const { return days.isEmpty(); }
    const QStringList& entries() const { return texts; }
    QDate date(int position) const { return days.value(position); }
    // -1 when no day is selected.
    int selected() const { return selectedPosition; }
    void select(int position);
    QDate selectedDate() const { return date(selectedPosition); }

    // `GetFileDate`: the day file name of the selected day; empty when none is selected.
    QString GetFileDate() const;
    // `GetFileDate2`: the day file name of today.
    QString GetFileDate2() const;
    // The listing portal's day parameter of the selected day (its position minus one, so
    // today is "1"); empty when none is selected.
    QString dayParameter() const;

private:
    QList<QDate> days;
    QStringList texts;
    QLocale locale;
    int selectedPosition = -1;
};
