#pragma once

#include <QString>
#include <QStringList>

// The rules of the listing view's two walks over the stored listings.
namespace ListingViews {

// "Now on TV" for one channel: its name, the line before the hit, the hit, the line after it
// and a one-space line; nothing when no line starts at or after `hour`. The hit is the first
// line whose first two characters are a whole number not below the hour, so a show that
// started this hour counts and the listing's heading lines never do. The lines around it are
// left out when empty or starting with a space or "P".
QStringList nowOnTv(const QString& channel, const QStringList& lines, int hour);

// A line matches when it holds the text, ignoring the case of letters; an empty text matches
// nothing.
bool matchesSearch(const QString& line, const QString& text);
// One channel's part of the search results appended to `view`: a one-space line when the
// view is not empty, the channel's name, then its matching lines; nothing without a match.
void appendSearchResults(QStringList& view, const QString& channel, const QStringList& lines,
                         const QString& text);

// The lines of a printed day: each channel with a listing, its name, its lines and two empty
// lines.
void appendPrintedChannel(QStringList& printed, const QString& channel,
                          const QStringList& viewLines);

// A show line of the day listing: without its reminder mark, longer than three characters
// with ":" as the third.
bool isShowLine(const QString& line);
QString withoutReminderMark(const QString& line);

} // namespace ListingViews
