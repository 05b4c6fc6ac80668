#include "common/DateFormat.h"

QString DateFormat::rewrite(const QString& format,
                            const std::function<QString(QChar letter, qsizetype count)>& edit) {
    QString out;
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format[i];
        if (c == u'\'') {
            // Quoted text, copied as it stands ("''" is two quoted runs back to back).
            const qsizetype close = format.indexOf(u'\'', i + 1);
            const qsizetype end = close < 0 ? format.size() : close + 1;
            out += format.mid(i, end - i);
            i = end;
            continue;
        }
        qsizetype run = 1;
        while (i + run < format.size() && format[i + run] == c)
            ++run;
        out += c.isLetter() ? edit(c, run) : QString(run, c);
        i += run;
    }
    return out;
}
