#pragma once

#include "common/TextPair.h"

#include <span>

class QObject;

// A control's caption in the two languages; the control is found by its object name.
struct ControlText {
    const char* objectName;
    const char* english;
    const char* romanian;
};

namespace ControlTextWidgets {

// Gives each named control under `root` its text in `language`: a group box its title, any
// other control (label, button, check box, action) its text. Controls not found are left alone.
void apply(QObject& root, std::span<const ControlText> texts, Language language);

} // namespace ControlTextWidgets
