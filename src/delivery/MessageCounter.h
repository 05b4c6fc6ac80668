#pragma once

#include <QString>

// What the counters under the message box show for a text and a segment size (the SMS size
// of the selected operator).
struct MessageCount {
    QString queue;             // how many SMS the text takes: "Queue 0" ... "Queue >3"
    int charsLeft = 0;         // negative once the text outgrows one segment
    int charsLeftNoSpaces = 0; // as if every space were removed

    bool overSegment() const { return charsLeft < 0; }
    bool operator==(const MessageCount&) const = default;
};

namespace MessageCounter {

// Characters as an SMS counts them: a line break counts two (it travels as CR LF), a
// character outside the basic plane counts one.
int smsLength(const QString& text);
MessageCount count(const QString& text, int segment);
// Where a text is cut so that its first part holds at most `segment` counted characters; a
// line break or a character pair that would straddle the cut goes to the second part.
qsizetype cutPosition(const QString& text, int segment);

} // namespace MessageCounter
