#pragma once

#include <QString>

// The recipient box's number rules on the way to a nine-digit national number.
namespace PhoneNumber {

// Drops every "+", ",", "-" and "." (blanks stay, so a number written with blanks fails).
QString withoutSeparators(const QString& text);
// Eleven characters lose their first two (a country code); then ten characters beginning
// with "0" lose that "0".
QString normalised(const QString& text);
bool isNineDigits(const QString& text);
// The ten-digit national form handed to a device: "0" and the nine digits.
inline QString national(const QString& nineDigits) {
    return QLatin1Char('0') + nineDigits;
}

} // namespace PhoneNumber
