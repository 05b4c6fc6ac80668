#pragma once

#include <QString>
#include <QStringList>

class IniDocument;

// The entry count of a numbered list in corvex.ini (the stored lists, the schedule, the
// exempt recipients), read from its count key. The file is not trusted: the count never goes
// beyond the last numbered key the section holds, nor beyond the number of keys it holds, so
// a count such as 2147483647 neither overflows nor makes a reader walk (or hold) millions of
// missing entries. A gap among the keys still counts, as a missing key reads empty.
namespace ListCount {

// What the count key holds: the count itself, or the count minus one ("-1" when empty).
enum class Stored { Count, CountMinusOne };

// The number of entries, keys firstKey up to firstKey + count - 1; 0 when the count key is
// missing, not a number or below the empty list's value.
int read(const IniDocument& settings, const QString& section, const QString& countKey,
         Stored stored, int firstKey);

// Writes a numbered list: the count key, the entries under keys firstKey,
// firstKey + 1, ..., and removes the list's numbered keys beyond the last entry, left from a
// longer list, so that no reader finds them again. Only the list's own spelling of a number
// is its key ("02" or "+3" are not, and stay); keys before firstKey and other keys stay.
void write(IniDocument& settings, const QString& section, const QString& countKey, Stored stored,
           int firstKey, const QStringList& entries);

} // namespace ListCount
