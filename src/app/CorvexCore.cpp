#include "app/CorvexCore.h"

CorvexCore::CorvexCore(UserPrompt& prompt, Clock& clock, const QStringList& parameters)
    : prompt(prompt)
    , clock(clock)
    , device(clock)
    , zapp(std::make_unique<UnavailableZappRoad>()) {
    funnel = std::make_unique<SendFunnel>(
        SendFunnel::Services{form, options, prompt, status, trace, clock, device, *zapp},
        funnelHooks());
    shell = std::make_unique<ProgramShell>(
        ProgramShell::Services{options, form, *funnel, status, trace, prompt}, parameters,
        shellHooks());
}

CorvexCore::~CorvexCore() = default;

SendFunnel::Hooks CorvexCore::funnelHooks() {
    SendFunnel::Hooks hooks;
    hooks.zappUser = [this] { return accounts.zappUser(); };
    hooks.zappPassword = [this] { return accounts.zappPassword(); };
    hooks.closeMainWindow = [this] { return shell->requestWindowClose(); };
    hooks.hideToTray = [this] { shell->hideToTray(); };
    hooks.showFromTray = [this] { shell->OnMyMessage(); };
    return hooks;
}

ProgramShell::Hooks CorvexCore::shellHooks() {
    return {};
}
