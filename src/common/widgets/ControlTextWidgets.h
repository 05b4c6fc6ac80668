#pragma once

#include "common/TextPair.h"

#include <span>

class QObject;

// What a row of a language table sets on its control.
enum class TextTarget {
    Caption, // a group box's title, a notebook page's tab text, any other control's text
    Hint,    // the text shown when the pointer rests on the control
    Name,    // what a screen reader calls a field that has no label beside it
};

// A control's caption or hint in the two languages; the control is found by its object name.
struct ControlText {
    const char* objectName;
    const char* english;
    const char* romanian;
    TextTarget target = TextTarget::Caption;

    QString in(Language language) const {
        return QString::fromUtf8(language == Language::Romanian ? romanian : english);
    }
};

namespace ControlTextWidgets {

// Sets one row's text on its control.
void set(QObject& control, const ControlText& row, Language language);
// Gives each named control under `root` its text in `language`; a row named as `root` itself
// gives a window its title. Controls not found are left alone.
void apply(QObject& root, std::span<const ControlText> texts, Language language);

} // namespace ControlTextWidgets
