/*
 * Measures a message in SMS characters and turns that length into the queue label and the
 * characters left, with and without spaces, for a given segment length.
 */
#include "compose/MessageCounter.h"

int MessageCounter::smsLength(const QString& text) {
    int length = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A surrogate pair counts once, on its high half.
        if (c.isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate()) continue;
        // A line feed alone stands for CR LF; after a CR it is the pair's second half.
        length += (c == u'\n' && (i == 0 || text.at(i - 1) != u'\r')) ? 2 : 1;
    }
    return length;
}

MessageCount MessageCounter::count(const QString& text, int segment) {
    const int length = smsLength(text);
    const int spaces = int(text.count(u' '));
    // Ceiling division: with a segment of 160, 161 characters give 2 segments, and an empty text
    // gives 0.
    const int segments = length == 0 ? 0 : (length + segment - 1) / segment;
    MessageCount result;
    result.queue =
        segments > 3 ? QStringLiteral("Queue >3") : QStringLiteral("Queue %1").arg(segments);
    result.charsLeft = segment - length;
    result.charsLeftNoSpaces = segment - (length - spaces);
    return result;
}
