#pragma once

#include <QString>
#include <QStringList>

class IniDocument;

// The layout every list of corvex.ini shares (the MyX and Zapp accounts, the phone book,
// AutoText): key "telefoane" holds the entry count minus one ("-1" when empty) and the keys
// "1" up to the count hold the entry lines. An entry line is a name, " | " and a value.
namespace StoredList {

inline const QString countKey = QStringLiteral("telefoane");
inline const QString separator = QStringLiteral(" | ");

struct Entry {
    QString name;
    QString value;
    bool operator==(const Entry&) const = default;
};

// Splits at the last "|": the name is what comes before the character in front of it, the
// value what comes after the character behind it. A line without "|" is all name.
Entry split(const QString& line);
QString join(const QString& name, const QString& value);
inline QString join(const Entry& entry) {
    return join(entry.name, entry.value);
}

// The entry lines of a section; a missing key reads as an empty line, a count below zero
// (or none) as an empty list.
QStringList read(const IniDocument& settings, const QString& section);
// Writes the count and the lines, and removes the numbered keys above the new count so that
// a shorter list leaves nothing of the longer one behind. Other keys of the section stay.
void write(IniDocument& settings, const QString& section, const QStringList& lines);
// write() into corvex.ini on its own; false, with the reason in error, when it failed.
bool save(const QString& section, const QStringList& lines, QString* error);

// The text shown when "Add" finds an empty box (English in both languages).
inline const QString fillBothBoxes = QStringLiteral("Please fill both editboxes.");

} // namespace StoredList

// Moving through a list one entry at a time. A list without a current entry starts at its
// first entry before the move.
enum class StepDirection { Previous, Next };
int steppedIndex(int current, int count, StepDirection direction, bool wrap);

// The two arrows of an up-down control.
enum class Arrow { Up, Down };
