#pragma once

#include "common/TextPair.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

class Clock;
class Options;
class TvStore;

// The TV Guide tab's logic: the day list, the channel list, the listing view and its three
// modes (a day's listing, Now on TV, search results), the arrows, printing, copying, the
// details links and the double click that opens a show's reminder.
class TvGuide : public QObject {
    Q_OBJECT
public:
    enum class Mode { DayListing, NowOnTv, SearchResults };

    struct Services {
        TvStore& store;
        Clock& clock;
        Options& options;
    };
    // What the tab asks of the desktop and of other parts; each does nothing until set.
    struct Hooks {
        // The search dialog: the text to look for, nothing when the user cancelled.
        std::function<std::optional<QString>()> askSearchText = [] {
            return std::optional<QString>();
        };
        // Opens a web address in the default browser.
        std::function<bool(const QUrl&)> openUrl = [](const QUrl&) { return false; };
        // A double click on a show line of the day listing: the line without its mark.
        std::function<void(const QString& showLine)> openReminder = [](const QString&) {};
        // A text for the status line.
        std::function<void(const TextPair& text)> showStatus = [](const TextPair&) {};
    };

    explicit TvGuide(Services services, QObject* parent = nullptr);

    Hooks& hooks() { return tabHooks; }

    Mode mode() const { return viewMode; }
    const QStringList& lines() const { return view; }
    TextPair nowButtonText() const;
    TextPair searchButtonText() const;
    // What Now on TV and Search say when no active channel has a listing stored for their day
    // (its day list text), and when no channel is active.
    static TextPair nothingStoredNotice(const QString& day);
    static TextPair noActiveChannelNotice();

    // `RefreshZile`: the nine days around today, today selected.
    void RefreshZile();
    // `FillCombobox1`: the channel list from the active channels, the last one selected and
    // its listing loaded.
    void FillCombobox1();
    // The channel position stored at the last exit, applied when it is within the list.
    void applyStoredChannel(int position);

    void ComboBox1Change(int position);
    void ComboBox2Change(int position);
    // The day and channel arrows: the next or previous entry, wrapping around at both ends.
    void UpDown3Click(bool forward);
    void UpDown4Click(bool forward);
    // Today.
    void Button41Click();
    // Now on TV, or Back to the day listing.
    void Button4Click();
    // Search, or Back to the day listing.
    void Button28Click();
    // The search results of a text over the selected day of every channel.
    void TVSearch(const QString& text);
    // Print: the lines to print, the selected day of every channel.
    QStringList Button27Click();
    // Copy to Clipboard: the given lines of the view, in view order, one per line.
    QString CopyCurrentSelection1Click(QList<int> rows) const;
    // The details link of the line the pop-up menu opens on; -1 hides Info.
    int PopupMenu3Popup(int currentRow) const;
    // Info: opens the details link's address, only an http or https one.
    bool Info1Click(int number);
    void ListBox2DblClick(int row);

    // `LoadXML`: the day listing of the selected channel and day.
    void LoadXML();
    // The view back to the day listing's mode, the Now on TV button to its caption (every
    // download step does this).
    void leaveNowOnTv();
    // A listing shown as it came (a download in progress).
    void showLines(const QStringList& lines);
    // Selects a day and a channel (positions, -1 for none) without loading a listing, as a
    // download run steps through them.
    void select(int dayPosition, int channelPosition);

Q_SIGNALS:
    void viewChanged();
    void daysChanged();
    void channelsChanged();
    // The selected day or channel, or a button's caption, changed.
    void selectionChanged();

private:
    void setView(Mode mode, const QStringList& lines);
    // Tells the user when the walk over the active channels for a day found no stored listing.
    void tellWhenNothingStored(int dayPosition, bool anyStored);
    void loadOnChange();

    Services services;
    Hooks tabHooks;
    Mode viewMode = Mode::DayListing;
    QStringList view;
    bool nowShowsBack = false;
    bool searchShowsBack = false;
};
