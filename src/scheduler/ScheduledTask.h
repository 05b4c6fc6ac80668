#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <optional>

enum class Operator;

// One task of the schedule. It lives as its entry line, "when | phone | operator | account |
// message", shown in the Schedule list and stored in corvex.ini as it stands. The message comes
// last and may itself hold " | "; phone and account hold no "|".
struct ScheduledTask {
    QDateTime when;
    QString phone;
    Operator account{};
    QString accountName;
    QString message;

    // The entry line; `when` in the locale's short date and long time (date alone at midnight).
    QString entry(const QLocale& locale = QLocale::system()) const;

    // Reads an entry back by position: the first three bars end the first four fields, the
    // message is all the rest. Nothing when the entry is too short, the first two bars stand
    // too close for a phone between them, its date cannot be read or its operator digit is
    // neither "0" nor "1".
    static std::optional<ScheduledTask> readBack(const QString& entry,
                                                 const QLocale& locale = QLocale::system());
    // The moment without its milliseconds: tasks are set and compared to the second.
    static QDateTime wholeSecond(QDateTime moment);
    // The when text of an entry: everything before the first bar, less the blank before it.
    static QString whenText(const QString& entry);

    // The message names a file when it is one absolute path: a path of this system (Browse and
    // TV reminders put one) or a Windows drive path ("C:\...\2030_1.txt"), as tasks stored by
    // the Windows program hold. Any other text is the message itself.
    bool messageIsFile() const;
    // The message names a file that can be read here; a drive path never can.
    bool messageFileExists() const;
    // "C:\..." or "C:/...": a drive letter, a colon and a slash of either kind.
    static bool isDrivePath(const QString& text);
};
