/*
 * Splits and joins entry lines, reads and writes a section's numbered lines through ListCount,
 * saves through IniDocument::update, and steps an index through a list.
 */
#include "contacts/StoredList.h"

#include "settings/IniDocument.h"
#include "settings/ListCount.h"
#include "settings/SettingsStore.h"

namespace StoredList {

Entry split(const QString& line) {
    const qsizetype bar = line.lastIndexOf(u'|');
    if (bar < 0) return {line, {}};
    // Example: "Ann | 0722" has its bar at 4, giving name "Ann" and value "0722"; a bar at 0 gives
    // an empty name.
    return {line.left(std::max<qsizetype>(bar - 1, 0)), line.mid(bar + 2)};
}

QString join(const QString& name, const QString& value) {
    return name + separator + value;
}

QStringList read(const IniDocument& settings, const QString& section) {
    const int count =
        ListCount::read(settings, section, countKey, ListCount::Stored::CountMinusOne, 1);
    QStringList lines;
    lines.reserve(count);
    // Keys start at "1", so list index i is read from key i + 1.
    for (int key = 1; key <= count; ++key)
        lines.append(settings.readString(section, QString::number(key)));
    return lines;
}

void write(IniDocument& settings, const QString& section, const QStringList& lines) {
    ListCount::write(settings, section, countKey, ListCount::Stored::CountMinusOne, 1, lines);
}

bool save(const QString& section, const QStringList& lines, QString* error) {
    return IniDocument::update(
        SettingsStore::path(), [&](IniDocument& settings) { write(settings, section, lines); },
        error);
}

} // namespace StoredList

int steppedIndex(int current, int count, StepDirection direction, bool wrap) {
    // An empty list has no index to step to.
    if (count <= 0) return -1;
    const int from = current < 0 || current >= count ? 0 : current;
    const int to = direction == StepDirection::Next ? from + 1 : from - 1;
    // Example: count 3, Previous from row 0 wraps to 2; without wrap it stays at 0.
    if (wrap) return (to + count) % count;
    return std::clamp(to, 0, count - 1);
}
