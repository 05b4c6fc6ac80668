#include "ModemDialogue.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace modemsim {

namespace {

constexpr char ctrlZ = 0x1A;
constexpr char escape = 0x1B;

std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

std::string framed(const std::string& line) {
    return "\r\n" + line + "\r\n";
}

// Information lines for the read (?) and test (=?) forms of the commands a sender asks
// about; everything else is answered with OK alone.
struct KnownAnswer {
    std::string_view command;
    std::string_view line;
};

constexpr KnownAnswer knownAnswers[] = {
    {"+CGMI", "GSM Modem Simulator"},
    {"+CGMM", "SIM-1 GSM/GPRS"},
    {"+CGMR", "Revision 1.0"},
    {"+CGSN", "490154203237518"},
    {"+CIMI", "226019876543210"},
    {"I", "GSM Modem Simulator SIM-1"},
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
    {"+CSQ", "+CSQ: 21,0"},
    {"+CREG?", "+CREG: 0,1"},
    {"+COPS?", "+COPS: 0,0,\"SIMULATED\""},
    {"+CBC", "+CBC: 0,80"},
};

} // namespace

ModemDialogue::ModemDialogue(Behaviour behaviour, ReplySink reply, MessageSink accepted,
                             LogSink log)
    : behaviour(std::move(behaviour))
    , reply(std::move(reply))
    , accepted(std::move(accepted))
    , log(std::move(log)) {}

void ModemDialogue::reset() {
    mode = Mode::Command;
    pending.clear();
    announcedLength = 0;
}

void ModemDialogue::say(const std::string& text) {
    if (log) log("-> " + trimmed(text));
    reply(text);
}

void ModemDialogue::feed(std::string_view bytes) {
    for (const char c : bytes) {
        // Modems skip NUL characters; gsmlib puts one before the CR of AT+CMGS=<n>.
        if (c == '\0') continue;
        switch (mode) {
        case Mode::Mute:
            break;
        case Mode::Command:
            if (c == '\r' || c == '\n') {
                const std::string line = trimmed(pending);
                pending.clear();
                if (!line.empty()) commandLine(line);
            } else {
                pending.push_back(c);
            }
            break;
        case Mode::PduEntry:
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

        if (single.rfind("+CMGS=", 0) == 0) {
            const std::string argument = single.substr(6);
            const bool numeric =
                !argument.empty() && std::all_of(argument.begin(), argument.end(),
                                                 [](unsigned char c) { return std::isdigit(c); });
            if (!numeric) {
                say(framed("+CMS ERROR: 304"));
                return;
            }
            announcedLength = std::stoi(argument);
            pending.clear();
            if (behaviour.silentCmgs) {
                if (log) log("   (keeping silent from now on)");
                mode = Mode::Mute;
                return;
            }
            mode = Mode::PduEntry;
            say("\r\n> ");
            return;
        }
        information += answer(single);
    }
    say(information + framed("OK"));
}

std::string ModemDialogue::answer(const std::string& command) {
    for (const KnownAnswer& known : knownAnswers) {
        if (command == known.command) return framed(std::string(known.line));
    }
    if (command == "+CSMS=0" || command == "+CSMS=1") return framed("+CSMS: 1,1,1");
    if (command.rfind("+CPMS=", 0) == 0 && command.back() != '?') {
        return framed("+CPMS: 0,30,0,30,0,30");
    }
    return {};
}

void ModemDialogue::submitPdu() {
    const std::string hex = pending;
    pending.clear();
    mode = Mode::Command;
    if (log) log("<- " + hex + "^Z");

    std::string error;
    const auto message = decodeSubmitPdu(hex, announcedLength, error);
    if (!message) {
        if (log) log("   (" + error + ")");
        say(framed("+CMS ERROR: 304"));
        return;
    }
    if (!behaviour.cmsError.empty()) {
        say(framed("+CMS ERROR: " + behaviour.cmsError));
        return;
    }
    accepted(*message);
    const int reference = nextReference;
    nextReference = nextReference % 255 + 1;
    say(framed("+CMGS: " + std::to_string(reference)) + framed("OK"));
}

} // namespace modemsim
