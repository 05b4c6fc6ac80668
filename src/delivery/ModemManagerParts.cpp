#include "delivery/ModemManagerParts.h"

namespace {

// The GSM 7-bit default alphabet beyond printable ASCII (of which only the backtick has no
// place), and its extension table, whose characters take two septets each.
const QString gsmBeyondAscii = QStringLiteral(u"\n\r£¥èéùìòÇØøÅåΔΦΓΛΩΠΨΣΘΞÆæßÉ¤¡ÄÖÑÜ§¿äöñüà");
const QString gsmExtension = QStringLiteral(u"\f^{}\\[~]|€");

// The septets `c` takes in the GSM alphabet; 0 when it has no place there.
int septets(QChar c) {
    if (gsmExtension.contains(c)) return 2;
    const char16_t code = c.unicode();
    if (code >= 0x20 && code < 0x7F) return code != u'`' ? 1 : 0;
    return gsmBeyondAscii.contains(c) ? 1 : 0;
}

constexpr int singleGsmSeptets = 160;
constexpr int partGsmSeptets = 153;
constexpr int singleUcs2Bytes = 140;
constexpr int partUcs2Bytes = 134; // six bytes of each part go to the concatenation header

int ucs2Parts(const QString& text) {
    if (text.size() * 2 <= singleUcs2Bytes) return 1;
    int parts = 1;
    int bytesInPart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool pair =
            text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const int bytes = pair ? 4 : 2;
        if (bytesInPart + bytes > partUcs2Bytes) {
            ++parts;
            bytesInPart = 0;
        }
        bytesInPart += bytes;
        i += pair ? 1 : 0;
    }
    return parts;
}

} // namespace

int ModemManagerParts::count(const QString& text) {
    qsizetype length = 0;
    for (QChar c : text) {
        const int taken = septets(c);
        if (taken == 0) return ucs2Parts(text);
        length += taken;
    }
    if (length <= singleGsmSeptets) return 1;
    return int((length + partGsmSeptets - 1) / partGsmSeptets);
}
