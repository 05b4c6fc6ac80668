#pragma once

#include "common/widgets/ControlTextWidgets.h"

#include <QWidget>
#include <functional>

class QComboBox;
class QListWidget;
class QMenu;
class QAction;
class QPrinter;
class QPushButton;
class TvGuide;
class TvStore;

// The TV Guide tab: the day list `ComboBox2` and channel list `ComboBox1` with their arrows,
// the listing view `ListBox2` and its pop-up menu, and the tab's buttons. It shows the
// logic's state and hands every user action to it.
class TvGuidePage : public QWidget {
    Q_OBJECT
public:
    TvGuidePage(TvGuide& guide, TvStore& store, QWidget* parent = nullptr);

    // The page's fixed captions in the two languages.
    static std::span<const ControlText> languageTexts();
    // The language of the captions that tell a state.
    void setLanguage(Language language);
    QListWidget* listingView() const { return view; }
    QMenu* popupMenu() const { return popup; }
    // A button of the tab by its name ("Button19", "Button20", "Button42" are the downloads').
    QPushButton* button(const char* objectName) const;
    // Picks the printer for Print; false cancels. The print dialog unless set otherwise.
    void setPrinterChooser(std::function<bool(QPrinter&)> chooser);
    // Makes the controls that a download run locks available or not.
    void setBrowsingEnabled(bool enabled);

private:
    void buildControls();
    void showDays();
    void showChannels();
    void showSelection();
    void showView();
    // `PopupMenu3Popup`, then the menu at `position` of the view.
    void openPopup(const QPoint& position);
    void print();

    TvGuide& guide;
    TvStore& store;
    Language language = Language::English;
    QComboBox* days = nullptr;
    QComboBox* channels = nullptr;
    QListWidget* view = nullptr;
    QMenu* popup = nullptr;
    QAction* copyAction = nullptr;
    QAction* infoAction = nullptr;
    int infoNumber = -1;
    std::function<bool(QPrinter&)> choosePrinter;
};
