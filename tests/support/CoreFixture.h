#pragma once

#include "FakeClock.h"
#include "ScriptedPrompt.h"
#include "app/CorvexCore.h"
#include "settings/OptionKey.h"

#include <QTemporaryDir>
#include <memory>

// A general setting and the value a test stores for it.
struct OptionPreset {
    OptionKey key;
    QVariant value;
};

// The program's logic with a scripted user and fake time, its files in a temporary program
// folder, and the ActiveSync stand-in library as the device: what reached the "device" is
// read back from the stand-in's log.
class CoreFixture {
public:
    explicit CoreFixture(const QStringList& parameters = {});
    ~CoreFixture();

    // The device calls of the stand-in library so far ("CeCreateProcess app=... cmd=...").
    QStringList deviceCalls() const;
    // The command lines the companion program was started with.
    QStringList sentCommandLines() const;
    void setDeviceMode(const QString& mode);
    // Writes general settings into corvex.ini, as a stored value the start-up will read.
    void presetOptions(const QList<OptionPreset>& values);
    // The logic ended and made anew on the same folder, as the next start of the program
    // (without parameters), telling the user through `shownPrompt`.
    void restart(UserPrompt& shownPrompt);

    QTemporaryDir home;
    ScriptedPrompt prompt;
    FakeClock clock;
    std::unique_ptr<CorvexCore> core;

    MessageForm& form() { return core->form; }
    SendFunnel& funnel() { return *core->funnel; }
    Options& options() { return core->options; }

private:
    void start(UserPrompt& shownPrompt, const QStringList& parameters);

    QString logPath;
};
