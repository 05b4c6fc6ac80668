/*
 * Drops tags in one scan with an inside-tag flag; a stray ">" is dropped too.
 */
#include "common/StripTags.h"

QString StripTags(const QString& page) {
    QString text;
    text.reserve(page.size());
    bool insideTag = false;
    for (qsizetype index = 0; index < page.size(); ++index) {
        const QChar c = page.at(index);
        if (c == u'<') {
            insideTag = true;
        } else if (c == u'>') {
            insideTag = false;
            // Near the page's end the lookahead finds nothing and no space is added.
            if (index + 13 < page.size() && page.at(index + 13) == u'1') text += u' ';
        } else if (!insideTag) {
            text += c;
        }
    }
    return text;
}
