#pragma once

#include "app/ProgramShell.h"
#include "common/StatusLine.h"
#include "common/TraceLog.h"
#include "contacts/CurrentAccounts.h"
#include "delivery/DeviceRoad.h"
#include "delivery/MessageForm.h"
#include "delivery/SendFunnel.h"
#include "delivery/ZappRoad.h"
#include "settings/Options.h"

#include <memory>

class Clock;
class UserPrompt;

// The program's logic, put together: every feature's state and rules, without widgets. The
// main window shows it; tests drive it directly with a fake prompt and a fake clock.
class CorvexCore {
public:
    CorvexCore(UserPrompt& prompt, Clock& clock, const QStringList& parameters);
    ~CorvexCore();

    UserPrompt& prompt;
    Clock& clock;
    Options options;
    StatusLine status;
    TraceLog trace;
    MessageForm form;
    CurrentAccounts accounts;
    DeviceRoad device;
    std::unique_ptr<ZappRoad> zapp;
    std::unique_ptr<SendFunnel> funnel;
    std::unique_ptr<ProgramShell> shell;

private:
    SendFunnel::Hooks funnelHooks();
    ProgramShell::Hooks shellHooks();
};
