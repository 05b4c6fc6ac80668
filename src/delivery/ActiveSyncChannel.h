#pragma once

#include "common/Clock.h"
#include "delivery/DeviceChannel.h"

// A Windows Mobile device over ActiveSync: the remote-interface library (SynCE's librapi on
// Linux) starts the companion sending program on the device, with the number and the text on
// its command line. The device says nothing back, so the send counts as done after a wait.
class ActiveSyncChannel : public DeviceChannel {
    Q_OBJECT
public:
    static constexpr int completionDelayMs = 10000;

    explicit ActiveSyncChannel(Clock& clock, QObject* parent = nullptr);
    ~ActiveSyncChannel() override;

    // The library is loaded by this name when first needed ("librapi.so.2" by default).
    void setLibraryName(const QString& name) { libraryName = name; }
    // The companion program's command line: the number, a blank, and the text in quotes.
    static QString commandLine(const QString& number, const QString& text);

    void send(const QString& target, const QString& number, const QString& text) override;
    void cancel() override;
    // The companion program runs on the device from its start until the wait is over.
    bool partWithPeer() const override { return withDevice; }

private:
    struct Library;
    bool load();

    Clock& clock;
    QString libraryName = QStringLiteral("librapi.so.2");
    std::unique_ptr<Library> library;
    TimerHandle completion;
    bool withDevice = false;
};
