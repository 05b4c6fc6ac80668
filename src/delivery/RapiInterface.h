#pragma once

#include <cstdint>

// The part of the ActiveSync remote-interface library (SynCE's librapi) that the device road
// calls: its records and the types of its three functions. The program resolves the
// functions by name; the test stand-in library defines them from the same declarations, so
// that a call through these types is a call of exactly that function.
namespace rapi {

struct InitRecord {
    uint32_t size;
    void* completionEvent;
    int32_t result;
};

struct ProcessInformation {
    void* process;
    void* thread;
    uint32_t processId;
    uint32_t threadId;
};

extern "C" {
using InitEx = int32_t(InitRecord* init);
using Uninit = int32_t();
using CreateProcess = int32_t(const char16_t* applicationName, const char16_t* commandLine,
                              void* processAttributes, void* threadAttributes,
                              int32_t inheritHandles, uint32_t creationFlags, void* environment,
                              char16_t* currentDirectory, void* startupInfo,
                              ProcessInformation* information);
}

} // namespace rapi
