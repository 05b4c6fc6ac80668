// The TV Guide tab's logic over real day files in a temporary folder, at fake times.
#include "FakeClock.h"
#include "ScriptedPrompt.h"
#include "common/StatusLine.h"
#include "settings/Options.h"
#include "tvguide/ChannelSelection.h"
#include "tvguide/DayFile.h"
#include "tvguide/ListingViews.h"
#include "tvguide/TvGuide.h"
#include "tvguide/TvStore.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// The clock starts at 14:30 on this date, and day-list position 2 is this date.
const QDate today(2026, 12, 16);
// The British locale fixes both day-file names and day-list entries such as "Tuesday 29/12/2026".
const QLocale british(QLocale::English, QLocale::UnitedKingdom);
const QString heading = QStringLiteral("Programul zilei");
const QString oneSpace = QStringLiteral(" ");

// Builds a day listing as it is stored and shown: the heading, the one-space line, then the show
// lines.
QStringList listing(const QStringList& shows) {
    return QStringList{heading, oneSpace} + shows;
}

} // namespace

class TvGuideTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void nowOnTvOfOneChannel_data();
    void nowOnTvOfOneChannel();
    void nowOnTvWalksTheActiveChannelsForToday();
    void nowOnTvButtonGoesBack();
    void dayListAroundToday_data();
    void dayListAroundToday();
    void arrowsWrapAround();
    void searchOverSeveralChannels_data();
    void searchOverSeveralChannels();
    void searchButtonKeepsBackUntilPressed();
    void printCollectsEveryChannelOfTheDay();
    void printWithoutFilesCollectsNothing();
    void copyTakesTheSelectedLinesInViewOrder();
    void infoOpensOnlyWebAddresses_data();
    void infoOpensOnlyWebAddresses();
    void popupShowsInfoForLinesWithADetailsLink_data();
    void popupShowsInfoForLinesWithADetailsLink();
    void doubleClickOpensTheRemindersOfShowLines_data();
    void doubleClickOpensTheRemindersOfShowLines();
    void channelListFollowsTheActiveList();
    void channelMoves();
    void channelDragReorders();

private:
    void store(const QString& channel, const QStringList& lines, int dayPosition = 2);
    void setActive(const QStringList& channels);

    std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<StatusLine> status;
    std::unique_ptr<Options> options;
    std::unique_ptr<FakeClock> clock;
    ScriptedPrompt prompt;
    std::unique_ptr<TvStore> tvStore;
    std::unique_ptr<TvGuide> guide;
    // openedUrls and reminders record what the openUrl and openReminder hooks receive, in place of
    // a browser and a reminder dialog.
    QList<QUrl> openedUrls;
    QStringList reminders;
};

// Each test gets a new temporary folder, with the store's channel folder at "channels" inside it,
// a clock at 14:30 today and default options. The hooks are replaced so that opening only records.
// RefreshZile runs last so the day list exists before any test selects a day.
void TvGuideTest::init() {
    home = std::make_unique<QTemporaryDir>();
    status = std::make_unique<StatusLine>();
    options = std::make_unique<Options>();
    clock = std::make_unique<FakeClock>(QDateTime(today, QTime(14, 30)));
    prompt = ScriptedPrompt();
    const QString folder = home->filePath(QStringLiteral("channels"));
    tvStore = std::make_unique<TvStore>(
        TvStore::Services{*status, prompt, british, [folder] { return folder; }});
    guide = std::make_unique<TvGuide>(TvGuide::Services{*tvStore, *clock, *options});
    openedUrls.clear();
    reminders.clear();
    guide->hooks().openUrl = [this](const QUrl& url) {
        openedUrls.append(url);
        return true;
    };
    guide->hooks().openReminder = [this](const QString& line) { reminders.append(line); };
    guide->RefreshZile();
}

void TvGuideTest::cleanup() {
    // The guide is released before the store it was built on, and the temporary folder last of
    // all.
    guide.reset();
    tvStore.reset();
    home.reset();
}

// A day file written as a download writes it.
void TvGuideTest::store(const QString& channel, const QStringList& lines, int dayPosition) {
    // The file name is for today plus (dayPosition - 2) days, so the default of 2 writes today's
    // file and 3 writes tomorrow's. ProgramIncarcat must report success.
    QVERIFY(tvStore->ProgramIncarcat(
        channel, DayFile::name(today.addDays(dayPosition - 2), british), lines));
}

void TvGuideTest::setActive(const QStringList& channels) {
    // Starts from the built-in lists and removes each chosen name from available, so no name sits
    // in both lists. active takes the given order. FillCombobox1 then refills the channel list,
    // selects the last active channel and loads its listing.
    ChannelLists& lists = tvStore->channels();
    lists.reset();
    for (const QString& name : channels)
        lists.available.removeAll(name);
    lists.active = channels;
    guide->FillCombobox1();
}

// The expected output is the channel name, the line before the hit, the hit, the line after it,
// and then a one-space line. The hit is the first line whose leading hour is at least the given
// hour, comparing only the hour. For example, at hour 14, 13:50 is passed and 15:00 is the hit, so
// 13:50 and 16:00 surround it. No hit gives an empty list, without even the channel name.
void TvGuideTest::nowOnTvOfOneChannel_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("hour");
    QTest::addColumn<QStringList>("shown");
    const QString tvr = QStringLiteral("TVR 1");
    QTest::newRow("the shows around the hour")
        << listing({"13:50   Stiri", "15:00   Film", "16:00   Sport"}) << 14
        << QStringList{tvr, "13:50   Stiri", "15:00   Film", "16:00   Sport", oneSpace};
    QTest::newRow("a show started this hour is the hit")
        << listing({"14:05   Stiri", "15:00   Film"}) << 14
        << QStringList{tvr, "14:05   Stiri", "15:00   Film", oneSpace};
    // 00:30 and 01:00 have hours below 23, so none of the lines reaches hour 23.
    QTest::newRow("after midnight is no hit late in the evening")
        << listing({"22:40   Film", "00:30   Stiri", "01:00   Muzica"}) << 23 << QStringList();
    QTest::newRow("only the hour is compared")
        << listing({"22:40   Film", "23:15   Stiri", "00:30   Muzica"}) << 23
        << QStringList{tvr, "22:40   Film", "23:15   Stiri", "00:30   Muzica", oneSpace};
    QTest::newRow("the heading lines are never the line before")
        << listing({"06:00   Stiri", "07:00   Film"}) << 0
        << QStringList{tvr, "06:00   Stiri", "07:00   Film", oneSpace};
    // Neighbours that are a pause, an empty line or a heading line are left out, while the hit is
    // still shown.
    QTest::newRow("a pause or an empty line beside the hit is left out")
        << listing({"Pauza", "15:00   Film", ""}) << 15
        << QStringList{tvr, "15:00   Film", oneSpace};
    QTest::newRow("the last line has no line after it")
        << listing({"10:00   Stiri", "20:00   Film"}) << 20
        << QStringList{tvr, "10:00   Stiri", "20:00   Film", oneSpace};
    QTest::newRow("lines that do not start with a number are passed")
        << QStringList{"Stiri", "ab:cd", "x1:00   Film"} << 0 << QStringList();
}

void TvGuideTest::nowOnTvOfOneChannel() {
    QFETCH(QStringList, lines);
    QFETCH(int, hour);
    QFETCH(QStringList, shown);
    QCOMPARE(ListingViews::nowOnTv(QStringLiteral("TVR 1"), lines, hour), shown);
}

// Blocks follow the order of the active list. HBO has nothing at or after hour 14 and Acasa has
// only tomorrow's file, so neither appears. The reminder mark saved through the table does not
// alter the lines Now on TV shows.
void TvGuideTest::nowOnTvWalksTheActiveChannelsForToday() {
    store(QStringLiteral("PRO TV"), listing({"13:00   Stiri", "14:45   Film"}));
    store(QStringLiteral("HBO"), listing({"09:00   Film"}));         // no show after 14:00
    store(QStringLiteral("Acasa"), listing({"23:00   Seriale"}), 3); // only tomorrow
    store(QStringLiteral("TVR 1"), listing({"12:00   Stiri", "16:00   Teatru"}));
    tvStore->table().rows[0][ListingTable::Schedule] = true; // a reminder on 16:00
    QVERIFY(tvStore->SaveXML());
    setActive({QStringLiteral("TVR 1"), QStringLiteral("HBO"), QStringLiteral("Acasa"),
               QStringLiteral("PRO TV")});
    // Day position 4 is selected, but Now on TV still reads today's files.
    guide->ComboBox2Change(4); // the selected day does not matter: Now on TV is today's

    guide->Button4Click();
    QCOMPARE(guide->mode(), TvGuide::Mode::NowOnTv);
    QCOMPARE(guide->lines(), (QStringList{"TVR 1", "12:00   Stiri", "16:00   Teatru", oneSpace,
                                          "PRO TV", "13:00   Stiri", "14:45   Film", oneSpace}));
}

// Button4Click switches between Now on TV and the day listing, and the caption pair swaps between
// "Now on TV" and "Back". Stepping the day while in Now on TV returns to the day listing and
// restores the caption.
void TvGuideTest::nowOnTvButtonGoesBack() {
    store(QStringLiteral("PRO TV"), listing({"15:00   Film"}));
    setActive({QStringLiteral("PRO TV")});
    QCOMPARE(guide->nowButtonText().english, QStringLiteral("Now on TV"));
    guide->Button4Click();
    QCOMPARE(guide->nowButtonText(), (TextPair{"Back", "Inapoi"}));
    QCOMPARE(guide->lines(), (QStringList{"PRO TV", "15:00   Film", oneSpace}));

    guide->Button4Click();
    QCOMPARE(guide->mode(), TvGuide::Mode::DayListing);
    QCOMPARE(guide->lines(), listing({"15:00   Film"}));
    QCOMPARE(guide->nowButtonText(), (TextPair{"Now on TV", "Acum la TV"}));

    // A change of day also gives the button back its caption.
    guide->Button4Click();
    guide->UpDown3Click(true);
    QCOMPARE(guide->nowButtonText().english, QStringLiteral("Now on TV"));
    QCOMPARE(guide->mode(), TvGuide::Mode::DayListing);
}

// There are nine entries, from two days before today to six after, each a weekday and dd/MM/yyyy.
// They run across the year's end and the end of February.
void TvGuideTest::dayListAroundToday_data() {
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("the year's end")
        << QDateTime(QDate(2026, 12, 31), QTime(23, 59))
        << QStringList{"Tuesday 29/12/2026", "Wednesday 30/12/2026", "Thursday 31/12/2026",
                       "Friday 01/01/2027",  "Saturday 02/01/2027",  "Sunday 03/01/2027",
                       "Monday 04/01/2027",  "Tuesday 05/01/2027",   "Wednesday 06/01/2027"};
    // Exactly 00:00 already counts as the new day, so 1 March is at position 2.
    QTest::newRow("just after midnight")
        << QDateTime(QDate(2027, 3, 1), QTime(0, 0))
        << QStringList{"Saturday 27/02/2027", "Sunday 28/02/2027",    "Monday 01/03/2027",
                       "Tuesday 02/03/2027",  "Wednesday 03/03/2027", "Thursday 04/03/2027",
                       "Friday 05/03/2027",   "Saturday 06/03/2027",  "Sunday 07/03/2027"};
}

void TvGuideTest::dayListAroundToday() {
    QFETCH(QDateTime, now);
    QFETCH(QStringList, entries);
    clock->advanceTo(now);
    guide->RefreshZile();
    QCOMPARE(tvStore->days().entries(), entries);
    QCOMPARE(tvStore->days().selected(), 2);
    // GetFileDate2 is today's entry with the slashes removed, so "Thursday 31/12/2026" becomes
    // "Thursday 31122026".
    QCOMPARE(tvStore->GetFileDate2(), QString(entries[2]).remove(u'/'));
}

void TvGuideTest::arrowsWrapAround() {
    setActive({QStringLiteral("TVR 1"), QStringLiteral("HBO"), QStringLiteral("Acasa")});
    // setActive leaves the last channel selected, which is index 2 of three.
    QCOMPARE(tvStore->selectedChannel(), 2);
    guide->ComboBox2Change(8);
    // The day arrows wrap, 8 to 0 forward and 0 to 8 back. Button41Click returns to position 2.
    guide->UpDown3Click(true);
    QCOMPARE(tvStore->days().selected(), 0);
    guide->UpDown3Click(false);
    QCOMPARE(tvStore->days().selected(), 8);
    guide->Button41Click();
    QCOMPARE(tvStore->days().selected(), 2);

    guide->ComboBox1Change(0);
    // The channel arrows wrap too: false from index 0 goes to the last channel, Acasa, and true
    // from the last goes back to TVR 1.
    guide->UpDown4Click(false);
    QCOMPARE(tvStore->selectedChannelName(), QStringLiteral("Acasa"));
    guide->UpDown4Click(true);
    QCOMPARE(tvStore->selectedChannelName(), QStringLiteral("TVR 1"));

    // Each step loads the listing of the channel and day it lands on.
    store(QStringLiteral("HBO"), listing({"10:00   Film"}), 0);
    guide->UpDown4Click(true);
    guide->UpDown3Click(true); // day 3
    // HBO has no file for day 3, so the view empties instead of keeping the earlier lines.
    QCOMPARE(guide->lines(), QStringList());
    guide->ComboBox2Change(0);
    QCOMPARE(guide->lines(), listing({"10:00   Film"}));

    // A download run selects without loading.
    QSignalSpy shown(guide.get(), &TvGuide::viewChanged);
    // select(7, 2) sets day 7 and channel index 2, Acasa, and emits no viewChanged.
    guide->select(7, 2);
    QCOMPARE(tvStore->days().selected(), 7);
    QCOMPARE(tvStore->selectedChannelName(), QStringLiteral("Acasa"));
    QCOMPARE(shown.size(), 0);
}

// The search runs over the selected day, position 3, for each active channel in active order. It
// matches show lines without regard to case and leaves out the headings. PRO TV's file is for day
// 2, so it is skipped. A one-space line separates channel blocks, with none after the last.
void TvGuideTest::searchOverSeveralChannels_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("lower case finds upper case")
        << QStringLiteral("film")
        << QStringList{"TVR 1", "10:00   FILM",          oneSpace,
                       "HBO",   "20:00   Film artistic", "22:00   Alt film"};
    QTest::newRow("one channel only")
        << QStringLiteral("teatru") << QStringList{"TVR 1", "21:00   Teatru"};
    QTest::newRow("empty text finds nothing") << QString() << QStringList();
    QTest::newRow("no match") << QStringLiteral("desene") << QStringList();
}

void TvGuideTest::searchOverSeveralChannels() {
    QFETCH(QString, text);
    QFETCH(QStringList, shown);
    store(QStringLiteral("TVR 1"), listing({"10:00   FILM", "21:00   Teatru"}), 3);
    store(QStringLiteral("HBO"), listing({"20:00   Film artistic", "22:00   Alt film"}), 3);
    store(QStringLiteral("PRO TV"), listing({"20:00   Film"}), 2); // another day
    setActive({QStringLiteral("TVR 1"), QStringLiteral("PRO TV"), QStringLiteral("HBO")});
    guide->ComboBox2Change(3);
    // An empty optional from askSearchText means the user cancelled.
    guide->hooks().askSearchText = [text] { return std::optional<QString>(text); };

    guide->Button28Click();
    QCOMPARE(guide->mode(), TvGuide::Mode::SearchResults);
    QCOMPARE(guide->lines(), shown);
}

// Cancelling keeps the day listing and the "Search" caption. After a search, changing the day
// keeps "Back". Pressing again returns to the selected day's listing and restores "Search".
void TvGuideTest::searchButtonKeepsBackUntilPressed() {
    store(QStringLiteral("HBO"), listing({"20:00   Film"}));
    setActive({QStringLiteral("HBO")});
    guide->hooks().askSearchText = [] { return std::optional<QString>(); };
    guide->Button28Click();
    QCOMPARE(guide->searchButtonText().english, QStringLiteral("Search"));
    QCOMPARE(guide->mode(), TvGuide::Mode::DayListing);

    guide->hooks().askSearchText = [] { return std::optional<QString>(QStringLiteral("film")); };
    guide->Button28Click();
    QCOMPARE(guide->searchButtonText(), (TextPair{"Back", "Inapoi"}));
    guide->ComboBox2Change(1);
    QCOMPARE(guide->searchButtonText().english, QStringLiteral("Back"));
    guide->ComboBox2Change(2);
    guide->Button28Click();
    QCOMPARE(guide->searchButtonText().english, QStringLiteral("Search"));
    QCOMPARE(guide->mode(), TvGuide::Mode::DayListing);
    QCOMPARE(guide->lines(), listing({"20:00   Film"}));
}

// Print walks the active channels that have a file for the selected day, here TVR 1 and PRO TV but
// not HBO. For each it gives the name, the file's lines with reminder lines prefixed by '@', and
// two empty lines. Afterwards the channel chosen before, HBO, is selected again and its empty day
// listing is shown, leaving Now on TV.
void TvGuideTest::printCollectsEveryChannelOfTheDay() {
    store(QStringLiteral("TVR 1"), listing({"10:00   Stiri"}));
    tvStore->table().rows[0][ListingTable::Schedule] = true;
    QVERIFY(tvStore->SaveXML());
    store(QStringLiteral("PRO TV"), listing({"20:00   Film"}));
    setActive({QStringLiteral("TVR 1"), QStringLiteral("HBO"), QStringLiteral("PRO TV")});
    guide->ComboBox1Change(1);
    guide->Button4Click();

    QCOMPARE(guide->Button27Click(),
             (QStringList{"TVR 1", heading, oneSpace, "@10:00   Stiri", "", "", "PRO TV", heading,
                          oneSpace, "20:00   Film", "", ""}));
    // The channel selected before is selected and shown again.
    QCOMPARE(tvStore->selectedChannelName(), QStringLiteral("HBO"));
    QCOMPARE(guide->mode(), TvGuide::Mode::DayListing);
    QCOMPARE(guide->lines(), QStringList());
}

void TvGuideTest::printWithoutFilesCollectsNothing() {
    // The only file is for day 4 while day 2 is selected, so nothing is collected.
    store(QStringLiteral("TVR 1"), listing({"10:00   Stiri"}), 4);
    setActive({QStringLiteral("TVR 1"), QStringLiteral("HBO")});
    QCOMPARE(guide->Button27Click(), QStringList());
}

void TvGuideTest::copyTakesTheSelectedLinesInViewOrder() {
    store(QStringLiteral("HBO"), listing({"10:00   Stiri", "11:00   Film", "12:00   Sport"}));
    setActive({QStringLiteral("HBO")});
    // The row indices are put in view order whatever order they are given in. Rows 2 to 4 are the
    // three shows after the heading and the one-space line, joined with newlines. An empty
    // selection gives an empty string.
    QCOMPARE(guide->CopyCurrentSelection1Click({4, 2, 3}),
             QStringLiteral("10:00   Stiri\n11:00   Film\n12:00   Sport"));
    QCOMPARE(guide->CopyCurrentSelection1Click({}), QString());
}

// Info1Click(n) passes details link n to openUrl only for an http or https address with a host.
// Files, program paths, other schemes, empty text and link number 0 return false and leave the
// hook uncalled.
void TvGuideTest::infoOpensOnlyWebAddresses_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("opened");
    QTest::newRow("http") << QStringLiteral("http://tv.example.org/show?id=3") << 7 << true;
    QTest::newRow("https") << QStringLiteral("https://tv.example.org/show") << 7 << true;
    QTest::newRow("a local file") << QStringLiteral("file:///etc/passwd") << 7 << false;
    QTest::newRow("a program") << QStringLiteral("/usr/bin/xterm") << 7 << false;
    QTest::newRow("script") << QStringLiteral("javascript:alert(1)") << 7 << false;
    QTest::newRow("no host") << QStringLiteral("http://") << 7 << false;
    QTest::newRow("empty") << QString() << 7 << false;
    QTest::newRow("link 0 never opens") << QStringLiteral("http://tv.example.org/") << 0 << false;
}

void TvGuideTest::infoOpensOnlyWebAddresses() {
    QFETCH(QString, address);
    QFETCH(int, number);
    QFETCH(bool, opened);
    tvStore->details().set(number, {address, QStringLiteral("Details")});
    QCOMPARE(guide->Info1Click(number), opened);
    QCOMPARE(openedUrls.size(), opened ? 1 : 0);
    if (opened) QCOMPARE(openedUrls.first().toString(), address);
}

// The expected number is the digits after '#' in that row's line: "#7" gives 7 and "Film#42" gives
// 42 with no space before '#'. A '#' with no digits, the heading row and row -1 give -1. Row 2 is
// the first show line.
void TvGuideTest::popupShowsInfoForLinesWithADetailsLink_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("number");
    QTest::newRow("#7") << 2 << 7;
    QTest::newRow("#42") << 3 << 42;
    QTest::newRow("a single #") << 4 << -1;
    QTest::newRow("no link") << 0 << -1;
    QTest::newRow("no line") << -1 << -1;
}

void TvGuideTest::popupShowsInfoForLinesWithADetailsLink() {
    QFETCH(int, row);
    QFETCH(int, number);
    store(QStringLiteral("HBO"), listing({"10:00   Stiri #7", "11:00   Film#42", "12:00   #"}));
    setActive({QStringLiteral("HBO")});
    QCOMPARE(guide->PopupMenu3Popup(row), number);
}

// Only show lines reach openReminder: the heading, the one-space line and "12:", which is too
// short, do not. The line passed for row 3 is "11:00   Film", without any mark for its saved
// reminder.
void TvGuideTest::doubleClickOpensTheRemindersOfShowLines_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("reminder");
    QTest::newRow("a show") << 2 << QStringLiteral("10:00   Stiri");
    QTest::newRow("a show with a reminder") << 3 << QStringLiteral("11:00   Film");
    QTest::newRow("the heading") << 0 << QString();
    QTest::newRow("the one-space line") << 1 << QString();
    QTest::newRow("a time alone is too short") << 4 << QString();
}

void TvGuideTest::doubleClickOpensTheRemindersOfShowLines() {
    QFETCH(int, row);
    QFETCH(QString, reminder);
    store(QStringLiteral("HBO"), listing({"10:00   Stiri", "11:00   Film", "12:"}));
    tvStore->table().rows[1][ListingTable::Schedule] = true;
    QVERIFY(tvStore->SaveXML());
    setActive({QStringLiteral("HBO")});
    guide->ListBox2DblClick(row);
    QCOMPARE(reminders, reminder.isEmpty() ? QStringList() : QStringList{reminder});

    // Only the day listing opens reminders.
    reminders.clear();
    guide->Button4Click();
    // Every row of the Now on TV view is double-clicked, and none opens a reminder.
    for (int line = 0; line < guide->lines().size(); ++line)
        guide->ListBox2DblClick(line);
    QCOMPARE(reminders, QStringList());
}

// Each setActive refill emits channelsChanged once, selects the last active channel, here HBO, and
// loads its listing. applyStoredChannel ignores an index outside the list, such as 2 with two
// channels. An empty active list leaves no selection, -1, and an empty view.
void TvGuideTest::channelListFollowsTheActiveList() {
    store(QStringLiteral("HBO"), listing({"10:00   Film"}));
    QSignalSpy refilled(guide.get(), &TvGuide::channelsChanged);
    setActive({QStringLiteral("TVR 1"), QStringLiteral("HBO")});
    QCOMPARE(refilled.size(), 1);
    QCOMPARE(tvStore->selectedChannelName(), QStringLiteral("HBO"));
    QCOMPARE(guide->lines(), listing({"10:00   Film"}));

    guide->applyStoredChannel(0);
    QCOMPARE(tvStore->selectedChannel(), 0);
    guide->applyStoredChannel(2); // outside the list: left as it is
    QCOMPARE(tvStore->selectedChannel(), 0);

    setActive({});
    QCOMPARE(tvStore->selectedChannel(), -1);
    QCOMPARE(guide->lines(), QStringList());
}

void TvGuideTest::channelMoves() {
    ChannelLists& lists = tvStore->channels();
    int refills = 0;
    // The callback counts refills, which ChannelSelection requests after changing the lists.
    ChannelSelection selection(lists, [&refills] { ++refills; });

    // The indices refer to the available list. The chosen names are appended to active in
    // available-list order, so {5, 1, 0} moves index 0 first. An empty selection changes nothing
    // and requests no refill.
    selection.Button30Click({5, 1, 0}); // list order, whatever the order of selection
    QCOMPARE(lists.active, (QStringList{"Acasa", "Animal Planet", "AXN"}));
    QCOMPARE(refills, 1);
    selection.Button30Click({});
    QCOMPARE(refills, 1); // nothing selected, nothing done

    lists.active = {"Acasa", "AXN", "Animal Planet"}; // as a drag left it
    selection.Button30Click({int(lists.available.indexOf("TVR 1"))});
    // Moved names are added after the existing active order, which is not sorted again.
    QCOMPARE(lists.active, (QStringList{"Acasa", "Animal Planet", "AXN", "TVR 1"}));

    // Button31Click(1) returns active[1], Animal Planet, to available, which stays sorted without
    // regard to case.
    selection.Button31Click(1);
    QVERIFY(lists.available.contains("Animal Planet"));
    QCOMPARE(lists.available, [&] {
        QStringList sorted = lists.available;
        sorted.sort(Qt::CaseInsensitive);
        return sorted;
    }());

    // Button2Click makes active exactly the built-in order, dropping the earlier order, and
    // requests a refill even when nothing is left to move.
    selection.Button2Click();
    QCOMPARE(lists.available, QStringList());
    QCOMPARE(lists.active, ChannelLists::builtInNames());
    const int before = refills;
    selection.Button2Click(); // on an empty available list it still refills
    QCOMPARE(refills, before + 1);

    // Button3Click empties active and restores available to the built-in list, and the isComplete
    // check must then pass.
    selection.Button3Click();
    QCOMPARE(lists.active, QStringList());
    QCOMPARE(lists.available, ChannelLists::builtInNames());
    QVERIFY(lists.isComplete());
}

// dragActive(from, to) takes the item out at from and inserts it at to, shifting the rest. It
// returns false and leaves the list untouched when the indices are equal or either one is -1.
// Drags never request a refill.
void TvGuideTest::channelDragReorders() {
    ChannelLists& lists = tvStore->channels();
    int refills = 0;
    ChannelSelection selection(lists, [&refills] { ++refills; });
    lists.active = {"A", "B", "C", "D"};
    // "A" leaves index 0 and is inserted at 2, giving B C A D. Moving index 3 to 0 then gives D B
    // C A.
    QVERIFY(selection.dragActive(0, 2));
    QCOMPARE(lists.active, (QStringList{"B", "C", "A", "D"}));
    QVERIFY(selection.dragActive(3, 0));
    QCOMPARE(lists.active, (QStringList{"D", "B", "C", "A"}));
    QVERIFY(!selection.dragActive(1, 1));
    QVERIFY(!selection.dragActive(1, -1)); // released over empty space
    QVERIFY(!selection.dragActive(-1, 2)); // pressed on empty space
    QCOMPARE(lists.active, (QStringList{"D", "B", "C", "A"}));
    QCOMPARE(refills, 0);
}

QTEST_GUILESS_MAIN(TvGuideTest)
#include "tst_tvguide.moc"
