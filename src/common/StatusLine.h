#pragma once

#include "common/TextPair.h"

#include <QObject>

// The single status line at the bottom of the main window. Every feature reports progress
// here with a text pair; the language in force when it is shown picks the text.
class StatusLine : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void show(const TextPair& text);
    TextPair current() const { return text; }
    QString currentText() const { return text.in(language); }
    void setLanguage(Language newLanguage);
    Language currentLanguage() const { return language; }

    // The progress bar at the right of the status bar, shared by every long fetch or run:
    // done out of total; a total of 0 or less hides it.
    void showProgress(qint64 done, qint64 total);
    void hideProgress() { showProgress(0, 0); }

Q_SIGNALS:
    void changed(const QString& shownText);
    void progressChanged(qint64 done, qint64 total);

private:
    TextPair text;
    Language language = Language::English;
};
