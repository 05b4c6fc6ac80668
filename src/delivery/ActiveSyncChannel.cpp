/*
 * Sends a message through an ActiveSync device: it loads the remote-interface library at run time,
 * opens a connection, starts the companion program with the number and text as its command line,
 * and closes the connection. A load or connection failure reports notConnected, and a failed start
 * names the program. After a start, the part counts as with the device until a fixed timer reports
 * completion, and cancel() drops that timer.
 */
#include "delivery/ActiveSyncChannel.h"

#include "delivery/RapiInterface.h"

#include <QFile>
#include <cstdint>
#include <dlfcn.h>

namespace {

// An empty device target chooses ActiveSync, so a fresh install lands here: the second line
// points a phone or modem user to the port setting.
const TextPair notConnected{
    QStringLiteral("Not connected to ActiveSync...\nTo send through a phone or modem on a serial "
                   "port, set its port in Settings > Network, \"WM corvex.exe path or COM "
                   "port\": the drop-down beside that box lists the ports present."),
    QStringLiteral("Not connected to ActiveSync...\nPentru a trimite printr-un telefon sau modem "
                   "pe un port serial, alegeti portul in Setari > Retea, \"WM corvex.exe path "
                   "or COM port\": lista de langa acea caseta arata porturile prezente.")};

} // namespace

// Owns the dlopen handle and the three entry points; its destructor closes the handle, so a
// library with a missing symbol is closed when load() returns false.
struct ActiveSyncChannel::Library {
    void* handle = nullptr;
    rapi::InitEx* initEx = nullptr;
    rapi::Uninit* uninit = nullptr;
    rapi::CreateProcess* createProcess = nullptr;

    ~Library() {
        if (handle) dlclose(handle);
    }
};

ActiveSyncChannel::ActiveSyncChannel(Clock& clock, QObject* parent)
    : DeviceChannel(parent)
    , clock(clock) {}

ActiveSyncChannel::~ActiveSyncChannel() = default;

QString ActiveSyncChannel::commandLine(const QString& number, const QString& text) {
    // For example, the number 0722123456 and the text hi give: 0722123456 "hi".
    return number + QStringLiteral(" \"") + text + u'"';
}

// Loaded once and kept; a library that is missing is looked for again at the next send.
bool ActiveSyncChannel::load() {
    if (library) return true;
    auto loaded = std::make_unique<Library>();
    // RTLD_NOW resolves every symbol at once, so a broken library fails here rather than at a
    // later call.
    loaded->handle = dlopen(QFile::encodeName(libraryName).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!loaded->handle) return false;
    loaded->initEx = reinterpret_cast<rapi::InitEx*>(dlsym(loaded->handle, "CeRapiInitEx"));
    loaded->uninit = reinterpret_cast<rapi::Uninit*>(dlsym(loaded->handle, "CeRapiUninit"));
    loaded->createProcess =
        reinterpret_cast<rapi::CreateProcess*>(dlsym(loaded->handle, "CeCreateProcess"));
    if (!loaded->initEx || !loaded->uninit || !loaded->createProcess) return false;
    library = std::move(loaded);
    return true;
}

void ActiveSyncChannel::send(const QString& target, const QString& number, const QString& text) {
    // Any earlier send's completion timer is dropped first, so its completed() cannot follow this
    // send.
    cancel();
    if (!load()) {
        Q_EMIT failed(notConnected);
        return;
    }
    // The library answers the connection attempt before it returns.
    rapi::InitRecord init{sizeof(rapi::InitRecord), nullptr, 0};
    // Either a failing call or a failing result in the record means no device, and uninit is
    // paired with the init before giving up.
    if (library->initEx(&init) < 0 || init.result < 0) {
        library->uninit();
        Q_EMIT failed(notConnected);
        return;
    }
    // The library takes UTF-16 strings; these locals keep the buffers alive for the whole call.
    const std::u16string application = target.toStdU16String();
    const std::u16string arguments = commandLine(number, text).toStdU16String();
    rapi::ProcessInformation information{};
    const bool started =
        library->createProcess(application.c_str(), arguments.c_str(), nullptr, nullptr, 0, 0,
                               nullptr, nullptr, nullptr, &information) != 0;
    // The connection is closed whether or not the program started.
    library->uninit();
    if (!started) {
        Q_EMIT failed(
            {QStringLiteral("The program %1 could not be started on the device.").arg(target),
             QStringLiteral("Programul %1 nu a putut fi pornit pe dispozitiv.").arg(target)});
        return;
    }
    Q_EMIT handedOver();
    withDevice = true;
    // The timer handle is kept so that cancel() or the next send can reset it; withDevice stays
    // true for the 10 seconds.
    completion = clock.after(completionDelayMs, [this] {
        withDevice = false;
        Q_EMIT completed();
    });
}

void ActiveSyncChannel::cancel() {
    completion.reset();
    withDevice = false;
}
