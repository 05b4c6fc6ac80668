/*
 * Checks the helpers that map a channel name to the portal's channel identifier and a day-list
 * position to a day parameter, build the request address from both, and turn downloaded page text
 * into listing lines. Each data-driven pair feeds rows from its `_data` slot through QFETCH. One
 * test sweeps the whole built-in channel table so that every name resolves. Expected values are
 * literal strings, so any change to the lookup table or the line formatting shows up as a
 * mismatch.
 */
#include "tvguide/ChannelLists.h"
#include "tvguide/ListingPortal.h"

#include <QTest>

using namespace ListingPortal;

class ListingPortalTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void channelIdentifiers_data();
    void channelIdentifiers();
    void everyBuiltInNameHasItsOwnIdentifierButOnePair();
    void dayParameter_data();
    void dayParameter();
    void requestAddress();
    void listingLines_data();
    void listingLines();
};

// The rows cover the first and last table entries and both names that share a page. They also
// cover lookups that must fail: a different case, a trailing space, an unknown name and an empty
// name each give an empty identifier.
void ListingPortalTest::channelIdentifiers_data() {
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("id");
    QTest::newRow("first") << "Acasa"
                           << "4";
    QTest::newRow("TVR 1") << "TVR 1"
                           << "1";
    QTest::newRow("Jetix") << "Jetix"
                           << "18";
    QTest::newRow("Fox Kids shares Jetix's page") << "Fox Kids"
                                                  << "18";
    QTest::newRow("Reality TV") << "Reality TV"
                                << "50";
    QTest::newRow("Zone Reality shares it") << "Zone Reality"
                                            << "50";
    QTest::newRow("last of the table") << "Fashion TV"
                                       << "78";
    QTest::newRow("names are exact") << "hbo"
                                     << "";
    QTest::newRow("no trimming") << "HBO "
                                 << "";
    QTest::newRow("unknown") << "Local TV"
                             << "";
    QTest::newRow("empty") << ""
                           << "";
}

void ListingPortalTest::channelIdentifiers() {
    QFETCH(QString, channel);
    QFETCH(QString, id);
    QCOMPARE(GetCanal(channel), id);
}

// There are 64 built-in names but only 63 distinct identifiers, so exactly one identifier is
// shared: "50", by Reality TV and Zone Reality. Fox Kids also resolves to "18" but is not a
// built-in name, so the "18" bucket holds Jetix alone. QVERIFY2 prints the name that failed to
// resolve.
void ListingPortalTest::everyBuiltInNameHasItsOwnIdentifierButOnePair() {
    const QStringList names = ChannelLists::builtInNames();
    QCOMPARE(names.size(), 64);
    QHash<QString, QStringList> byId;
    for (const QString& name : names) {
        QVERIFY2(!GetCanal(name).isEmpty(), qPrintable(name));
        // Names are appended in the order builtInNames returns them, which is why the "50" bucket
        // is compared as Reality TV before Zone Reality.
        byId[GetCanal(name)] << name;
    }
    QCOMPARE(byId.size(), 63);
    QCOMPARE(byId.value(QStringLiteral("50")), (QStringList{"Reality TV", "Zone Reality"}));
    QCOMPARE(byId.value(QStringLiteral("18")), QStringList{"Jetix"});
}

// The parameter is the position minus one: 0 gives "-1", 2 (today) gives "1" and 8 gives "7".
// Position -1, meaning no selection, gives an empty parameter rather than "-2".
void ListingPortalTest::dayParameter_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("parameter");
    QTest::newRow("two days back") << 0 << "-1";
    QTest::newRow("yesterday") << 1 << "0";
    QTest::newRow("today") << 2 << "1";
    QTest::newRow("last") << 8 << "7";
    QTest::newRow("none selected") << -1 << "";
}

void ListingPortalTest::dayParameter() {
    QFETCH(int, position);
    QFETCH(QString, parameter);
    QCOMPARE(GetCanalZi(position), parameter);
}

// The address is the base plus /pls/tv/tv.prog, with i_days from the day parameter, a fixed
// i_ch_nr=1 and i_ch from the channel identifier. For example, "PRO TV" at position 2 gives
// i_days=1 and i_ch=7. With an unknown channel and no day, both keys stay in the query with empty
// values. Jetix and Fox Kids yield equal addresses because they share an identifier.
void ListingPortalTest::requestAddress() {
    const QUrl base(QStringLiteral("http://127.0.0.1:8080"));
    QCOMPARE(GetWeb(base, QStringLiteral("PRO TV"), 2).toString(),
             QStringLiteral("http://127.0.0.1:8080/pls/tv/tv.prog?i_days=1&i_ch_nr=1&i_ch=7"));
    QCOMPARE(GetWeb(base, QStringLiteral("Somewhere"), -1).toString(),
             QStringLiteral("http://127.0.0.1:8080/pls/tv/tv.prog?i_days=&i_ch_nr=1&i_ch="));
    QCOMPARE(GetWeb(QUrl(QStringLiteral("http://tv.example")), QStringLiteral("Jetix"), 0),
             GetWeb(QUrl(QStringLiteral("http://tv.example")), QStringLiteral("Fox Kids"), 0));
}

// The first line is always kept as it is, and a one-space line follows it whenever the text is not
// empty. After that, only lines with a colon at index 2 and more than five characters are kept,
// each with three spaces inserted after the fifth character. hasShows is true once at least one
// such line is kept.
void ListingPortalTest::listingLines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("hasShows");
    // "06:00Stirile" gains three spaces to become "06:00   Stirile", while "20:30 Film" keeps its
    // own space after the inserted three, giving four.
    QTest::newRow("heading, space line, shows")
        << "PRO TV - Luni\nProgramul zilei\n06:00Stirile\n20:30 Film"
        << QStringList{"PRO TV - Luni", " ", "06:00   Stirile", "20:30    Film"} << true;
    // "20:30" alone is only five characters and is dropped, "Note: colon fifth" has its colon at
    // index 4 and is dropped, and "ab:cdef" passes despite having no digits.
    QTest::newRow("a time alone is no show")
        << "Heading\n20:30\n21:00x" << QStringList{"Heading", " ", "21:00   x"} << true;
    QTest::newRow("any line with a colon third counts")
        << "Heading\nab:cdef\nNote: colon fifth" << QStringList{"Heading", " ", "ab:cd   ef"}
        << true;
    QTest::newRow("time and title in cells")
        << "Heading\n20:30\tFilm" << QStringList{"Heading", " ", "20:30   \tFilm"} << true;
    QTest::newRow("the first line is kept even when it is a show")
        << "06:00 News\n07:00 More" << QStringList{"06:00 News", " ", "07:00    More"} << true;
    QTest::newRow("no shows") << "Heading\nNothing today" << QStringList{"Heading", " "} << false;
    QTest::newRow("empty text") << "" << QStringList{} << false;
}

void ListingPortalTest::listingLines() {
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QFETCH(bool, hasShows);
    const Listing listing = listingFrom(text);
    QCOMPARE(listing.lines, lines);
    QCOMPARE(listing.hasShows, hasShows);
}

QTEST_GUILESS_MAIN(ListingPortalTest)
#include "tst_listingportal.moc"
