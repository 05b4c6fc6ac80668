/*
 * Reads and writes numbered lists in an IniDocument section. read() believes the count key only as
 * far as the section's own keys reach, and write() stores the count and the entries, then clears
 * the higher numbered keys that a longer list left behind.
 */
#include "settings/ListCount.h"

#include "settings/IniDocument.h"

#include <algorithm>

namespace ListCount {

int read(const IniDocument& settings, const QString& section, const QString& countKey,
         Stored stored, int firstKey) {
    const bool minusOne = stored == Stored::CountMinusOne;
    // The default makes a missing key read as an empty list in both forms, and qint64 keeps
    // 2147483647 plus one from overflowing.
    const qint64 stated =
        qint64(settings.readInt(section, countKey, minusOne ? -1 : 0)) + (minusOne ? 1 : 0);
    if (stated <= 0) return 0;
    // A key number beyond the section's size could only be reached over missing keys.
    const QStringList keys = settings.keys(section);
    // With n keys in the section, no list starting at firstKey can end past firstKey + n - 1.
    const qint64 reach = qint64(firstKey) + keys.size() - 1;
    qint64 last = qint64(firstKey) - 1;
    for (const QString& key : keys) {
        bool number = false;
        const qint64 value = key.toLongLong(&number);
        // Only the list's own spelling: "02" or "+3" is never read as an entry.
        if (number && value > last && value <= reach && key == QString::number(value)) last = value;
    }
    // Example: firstKey 1, count 2147483647 and keys Count, 1, 2, 5 give reach 4 and last 2, so 2
    // is returned; with no numbered key, last stays firstKey - 1 and 0 comes back.
    return int(std::min(stated, last - firstKey + 1));
}

void write(IniDocument& settings, const QString& section, const QString& countKey, Stored stored,
           int firstKey, const QStringList& entries) {
    const qint64 count = entries.size();
    settings.writeInt(section, countKey, int(stored == Stored::CountMinusOne ? count - 1 : count));
    for (qint64 n = 0; n < count; ++n)
        settings.writeString(section, QString::number(firstKey + n), entries[n]);
    const qint64 end = qint64(firstKey) + count;
    // The keys are collected first so that removeKeys() clears them in one pass.
    QStringList stale;
    for (const QString& key : settings.keys(section)) {
        bool number = false;
        const qint64 value = key.toLongLong(&number);
        if (number && value >= end && key == QString::number(value)) stale.append(key);
    }
    settings.removeKeys(section, stale);
}

} // namespace ListCount
