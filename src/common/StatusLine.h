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

Q_SIGNALS:
    void changed(const QString& shownText);

private:
    TextPair text;
    Language language = Language::English;
};
