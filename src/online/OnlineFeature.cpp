/*
 * Creates the news panel and the self-update, and gives them the window's size, its resizing and
 * the opening of addresses through this object's own function members. The window fills these in
 * later through the two setters. Until then the defaults open nothing, report the open width and
 * resize nothing.
 */
#include "online/OnlineFeature.h"

#include "online/NewsPanel.h"
#include "online/SelfUpdate.h"

#include <QUrl>

OnlineFeature::OnlineFeature(const Services& services)
    : openUrl([](const QUrl&) { return false; })
    , windowWidth([] { return NewsPanel::openWidth; })
    , resizeWindow([](int, int) {}) {
    // The lambdas read the members when they run, not when they are built, so a later setter
    // reaches the panel and the update without rebuilding them.
    newsPanel = std::make_unique<NewsPanel>(
        NewsPanel::Services{services.options, services.status, [this] { return windowWidth(); },
                            [this](int width, int shift) { resizeWindow(width, shift); }});
    SelfUpdate::Services updateServices{services.options, services.status, services.prompt,
                                        services.clock};
    updateServices.openUrl = [this](const QUrl& url) { return openUrl(url); };
    updateServices.exitProgram = services.exitProgram;
    selfUpdate = std::make_unique<SelfUpdate>(updateServices);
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
