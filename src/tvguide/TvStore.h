#pragma once

#include "common/DataPacket.h"
#include "tvguide/ChannelLists.h"
#include "tvguide/DayList.h"
#include "tvguide/ListingTable.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QObject>
#include <QSet>
#include <functional>
#include <memory>

class StatusLine;
class UserPrompt;

// What the TV guide keeps on disk and the selection it works on: the day files of every
// channel and day, the open day table (the one the listing view shows), the details links,
// the channel lists, the day list and the selected channel.
//
// Day files are read through a cache keyed by path, modification time and size, so a view
// that walks every channel parses each file once and a repeated view parses none. A day file
// that does not read is reported once in the status line and treated as missing.
class TvStore : public QObject {
    Q_OBJECT
public:
    struct Services {
        StatusLine& status;
        UserPrompt& prompt;
        QLocale locale = QLocale::system();
        // The folder of the day files and channel lists; empty for "channels" in the program
        // folder.
        std::function<QString()> channelsFolder = {};
    };

    explicit TvStore(Services services, QObject* parent = nullptr);
    ~TvStore() override;

    ChannelLists& channels() { return lists; }
    const ChannelLists& channels() const { return lists; }
    DayList& days() { return dayList; }
    const DayList& days() const { return dayList; }
    DetailsLinks& details() { return links; }
    const QLocale& locale() const { return services.locale; }
    QString channelsFolder() const;

    // The channel selected in the tab's channel list: a position in the active list, -1 for
    // none.
    int selectedChannel() const { return selectedChannelPosition; }
    void selectChannel(int position);
    QString selectedChannelName() const { return lists.active.value(selectedChannelPosition); }

    QString GetFileDate() const { return dayList.GetFileDate(); }
    QString GetFileDate2() const { return dayList.GetFileDate2(); }
    // The day file of a channel and day file name; empty when there can be none.
    QString dayFilePath(const QString& channel, const QString& dayFileName) const;
    QString selectedDayFilePath() const;

    // `ProgramIncarcat`: a downloaded listing's lines made into the day table of the selected
    // channel and day (it becomes the open table) and saved, replacing any earlier file.
    // False, after telling the user, when it could not be saved.
    bool ProgramIncarcat(const QStringList& lines);
    bool ProgramIncarcat(const QString& channel, const QString& dayFileName,
                         const QStringList& lines);
    // `SaveXML`: the open table written to its day file.
    bool SaveXML();
    // `LoadXML`: the selected channel's day file for the selected day made the open table;
    // its lines as the listing view shows them (empty when there is no file). The details
    // links take the file's links.
    QStringList LoadXML();
    QStringList LoadXML(const QString& channel, const QString& dayFileName);

    // The table of a day file as it is now: the open table when it is that file's, else the
    // stored file. False when there is no such file or it does not read.
    bool dayTable(const QString& path, DataPacket& table);
    // Writes a changed table to its day file; the open table takes it when it is that file's.
    // False, after telling the user, when it could not be saved.
    bool saveDayTable(const QString& path, const DataPacket& table);

    // The open day table and the file it belongs to (empty when none is open).
    DataPacket& table() { return openTable; }
    const DataPacket& table() const { return openTable; }
    QString tablePath() const { return openPath; }

    // A stored listing for the views; null when the file is missing or does not read.
    std::shared_ptr<const DayListing> listing(const QString& channel, const QString& dayFileName);
    std::shared_ptr<const DayListing> listingAt(const QString& path);
    // How many day files have been parsed so far (each read of a changed or new file).
    int parsedFiles() const { return parseCount; }

    // At the first show: the channel lists from their files; a reset is told in the status
    // line.
    void loadChannelLists();
    // At exit: the channel lists to their files. False, after telling the user, when the
    // system refused the write.
    bool saveChannelLists();

Q_SIGNALS:
    // A day file was written (a download or a reminder's change).
    void dayFileSaved(const QString& path);

private:
    struct CacheEntry {
        QDateTime modified;
        qint64 size = -1;
        std::shared_ptr<const DayListing> listing; // null: the file did not read
    };
    bool writeTable(const QString& path, const DataPacket& table);
    void reportUnreadable(const QString& path, const QString& why);

    Services services;
    ChannelLists lists;
    DayList dayList;
    DetailsLinks links;
    int selectedChannelPosition = -1;
    DataPacket openTable;
    QString openPath;
    QHash<QString, CacheEntry> cache;
    int parseCount = 0;
};
