#pragma once

#include <QString>

// How ModemManager cuts a text into the parts of one concatenated message, so that the
// program can give each part ModemManager's own time and await one delivery report per part.
namespace ModemManagerParts {

// ModemManager waits up to this long for the modem to confirm one part.
constexpr int partConfirmMs = 300000;

// The number of parts ModemManager sends `text` in: the GSM 7-bit alphabet (its extension
// table included) when every character has a place in it, 160 to a single part and 153 to
// each part of a longer text, counted as ModemManager counts them (in UTF-8 bytes); otherwise
// UCS-2, 70 characters to a single part and 67 to each part of a longer one (a character
// outside the basic plane takes two).
int count(const QString& text);

} // namespace ModemManagerParts
