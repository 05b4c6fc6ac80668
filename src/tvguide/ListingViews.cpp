/*
 * Builds the text of the listing's special views from a channel's lines: the "Now on TV" extract,
 * search results across channels and the printed listing. `nowOnTv` and `appendSearchResults` put
 * the channel name before its lines. `appendSearchResults` and `appendPrintedChannel` add to a
 * view the caller builds up channel by channel.
 */
#include "tvguide/ListingViews.h"

#include "tvguide/ListingTable.h"

namespace {

const QString oneSpace = QStringLiteral(" ");

bool startsAtOrAfter(const QString& line, int hour) {
    bool isNumber = false;
    // The first two characters are read as the hour, so "20:30" gives 20, while a heading or
    // "@20:30" fails.
    const int start = line.left(2).toInt(&isNumber);
    return isNumber && start >= hour;
}

// A neighbour of the hit worth showing: not empty, not a heading or a pause.
bool isShownBeside(const QString& line) {
    return !line.isEmpty() && !line.startsWith(QLatin1Char(' ')) &&
           !line.startsWith(QLatin1Char('P'));
}

} // namespace

QStringList ListingViews::nowOnTv(const QString& channel, const QStringList& lines, int hour) {
    // The hit is the first line at or after `hour`. For example, with hour 20 the line "20:30" is
    // the hit, shown with "19:00" before it.
    for (qsizetype hit = 0; hit < lines.size(); ++hit) {
        if (!startsAtOrAfter(lines[hit], hour)) continue;
        QStringList shown{channel};
        if (hit > 0 && isShownBeside(lines[hit - 1])) shown.append(lines[hit - 1]);
        shown.append(lines[hit]);
        if (hit + 1 < lines.size() && isShownBeside(lines[hit + 1])) shown.append(lines[hit + 1]);
        shown.append(oneSpace);
        return shown;
    }
    // When no line starts at or after the hour, the result is empty and the channel is left out.
    return {};
}

bool ListingViews::matchesSearch(const QString& line, const QString& text) {
    return !text.isEmpty() && line.contains(text, Qt::CaseInsensitive);
}

void ListingViews::appendSearchResults(QStringList& view, const QString& channel,
                                       const QStringList& lines, const QString& text) {
    bool first = true;
    for (const QString& line : lines) {
        if (!matchesSearch(line, text)) continue;
        if (first) {
            // A one-space line separates channels, with none before the first; a channel without a
            // match adds nothing.
            if (!view.isEmpty()) view.append(oneSpace);
            view.append(channel);
            first = false;
        }
        view.append(line);
    }
}

void ListingViews::appendPrintedChannel(QStringList& printed, const QString& channel,
                                        const QStringList& viewLines) {
    if (viewLines.isEmpty()) return;
    printed.append(channel);
    printed.append(viewLines);
    // Two empty lines follow each printed channel.
    printed.append(QString());
    printed.append(QString());
}

QString ListingViews::withoutReminderMark(const QString& line) {
    return line.startsWith(ListingTable::reminderMark) ? line.mid(1) : line;
}

bool ListingViews::isShowLine(const QString& line) {
    const QString show = withoutReminderMark(line);
    // The reminder mark is ignored, so "@20:30 News" counts as a show line.
    return show.size() > 3 && show[2] == QLatin1Char(':');
}
