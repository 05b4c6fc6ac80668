#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace modemsim {

// The place of one SMS in a concatenated message (3GPP TS 23.040, 9.2.3.24.1 and .8).
struct Concatenation {
    int reference = 0; // the same for every part of one message
    int total = 0;
    int sequence = 0; // 1 for the first part
};

// What the simulated network learns from one SMS-SUBMIT.
struct SubmitMessage {
    int reference = 0;                          // TP-MR as sent by the client
    std::string number;                         // digits, "+" in front for an international number
    std::string text;                           // user data as UTF-8, any user data header left out
    std::string serviceCentre;                  // empty when the client left the SMSC to the modem
    std::optional<Concatenation> concatenation; // from the user data header, when it has one
};

// Decodes the hexadecimal PDU a client sends after AT+CMGS=<tpduLength> (optionally
// preceded by the SMSC part, as in 3GPP TS 27.005). On failure returns nothing and puts the
// reason into `error`.
std::optional<SubmitMessage> decodeSubmitPdu(std::string_view hex, int tpduLength,
                                             std::string& error);

// The GSM 7-bit default alphabet (3GPP TS 23.038) unpacked from `septetCount` septets
// starting `skipSeptets` into `octets`, escape extension table included, as UTF-8.
std::string decodeGsm7(std::string_view octets, int skipSeptets, int septetCount);

// Appends the UTF-8 form of a Unicode code point.
void appendUtf8(std::string& out, char32_t codePoint);

} // namespace modemsim
