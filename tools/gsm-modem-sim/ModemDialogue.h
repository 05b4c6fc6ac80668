#pragma once

#include "SubmitPdu.h"

#include <functional>
#include <string>
#include <string_view>

namespace modemsim {

// How the simulated modem answers.
struct Behaviour {
    bool silent = false;     // answers nothing at all
    bool silentCmgs = false; // answers everything up to AT+CMGS, then nothing
    std::string cmsError;    // non-empty: every submitted PDU is refused with this +CMS ERROR
};

// The AT dialogue of a GSM modem in PDU mode (3GPP TS 27.007 / 27.005), as far as an SMS
// sender needs it. Bytes from the client go in through feed(); everything the modem says
// comes out through the `reply` callback, every reply framed "\r\n...\r\n" as with ATV1.
// Echo is off from the start.
class ModemDialogue {
public:
    using ReplySink = std::function<void(const std::string&)>;
    using MessageSink = std::function<void(const SubmitMessage&)>;
    using LogSink = std::function<void(const std::string&)>;

    ModemDialogue(Behaviour behaviour, ReplySink reply, MessageSink accepted, LogSink log = {});

    void feed(std::string_view bytes);

    // A new client opened the port, or the last one closed it: whatever a previous client
    // left half-said is forgotten.
    void reset();

private:
    enum class Mode { Command, PduEntry, Mute };

    void commandLine(const std::string& line);
    std::string answer(const std::string& command);
    void submitPdu();
    void say(const std::string& text);

    Behaviour behaviour;
    ReplySink reply;
    MessageSink accepted;
    LogSink log;
    Mode mode = Mode::Command;
    std::string pending;
    int announcedLength = 0;
    int nextReference = 1;
};

} // namespace modemsim
