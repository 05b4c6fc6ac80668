#pragma once

#include "settings/OptionKey.h"

#include <QMainWindow>
#include <QString>
#include <functional>

class LanguageSwitch;
class MessagesPage;
class QDialog;
class QTabWidget;
class SettingsPage;
class SystemTray;

// The main window as each feature's widgets see it: a window with the places where a feature
// puts its pages, its dialogs, its texts and the parts it builds after the first paint. The
// program's window implements it; a feature's widgets attach through it and never through the
// window's own class.
class PageHost : public QMainWindow {
public:
    using QMainWindow::QMainWindow;
    virtual QTabWidget* leftNotebook() const = 0;
    virtual QTabWidget* rightNotebook() const = 0;
    // The About tab's own notebook: the pages of the features that live there.
    virtual QTabWidget* aboutNotebook() const = 0;
    virtual MessagesPage* messagesPage() const = 0;
    virtual SettingsPage* settingsPage() const = 0;
    virtual SystemTray* tray() const = 0;
    // Where each feature registers its captions and hints in the two languages.
    virtual LanguageSwitch& languages() const = 0;

    // The window's dialogs are made when they are first asked for, not with the window: each
    // feature says here how to make its dialog (which must take `objectName`).
    virtual void addDialog(const QString& objectName, std::function<QDialog*()> make) = 0;
    // The named dialog, made now if it was not yet; `made` tells whether this call made it
    // (a dialog made in answer to a request has missed that request).
    virtual QDialog* dialog(const QString& objectName, bool* made = nullptr) = 0;
    template <class D> D* dialog(const QString& objectName, bool* made = nullptr) {
        return static_cast<D*>(dialog(objectName, made));
    }

    // The parts of the pages that are not shown at start are built in the event-loop turn
    // after the first paint, or at once when one of those pages is selected or asked for:
    // each feature hands its part here, and the parts are built in the order they came.
    virtual void buildLater(std::function<void()> build) = 0;
    // Builds the parts handed to `buildLater`, once.
    virtual void buildRemainingParts() = 0;
    // The left notebook's tab of the page named `pageName` (or of its placeholder, until the
    // page is built) is hidden while the option `optionKey` is set.
    virtual void hideTabWithOption(const char* pageName, OptionKey optionKey) = 0;

    // The width of the window with the news panel folded, and its height, as its pages need.
    virtual int foldedWidth() const = 0;
    virtual int fittedHeight() const = 0;
};
