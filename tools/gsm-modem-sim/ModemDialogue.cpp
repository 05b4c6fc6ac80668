/*
 * Plays a GSM modem's side of an AT dialogue. feed() sorts the client's bytes by mode: a CR or LF
 * ends a command line, which commandLine() splits at semicolons, asks answer() for each command's
 * information lines, and closes with a single final result. AT+CMGS switches to PDU entry, and
 * Ctrl-Z passes the collected hex to submitPdu(). That decodes it and answers at once or through
 * the scheduler, by way of confirm(), which may schedule reportStatus(). While a delayed answer is
 * due, the mode is Busy and input is held, then fed again. Settings live in the shared ModemState,
 * which reset() leaves alone.
 */
#include "ModemDialogue.h"

#include "StatusReport.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <utility>
#include <vector>

namespace modemsim {

namespace {

constexpr char ctrlZ = 0x1A;
constexpr char escape = 0x1B;

// Commands are matched in upper case, so "at+cfun?" and "AT+CFUN?" take the same path; the cast to
// unsigned char keeps bytes above 127 valid for toupper.
std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// Input made only of blanks gives an empty string, which callers skip; " ATE0\r" gives "ATE0".
std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

std::string framed(const std::string& line) {
    return "\r\n" + line + "\r\n";
}

// rfind from position 0 can only match at the start, so this is a prefix test.
bool startsWith(const std::string& text, std::string_view prefix) {
    return text.rfind(prefix, 0) == 0;
}

// The numbers of a set command's arguments ("+CNMI=2,1,0,1,0"); an empty argument is -1.
std::vector<int> numbersAfter(const std::string& command, std::size_t from) {
    std::vector<int> numbers;
    std::size_t at = from;
    // The loop runs while at <= size, so an empty or trailing field still counts: "+CNMI=2,,1,"
    // from 6 gives 2, -1, 1, -1, and "+CFUN=" gives a single -1.
    while (at <= command.size()) {
        const std::size_t end = std::min(command.find(',', at), command.size());
        const std::string field = command.substr(at, end - at);
        const bool numeric = !field.empty() && std::all_of(field.begin(), field.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c));
        });
        // Signs and other non-digits also give -1, which the callers' range checks refuse.
        numbers.push_back(numeric ? std::stoi(field) : -1);
        at = end + 1;
    }
    return numbers;
}

// Set commands a client may give that change nothing the simulated modem shows.
constexpr std::string_view acceptedSettings[] = {
    "+CMEE=", "+CSCS=", "+CMER=", "+CGEREP=", "+CSCA=", "+CMGF=0", "+CMGD=", "+CNMA",
    "+CSMP=", "+CSDH=", "+CLIP=", "+CRC=",    "+CCWA=", "+CVHU=",  "+IFC=",  "+ICF=",
    "+IPR=",  "+WS46=", "+CPMS=", "+CNMI=",   "+COPS=", "+CFUN=",  "+CREG=", "+CGREG=",
};

// Information lines for the read (?) and test (=?) forms of the commands a sender asks
// about whose answer never changes.
struct KnownAnswer {
    std::string_view command;
    std::string_view line;
};

// answer() compares these first, by whole-command equality, so an entry here wins over any later
// case for the same text.
constexpr KnownAnswer knownAnswers[] = {
    {"+CGMI", "GSM Modem Simulator"},
    {"+CGMM", "SIM-1 GSM/GPRS"},
    {"+CGMR", "Revision 1.0"},
    {"+CIMI", "226019876543210"},
    // EF_ICCID, read as ModemManager reads it: the SIM's 19 digits as swapped semi-octets.
    {"+CRSM=176,12258,0,0,10", "+CRSM: 144,0,\"980462108967452301F0\""},
    {"+CSMS?", "+CSMS: 1,1,1,1"},
    {"+CSMS=?", "+CSMS: (0,1)"},
    {"+CMGF?", "+CMGF: 0"},
    {"+CMGF=?", "+CMGF: (0,1)"},
    {"+CSCS?", "+CSCS: \"GSM\""},
    {"+CSCS=?", "+CSCS: (\"GSM\",\"IRA\",\"UCS2\")"},
    {"+CPMS?", "+CPMS: \"SM\",0,30,\"SM\",0,30,\"SM\",0,30"},
    {"+CPMS=?", "+CPMS: (\"SM\",\"ME\"),(\"SM\",\"ME\"),(\"SM\",\"ME\")"},
    {"+CSCA?", "+CSCA: \"+40722004000\",145"},
    {"+CNMI?", "+CNMI: 0,0,0,0,0"},
    {"+CNMI=?", "+CNMI: (0-2),(0-3),(0,2),(0-2),(0,1)"},
    {"+CMEE?", "+CMEE: 1"},
    {"+CPIN?", "+CPIN: READY"},
    {"+CBC", "+CBC: 0,80"},
    {"+CSQ", "+CSQ: 21,0"},
    {"+GCAP", "+GCAP: +CGSM"},
    {"+WS46=?", "+WS46: (12,22,25)"},
    {"+WS46?", "+WS46: 25"},
    {"+CFUN=?", "+CFUN: (0,1,4),(0,1)"},
    {"+CREG=?", "+CREG: (0-2)"},
    {"+CGREG=?", "+CGREG: (0-2)"},
    {"+CMEE=?", "+CMEE: (0-2)"},
    {"+COPS=?", "+COPS: (2,\"SIMULATED\",\"SIM\",\"22601\",2),,(0-4),(0-2)"},
};

} // namespace

// state is held by reference: the ModemState must outlive the dialogue, and what one dialogue sets
// there is what any other sharing it reads.
ModemDialogue::ModemDialogue(Behaviour behaviour, ModemState& state, ReplySink reply,
                             MessageSink accepted, LogSink log, Scheduler schedule)
    : behaviour(std::move(behaviour))
    , state(state)
    , reply(std::move(reply))
    , accepted(std::move(accepted))
    , log(std::move(log))
    , schedule(std::move(schedule)) {}

// ModemState is untouched, so settings such as +CFUN or +CNMI carry over to the next client.
void ModemDialogue::reset() {
    mode = Mode::Command;
    pending.clear();
    held.clear();
    announcedLength = 0;
}

void ModemDialogue::say(const std::string& text) {
    if (log) log("-> " + trimmed(text));
    reply(text);
}

// Bytes are taken one at a time so one chunk can change mode midway: "AT+CMGS=20\r0011...\x1A"
// enters PDU entry at the CR and the rest becomes the PDU.
void ModemDialogue::feed(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        // Modems skip NUL characters; gsmlib puts one before the CR of AT+CMGS=<n>.
        if (c == '\0') continue;
        switch (mode) {
        // Entered only through silentCmgs; everything is dropped until reset().
        case Mode::Mute:
            break;
        case Mode::Busy:
            // A modem waiting for the network answers nothing else meanwhile.
            held.append(bytes.substr(i));
            // Returns rather than breaks, since the rest of the chunk is already held; the answer
            // in submitPdu() feeds it again.
            return;
        case Mode::Command:
            // CR LF ends a line and then an empty one, which trimmed() empties and the check
            // skips.
            if (c == '\r' || c == '\n') {
                const std::string line = trimmed(pending);
                pending.clear();
                if (!line.empty()) commandLine(line);
            } else {
                pending.push_back(c);
            }
            break;
        case Mode::PduEntry:
            // Bytes after Ctrl-Z in the same chunk go on in whatever mode submitPdu() leaves:
            // Command, or Busy while a delayed answer is due.
            if (c == ctrlZ) {
                submitPdu();
            } else if (c == escape) {
                if (log) log("<- (PDU cancelled)");
                reset();
                say(framed("OK"));
            } else if (c != '\r' && c != '\n') {
                pending.push_back(c);
            }
            break;
        }
    }
}

void ModemDialogue::commandLine(const std::string& line) {
    if (log) log("<- " + line);
    // A silent modem still logs what it got but never answers.
    if (behaviour.silent) return;
    const std::string command = upper(line);
    if (command.rfind("AT", 0) != 0) return; // modems ignore what is not a command

    // Several commands may share one line ("ATE0;+CMEE=1"); each may add an information
    // line, and the line ends with a single final result.
    std::string body = command.substr(2);
    std::string information;
    std::size_t start = 0;
    while (start <= body.size()) {
        const std::size_t end = std::min(body.find(';', start), body.size());
        const std::string single = trimmed(std::string_view(body).substr(start, end - start));
        start = end + 1;

        // AT+CMGS ends the line's processing: any command after it on the same line is never run.
        if (single.rfind("+CMGS=", 0) == 0) {
            const std::string argument = single.substr(6);
            const bool numeric =
                !argument.empty() && std::all_of(argument.begin(), argument.end(),
                                                 [](unsigned char c) { return std::isdigit(c); });
            if (!numeric) {
                say(framed("+CMS ERROR: 304"));
                return;
            }
            // Passed later to decodeSubmitPdu() together with the hex.
            announcedLength = std::stoi(argument);
            // Clears what feed() may have gathered so the PDU starts empty.
            pending.clear();
            if (behaviour.silentCmgs) {
                if (log) log("   (keeping silent from now on)");
                mode = Mode::Mute;
                return;
            }
            mode = Mode::PduEntry;
            // The prompt has no trailing CR LF; the sender types the PDU right after it.
            say("\r\n> ");
            return;
        }
        std::string error;
        // At the first error the commands after it are skipped: "ATE0;+CFUN=9;+CMEE=1" answers
        // "+CME ERROR: 50" and +CMEE=1 is never examined.
        information += answer(single, error);
        if (!error.empty()) {
            say(information + framed(error));
            return;
        }
    }
    say(information + framed("OK"));
}

// Serves +CREG and +CGREG alike; the setting is the ModemState field itself, so a set form writes
// straight into it. With setting 2 and functionality 1 the read form gives "+CREG:
// 2,1,"00C3","0000A1B2"". The =? form is answered earlier from knownAnswers; other forms give
// nothing.
std::string ModemDialogue::registration(const std::string& command, const char* name, int& setting,
                                        std::string& error) const {
    const std::string prefix = name;
    if (command == prefix + "?") {
        // Registered at home while the radio is on; the cell is shown when asked for (<n> 2).
        const int status = state.functionality == 1 ? 1 : 0;
        std::string line = prefix + ": " + std::to_string(setting) + "," + std::to_string(status);
        if (setting == 2 && status == 1) line += ",\"00C3\",\"0000A1B2\"";
        return framed(line);
    }
    if (startsWith(command, prefix + "=")) {
        const std::vector<int> numbers = numbersAfter(command, prefix.size() + 1);
        // "+CREG=1,2" has two numbers and is refused; "+CREG=" yields one -1 and is refused too.
        if (numbers.size() != 1 || numbers[0] < 0 || numbers[0] > 2)
            error = "+CME ERROR: 50"; // incorrect parameters
        else
            setting = numbers[0];
    }
    return {};
}

std::string ModemDialogue::answer(const std::string& command, std::string& error) {
    for (const KnownAnswer& known : knownAnswers) {
        if (command == known.command) return framed(std::string(known.line));
    }
    if (command == "+CGSN" || command == "+GSN" || command == "+CGSN=1")
        return framed(behaviour.imei);
    if (!command.empty() && command[0] != '+' && command[0] != '^' && command[0] != '*' &&
        command[0] != '$' && command[0] != '%' && command[0] != '#') {
        // Basic commands, run together without separators ("E0V1&C1"): only I says something.
        if (command[0] == 'I') return framed("GSM Modem Simulator SIM-1");
        return {};
    }
    if (command == "+CSMS=0" || command == "+CSMS=1") return framed("+CSMS: 1,1,1");
    // Any set form reports 0 used of 30 for all three storages, whatever it asked.
    if (command.rfind("+CPMS=", 0) == 0 && command.back() != '?') {
        return framed("+CPMS: 0,30,0,30,0,30");
    }
    if (command == "+CFUN?") return framed("+CFUN: " + std::to_string(state.functionality));
    // Only the first argument counts: "+CFUN=4,1" sets 4 and its second number is ignored.
    if (startsWith(command, "+CFUN=")) {
        const std::vector<int> numbers = numbersAfter(command, 6);
        if (numbers.empty() || (numbers[0] != 0 && numbers[0] != 1 && numbers[0] != 4)) {
            error = "+CME ERROR: 50";
            return {};
        }
        state.functionality = numbers[0];
        return {};
    }
    if (startsWith(command, "+CREG"))
        return registration(command, "+CREG", state.registrationMode, error);
    if (startsWith(command, "+CGREG"))
        return registration(command, "+CGREG", state.gprsRegistrationMode, error);
    if (command == "+COPS?") {
        // Without full functionality the answer carries no operator.
        if (state.functionality != 1) return framed("+COPS: 0");
        return framed(state.operatorFormat == 2 ? "+COPS: 0,2,\"22601\",2"
                                                : "+COPS: 0,0,\"SIMULATED\",2");
    }
    // Only "+COPS=3,<format>" changes anything; from 6 it parses "3,2" into 3 and 2. Other +COPS=
    // forms reach the strict check, which accepts them.
    if (startsWith(command, "+COPS=3,")) {
        const std::vector<int> numbers = numbersAfter(command, 6);
        if (numbers.size() == 2 && numbers[1] >= 0 && numbers[1] <= 2)
            state.operatorFormat = numbers[1];
        return {};
    }
    if (startsWith(command, "+CNMI=")) {
        const std::vector<int> numbers = numbersAfter(command, 6);
        // The fourth number is <ds>: "+CNMI=2,1,0,1,0" routes reports, while a missing or empty
        // fourth field gives 0.
        state.statusReportRouting = numbers.size() >= 4 && numbers[3] > 0 ? numbers[3] : 0;
        return {};
    }
    if (startsWith(command, "+CMGL")) return {}; // the storage is empty
    if (startsWith(command, "+CMGR=")) {
        error = "+CMS ERROR: 321"; // invalid memory index
        return {};
    }
    // A lax modem answers every other command with OK; a strict one accepts only the listed
    // prefixes.
    if (!behaviour.strict) return {};
    for (const std::string_view setting : acceptedSettings)
        if (startsWith(command, setting)) return {};
    error = "ERROR";
    return {};
}

void ModemDialogue::submitPdu() {
    const std::string hex = pending;
    pending.clear();
    // Command mode is restored before decoding, so a refused PDU leaves the modem ready for the
    // next line.
    mode = Mode::Command;
    if (log) log("<- " + hex + "^Z");

    std::string error;
    const auto message = decodeSubmitPdu(hex, announcedLength, error);
    if (!message) {
        if (log) log("   (" + error + ")");
        say(framed("+CMS ERROR: 304"));
        return;
    }
    // The network's answer, after the time it takes.
    auto answer = [this, message = *message] {
        mode = Mode::Command;
        if (!behaviour.cmsError.empty())
            say(framed("+CMS ERROR: " + behaviour.cmsError));
        else
            confirm(message);
        // Held input is moved out and cleared before it is fed, since feed() may turn Busy again
        // and hold new bytes.
        const std::string waiting = std::move(held);
        held.clear();
        feed(waiting);
    };
    // With no delay the answer runs at once, still inside feed()'s loop.
    if (behaviour.cmgsDelayMs <= 0) return answer();
    if (log) log("   (the network answers in " + std::to_string(behaviour.cmgsDelayMs) + " ms)");
    // Busy is set before scheduling so the rest of the current chunk is held.
    mode = Mode::Busy;
    schedule(behaviour.cmgsDelayMs, answer);
}

void ModemDialogue::confirm(const SubmitMessage& message) {
    accepted(message);
    const int reference = state.nextReference;
    // References cycle from 1 to 255: 255 % 255 + 1 = 1, and 7 gives 8.
    state.nextReference = state.nextReference % 255 + 1;
    say(framed("+CMGS: " + std::to_string(reference)) + framed("OK"));
    if (behaviour.statusReports) {
        // The number is copied for the scheduled report; the message is gone by then.
        const std::string number = message.number;
        schedule(statusReportDelayMs,
                 [this, reference, number] { reportStatus(reference, number); });
    }
}

// The network's report that the message reached its recipient, routed to the client as
// +CDS when it asked for that (+CNMI <ds> 1).
void ModemDialogue::reportStatus(int reference, const std::string& number) {
    // Only <ds> 1 routes reports; any other value, 2 included, is only logged.
    if (state.statusReportRouting != 1) {
        if (log)
            log("   (status report " + std::to_string(reference) + " not routed: +CNMI <ds> is " +
                std::to_string(state.statusReportRouting) + ")");
        return;
    }
    int length = 0;
    const std::string pdu = statusReportPdu(reference, number, std::time(nullptr), length);
    // The length from statusReportPdu() goes into the +CDS line; the PDU follows, ended by CR LF
    // alone.
    say(framed("+CDS: " + std::to_string(length)) + pdu + "\r\n");
}

} // namespace modemsim
