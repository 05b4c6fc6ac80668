/*
 * Measures a text in SMS characters and derives the counters and the cut point from that measure.
 * Every function walks the text through countedAt, so a character pair counts once and a line
 * break counts two however it is written.
 */
#include "delivery/MessageCounter.h"

namespace {

// What the character at `i` adds to the count.
int countedAt(const QString& text, qsizetype i) {
    const QChar c = text.at(i);
    // The low half of a pair counts nothing, so the pair counts one through its high half.
    if (c.isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate()) return 0;
    // A line feed alone stands for CR LF; after a CR it is the pair's second half.
    return (c == u'\n' && (i == 0 || text.at(i - 1) != u'\r')) ? 2 : 1;
}

} // namespace

int MessageCounter::smsLength(const QString& text) {
    int length = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        length += countedAt(text, i);
    return length;
}

qsizetype MessageCounter::cutPosition(const QString& text, int segment) {
    int length = 0;
    qsizetype i = 0;
    for (; i < text.size(); ++i) {
        const bool pairEnd =
            i + 1 < text.size() && text.at(i).isHighSurrogate() && text.at(i + 1).isLowSurrogate();
        const bool crlf = text.at(i) == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n';
        // A pair or a CR LF is one step, so the cut never falls between its halves. For "abc\r\nd"
        // and a segment of 4, the step at index 3 would raise 3 to 5, so the cut is 3.
        const qsizetype width = (pairEnd || crlf) ? 2 : 1;
        int added = 0;
        for (qsizetype j = i; j < i + width; ++j)
            added += countedAt(text, j);
        if (length + added > segment) break;
        length += added;
        i += width - 1;
    }
    return i;
}

MessageCount MessageCounter::count(const QString& text, int segment) {
    const int length = smsLength(text);
    const int spaces = int(text.count(u' '));
    // Segments round up: 161 characters in segments of 160 give 2, "Queue 2"; an empty text gives
    // 0.
    const int segments = length == 0 ? 0 : (length + segment - 1) / segment;
    MessageCount result;
    result.queue =
        segments > 3 ? QStringLiteral("Queue >3") : QStringLiteral("Queue %1").arg(segments);
    result.charsLeft = segment - length;
    result.charsLeftNoSpaces = segment - (length - spaces);
    return result;
}
