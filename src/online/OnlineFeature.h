#pragma once

#include <functional>
#include <memory>

class CorvexCore;
class NewsPanel;
class QUrl;
class SelfUpdate;

// The maker's online services put into the program: the news and FAQ panel, and the update
// check with its self-update at exit.
class OnlineFeature {
public:
    explicit OnlineFeature(CorvexCore& core);
    ~OnlineFeature();

    NewsPanel& news() { return *newsPanel; }
    SelfUpdate& update() { return *selfUpdate; }
    // How addresses are opened and the window is sized; the window gives its own ways.
    void setUrlOpener(std::function<bool(const QUrl&)> opener);
    void setWindowGeometry(std::function<int()> width,
                           std::function<void(int width, int shift)> resize);

private:
    std::function<bool(const QUrl&)> openUrl;
    std::function<int()> windowWidth;
    std::function<void(int, int)> resizeWindow;
    std::unique_ptr<NewsPanel> newsPanel;
    std::unique_ptr<SelfUpdate> selfUpdate;
};
