#pragma once

#include <QString>

// The message box's text transformations. Pure functions of the text.
namespace TextTransforms {

// Folds the Romanian diacritics to plain letters, as every message is folded before sending.
QString FormatANSI(const QString& text);

// NoSpaces: removes every space (code 32 only) and capitalises a-z at the start of the text
// and after each removed space or run of spaces. "hello world" becomes "HelloWorld".
QString withoutSpaces(const QString& text);

// Add Spaces, the reverse of NoSpaces: a space goes before every capital A-Z after the first
// character that does not already follow a space, and the capital is lowered, except after
// '.', ';', ',', '?', '!' when `uppercaseAfterPunctuation` is set. "HelloWorld" becomes
// "Hello world".
QString withSpacesAdded(const QString& text, bool uppercaseAfterPunctuation);

} // namespace TextTransforms
