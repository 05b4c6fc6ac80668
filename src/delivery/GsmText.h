#pragma once

#include <QByteArray>
#include <QString>

// gsmsendsms reads its text as ISO-8859-1 and can carry only the GSM 7-bit default alphabet
// (without its extension table): anything else arrives as a stray "Δ". This turns a message
// into the Latin-1 bytes it can carry, folding everything else to its nearest plain form.
namespace GsmText {

QString folded(const QString& text);
// The characters that not even folding lets through (they arrive as "?"), each once.
QString uncarried(const QString& text);
QByteArray toGsmLatin1(const QString& text);

} // namespace GsmText
