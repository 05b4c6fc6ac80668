#include "StatusReport.h"

#include <cctype>

namespace modemsim {

namespace {

void appendOctet(std::string& hex, int octet) {
    static constexpr char digits[] = "0123456789ABCDEF";
    hex.push_back(digits[(octet >> 4) & 0x0F]);
    hex.push_back(digits[octet & 0x0F]);
}

// Two decimal digits as one semi-octet pair, the units digit first.
int swappedDecimal(int value) {
    return (value % 10) << 4 | (value / 10 % 10);
}

// TP-RA: digit count, type of address, the digits as swapped semi-octets padded with F.
void appendAddress(std::string& hex, int& octets, const std::string& number) {
    std::string digits;
    for (const char c : number)
        if (std::isdigit(static_cast<unsigned char>(c))) digits.push_back(c);
    appendOctet(hex, static_cast<int>(digits.size()));
    appendOctet(hex, !number.empty() && number.front() == '+' ? 0x91 : 0x81);
    octets += 2;
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        const int low = digits[i] - '0';
        const int high = i + 1 < digits.size() ? digits[i + 1] - '0' : 0x0F;
        appendOctet(hex, high << 4 | low);
        ++octets;
    }
}

// A service-centre time stamp (9.2.3.11) in UTC.
void appendTimestamp(std::string& hex, int& octets, std::time_t when) {
    std::tm utc{};
    gmtime_r(&when, &utc);
    for (const int value :
         {utc.tm_year % 100, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, 0})
        appendOctet(hex, swappedDecimal(value));
    octets += 7;
}

} // namespace

std::string statusReportPdu(int reference, const std::string& number, std::time_t when,
                            int& tpduLength) {
    std::string hex = "00"; // the modem's default SMSC
    int octets = 0;
    appendOctet(hex, 0x06); // SMS-STATUS-REPORT, no more messages waiting
    appendOctet(hex, reference & 0xFF);
    octets += 2;
    appendAddress(hex, octets, number);
    appendTimestamp(hex, octets, when); // when the centre took the message
    appendTimestamp(hex, octets, when); // when it was delivered
    appendOctet(hex, 0x00);             // TP-ST: received by the recipient
    ++octets;
    tpduLength = octets;
    return hex;
}

} // namespace modemsim
