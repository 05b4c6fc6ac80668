#pragma once

#include <ctime>
#include <string>

namespace modemsim {

// The hexadecimal PDU of an SMS-STATUS-REPORT (3GPP TS 23.040, 9.2.2.3) saying that the
// message with reference `reference` to `number` ("+" in front when international) was
// received at `when`: no SMSC part ("00"), then the TPDU, whose length in octets goes into
// `tpduLength` (the number that +CDS announces).
std::string statusReportPdu(int reference, const std::string& number, std::time_t when,
                            int& tpduLength);

} // namespace modemsim
