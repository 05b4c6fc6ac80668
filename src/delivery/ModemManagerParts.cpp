#include "delivery/ModemManagerParts.h"

namespace {

// The GSM 7-bit default alphabet and its extension table, beyond printable ASCII (of which
// only the backtick has no place).
const QString gsmBeyondAscii = QStringLiteral(u"\n\r\f£¥èéùìòÇØøÅåΔΦΓΛΩΠΨΣΘΞÆæßÉ¤¡ÄÖÑÜ§¿äöñüà€");

bool inGsmAlphabet(QChar c) {
    const char16_t code = c.unicode();
    if (code >= 0x20 && code < 0x7F) return code != u'`';
    return gsmBeyondAscii.contains(c);
}

constexpr int singleGsmBytes = 160;
constexpr int partGsmBytes = 153;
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
    if (!std::all_of(text.cbegin(), text.cend(), inGsmAlphabet)) return ucs2Parts(text);
    const qsizetype bytes = text.toUtf8().size();
    if (bytes <= singleGsmBytes) return 1;
    return int((bytes + partGsmBytes - 1) / partGsmBytes);
}
