#pragma once

#include <QString>

// Interface language: every user-visible text exists in both.
enum class Language { English = 0, Romanian = 1 };

// A user-visible text in English and Romanian; the one shown is chosen when it is shown.
struct TextPair {
    QString english;
    QString romanian;

    // A text that exists in English only is shown as it is in both languages.
    static TextPair same(const QString& text) { return {text, text}; }
    QString in(Language language) const {
        return language == Language::Romanian ? romanian : english;
    }
    bool operator==(const TextPair&) const = default;
};
