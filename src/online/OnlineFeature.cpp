#include "online/OnlineFeature.h"

#include "app/CorvexCore.h"
#include "online/NewsPanel.h"
#include "online/SelfUpdate.h"

#include <QUrl>

OnlineFeature::OnlineFeature(CorvexCore& core)
    : openUrl([](const QUrl&) { return false; })
    , windowWidth([] { return NewsPanel::openWidth; })
    , resizeWindow([](int, int) {}) {
    newsPanel = std::make_unique<NewsPanel>(
        NewsPanel::Services{core.options, core.status, [this] { return windowWidth(); },
                            [this](int width, int shift) { resizeWindow(width, shift); }});
    SelfUpdate::Services updateServices{core.options, core.status, core.prompt, core.clock};
    updateServices.openUrl = [this](const QUrl& url) { return openUrl(url); };
    updateServices.exitProgram = [&core] { core.shell->Button2Click(); };
    selfUpdate = std::make_unique<SelfUpdate>(updateServices);

    ProgramShell::Hooks& hooks = core.shell->featureHooks();
    hooks.checkForUpdates = [this] { selfUpdate->Button24Click(); };
    hooks.updateWaiting = [this] { return selfUpdate->updateWaiting(); };
    hooks.launchUpdate = [this] { selfUpdate->launchUpdate(); };
}

OnlineFeature::~OnlineFeature() = default;

void OnlineFeature::setUrlOpener(std::function<bool(const QUrl&)> opener) {
    openUrl = std::move(opener);
}

void OnlineFeature::setWindowGeometry(std::function<int()> width,
                                      std::function<void(int, int)> resize) {
    windowWidth = std::move(width);
    resizeWindow = std::move(resize);
}
