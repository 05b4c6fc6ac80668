#include "ScriptedPrompt.h"
#include "common/StatusLine.h"
#include "common/TextCodec.h"
#include "tvguide/DayFile.h"
#include "tvguide/TvStore.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <sys/resource.h>

namespace {

const QString channel = QStringLiteral("TVR 1");
const QDate today(2026, 12, 16);
// A short date form with the separators that day file names drop.
const QLocale british(QLocale::English, QLocale::UnitedKingdom);

const QStringList listingLines = {
    QStringLiteral("TVR 1 - miercuri"),         QStringLiteral(" "),
    QStringLiteral("06:00   Telejurnal"),       QStringLiteral("07:30   Stirile zilei #7"),
    QStringLiteral("09:00   Tara mea ă î ș ț"),
};

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The metadata of a day file, its columns in the order given.
QByteArray packet(const QByteArray& rows, const QByteArray& params = "<PARAMS/>",
                  bool reversedColumns = false) {
    QList<QByteArray> fields = {
        R"(<FIELD attrname="tv_entry" fieldtype="string" WIDTH="250"/>)",
        R"(<FIELD attrname="tv_schedule" fieldtype="boolean"/>)",
        R"(<FIELD attrname="tv_time" fieldtype="string" WIDTH="10"/>)",
        R"(<FIELD attrname="tv_launchprogram" fieldtype="string" WIDTH="250"/>)",
        R"(<FIELD attrname="tv_launchprogramparams" fieldtype="string" WIDTH="250"/>)",
        R"(<FIELD attrname="tv_notifymethod" fieldtype="boolean"/>)",
        R"(<FIELD attrname="tv_message" fieldtype="string" WIDTH="250"/>)",
        R"(<FIELD attrname="tv_corvex" fieldtype="boolean"/>)",
        R"(<FIELD attrname="tv_tag" fieldtype="i4"/>)",
        R"(<FIELD attrname="tv_count" fieldtype="i4"/>)",
        R"(<FIELD attrname="tv_details" fieldtype="string" WIDTH="250"/>)",
        R"(<FIELD attrname="tv_detailsname" fieldtype="string" WIDTH="250"/>)",
        R"(<FIELD attrname="tv_detailscount" fieldtype="string" WIDTH="250"/>)",
    };
    if (reversedColumns) std::reverse(fields.begin(), fields.end());
    return R"(<?xml version="1.0" standalone="yes"?>  <DATAPACKET Version="2.0"><METADATA><FIELDS>)" +
           fields.join() + "</FIELDS>" + params + "</METADATA><ROWDATA>" + rows +
           "</ROWDATA></DATAPACKET>";
}

} // namespace

class TvStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void downloadIsStoredAsRowsInReverse();
    void storedListingReadsBackAsShown();
    void readsTheOtherAcceptedForms_data();
    void readsTheOtherAcceptedForms();
    void unreadableFileIsToldOnceAndTreatedAsMissing_data();
    void unreadableFileIsToldOnceAndTreatedAsMissing();
    void failedSaveLeavesTheOldFile();
    void downloadAgainReplacesTheFileAndItsReminders();
    void detailsLinksComeFromStoredRows();
    void detailsNumber_data();
    void detailsNumber();
    void eachFileIsParsedOnceUntilItChanges();
    void dayListAndFileNames_data();
    void dayListAndFileNames();
    void dayFilesStayInsideTheirChannelFolder_data();
    void dayFilesStayInsideTheirChannelFolder();

    void builtInChannels();
    void channelListFiles_data();
    void channelListFiles();
    void channelListsWrittenAndReadBack();

private:
    QString pathOf(const QString& name) const { return home->filePath(name); }
    QString todayFile() const { return store->dayFilePath(channel, store->GetFileDate2()); }

    std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<StatusLine> status;
    ScriptedPrompt prompt;
    std::unique_ptr<TvStore> store;
};

void TvStoreTest::init() {
    home = std::make_unique<QTemporaryDir>();
    status = std::make_unique<StatusLine>();
    prompt = ScriptedPrompt();
    const QString folder = home->filePath(QStringLiteral("channels"));
    store = std::make_unique<TvStore>(
        TvStore::Services{*status, prompt, british, [folder] { return folder; }});
    store->channels().active = {channel, QStringLiteral("HBO")};
    store->channels().available.removeAll(channel);
    store->channels().available.removeAll(QStringLiteral("HBO"));
    store->selectChannel(0);
    store->days().RefreshZile(today, british);
}

void TvStoreTest::cleanup() {
    store.reset();
    status.reset();
    home.reset();
}

void TvStoreTest::downloadIsStoredAsRowsInReverse() {
    QVERIFY(store->ProgramIncarcat(listingLines));
    const QString path = pathOf(QStringLiteral("channels/TVR 1/Wednesday 16122026.xml"));
    QCOMPARE(store->tablePath(), path);

    DataPacket stored;
    QVERIFY(DataPacket::load(path, stored));
    QCOMPARE(stored.fields.size(), ListingTable::columnCount);
    QCOMPARE(stored.rows.size(), listingLines.size());
    const int last = int(listingLines.size()) - 1;
    for (int row = 0; row <= last; ++row) {
        QCOMPARE(stored.rows[row][ListingTable::Tag].toInt(), last - row);
        QCOMPARE(stored.rows[row][ListingTable::Count].toInt(), last);
        QCOMPARE(stored.rows[row][ListingTable::Entry].toString(), listingLines[last - row]);
        // No reminder until one is set.
        QVERIFY(stored.rows[row][ListingTable::Schedule].isNull());
        QVERIFY(stored.rows[row][ListingTable::Time].isNull());
    }
    const QByteArray xml = readAll(path);
    QVERIFY(xml.startsWith(R"(<?xml version="1.0" standalone="yes"?>)"));
    QVERIFY(xml.contains("Tara mea \xC4\x83 \xC3\xAE \xC8\x99 \xC8\x9B")); // UTF-8
}

void TvStoreTest::storedListingReadsBackAsShown() {
    QVERIFY(store->ProgramIncarcat(listingLines));
    store->table().rows[1][ListingTable::Schedule] = true; // the 07:30 show
    QVERIFY(store->SaveXML());

    TvStore reader(TvStore::Services{*status, prompt, british,
                                     [this] { return pathOf(QStringLiteral("channels")); }});
    reader.channels().active = {channel};
    reader.selectChannel(0);
    reader.days().RefreshZile(today, british);
    QStringList expected = listingLines;
    expected[3].prepend(QLatin1Char('@'));
    QCOMPARE(reader.LoadXML(), expected);
    QCOMPARE(reader.listing(channel, reader.GetFileDate())->lines, listingLines);
}

void TvStoreTest::readsTheOtherAcceptedForms_data() {
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("change log, rows in any order")
        << packet(R"(<ROW RowState="4" tv_entry="06:00   Stiri" tv_tag="1" tv_count="2"/>)"
                  R"(<ROW RowState="4" tv_entry="Antet" tv_tag="0" tv_count="2"/>)"
                  R"(<ROW RowState="4" tv_entry="07:00   Film" tv_tag="2" tv_count="2"/>)",
                  R"(<PARAMS CHANGE_LOG="1 0 4 2 0 4 3 0 4"/>)")
        << QStringList{QStringLiteral("Antet"), QStringLiteral("06:00   Stiri"),
                       QStringLiteral("07:00   Film")};
    QTest::newRow("booleans in any case, missing values null")
        << packet(R"(<ROW tv_entry="07:00   Film" tv_schedule="true" tv_tag="1" tv_count="1"/>)"
                  R"(<ROW tv_entry="06:00   Stiri" tv_schedule="False" tv_tag="0" tv_count="1"/>)")
        << QStringList{QStringLiteral("06:00   Stiri"), QStringLiteral("@07:00   Film")};
    QTest::newRow("columns in another order")
        << packet(R"(<ROW tv_count="1" tv_tag="1" tv_schedule="TRUE" tv_entry="B"/>)"
                  R"(<ROW tv_count="1" tv_tag="0" tv_entry="A"/>)",
                  "<PARAMS/>", true)
        << QStringList{QStringLiteral("A"), QStringLiteral("@B")};
    QTest::newRow("a changed row shown once, its later version")
        << packet(R"(<ROW RowState="4" tv_entry="A" tv_tag="1" tv_count="1"/>)"
                  R"(<ROW RowState="4" tv_entry="Antet" tv_tag="0" tv_count="1"/>)"
                  R"(<ROW RowState="8" tv_entry="A" tv_schedule="TRUE" tv_tag="1" tv_count="1"/>)",
                  R"(<PARAMS CHANGE_LOG="1 0 4 2 0 4 3 1 8"/>)")
        << QStringList{QStringLiteral("Antet"), QStringLiteral("@A")};
    QTest::newRow("positions past the count are not shown")
        << packet(R"(<ROW tv_entry="far" tv_tag="2147483647" tv_count="1"/>)"
                  R"(<ROW tv_entry="B" tv_tag="1" tv_count="1"/>)"
                  R"(<ROW tv_entry="A" tv_tag="0" tv_count="1"/>)")
        << QStringList{QStringLiteral("A"), QStringLiteral("B")};
    QTest::newRow("no rows") << packet("") << QStringList();
}

void TvStoreTest::readsTheOtherAcceptedForms() {
    QFETCH(QByteArray, xml);
    QFETCH(QStringList, shown);
    writeAll(todayFile(), xml);
    QCOMPARE(store->LoadXML(), shown);
    QVERIFY(status->currentText().isEmpty());
}

void TvStoreTest::unreadableFileIsToldOnceAndTreatedAsMissing_data() {
    QTest::addColumn<QByteArray>("content");
    const QByteArray whole = packet(R"(<ROW tv_entry="A" tv_tag="0" tv_count="0"/>)");
    QTest::newRow("cut short") << whole.left(whole.size() / 2);
    QTest::newRow("not XML") << QByteArray("\x89PNG\r\n\x1a\n binary");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("a column missing")
        << QByteArray(whole).replace(R"(<FIELD attrname="tv_tag" fieldtype="i4"/>)", "");
    QTest::newRow("a column of another type") << QByteArray(whole).replace(
        R"("tv_schedule" fieldtype="boolean")", R"("tv_schedule" fieldtype="string" WIDTH="5")");
}

void TvStoreTest::unreadableFileIsToldOnceAndTreatedAsMissing() {
    QFETCH(QByteArray, content);
    writeAll(todayFile(), content);
    QSignalSpy told(status.get(), &StatusLine::changed);

    QCOMPARE(store->LoadXML(), QStringList());
    QCOMPARE(told.size(), 1);
    QVERIFY2(status->currentText().contains(QStringLiteral("Wednesday 16122026.xml")),
             qPrintable(status->currentText()));
    QVERIFY(!store->listing(channel, store->GetFileDate2()));
    QCOMPARE(store->LoadXML(), QStringList());
    QCOMPARE(told.size(), 1);
    QVERIFY(prompt.everything().isEmpty());

    // Once a download replaces it, the day reads again.
    QVERIFY(store->ProgramIncarcat(listingLines));
    QCOMPARE(store->LoadXML(), listingLines);
}

void TvStoreTest::failedSaveLeavesTheOldFile() {
    QVERIFY(store->ProgramIncarcat(listingLines));
    const QByteArray before = readAll(todayFile());

    // A disk that fills up during the write: the file may not grow past a few hundred bytes.
    QStringList longListing;
    for (int show = 0; show < 200; ++show)
        longListing.append(
            QStringLiteral("%1:00   Show %2").arg(show % 24, 2, 10, QLatin1Char('0')).arg(show));
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    rlimit small = previous;
    small.rlim_cur = rlim_t(before.size());
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = store->ProgramIncarcat(longListing);
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    QVERIFY(!saved);
    QCOMPARE(prompt.errors.size(), 1);
    QCOMPARE(readAll(todayFile()), before);
    QCOMPARE(QDir(QFileInfo(todayFile()).absolutePath()).entryList(QDir::Files),
             QStringList{QStringLiteral("Wednesday 16122026.xml")});
    QCOMPARE(store->LoadXML(), listingLines);
}

void TvStoreTest::downloadAgainReplacesTheFileAndItsReminders() {
    QVERIFY(store->ProgramIncarcat(listingLines));
    store->table().rows[0][ListingTable::Schedule] = true;
    QVERIFY(store->SaveXML());
    QCOMPARE(store->LoadXML().last(), QLatin1Char('@') + listingLines.last());

    const QStringList shorter = listingLines.mid(0, 3);
    QVERIFY(store->ProgramIncarcat(shorter));
    QCOMPARE(store->LoadXML(), shorter);
}

void TvStoreTest::detailsLinksComeFromStoredRows() {
    writeAll(
        todayFile(),
        packet(R"(<ROW tv_entry="07:30   Film #7" tv_tag="1" tv_count="1" )"
               R"(tv_details="http://example.org/film" tv_detailsname="Film" tv_detailscount="7"/>)"
               R"(<ROW tv_entry="Antet" tv_tag="0" tv_count="1" tv_detailscount="100"/>)"));
    store->LoadXML();
    QCOMPARE(store->details().at(7).address, QStringLiteral("http://example.org/film"));
    QCOMPARE(store->details().at(7).name, QStringLiteral("Film"));

    // A new download of another channel carries the link its line names.
    store->selectChannel(1);
    QVERIFY(store->ProgramIncarcat({QStringLiteral("Antet"), QStringLiteral("08:00   Film #7"),
                                    QStringLiteral("09:00   Film #123")}));
    DataPacket stored;
    QVERIFY(DataPacket::load(store->selectedDayFilePath(), stored));
    QCOMPARE(stored.rows[1][ListingTable::DetailsCount].toString(), QStringLiteral("7"));
    QCOMPARE(stored.rows[1][ListingTable::Details].toString(),
             QStringLiteral("http://example.org/film"));
    QCOMPARE(stored.rows[1][ListingTable::DetailsName].toString(), QStringLiteral("Film"));
    QVERIFY(stored.rows[0][ListingTable::DetailsCount].isNull());
    QVERIFY(stored.rows[2][ListingTable::DetailsCount].isNull());
}

void TvStoreTest::detailsNumber_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("number");
    QTest::newRow("one digit") << QStringLiteral("20:00   Film #7") << 7;
    QTest::newRow("two digits") << QStringLiteral("20:00   Film#42") << 42;
    QTest::newRow("zero") << QStringLiteral("20:00   Film #0") << 0;
    QTest::newRow("three digits") << QStringLiteral("20:00   Film #123") << -1;
    QTest::newRow("a lone #") << QStringLiteral("20:00   Film #") << -1;
    QTest::newRow("# and a letter") << QStringLiteral("20:00   Film #a") << -1;
    QTest::newRow("digits without #") << QStringLiteral("20:00   Film 12") << -1;
    QTest::newRow("# inside") << QStringLiteral("20:00   #1 Film") << -1;
}

void TvStoreTest::detailsNumber() {
    QFETCH(QString, line);
    QFETCH(int, number);
    QCOMPARE(ListingTable::detailsNumber(line), number);
}

void TvStoreTest::eachFileIsParsedOnceUntilItChanges() {
    QVERIFY(store->ProgramIncarcat(listingLines));
    const int before = store->parsedFiles();
    const auto first = store->listing(channel, store->GetFileDate2());
    QVERIFY(first);
    QCOMPARE(store->parsedFiles(), before + 1);
    QCOMPARE(store->listing(channel, store->GetFileDate2()), first);
    store->LoadXML();
    QCOMPARE(store->parsedFiles(), before + 1);

    // Written again (by this store or anyone else), the file is read again.
    writeAll(todayFile(), packet(R"(<ROW tv_entry="new" tv_tag="0" tv_count="0"/>)"));
    QFile(todayFile())
        .setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
    QCOMPARE(store->listing(channel, store->GetFileDate2())->lines,
             QStringList{QStringLiteral("new")});
    QCOMPARE(store->parsedFiles(), before + 2);
    QVERIFY(store->ProgramIncarcat(listingLines));
    QCOMPARE(store->LoadXML(), listingLines);
}

void TvStoreTest::dayListAndFileNames_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("dayParameter");
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale american(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("two days back") << american << 0 << QStringLiteral("Monday 12/14/26")
                                   << QStringLiteral("Monday 121426") << QStringLiteral("-1");
    QTest::newRow("today") << american << 2 << QStringLiteral("Wednesday 12/16/26")
                           << QStringLiteral("Wednesday 121626") << QStringLiteral("1");
    QTest::newRow("last, into the next year")
        << american << 8 << QStringLiteral("Tuesday 12/22/26") << QStringLiteral("Tuesday 122226")
        << QStringLiteral("7");
    QTest::newRow("English day names in any locale")
        << german << 2 << QStringLiteral("Wednesday 16.12.26") << QStringLiteral("Wednesday 161226")
        << QStringLiteral("1");
}

void TvStoreTest::dayListAndFileNames() {
    QFETCH(QLocale, locale);
    QFETCH(int, position);
    QFETCH(QString, entry);
    QFETCH(QString, fileName);
    QFETCH(QString, dayParameter);
    DayList days;
    days.RefreshZile(today, locale);
    QCOMPARE(days.entries().size(), DayList::dayCount);
    QCOMPARE(days.selected(), DayList::todayPosition);
    days.select(position);
    QCOMPARE(days.entries()[position], entry);
    QCOMPARE(days.GetFileDate(), fileName);
    QCOMPARE(days.dayParameter(), dayParameter);
    QCOMPARE(days.GetFileDate2(), DayFile::name(today, locale));
    days.select(-1);
    QVERIFY(days.GetFileDate().isEmpty());
    QVERIFY(days.dayParameter().isEmpty());
}

void TvStoreTest::dayFilesStayInsideTheirChannelFolder_data() {
    QTest::addColumn<QString>("channelName");
    QTest::addColumn<QString>("dayFileName");
    QTest::newRow("parent folder") << QStringLiteral("..") << QStringLiteral("Monday 1");
    QTest::newRow("a path") << QStringLiteral("../../etc") << QStringLiteral("Monday 1");
    QTest::newRow("unknown channel") << QStringLiteral("Fox Kids") << QStringLiteral("Monday 1");
    QTest::newRow("case differs") << QStringLiteral("tvr 1") << QStringLiteral("Monday 1");
    QTest::newRow("no day") << channel << QString();
    QTest::newRow("a day with a slash") << channel << QStringLiteral("../x");
}

void TvStoreTest::dayFilesStayInsideTheirChannelFolder() {
    QFETCH(QString, channelName);
    QFETCH(QString, dayFileName);
    QVERIFY(store->dayFilePath(channelName, dayFileName).isEmpty());
    QVERIFY(!store->ProgramIncarcat(channelName, dayFileName, listingLines));
    QCOMPARE(QDir(home->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void TvStoreTest::builtInChannels() {
    const QStringList& names = ChannelLists::builtInNames();
    QCOMPARE(names.size(), ChannelLists::builtInCount);
    QVERIFY(!names.contains(QStringLiteral("Fox Kids")));
    QVERIFY(names.contains(QStringLiteral("Jetix")));
    QStringList sorted = names;
    sorted.sort(Qt::CaseInsensitive);
    QCOMPARE(names, sorted);
    QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), ChannelLists::builtInCount);
    QCOMPARE(ChannelLists::portalId(QStringLiteral("Jetix")), QStringLiteral("18"));
    QCOMPARE(ChannelLists::portalId(QStringLiteral("Fox Kids")), QStringLiteral("18"));
    QCOMPARE(ChannelLists::portalId(QStringLiteral("TVR 1")), QStringLiteral("1"));
    QCOMPARE(ChannelLists::portalId(QStringLiteral("tvr 1")), QString());
    for (const QString& name : names)
        QVERIFY2(!ChannelLists::portalId(name).isEmpty(), qPrintable(name));
}

void TvStoreTest::channelListFiles_data() {
    QTest::addColumn<QByteArray>("availableFile");
    QTest::addColumn<QByteArray>("activeFile");
    QTest::addColumn<bool>("kept");

    const QStringList all = ChannelLists::builtInNames();
    const auto lines = [](const QStringList& names, const char* end = "\r\n") {
        QByteArray bytes;
        for (const QString& name : names)
            bytes += name.toUtf8() + end;
        return bytes;
    };
    const QStringList active = {QStringLiteral("PRO TV"), QStringLiteral("HBO")};
    QStringList rest = all;
    for (const QString& name : active)
        rest.removeAll(name);
    QTest::newRow("split") << lines(rest) << lines(active) << true;
    QTest::newRow("LF line ends") << lines(rest, "\n") << lines(active, "\n") << true;
    QTest::newRow("all active") << QByteArray() << lines(all) << true;
    QTest::newRow("63 names") << lines(rest.mid(1)) << lines(active) << false;
    QTest::newRow("65 names") << lines(rest) << lines(active + QStringList{rest.first()}) << false;
    QTest::newRow("a name of no channel")
        << lines(rest.mid(1) + QStringList{QStringLiteral("../../etc")}) << lines(active) << false;
    QTest::newRow("a name twice, one missing")
        << lines(rest.mid(1)) << lines(active + QStringList{active.first()}) << false;
    QTest::newRow("only the active file")
        << QByteArray("-") << lines(active) << false; // "-" stands for no file
}

void TvStoreTest::channelListFiles() {
    QFETCH(QByteArray, availableFile);
    QFETCH(QByteArray, activeFile);
    QFETCH(bool, kept);
    const QDir folder(store->channelsFolder());
    if (availableFile != "-")
        writeAll(folder.filePath(QStringLiteral("channels1.rtg")), availableFile);
    writeAll(folder.filePath(QStringLiteral("channels2.rtg")), activeFile);
    ChannelLists& lists = store->channels();
    lists.reset();

    store->loadChannelLists();
    if (kept) {
        QCOMPARE(lists.available, TextCodec::fileLines(availableFile));
        QCOMPARE(lists.active, TextCodec::fileLines(activeFile));
        QVERIFY(status->currentText().isEmpty());
    } else {
        QCOMPARE(lists.available, ChannelLists::builtInNames());
        QCOMPARE(lists.active, QStringList());
        QCOMPARE(status->current(), ChannelLists::resetNotice());
    }
}

void TvStoreTest::channelListsWrittenAndReadBack() {
    ChannelLists& lists = store->channels();
    lists.active = {QStringLiteral("PRO TV"), QStringLiteral("Acasa"), QStringLiteral("HBO")};
    lists.available = ChannelLists::builtInNames();
    for (const QString& name : lists.active)
        lists.available.removeAll(name);
    QVERIFY(store->saveChannelLists());
    QCOMPARE(readAll(pathOf(QStringLiteral("channels/channels2.rtg"))),
             QByteArray("PRO TV\r\nAcasa\r\nHBO\r\n"));

    ChannelLists read;
    QVERIFY(read.load(store->channelsFolder()));
    QCOMPARE(read.active, lists.active);
    QCOMPARE(read.available, lists.available);
}

QTEST_GUILESS_MAIN(TvStoreTest)
#include "tst_tvstore.moc"
