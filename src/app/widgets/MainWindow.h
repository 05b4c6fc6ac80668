#pragma once

#include "app/ShellWindow.h"
#include "settings/OptionKey.h"

#include <QMainWindow>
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
class MainWindow : public QMainWindow, public ShellWindow {
    Q_OBJECT
public:
    static constexpr int wideWidth = 670;
    static constexpr int narrowWidth = 340; // the folded window's designed width
    static constexpr int windowHeight = 520;

    explicit MainWindow(CorvexCore& core, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The width of the window with the news panel folded: as designed, or as wide as the left
    // notebook needs to show its tabs and its pages' captions whole.
    int foldedWidth() const;
    // The window's height: as designed, or as tall as its pages need.
    int fittedHeight() const;

    QTabWidget* leftNotebook() const { return left; }
    QTabWidget* rightNotebook() const { return right; }
    // The About tab's own notebook: the pages of the features that live there.
    QTabWidget* aboutNotebook() const { return aboutPages; }
    MessagesPage* messagesPage() const { return messages; }
    SettingsPage* settingsPage() const { return settings; }
    SystemTray* tray() const { return trayIcon; }
    // Where each feature registers its captions and hints in the two languages.
    LanguageSwitch& languages() const { return *languageSwitch; }

    // The window's dialogs are made when they are first asked for, not with the window: each
    // feature says here how to make its dialog (which must take `objectName`).
    void addDialog(const QString& objectName, std::function<QDialog*()> make);
    // The named dialog, made now if it was not yet; `made` tells whether this call made it
    // (a dialog made in answer to a request has missed that request).
    QDialog* dialog(const QString& objectName, bool* made = nullptr);
    template <class D> D* dialog(const QString& objectName, bool* made = nullptr) {
        return static_cast<D*>(dialog(objectName, made));
    }
    // Every dialog the window offers, in the order they were added, each made now if needed.
    QList<QDialog*> dialogs();

    // The parts of the pages that are not shown at start are built in the event-loop turn
    // after the first paint, or at once when one of those pages is selected or asked for:
    // each feature hands its part here, and the parts are built in the order they came.
    void buildLater(std::function<void()> build);
    // Builds the parts handed to `buildLater`, once; their controls then take the texts, the
    // hints and the way of Tab that the window's others have.
    void buildRemainingParts();
    bool remainingPartsBuilt() const { return partsBuilt; }
    // The left notebook's tab of the page named `pageName` (or of its placeholder, until the
    // page is built) is hidden while the option `optionKey` is set.
    void hideTabWithOption(const char* pageName, OptionKey optionKey);

    // ShellWindow
    void hideToTray() override;
    void restoreFromTray() override;
    void setTrayIconVisible(bool visible) override;
    bool requestClose() override;
    void selectWholeMessage() override;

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
    // Size, news panel, position and active page, from and to the settings.
    void applyWindowState();
    void storeWindowState();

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
