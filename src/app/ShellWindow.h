#pragma once

// What the program's life asks of the main window. The window implements it; tests use a
// recording fake.
class ShellWindow {
public:
    virtual ~ShellWindow() = default;
    // Shows the tray icon and hides the window (it lives in the tray).
    virtual void hideToTray() = 0;
    // Hides the tray icon and shows the window restored and in front.
    virtual void restoreFromTray() = 0;
    virtual void setTrayIconVisible(bool visible) = 0;
    // A close request, as the title bar's close box makes it; true when the window closed.
    virtual bool requestClose() = 0;
    virtual void selectWholeMessage() = 0;
    // The window's size, position and active page from the options, and back.
    virtual void applyWindowState() = 0;
    virtual void storeWindowState() = 0;
    // The hints and the captions of the language the options hold, at start.
    virtual void applyHints() = 0;
    virtual void applyLanguage() = 0;
};
