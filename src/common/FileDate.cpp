#include "common/FileDate.h"

#include "common/DateFormat.h"

QString FileDate::paddedShortFormat(const QLocale& locale) {
    // One letter is the unpadded number; three or four are names.
    return DateFormat::rewrite(
        locale.dateFormat(QLocale::ShortFormat), [](QChar letter, qsizetype run) {
            const bool unpadded = run == 1 && (letter == u'd' || letter == u'M');
            return QString(unpadded ? 2 : run, letter);
        });
}

QString FileDate::shortDate(const QDate& day, const QLocale& locale) {
    return locale.toString(day, paddedShortFormat(locale));
}
