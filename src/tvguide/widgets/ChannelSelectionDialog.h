#pragma once

#include "common/TextPair.h"

#include <QDialog>

class ChannelLists;
class ChannelSelection;
class QListWidget;

// `TForm13`, the channel selection dialog: the available channels, the active ones in the
// user's order, the four move buttons, double clicks and drag reordering of the active list.
// Closing it (Close or Escape) refills the tab's channel list.
class ChannelSelectionDialog : public QDialog {
    Q_OBJECT
public:
    ChannelSelectionDialog(ChannelLists& lists, ChannelSelection& selection,
                           std::function<void()> FillCombobox1, std::function<Language()> language,
                           QWidget* parent = nullptr);

    // Shows the dialog in front of the window.
    void present();
    QListWidget* availableList() const { return available; }
    QListWidget* activeList() const { return active; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // `FormShow`: the texts of the language and the lists as they are now.
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void showLists();
    static void fitToTheNames(QListWidget* list);
    void applyTexts(Language language);

    ChannelLists& lists;
    ChannelSelection& selection;
    std::function<void()> refill;
    std::function<Language()> language;
    QListWidget* available = nullptr;
    QListWidget* active = nullptr;
    // The name pressed in the active list, while a press lasts.
    int pressedRow = -1;
};
