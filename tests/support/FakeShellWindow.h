#pragma once

#include "app/ProgramShell.h"
#include "app/ShellWindow.h"

// Records what the program's life asked of the main window; a close request runs the exit
// sequence as the real window does.
class FakeShellWindow : public ShellWindow {
public:
    explicit FakeShellWindow(ProgramShell& shell)
        : shell(shell) {
        shell.setWindow(this);
    }
    ~FakeShellWindow() override { shell.setWindow(nullptr); }

    void hideToTray() override {
        trayIconVisible = true;
        windowVisible = false;
    }
    void restoreFromTray() override {
        trayIconVisible = false;
        windowVisible = true;
    }
    void setTrayIconVisible(bool visible) override { trayIconVisible = visible; }
    bool requestClose() override {
        ++closeRequests;
        closed = closed || shell.FormClose();
        return closed;
    }
    void selectWholeMessage() override { ++selectAllRequests; }
    // A window without a place on the screen or texts of its own.
    void applyWindowState() override {}
    void storeWindowState() override {}
    void applyHints() override {}
    void applyLanguage() override {}

    ProgramShell& shell;
    bool windowVisible = true;
    bool trayIconVisible = false;
    bool closed = false;
    int closeRequests = 0;
    int selectAllRequests = 0;
};
