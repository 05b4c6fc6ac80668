#pragma once

#include "SubmitPdu.h"

#include <functional>
#include <string>
#include <string_view>

namespace modemsim {

// How the simulated modem answers.
struct Behaviour {
    bool silent = false;        // answers nothing at all
    bool silentCmgs = false;    // answers everything up to AT+CMGS, then nothing
    std::string cmsError;       // non-empty: every submitted PDU is refused with this +CMS ERROR
    int cmgsDelayMs = 0;        // how long the network takes to confirm a submitted PDU
    bool statusReports = false; // a +CDS status report follows each confirmed SMS
    // Extended (+...) commands the modem does not know end in ERROR rather than OK, as on a
    // real modem; a client that probes what the modem can do (ModemManager) needs that.
    bool strict = false;
    std::string imei = "490154203237518";
};

// What the modem is and holds across its clients: one modem, whichever port asked.
struct ModemState {
    int functionality = 1;        // +CFUN: 1 full, 0 minimum, 4 radio off
    int registrationMode = 0;     // +CREG=<n>
    int gprsRegistrationMode = 0; // +CGREG=<n>
    int operatorFormat = 0;       // +COPS=3,<format>
    int statusReportRouting = 0;  // the <ds> of +CNMI
    int nextReference = 1;
};

// The AT dialogue of a GSM modem in PDU mode (3GPP TS 27.007 / 27.005), as far as an SMS
// sender and ModemManager need it. Bytes from the client go in through feed(); everything the
// modem says comes out through the `reply` callback, every reply framed "\r\n...\r\n" as with
// ATV1. Echo is off from the start. Answers that take time (a delayed +CMGS, a status report)
// are arranged through `schedule`, which runs an action after a delay.
class ModemDialogue {
public:
    using ReplySink = std::function<void(const std::string&)>;
    using MessageSink = std::function<void(const SubmitMessage&)>;
    using LogSink = std::function<void(const std::string&)>;
    using Scheduler = std::function<void(int delayMs, std::function<void()>)>;

    ModemDialogue(Behaviour behaviour, ModemState& state, ReplySink reply, MessageSink accepted,
                  LogSink log, Scheduler schedule);

    void feed(std::string_view bytes);

    // A new client opened the port, or the last one closed it: whatever a previous client
    // left half-said is forgotten. The caller also drops the actions it had scheduled.
    void reset();

private:
    enum class Mode { Command, PduEntry, Busy, Mute };

    void commandLine(const std::string& line);
    // The information lines of one command; a final result other than OK goes into `error`.
    std::string answer(const std::string& command, std::string& error);
    std::string registration(const std::string& command, const char* name, int& setting,
                             std::string& error) const;
    void submitPdu();
    void confirm(const SubmitMessage& message);
    void reportStatus(int reference, const std::string& number);
    void say(const std::string& text);

    static constexpr int statusReportDelayMs = 1000;

    Behaviour behaviour;
    ModemState& state;
    ReplySink reply;
    MessageSink accepted;
    LogSink log;
    Scheduler schedule;
    Mode mode = Mode::Command;
    std::string pending;
    std::string held; // what the client sent while the modem was busy with a submission
    int announcedLength = 0;
};

} // namespace modemsim
