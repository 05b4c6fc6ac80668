#pragma once

#include <QString>

// How ModemManager cuts a text into the parts of one concatenated message, so that the
// program can give each part ModemManager's own time and await one delivery report per part.
namespace ModemManagerParts {

// ModemManager waits up to this long for the modem to confirm one part.
constexpr int partConfirmMs = 300000;

// The number of parts ModemManager sends `text` in: the GSM 7-bit alphabet when every
// character has a place in it (a character of its extension table takes two septets), 160
// septets to a single part and 153 to each part of a longer text; otherwise UCS-2, 70
// characters to a single part and 67 to each part of a longer one (a character outside the
// basic plane takes two, and is never cut in half).
int count(const QString& text);

} // namespace ModemManagerParts
