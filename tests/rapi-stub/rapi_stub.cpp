// A stand-in for the ActiveSync remote-interface library, for tests. It behaves as
// $RAPI_STUB_MODE says ("connected" by default, "refuse-init", "fail-init-result",
// "refuse-process") and appends each call to the file $RAPI_STUB_LOG.
#include "delivery/RapiInterface.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Reads the variable again on every call, so a test can switch modes between calls; when it is
// unset the mode is "connected".
std::string mode() {
    const char* value = std::getenv("RAPI_STUB_MODE");
    return value ? value : "connected";
}

// Opens, appends and closes the file on each call, so every line is written out before the call
// returns; with RAPI_STUB_LOG unset nothing is logged.
void log(const std::string& line) {
    const char* path = std::getenv("RAPI_STUB_LOG");
    if (!path) return;
    if (FILE* file = std::fopen(path, "a")) {
        std::fputs((line + "\n").c_str(), file);
        std::fclose(file);
    }
}

// Encodes each UTF-16 unit on its own: below 0x80 as one byte, below 0x800 as two, otherwise as
// three, so 0xE9 becomes 0xC3 0xA9. A null pointer yields an empty string.
std::string utf8(const char16_t* text) {
    std::string result;
    for (; text && *text; ++text) {
        const char32_t c = *text;
        if (c == u'\n') {
            result += "\\n"; // one call, one log line
        } else if (c < 0x80) {
            result += char(c);
        } else if (c < 0x800) {
            result += char(0xC0 | (c >> 6));
            result += char(0x80 | (c & 0x3F));
        } else {
            result += char(0xE0 | (c >> 12));
            result += char(0x80 | ((c >> 6) & 0x3F));
            result += char(0x80 | (c & 0x3F));
        }
    }
    return result;
}

} // namespace

extern "C" {

// Declaring the exports through the rapi function types makes the compiler check the definitions
// below against the signatures in RapiInterface.h.
rapi::InitEx CeRapiInitEx;
rapi::Uninit CeRapiUninit;
rapi::CreateProcess CeCreateProcess;

int32_t CeRapiInitEx(rapi::InitRecord* init) {
    log("CeRapiInitEx size=" + std::to_string(init->size));
    if (mode() == "refuse-init") return -1;
    // In "fail-init-result" the call itself succeeds and the failure is reported only through
    // init->result. This keeps a refused call apart from a failure reported in the record.
    init->result = mode() == "fail-init-result" ? -2147467259 : 0;
    return 0;
}

int32_t CeRapiUninit() {
    log("CeRapiUninit");
    return 0;
}

int32_t CeCreateProcess(const char16_t* application, const char16_t* commandLine, void*, void*,
                        int32_t, uint32_t, void*, char16_t*, void*, rapi::ProcessInformation*) {
    log("CeCreateProcess app=" + utf8(application) + " cmd=" + utf8(commandLine));
    // Returns 0 only in "refuse-process" and 1 otherwise; the remaining arguments are ignored and
    // the process information is never filled in.
    return mode() == "refuse-process" ? 0 : 1;
}
}
