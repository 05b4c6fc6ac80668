#include "common/FileDate.h"

namespace {

// The end of the quoted text that starts at `open`: its closing quote, or the format's end.
// Two quotes in a row stand for one quote character.
qsizetype quoteEnd(const QString& format, qsizetype open) {
    qsizetype at = open + 1;
    while (at < format.size()) {
        if (format[at] == u'\'') {
            if (at + 1 < format.size() && format[at + 1] == u'\'') {
                at += 2;
                continue;
            }
            return at;
        }
        ++at;
    }
    return format.size() - 1;
}

} // namespace

QString FileDate::paddedShortFormat(const QLocale& locale) {
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    QString padded;
    qsizetype at = 0;
    while (at < format.size()) {
        const QChar letter = format[at];
        if (letter == u'\'') {
            const qsizetype end = quoteEnd(format, at);
            padded += format.mid(at, end - at + 1);
            at = end + 1;
            continue;
        }
        qsizetype run = 1;
        while (at + run < format.size() && format[at + run] == letter)
            ++run;
        // One letter is the unpadded number; three or four are names.
        if (run == 1 && (letter == u'd' || letter == u'M'))
            padded += QString(2, letter);
        else
            padded += format.mid(at, run);
        at += run;
    }
    return padded;
}

QString FileDate::shortDate(const QDate& day, const QLocale& locale) {
    return locale.toString(day, paddedShortFormat(locale));
}
