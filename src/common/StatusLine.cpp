/*
 * Each change of text or language emits the text anew, picked in the current language.
 */
#include "common/StatusLine.h"

void StatusLine::show(const TextPair& newText) {
    text = newText;
    Q_EMIT changed(currentText());
}

void StatusLine::setLanguage(Language newLanguage) {
    language = newLanguage;
    Q_EMIT changed(currentText());
}

void StatusLine::showProgress(qint64 done, qint64 total) {
    Q_EMIT progressChanged(done, total);
}
