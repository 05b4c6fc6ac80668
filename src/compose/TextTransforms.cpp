#include "compose/TextTransforms.h"

#include <QStringView>

namespace {

struct Folding {
    char16_t from;
    char16_t to;
};

// The letters of the Windows-1250 Romanian keyboard and their plain forms. The acute accent
// (0xB4) stands for "S" in messages typed on that keyboard. The comma-below letters are how
// Romanian is typed on Linux; they fold like their cedilla twins.
constexpr Folding romanianFoldings[] = {
    {u'\u015F', u's'}, {u'\u0163', u't'}, {u'\u0103', u'a'}, {u'\u00EE', u'i'}, {u'\u00E2', u'a'},
    {u'\u00B4', u'S'}, {u'\u015E', u'S'}, {u'\u0162', u'T'}, {u'\u0102', u'A'}, {u'\u00CE', u'I'},
    {u'\u00C2', u'A'}, {u'\u0219', u's'}, {u'\u021B', u't'}, {u'\u0218', u'S'}, {u'\u021A', u'T'},
};

bool isLowerAscii(QChar c) {
    return c >= u'a' && c <= u'z';
}

bool isUpperAscii(QChar c) {
    return c >= u'A' && c <= u'Z';
}

QChar toUpperAscii(QChar c) {
    return isLowerAscii(c) ? QChar(c.unicode() - u'a' + u'A') : c;
}

QChar toLowerAscii(QChar c) {
    return isUpperAscii(c) ? QChar(c.unicode() - u'A' + u'a') : c;
}

} // namespace

QString TextTransforms::FormatANSI(const QString& text) {
    QString folded = text;
    for (QChar& c : folded)
        for (const Folding& folding : romanianFoldings)
            if (c == folding.from) {
                c = folding.to;
                break;
            }
    return folded;
}

QString TextTransforms::withoutSpaces(const QString& text) {
    QString result;
    result.reserve(text.size());
    bool capitaliseNext = true; // the first character counts as following a space
    for (QChar c : text) {
        if (c == u' ') {
            capitaliseNext = true;
            continue;
        }
        result += capitaliseNext ? toUpperAscii(c) : c;
        capitaliseNext = false;
    }
    return result;
}

// One pass gives the same text as inserting one space and scanning again from the start: a
// space inserted before a capital changes nothing before it.
QString TextTransforms::withSpacesAdded(const QString& text, bool uppercaseAfterPunctuation) {
    QString result;
    result.reserve(text.size() * 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (i == 0 || !isUpperAscii(c) || text.at(i - 1) == u' ') {
            result += c;
            continue;
        }
        const bool keepCapital =
            uppercaseAfterPunctuation && QStringView(u".;,?!").contains(text.at(i - 1));
        result += u' ';
        result += keepCapital ? c : toLowerAscii(c);
    }
    return result;
}
