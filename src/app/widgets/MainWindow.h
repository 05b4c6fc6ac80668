#pragma once

#include "app/ShellWindow.h"
#include "base/widgets/PageHost.h"

#include <QPointer>
#include <functional>
#include <vector>

class CorvexCore;
class LanguageSwitch;
class MessagesPage;
class QDialog;
class QFrame;
class QTabWidget;
class SettingsPage;
class SystemTray;

// The main window `TForm1`: a thin shell that places the features' pages in its two
// notebooks, shows the status line and the operator bars, and hands its window events to
// the program's life (ProgramShell).
class MainWindow : public PageHost, public ShellWindow {
    Q_OBJECT
public:
    static constexpr int wideWidth = 670;
    static constexpr int narrowWidth = 340; // the folded window's designed width
    static constexpr int windowHeight = 520;

    explicit MainWindow(CorvexCore& core, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The width of the window with the news panel folded: as designed, or as wide as the left
    // notebook needs to show its tabs and its pages' captions whole.
    int foldedWidth() const override;
    // The window's height: as designed, or as tall as its pages need.
    int fittedHeight() const override;

    // PageHost
    QTabWidget* leftNotebook() const override { return left; }
    QTabWidget* rightNotebook() const override { return right; }
    QTabWidget* aboutNotebook() const override { return aboutPages; }
    MessagesPage* messagesPage() const override { return messages; }
    SettingsPage* settingsPage() const override { return settings; }
    SystemTray* tray() const override { return trayIcon; }
    LanguageSwitch& languages() const override { return *languageSwitch; }
    void addDialog(const QString& objectName, std::function<QDialog*()> make) override;
    QDialog* dialog(const QString& objectName, bool* made = nullptr) override;
    using PageHost::dialog;
    void buildLater(std::function<void()> build) override;
    // Also gives the parts' controls the texts, the hints and the way of Tab that the
    // window's others have.
    void buildRemainingParts() override;
    void hideTabWithOption(const char* pageName, OptionKey optionKey) override;

    // Every dialog the window offers, in the order they were added, each made now if needed.
    QList<QDialog*> dialogs();
    bool remainingPartsBuilt() const { return partsBuilt; }

    // ShellWindow
    void hideToTray() override;
    void restoreFromTray() override;
    void setTrayIconVisible(bool visible) override;
    bool requestClose() override;
    void selectWholeMessage() override;
    // Size, news panel, position and active page, from and to the settings.
    void applyWindowState() override;
    void storeWindowState() override;
    void applyHints() override;
    void applyLanguage() override;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Escape, Ctrl+A and Ctrl+O work anywhere in the window, whichever control has focus;
    // Ctrl+A in a field other than the message box selects that field's own text.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildNotebooks();
    void buildHiddenControls();
    void connectCore();
    void firstPaint();
    // Brings the layouts' sizes up to date before the window's size is worked out from them.
    void refreshSizes() const;

    CorvexCore& core;
    QTabWidget* left = nullptr;
    QTabWidget* right = nullptr;
    QTabWidget* aboutPages = nullptr;
    MessagesPage* messages = nullptr;
    SettingsPage* settings = nullptr;
    QFrame* topBar = nullptr;
    QFrame* bottomBar = nullptr;
    SystemTray* trayIcon = nullptr;
    LanguageSwitch* languageSwitch = nullptr;
    struct LazyDialog {
        QString objectName;
        std::function<QDialog*()> make;
        QPointer<QDialog> made;
    };
    std::vector<LazyDialog> lazyDialogs;
    std::vector<std::function<void()>> remainingParts;
    bool partsBuilt = false;
    bool closingForGood = false;
};
