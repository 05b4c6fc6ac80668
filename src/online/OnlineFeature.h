#pragma once

#include <functional>
#include <memory>

class Clock;
class NewsPanel;
class Options;
class QUrl;
class SelfUpdate;
class StatusLine;
class UserPrompt;

// The maker's online services put into the program: the news and FAQ panel, and the update
// check with its self-update at exit (which the program's steps run).
class OnlineFeature {
public:
    struct Services {
        Options& options;
        StatusLine& status;
        UserPrompt& prompt;
        Clock& clock;
        // The Exit command, which a downloaded update runs to be installed.
        std::function<void()> exitProgram;
    };

    explicit OnlineFeature(const Services& services);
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
