/*
 * Cleans and checks recipient numbers for the nine-digit national form: separators go, a country
 * code or leading zero is trimmed, then exactly nine ASCII digits must remain.
 */
#include "delivery/PhoneNumber.h"

QString PhoneNumber::withoutSeparators(const QString& text) {
    QString result = text;
    result.removeIf([](QChar c) { return c == u'+' || c == u',' || c == u'-' || c == u'.'; });
    return result;
}

QString PhoneNumber::normalised(const QString& text) {
    QString result = text;
    // For example, "40712345678" loses "40" to become "712345678", and "0712345678" loses its "0";
    // a nine-character number passes through both steps unchanged.
    if (result.size() == 11) result.remove(0, 2);
    if (result.size() == 10 && result.startsWith(u'0')) result.remove(0, 1);
    return result;
}

bool PhoneNumber::isNineDigits(const QString& text) {
    return text.size() == 9 &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}
