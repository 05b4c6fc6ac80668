/*
 * Decodes the hexadecimal PDU of an SMS-SUBMIT into a SubmitMessage. hexToOctets turns the text
 * into octets, and decodeSubmitPdu splits off an optional SMSC part. It then walks the TPDU with
 * an OctetReader, whose sticky failed flag lets several reads be checked at once. Addresses go
 * through addressText, which picks semi-octet digits or packed 7-bit text by type of number. The
 * data coding scheme picks one of three text decoders, all writing UTF-8 through appendUtf8; a
 * flagged user data header is searched for a concatenation element and kept out of the text.
 */
#include "SubmitPdu.h"

#include <array>
#include <cstdint>

namespace modemsim {

namespace {

// 3GPP TS 23.038, 6.2.1: the GSM 7-bit default alphabet.
constexpr std::array<char32_t, 128> basicTable = {
    U'@',      U'\u00A3', U'$',      U'\u00A5', U'\u00E8', U'\u00E9', U'\u00F9', U'\u00EC',
    U'\u00F2', U'\u00C7', U'\n',     U'\u00D8', U'\u00F8', U'\r',     U'\u00C5', U'\u00E5',
    U'\u0394', U'_',      U'\u03A6', U'\u0393', U'\u039B', U'\u03A9', U'\u03A0', U'\u03A8',
    U'\u03A3', U'\u0398', U'\u039E', U' ',      U'\u00C6', U'\u00E6', U'\u00DF', U'\u00C9',
    U' ',      U'!',      U'"',      U'#',      U'\u00A4', U'%',      U'&',      U'\'',
    U'(',      U')',      U'*',      U'+',      U',',      U'-',      U'.',      U'/',
    U'0',      U'1',      U'2',      U'3',      U'4',      U'5',      U'6',      U'7',
    U'8',      U'9',      U':',      U';',      U'<',      U'=',      U'>',      U'?',
    U'\u00A1', U'A',      U'B',      U'C',      U'D',      U'E',      U'F',      U'G',
    U'H',      U'I',      U'J',      U'K',      U'L',      U'M',      U'N',      U'O',
    U'P',      U'Q',      U'R',      U'S',      U'T',      U'U',      U'V',      U'W',
    U'X',      U'Y',      U'Z',      U'\u00C4', U'\u00D6', U'\u00D1', U'\u00DC', U'\u00A7',
    U'\u00BF', U'a',      U'b',      U'c',      U'd',      U'e',      U'f',      U'g',
    U'h',      U'i',      U'j',      U'k',      U'l',      U'm',      U'n',      U'o',
    U'p',      U'q',      U'r',      U's',      U't',      U'u',      U'v',      U'w',
    U'x',      U'y',      U'z',      U'\u00E4', U'\u00F6', U'\u00F1', U'\u00FC', U'\u00E0',
};

constexpr int escapeSeptet = 0x1B;

// 3GPP TS 23.038, 6.2.1.1: the default alphabet extension table, reached through ESC.
// Returns 0 for a septet the table leaves undefined.
char32_t extensionCharacter(int septet) {
    // Only these ten septets have characters. Every other value, ESC itself included, gives 0,
    // which decodeGsm7 treats as undefined.
    switch (septet) {
    case 0x0A:
        return U'\f';
    case 0x14:
        return U'^';
    case 0x28:
        return U'{';
    case 0x29:
        return U'}';
    case 0x2F:
        return U'\\';
    case 0x3C:
        return U'[';
    case 0x3D:
        return U'~';
    case 0x3E:
        return U']';
    case 0x40:
        return U'|';
    case 0x65:
        return U'\u20AC';
    default:
        return 0;
    }
}

// Hex letters of either case are accepted. -1 marks any other character, so hexToOctets can reject
// the whole PDU.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// An odd digit count fails before anything is written. A bad digit fails partway and leaves octets
// half filled, which decodeSubmitPdu never uses after false. Example: "0A1f" gives the octets 0x0A
// and 0x1F.
bool hexToOctets(std::string_view hex, std::string& octets) {
    if (hex.size() % 2 != 0) return false;
    octets.clear();
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = hexValue(hex[i]);
        const int low = hexValue(hex[i + 1]);
        if (high < 0 || low < 0) return false;
        octets.push_back(static_cast<char>(high * 16 + low));
    }
    return true;
}

// Reads the octets of a PDU front to back; every read past the end sets `failed`.
class OctetReader {
public:
    explicit OctetReader(std::string_view octets)
        : data(octets) {}

    // Past the end it returns 0 instead of throwing, so a caller can read several fields and test
    // failed once afterwards.
    int next() {
        if (position >= data.size()) {
            failed = true;
            return 0;
        }
        return static_cast<std::uint8_t>(data[position++]);
    }
    // A short take sets failed and moves to the end, so later reads fail too, and returns an empty
    // view. A returned view points into the reader's data and lives only as long as that data.
    std::string_view take(std::size_t count) {
        if (count > data.size() - position) {
            failed = true;
            position = data.size();
            return {};
        }
        const std::string_view part = data.substr(position, count);
        position += count;
        return part;
    }
    std::size_t remaining() const { return data.size() - position; }

    bool failed = false;

private:
    std::string_view data;
    std::size_t position = 0;
};

// Semi-octet digits of an address (3GPP TS 23.040, 9.1.2.3); 0xF pads an odd count.
std::string semiOctetDigits(std::string_view octets, int digitCount) {
    // The low nibble of each octet is the earlier digit. Example: octets 0x21 0xF3 with digitCount
    // 3 give "123". A 0xF nibble ends the number even when digitCount says more. Nibbles 0xA to
    // 0xE map to *, #, a, b and c. The caller must supply at least (digitCount + 1) / 2 octets.
    static constexpr char digitChars[] = "0123456789*#abc";
    std::string digits;
    for (int i = 0; i < digitCount; ++i) {
        const auto octet = static_cast<std::uint8_t>(octets[i / 2]);
        const int nibble = i % 2 == 0 ? octet & 0x0F : octet >> 4;
        if (nibble == 0x0F) break;
        digits.push_back(digitChars[nibble]);
    }
    return digits;
}

enum class TypeOfNumber { Unknown = 0, International = 1, Alphanumeric = 5 };

std::string addressText(int typeOfAddress, std::string_view octets, int digitCount) {
    // Bits 4 to 6 of the type of address hold the type of number. Example: 0x91 gives 1, so "+" is
    // prepended; 0x81 gives 0, plain digits. Any value other than 1 and 5 is also read as plain
    // digits.
    const auto typeOfNumber = static_cast<TypeOfNumber>((typeOfAddress >> 4) & 0x07);
    if (typeOfNumber == TypeOfNumber::Alphanumeric) {
        // For this type the length counts semi-octets, so digitCount * 4 bits hold that many whole
        // septets. Example: 14 semi-octets are 56 bits, which is 8 characters.
        return decodeGsm7(octets, 0, digitCount * 4 / 7);
    }
    std::string number = semiOctetDigits(octets, digitCount);
    if (typeOfNumber == TypeOfNumber::International) number.insert(0, "+");
    return number;
}

enum class Alphabet { Gsm7, EightBit, Ucs2 };

// 3GPP TS 23.038, 4: the character set a data coding scheme selects.
Alphabet alphabetOf(int dcs) {
    // Bits 4 to 7 form the coding group. In groups 0 to 7, bits 2 and 3 choose the alphabet.
    // Examples: 0x00 is 7-bit, 0x04 is 8-bit and 0x08 is UCS2. Group 0xF uses bit 2 alone. Group
    // 0xE is UCS2, and every other group falls back to 7-bit.
    const int group = dcs >> 4;
    if (group <= 0x07) { // general data coding, compressed or not
        switch ((dcs >> 2) & 0x03) {
        case 1:
            return Alphabet::EightBit;
        case 2:
            return Alphabet::Ucs2;
        default:
            return Alphabet::Gsm7;
        }
    }
    if (group == 0x0E) return Alphabet::Ucs2;
    if (group == 0x0F) return (dcs & 0x04) != 0 ? Alphabet::EightBit : Alphabet::Gsm7;
    return Alphabet::Gsm7;
}

// Each octet is taken as the code point of the same value, so 0xE9 becomes the two UTF-8 bytes C3
// A9.
std::string decodeEightBit(std::string_view octets) {
    std::string text;
    for (const char octet : octets)
        appendUtf8(text, static_cast<std::uint8_t>(octet));
    return text;
}

std::string decodeUcs2(std::string_view octets) {
    std::string text;
    // Units are big-endian pairs of octets, and an odd last octet is not read. A high surrogate
    // directly followed by a low one is joined. Example: D83D DE00 gives 0x10000 + (0x3D << 10) +
    // 0x200 = 0x1F600.
    for (std::size_t i = 0; i + 1 < octets.size(); i += 2) {
        char32_t unit =
            static_cast<std::uint8_t>(octets[i]) << 8 | static_cast<std::uint8_t>(octets[i + 1]);
        if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < octets.size()) {
            const char32_t low = static_cast<std::uint8_t>(octets[i + 2]) << 8 |
                                 static_cast<std::uint8_t>(octets[i + 3]);
            if (low >= 0xDC00 && low < 0xE000) {
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        appendUtf8(text, unit);
    }
    return text;
}

// The concatenation element of a user data header (without its length octet), when it
// holds one: IEI 0 with an 8-bit reference or IEI 8 with a 16-bit one.
std::optional<Concatenation> concatenationOf(std::string_view header) {
    // Each element is an identifier, a length and that many data octets. The walk stops at the
    // first element whose data runs past the header. The first concatenation element found wins.
    // Example: 00 03 2A 02 01 gives reference 0x2A, total 2, sequence 1.
    std::size_t at = 0;
    while (at + 2 <= header.size()) {
        const int identifier = static_cast<std::uint8_t>(header[at]);
        const std::size_t length = static_cast<std::uint8_t>(header[at + 1]);
        const std::string_view data = header.substr(at + 2, length);
        if (data.size() < length) break;
        const auto octet = [&data](std::size_t i) { return static_cast<std::uint8_t>(data[i]); };
        if (identifier == 0x00 && length == 3) return Concatenation{octet(0), octet(1), octet(2)};
        if (identifier == 0x08 && length == 4)
            return Concatenation{octet(0) << 8 | octet(1), octet(2), octet(3)};
        at += 2 + length;
    }
    return std::nullopt;
}

} // namespace

void appendUtf8(std::string& out, char32_t codePoint) {
    // Picks 1 to 4 bytes by range. Example: 0xE9 gives C3 A9; 0x20AC gives E2 82 AC, four bits in
    // the first byte and six in each following one.
    if (codePoint < 0x80) {
        out.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        out.push_back(static_cast<char>(0xC0 | codePoint >> 6));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | codePoint >> 12));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | codePoint >> 18));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

std::string decodeGsm7(std::string_view octets, int skipSeptets, int septetCount) {
    std::string text;
    bool escaped = false;
    for (int index = skipSeptets; index < septetCount; ++index) {
        // Septet n starts at bit 7n, counted from the low bit of the first octet. When it starts
        // at bit 2 or later of an octet, it also takes low bits of the next octet. Example: septet
        // 1 is bit 7 of octet 0 joined with the low 6 bits of octet 1. Decoding stops early when
        // the octets run out.
        const std::size_t bit = static_cast<std::size_t>(index) * 7;
        const std::size_t byte = bit / 8;
        const unsigned shift = bit % 8;
        if (byte >= octets.size()) break;
        unsigned value = static_cast<std::uint8_t>(octets[byte]) >> shift;
        if (shift > 1 && byte + 1 < octets.size()) {
            value |= static_cast<unsigned>(static_cast<std::uint8_t>(octets[byte + 1]))
                     << (8 - shift);
        }
        const int septet = static_cast<int>(value & 0x7F);
        // An ESC as the last septet leaves escaped set and adds nothing.
        if (escaped) {
            escaped = false;
            const char32_t extended = extensionCharacter(septet);
            // An escape the receiver does not know shows the default character instead;
            // a second escape (reserved) shows as a space.
            if (extended != 0) {
                appendUtf8(text, extended);
            } else if (septet == escapeSeptet) {
                text.push_back(' ');
            } else {
                appendUtf8(text, basicTable[septet]);
            }
        } else if (septet == escapeSeptet) {
            escaped = true;
        } else {
            appendUtf8(text, basicTable[septet]);
        }
    }
    return text;
}

// Every failure returns nothing with a reason in error. The input must have an even number of hex
// digits, and the announced length must match the TPDU octet for octet.
std::optional<SubmitMessage> decodeSubmitPdu(std::string_view hex, int tpduLength,
                                             std::string& error) {
    std::string octets;
    if (!hexToOctets(hex, octets)) {
        error = "the PDU is not an even number of hexadecimal digits";
        return std::nullopt;
    }
    if (tpduLength <= 0) {
        error = "the announced length is not positive";
        return std::nullopt;
    }

    SubmitMessage message;
    std::string_view tpdu = octets;
    // The SMSC part is present when the PDU is longer than the announced TPDU.
    if (octets.size() != static_cast<std::size_t>(tpduLength)) {
        // The first octet is read as the SMSC length. Example: "00" followed by a 14-octet TPDU
        // after AT+CMGS=14 is 15 octets, and 15 = 14 + 1 + 0 passes.
        const auto smscLength = static_cast<std::uint8_t>(octets[0]);
        if (octets.size() != static_cast<std::size_t>(tpduLength) + 1 + smscLength) {
            error = "the PDU length does not match AT+CMGS=" + std::to_string(tpduLength);
            return std::nullopt;
        }
        // A length of 1 holds only the type of address, with no digits, so serviceCentre stays
        // empty. The digit count is two semi-octets for each octet after the type.
        if (smscLength > 1) {
            const int typeOfAddress = static_cast<std::uint8_t>(octets[1]);
            message.serviceCentre =
                addressText(typeOfAddress, std::string_view(octets).substr(2, smscLength - 1),
                            (smscLength - 1) * 2);
        }
        tpdu = std::string_view(octets).substr(1 + smscLength);
    }

    OctetReader reader(tpdu);
    const int firstOctet = reader.next();
    // TP-MTI, the low two bits, must be 01. TP-VPF (bits 3 and 4) and TP-UDHI (bit 6) decide what
    // follows.
    if ((firstOctet & 0x03) != 0x01) {
        error = "the PDU is not an SMS-SUBMIT";
        return std::nullopt;
    }
    const int validityFormat = (firstOctet >> 3) & 0x03;
    const bool hasHeader = (firstOctet & 0x40) != 0;

    // Several reads run before failed is checked. So a PDU that ends even earlier also reports an
    // error inside the destination address.
    message.reference = reader.next();
    const int digitCount = reader.next();
    const int typeOfAddress = reader.next();
    // The address length counts digits, so it takes half as many octets, rounded up: 11 digits
    // need 6.
    const std::string_view address = reader.take((digitCount + 1) / 2);
    if (reader.failed) {
        error = "the PDU ends inside the destination address";
        return std::nullopt;
    }
    message.number = addressText(typeOfAddress, address, digitCount);

    reader.next(); // TP-PID
    const int dcs = reader.next();
    // A relative period is one octet. Formats 1 and 3 are seven octets, and take marks a short PDU
    // as failed.
    switch (validityFormat) {
    case 0:
        break; // no validity period
    case 2:
        reader.next();
        break; // relative
    default:
        reader.take(7);
        break; // enhanced or absolute
    }
    const int userDataLength = reader.next();
    if (reader.failed) {
        error = "the PDU ends before the user data";
        return std::nullopt;
    }

    const Alphabet alphabet = alphabetOf(dcs);
    // For 7-bit text, TP-UDL counts septets, and the octets are that many times 7 bits rounded up:
    // 160 septets fill 140 octets. For the other alphabets it counts octets. The user data must be
    // exactly the rest of the TPDU.
    const std::size_t userDataOctets = alphabet == Alphabet::Gsm7
                                           ? (static_cast<std::size_t>(userDataLength) * 7 + 7) / 8
                                           : static_cast<std::size_t>(userDataLength);
    if (userDataOctets != reader.remaining()) {
        error = "the user data length does not match the PDU";
        return std::nullopt;
    }
    const std::string_view userData = reader.take(userDataOctets);
    // With TP-UDHI set, the first user data octet is the header length, so the header takes that
    // many octets plus one.
    const std::size_t headerOctets =
        hasHeader && !userData.empty() ? static_cast<std::uint8_t>(userData[0]) + 1u : 0u;
    if (headerOctets > userData.size()) {
        error = "the user data header is longer than the user data";
        return std::nullopt;
    }
    if (headerOctets > 0)
        message.concatenation = concatenationOf(userData.substr(1, headerOctets - 1));

    switch (alphabet) {
    case Alphabet::Gsm7: {
        // The text starts at the first septet boundary after the header.
        const int skip = static_cast<int>((headerOctets * 8 + 6) / 7);
        message.text = decodeGsm7(userData, skip, userDataLength);
        break;
    }
    case Alphabet::EightBit:
        message.text = decodeEightBit(userData.substr(headerOctets));
        break;
    case Alphabet::Ucs2:
        message.text = decodeUcs2(userData.substr(headerOctets));
        break;
    }
    return message;
}

} // namespace modemsim
