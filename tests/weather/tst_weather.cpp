// The weather forecast's logic: the town list, the request Go sends, the page read by its
// markers and end rules, the box's lines in both languages, failed and overtaken requests,
// and the town and day kept across runs.
#include "CoreFixture.h"
#include "EventWait.h"
#include "LocalHttpServer.h"
#include "RecordingHttpProxy.h"
#include "settings/IniDocument.h"
#include "settings/SettingsStore.h"
#include "weather/ForecastReading.h"
#include "weather/TownList.h"
#include "weather/WeatherFeature.h"
#include "weather/WeatherForecaster.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

namespace {

// Exercises the weather forecaster through a fresh CoreFixture per test. It covers the fixed town
// and day lists, the ForecastReading helpers that cut values out of page text, the request built
// from the chosen town and day, and the 34 box lines filled from a fixture page in English or
// Romanian. Most tests serve that page from a LocalHttpServer at pagePath, point the "weathersite"
// option at it and call go(), which clicks Button46 and waits for the status line to leave its
// retrieving text. Expected lines come from labelled() applied to a label table and boxValues().
// HoldingServer lets one test answer two requests in reverse order, and the last tests check what
// the settings file keeps between runs.
const QString pagePath = QStringLiteral("/world-forecast-detail.asp");

// Reads the captured forecast page from the test data folder. A file that cannot be opened gives
// an empty page, so the tests then fail on their comparisons instead of stopping.
QByteArray fixturePage() {
    QFile file(QStringLiteral(CORVEX_TEST_DATA "/weather/forecast.html"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One label per box line, 34 in all, in the box's order. An empty entry marks a line that shows
// only its value or nothing, and the last line is a fixed credit with no value.
const QStringList englishLabels = {
    "",
    "",
    "Day: ",
    "High Temperature: ",
    "Real Feel: ",
    "Winds: ",
    "Wind Gusts: ",
    "Maximum UV: ",
    "Thunderstorm Probability: ",
    "Amount of Precipitation: ",
    "Amount of Rain: ",
    "Amount of Snow: ",
    "Hours of Precipitation: ",
    "Hours of Rain: ",
    "",
    "Night: ",
    "Low Temperature: ",
    "Real Feel: ",
    "Winds: ",
    "Wind Gusts: ",
    "Maximum UV: ",
    "Thunderstorm Probability: ",
    "Amount of Precipitation: ",
    "Amount of Rain: ",
    "Amount of Snow: ",
    "Hours of Precipitation: ",
    "Hours of Rain: ",
    "",
    "Sunrise: ",
    "Sunset: ",
    "Moonrise: ",
    "Moonset: ",
    "",
    "Brought to you by AccuWeather.com and Corvex",
};

// Holds the same 34 positions as englishLabels with the Romanian texts, so one value list serves
// both languages.
const QStringList romanianLabels = {
    "",
    "",
    "Zi: ",
    "Temperatura Maxima: ",
    "Maxima Simtita: ",
    "Vant: ",
    "Viteza Vantului: ",
    "UV Maxim: ",
    "Descarcari Electrice: ",
    "Cantitati de Precipitatii: ",
    "Cantitati de Ploaie: ",
    "Cantitati de Zapada: ",
    "Ore de Precipitatii: ",
    "Ore de Ploaie: ",
    "",
    "Noapte: ",
    "Temperatura Minima: ",
    "Minima Simtita: ",
    "Vant: ",
    "Viteza Vantului: ",
    "UV Maxim: ",
    "Descarcari Electrice: ",
    "Cantitati de Precipitatii: ",
    "Cantitati de Ploaie: ",
    "Cantitati de Zapada: ",
    "Ore de Precipitatii: ",
    "Ore de Ploaie: ",
    "",
    "Soarele Rasare la: ",
    "Soarele Apune la: ",
    "Luna Rasare la: ",
    "Luna Apune la: ",
    "",
    "Informatii oferite de AccuWeather.com si Corvex",
};

// The values of the fixture page, in the order of the box's lines.
const QString title = QStringLiteral("Sighetu Marmatiei Forecast");
const QString dayDescription = QStringLiteral("Mostly sunny and warm");
const QString nightDescription = QStringLiteral("Clear and cool");
// The ten day values that follow the high temperature, matching labels 4 to 13, from Real Feel to
// Hours of Rain. nightValues fill labels 17 to 26 the same way.
const QStringList dayValues = {"26",     "NW at 13 km/h", "22 km/h", "6 (High)", "20%",
                               "2.4 mm", "2.1 mm",        "0.3 cm",  "1.5 hrs",  "1 hrs"};
const QStringList nightValues = {"7",      "SE at 6 km/h", "15 km/h", "0 (Low)", "5%",
                                 "0.2 mm", "0.1 mm",       "0.0 cm",  "0.5 hrs", "0 hrs"};
// Sunrise, sunset, moonrise and moonset, for labels 28 to 31.
const QStringList skyValues = {"7:42 AM", "5:01 PM", "11:15 PM", "12:30 PM"};

// Used where a half of the page yields no values, as in the no Night row.
QStringList emptyValues(int count) {
    return QStringList(count, QString());
}

// The 34 values behind the labels, empty where the line has no value.
QStringList boxValues(const QString& high, const QStringList& day, const QString& low,
                      const QStringList& night, const QStringList& sky) {
    // The layout is: 0 title, 1 blank, 2 day description, 3 high, 4-13 day values, 14 blank, 15
    // night description, 16 low, 17-26 night values, 27 blank, 28-31 sky, 32 and 33 blank. With
    // ten values per half and four sky times that makes 4 + 10 + 3 + 10 + 1 + 4 + 2 = 34.
    return QStringList{title, "", dayDescription, high} + day +
           QStringList{"", nightDescription, low} + night + QStringList{""} + sky +
           QStringList{"", ""};
}

// Joins each label with the value at the same index. values.value() gives an empty string past the
// end, so a shorter value list leaves bare labels, and the result always has as many lines as
// there are labels.
QStringList labelled(const QStringList& labels, const QStringList& values) {
    QStringList lines;
    for (int index = 0; index < labels.size(); ++index)
        lines.append(labels[index] + values.value(index));
    return lines;
}

// A server that holds every request until the test answers it, so that answers can come in
// any order.
class HoldingServer : public QObject {
public:
    HoldingServer() {
        // Each connection gets its own buffer, shared by pointer so that it outlives the loop and
        // lasts as long as the socket's lambda.
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                auto buffer = std::make_shared<QByteArray>();
                connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
                    *buffer += socket->readAll();
                    HttpRequest request;
                    // Bytes are gathered until the whole request parses. The request is then
                    // recorded with its socket and left unanswered until answer() is called.
                    if (request.parse(*buffer)) held.append({request, socket});
                });
            }
        });
    }
    // Port 0 lets the system pick a free port, and base() reads it back.
    bool start() { return server.listen(QHostAddress::LocalHost, 0); }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()); }
    // Sends a complete 200 reply, with Content-Length and Connection: close, on the socket held at
    // index.
    void answer(int index, const QByteArray& body) {
        QTcpSocket* socket = held[index].second;
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
                      "Connection: close\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\n\r\n" + body);
        socket->flush();
    }

    QTcpServer server;
    // QPointer makes a socket that was deleted after its connection went away read as null, which
    // the overtaken-request test checks before answering.
    QList<QPair<HttpRequest, QPointer<QTcpSocket>>> held;
};

} // namespace

class WeatherTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void townListIsTheProgramsOwn();
    void dayEntriesInBothLanguages();
    void valueEnds_data();
    void valueEnds();
    void rawTexts_data();
    void rawTexts();
    void dayAndNightHalves_data();
    void dayAndNightHalves();

    void goAsksForTownAndDay_data();
    void goAsksForTownAndDay();
    void pagesFillTheBox_data();
    void pagesFillTheBox();
    void randomBytesGiveEmptyValues();
    void boxTakesTheLanguageOfArrival();
    void goClearsTheBox();
    void failedRequestsSayWhy_data();
    void failedRequestsSayWhy();
    void goAgainDropsTheEarlierRequest();
    void pagesBeyondTheLimitsAreRefused_data();
    void pagesBeyondTheLimitsAreRefused();
    void fetchGoesThroughTheProxy();

    void townAndDayKeptAcrossRuns();
    void storedIndexOutsideItsListIsTheFirst_data();
    void storedIndexOutsideItsListIsTheFirst();
    void siteSettingsHaveDefaults();

private:
    WeatherForecaster& forecaster() { return fixture->core->weather->forecaster(); }
    void useSite(const QString& base) { fixture->options().setValue("weathersite", base); }
    // Presses Go and waits until the status line tells how it ended.
    void go();

    std::unique_ptr<CoreFixture> fixture;
};

void WeatherTest::init() {
    fixture = std::make_unique<CoreFixture>();
    // Five seconds is enough for local servers; failedRequestsSayWhy lowers it to 300 ms for its
    // silent-server row.
    forecaster().setRequestTimeout(5000);
}

void WeatherTest::cleanup() {
    fixture.reset();
}

void WeatherTest::go() {
    // The click sets the bilingual retrieving text at once. The wait then ends on any other
    // English text, success or failure, for up to 15 seconds.
    forecaster().Button46Click();
    QCOMPARE(fixture->core->status.current(),
             (TextPair{"Retrieving weather forecast...", "Downloadez starea vremii..."}));
    QTRY_VERIFY_WITH_TIMEOUT(fixture->core->status.current().english !=
                                 QLatin1String("Retrieving weather forecast..."),
                             15000);
}

void WeatherTest::townListIsTheProgramsOwn() {
    const QStringList towns = TownList::names();
    // Later tests rely on this order: 57 and 58 are both Bucharest, 91 and 166 are the multi-word
    // names, and 198 is the last.
    QCOMPARE(TownList::count(), 199);
    QCOMPARE(towns.size(), 199);
    QCOMPARE(towns.first(), QStringLiteral("Bucuresti"));
    QCOMPARE(towns.last(), QStringLiteral("Zerind"));
    QCOMPARE(towns.mid(27, 3), (QStringList{"Baia Noua", "Baia", "Baile Herculane"}));
    QCOMPARE(towns.mid(56, 4), (QStringList{"Brezoi", "Bucharest", "Bucharest", "Bucova"}));
    QCOMPARE(towns.indexOf("Doctor Petru Groza"), 91);
    QCOMPARE(towns.indexOf("Sighetu Marmatiei"), 166);
    // Only the capital's English name stands twice.
    QCOMPARE(QSet<QString>(towns.begin(), towns.end()).size(), 198);
    // Indexes outside 0 to 198 give an empty name.
    QVERIFY(TownList::name(-1).isEmpty());
    QVERIFY(TownList::name(199).isEmpty());
}

void WeatherTest::dayEntriesInBothLanguages() {
    // Six entries per language, one for each day from today to today + 5. The day index is sent in
    // the request as this index plus one.
    QCOMPARE(WeatherForecaster::dayEntries(Language::English),
             (QStringList{"Today", "Tomorow", "Today + 2", "Today + 3", "Today + 4", "Today + 5"}));
    QCOMPARE(WeatherForecaster::dayEntries(Language::Romanian),
             (QStringList{"Azi", "Maine", "Azi + 2", "Azi + 3", "Azi + 4", "Azi + 5"}));
}

void WeatherTest::valueEnds_data() {
    QTest::addColumn<QString>("part");
    QTest::addColumn<int>("distance");
    QTest::addColumn<ValueEnd>("end");
    QTest::addColumn<QString>("value");
    using enum ValueEnd;
    // CR LF plus fifteen spaces makes 17 characters, so a distance of 17 puts the start on the
    // value's first character.
    const QString gap = QStringLiteral("\r\n") + QString(15, u' ');
    // In the Ampersand rows the value runs up to the next '&'. The search starts one character
    // after the start, so a '&' right at the start is kept, and a missing '&' gives an empty
    // value.
    QTest::newRow("A: up to the '&'") << "M:" + gap + "24&deg;C" << 17 << Ampersand << "24";
    QTest::newRow("A: '&' as second character gives one") << "M:x&y&" << 0 << Ampersand << "x";
    QTest::newRow("A: '&' as first character is kept") << "M:&ab&c" << 0 << Ampersand << "&ab";
    QTest::newRow("A: no '&' after the start") << "M:24 deg" << 0 << Ampersand << "";
    QTest::newRow("A: first marker counts") << "M:1&M:2&" << 0 << Ampersand << "1";
    // A missing marker or a start beyond the text gives an empty value.
    QTest::newRow("missing marker") << "N:24&" << 0 << Ampersand << "";
    QTest::newRow("start past the end") << "M:24&" << 17 << Ampersand << "";
    // The TwoSpaces and ThreeSpaces rows expect a value that ends two characters before the run,
    // which drops a line break just before it. For example, a run at index 3 of "abc  " leaves 3 -
    // 2 = 1 character, "a", and a run at index 1 or 2 leaves nothing.
    QTest::newRow("B: line break dropped")
        << "M:" + gap + "NW at 13 km/h\r\n  x" << 17 << TwoSpaces << "NW at 13 km/h";
    QTest::newRow("B: two spaces as second character") << "M:a  bc" << 0 << TwoSpaces << "";
    QTest::newRow("B: two spaces as third character") << "M:ab  c" << 0 << TwoSpaces << "";
    QTest::newRow("B: two spaces as fourth character") << "M:abc  " << 0 << TwoSpaces << "a";
    // As with '&', the run is looked for from the second character on, so "  abc" keeps its
    // leading spaces and ends at the later run.
    QTest::newRow("B: a run at the first character is not seen")
        << "M:  abc\r\n  " << 0 << TwoSpaces << "  abc";
    QTest::newRow("B: no two spaces") << "M:a b c\r\n" << 0 << TwoSpaces << "";
    QTest::newRow("C: line break dropped")
        << "M:" + gap + "22 km/h\r\n   </td>" << 17 << ThreeSpaces << "22 km/h";
    QTest::newRow("C: three spaces as second character") << "M:a   bc" << 0 << ThreeSpaces << "";
    QTest::newRow("C: three spaces as third character") << "M:ab   c" << 0 << ThreeSpaces << "";
    QTest::newRow("C: three spaces as fourth character") << "M:abc   " << 0 << ThreeSpaces << "a";
    // Only a run of three spaces ends a ThreeSpaces value, so two spaces inside it are kept.
    QTest::newRow("C: two spaces do not end it") << "M:a  b\r\n   " << 0 << ThreeSpaces << "a  b";
    QTest::newRow("C: no three spaces") << "M:a  b\r\n  " << 0 << ThreeSpaces << "";
}

void WeatherTest::valueEnds() {
    QFETCH(QString, part);
    QFETCH(int, distance);
    QFETCH(ValueEnd, end);
    QFETCH(QString, value);
    QCOMPARE(ForecastReading::valueAfter(part, QStringLiteral("M:"), distance, end), value);
}

void WeatherTest::rawTexts_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("text");
    // rawTextAfter returns the text between the marker and the next '<'. That search starts one
    // character past the marker, so a tag right after the marker ends up in the text.
    QTest::newRow("up to the next tag") << "<title>S - Arad</title><b>"
                                        << "Arad";
    QTest::newRow("a tag right after the marker is passed over") << "<title>S - </title>\r\n<meta>"
                                                                 << "</title>\r\n";
    QTest::newRow("no tag after it") << "<title>S - Arad"
                                     << "";
    QTest::newRow("no marker") << "<title>T - Arad</title>"
                               << "";
    QTest::newRow("first marker counts") << "<title>S - A<title>S - B<"
                                         << "A";
}

void WeatherTest::rawTexts() {
    QFETCH(QString, page);
    QFETCH(QString, text);
    QCOMPARE(ForecastReading::rawTextAfter(page, QStringLiteral("<title>S - ")), text);
}

void WeatherTest::dayAndNightHalves_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("night");
    // The rows expect a day half that ends one character past the first "Night" and a night half
    // that starts six characters past the first "Night " with its space. When the word is missing,
    // its search gives -1, so the day half is empty and the night half starts at -1 + 6 = 5.
    QTest::newRow("cut at the first Night") << "Day a Night b Night c"
                                            << "Day a N"
                                            << "b Night c";
    QTest::newRow("Night without a space") << "Day a Night\r\nb"
                                           << "Day a N"
                                           << " Night\r\nb";
    // In "a Nightly b Night c" the day cut falls inside Nightly, at 2 + 1 = 3. The night half
    // needs the space, so it starts after "Night " at 12 + 6 = 18.
    QTest::newRow("a longer word before Night ") << "a Nightly b Night c"
                                                 << "a N"
                                                 << "c";
    QTest::newRow("no Night") << "Day a Evening b"
                              << ""
                              << " Evening b";
    QTest::newRow("shorter than five") << "Day"
                                       << ""
                                       << "";
}

void WeatherTest::dayAndNightHalves() {
    QFETCH(QString, text);
    QFETCH(QString, day);
    QFETCH(QString, night);
    const ForecastReading::Parts parts = ForecastReading::splitDayAndNight(text);
    QCOMPARE(parts.day, day);
    QCOMPARE(parts.night, night);
}

void WeatherTest::goAsksForTownAndDay_data() {
    QTest::addColumn<int>("town");
    QTest::addColumn<int>("day");
    QTest::addColumn<QByteArray>("townAndDay");
    // The town goes in upper case with spaces as %20, and the day index plus one goes in as fday.
    // Index 0, Bucuresti, asks for BUCHAREST, as both Bucharest entries do.
    QTest::newRow("first town, today") << 0 << 0 << QByteArray("BUCHAREST;&fday=1");
    QTest::newRow("first Bucharest") << 57 << 1 << QByteArray("BUCHAREST;&fday=2");
    QTest::newRow("second Bucharest") << 58 << 2 << QByteArray("BUCHAREST;&fday=3");
    QTest::newRow("two words") << 166 << 3 << QByteArray("SIGHETU%20MARMATIEI;&fday=4");
    QTest::newRow("three words, today + 5")
        << 91 << 5 << QByteArray("DOCTOR%20PETRU%20GROZA;&fday=6");
    QTest::newRow("last town") << 198 << 4 << QByteArray("ZERIND;&fday=5");
}

void WeatherTest::goAsksForTownAndDay() {
    QFETCH(int, town);
    QFETCH(int, day);
    QFETCH(QByteArray, townAndDay);
    LocalHttpServer server;
    QVERIFY(server.start());
    server.route(pagePath, [](const HttpRequest&) { return HttpResponse::html(fixturePage()); });
    // A bare host and port is an http address.
    useSite(server.baseUrl().authority());
    // Choosing a town or a day stores its index in the options at once, under "town" and "daysw".
    forecaster().selectTown(town);
    forecaster().selectDay(day);
    QCOMPARE(fixture->options().number("town"), town);
    QCOMPARE(fixture->options().number("daysw"), day);
    go();
    // Exactly one GET per Go, with the fixed query placed around the town and day.
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(server.requests()[0].method, QByteArray("GET"));
    QCOMPARE(server.requests()[0].target,
             "/world-forecast-detail.asp?partner=accuweather&myadc=0&traveler=0&zipcode=EUR;RO;-;" +
                 townAndDay + "&metric=1");
}

void WeatherTest::pagesFillTheBox_data() {
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("lines");
    const QByteArray page = fixturePage();
    // The fixture has LF line ends only, so the CR LF and CR rows below can be made by replacing
    // them.
    QVERIFY(page.contains("\n") && !page.contains("\r"));
    const QStringList full = boxValues("24", dayValues, "9", nightValues, skyValues);
    // The language column is the "radiogroup1" value: 0 is English and 1 is Romanian.
    QTest::newRow("full page") << page << 0 << labelled(englishLabels, full);
    QTest::newRow("full page, Romanian") << page << 1 << labelled(romanianLabels, full);
    QByteArray crlf = page;
    QTest::newRow("CR LF line ends")
        << crlf.replace("\n", "\r\n") << 0 << labelled(englishLabels, full);
    QByteArray cr = page;
    QTest::newRow("CR line ends") << cr.replace("\n", "\r") << 1 << labelled(romanianLabels, full);
    // Without "Night" the day half is empty; the night half is the whole text less five
    // characters, so its values are the first ones the page gives: the day's.
    QByteArray noNight = page;
    noNight.replace("Night forecast", "Evening forecast");
    QTest::newRow("no Night") << noNight << 0
                              << labelled(englishLabels, boxValues("", emptyValues(10), "9",
                                                                   dayValues, skyValues));
    QByteArray nightAlone = page;
    // With "Night forecast" cut to "Night", the day cut still finds the word. The night half,
    // however, finds no "Night " and starts five characters in, so its values are again the day's.
    nightAlone.replace("Night forecast", "Night");
    QTest::newRow("Night without a space")
        << nightAlone << 0
        << labelled(englishLabels, boxValues("24", dayValues, "9", dayValues, skyValues));
    // The low temperature falls back on the day half when the night half lacks it.
    QByteArray lowInTheDay = page;
    lowInTheDay.replace("High Temperature:", "Low Temperature:");
    // High becomes Low in the day half and the night's own low label is renamed. As a result the
    // high line is empty and the low line shows the day's 24.
    lowInTheDay.replace("Low Temperature:</td>\n<td class=\"value\">               9",
                        "Lowest:</td>\n<td class=\"value\">               9");
    QTest::newRow("low temperature in the day half")
        << lowInTheDay << 0
        << labelled(englishLabels, boxValues("", dayValues, "24", nightValues, skyValues));
    QByteArray otherTitle = page;
    otherTitle.replace("AccuWeather.com - ", "Weather.ro - ");
    QStringList untitled = labelled(englishLabels, full);
    untitled[0] = QString();
    QTest::newRow("title of another site") << otherTitle << 0 << untitled;
}

void WeatherTest::pagesFillTheBox() {
    QFETCH(QByteArray, page);
    QFETCH(int, language);
    QFETCH(QStringList, lines);
    LocalHttpServer server;
    QVERIFY(server.start());
    server.route(pagePath, [&page](const HttpRequest&) { return HttpResponse::html(page); });
    useSite(server.baseUrl().toString());
    fixture->options().setValue("radiogroup1", language);
    // A single linesAppended signal means the whole box arrives in one append.
    QSignalSpy appended(&forecaster(), &WeatherForecaster::linesAppended);
    go();
    QCOMPARE(fixture->core->status.current(), (TextPair{"Done...", "Am terminat..."}));
    QCOMPARE(forecaster().boxLines(), lines);
    QCOMPARE(appended.size(), 1);
}

void WeatherTest::randomBytesGiveEmptyValues() {
    // Just under the largest page taken.
    QByteArray noise(3 * 1024 * 1024, Qt::Uninitialized);
    QRandomGenerator random(20240613);
    // fillRange takes a count of 32-bit words, hence size / 4. The fixed seed makes every run send
    // the same bytes.
    random.fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    LocalHttpServer server;
    QVERIFY(server.start());
    server.route(pagePath, [&noise](const HttpRequest&) {
        return HttpResponse{200, "application/octet-stream", {}, noise};
    });
    useSite(server.baseUrl().toString());
    go();
    QCOMPARE(fixture->core->status.current().english, QStringLiteral("Done..."));
    // The expected lines are the bare English labels: every value is empty, yet the fetch still
    // ends in Done.
    QCOMPARE(forecaster().boxLines(), englishLabels);
}

void WeatherTest::boxTakesTheLanguageOfArrival() {
    LocalHttpServer server;
    QVERIFY(server.start());
    server.route(pagePath, [](const HttpRequest&) { return HttpResponse::html(fixturePage()); });
    useSite(server.baseUrl().toString());
    forecaster().Button46Click();
    // The language is switched while the request is still out, and the lines arrive in Romanian.
    // So the language is read when the page arrives, not at the click.
    fixture->options().setValue("radiogroup1", 1);
    QTRY_COMPARE(forecaster().boxLines().size(), 34);
    QCOMPARE(forecaster().boxLines(),
             labelled(romanianLabels, boxValues("24", dayValues, "9", nightValues, skyValues)));
    // A later switch leaves the shown lines as they are.
    fixture->options().setValue("radiogroup1", 0);
    QCOMPARE(forecaster().boxLines()[2], QStringLiteral("Zi: Mostly sunny and warm"));
}

void WeatherTest::goClearsTheBox() {
    LocalHttpServer server;
    QVERIFY(server.start());
    server.route(pagePath, [](const HttpRequest&) { return HttpResponse::html(fixturePage()); });
    useSite(server.baseUrl().toString());
    // boxCleared fires on each click, once in go() and once below.
    QSignalSpy cleared(&forecaster(), &WeatherForecaster::boxCleared);
    go();
    QCOMPARE(forecaster().boxLines().size(), 34);
    // The second click empties the box before its request is answered; the new page then fills it
    // again.
    forecaster().Button46Click();
    QVERIFY(forecaster().boxLines().isEmpty());
    QCOMPARE(cleared.size(), 2);
    QTRY_COMPARE(forecaster().boxLines().size(), 34);
    QCOMPARE(server.requests().size(), 2);
}

void WeatherTest::failedRequestsSayWhy_data() {
    QTest::addColumn<QString>("site");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("proxyPort");
    QTest::addColumn<QString>("reason");
    // An empty site means the local server, and status 0 makes that server never answer. "closed"
    // and the proxy port take their own paths below. The reason is a part of the message and is
    // looked for in both languages.
    QTest::newRow("404") << "" << 404 << ""
                         << "Not Found";
    // The 0.3 seconds follows from the 300 ms timeout set in the test.
    QTest::newRow("never answers") << "" << 0 << ""
                                   << "no answer within 0.3 seconds";
    QTest::newRow("refused") << "closed" << 200 << ""
                             << "Connection refused";
    QTest::newRow("proxy port no number") << "" << 200 << "80a"
                                          << "\"80a\" is not a number";
    QTest::newRow("no site") << "ftp://example.org" << 200 << ""
                             << "is not valid";
}

void WeatherTest::failedRequestsSayWhy() {
    QFETCH(QString, site);
    QFETCH(int, status);
    QFETCH(QString, proxyPort);
    QFETCH(QString, reason);
    LocalHttpServer server;
    QVERIFY(server.start());
    server.route(pagePath, [status](const HttpRequest&) {
        if (status == 0) return HttpResponse::silence();
        return HttpResponse{status, "text/html", {}, fixturePage()};
    });
    if (site == QLatin1String("closed")) {
        // This listener only supplies a free port. It is destroyed at the end of this block, so a
        // connection to that port is refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        useSite(QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort()));
    } else {
        useSite(site.isEmpty() ? server.baseUrl().toString() : site);
    }
    if (!proxyPort.isEmpty()) {
        fixture->options().setValue("proxyserver", QStringLiteral("127.0.0.1"));
        fixture->options().setValue("proxyport", proxyPort);
    }
    forecaster().setRequestTimeout(300);
    QSignalSpy appended(&forecaster(), &WeatherForecaster::linesAppended);
    go();
    const TextPair shown = fixture->core->status.current();
    QVERIFY2(shown.english.startsWith("The weather forecast could not be fetched: ") &&
                 shown.english.contains(reason),
             qPrintable(shown.english));
    QVERIFY2(shown.romanian.startsWith("Prognoza meteo nu a putut fi descarcata: ") &&
                 shown.romanian.contains(reason),
             qPrintable(shown.romanian));
    QVERIFY(forecaster().boxLines().isEmpty());
    QCOMPARE(appended.size(), 0);
    // Besides the message, a failure leaves the box empty, appends nothing and leaves no request
    // pending.
    QVERIFY(!forecaster().requestPending());
}

void WeatherTest::pagesBeyondTheLimitsAreRefused_data() {
    QTest::addColumn<int>("padding");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<int>("dripBytes"); // a piece every 100 ms
    QTest::addColumn<QString>("reason");
    // The test sets the limit to 128 * 1024 = 131072 bytes, so 256 KiB of padding exceeds it.
    QTest::newRow("larger than the limit")
        << 256 * 1024 << QByteArray("text/html") << 0 << "the answer is larger than 131072 bytes";
    // Dripping 64 bytes every 100 ms lets only about 320 bytes through before the 500 ms deadline.
    QTest::newRow("drips past the deadline")
        << 0 << QByteArray("text/html") << 64 << "no complete answer within 0.5 seconds";
    QTest::newRow("unknown charset")
        << 0 << QByteArray("text/html; charset=x-martian") << 0
        << "the page is written in the charset \"x-martian\", which no converter here knows";
}

void WeatherTest::pagesBeyondTheLimitsAreRefused() {
    QFETCH(int, padding);
    QFETCH(QByteArray, contentType);
    QFETCH(int, dripBytes);
    QFETCH(QString, reason);
    LocalHttpServer server;
    QVERIFY(server.start());
    server.route(pagePath, [=](const HttpRequest&) {
        HttpResponse answer{200, contentType, {}, fixturePage() + QByteArray(padding, ' ')};
        answer.dripBytes = dripBytes;
        answer.dripIntervalMilliseconds = 100;
        return answer;
    });
    useSite(server.baseUrl().toString());
    // Sets the size limit in bytes and the deadline in milliseconds that the rows' reasons quote.
    forecaster().setFetchLimits(128 * 1024, 500);
    QSignalSpy appended(&forecaster(), &WeatherForecaster::linesAppended);
    go();
    // Here the whole status text is compared in both languages, not just the reason.
    QCOMPARE(fixture->core->status.current().english,
             "The weather forecast could not be fetched: " + reason);
    QCOMPARE(fixture->core->status.current().romanian,
             "Prognoza meteo nu a putut fi descarcata: " + reason);
    QVERIFY(forecaster().boxLines().isEmpty());
    QCOMPARE(appended.size(), 0);
    QVERIFY(!forecaster().requestPending());
}

void WeatherTest::goAgainDropsTheEarlierRequest() {
    HoldingServer server;
    QVERIFY(server.start());
    useSite(server.base());
    forecaster().selectTown(14); // Arad
    // Arad is asked for and held unanswered; the second click, for Sighetu Marmatiei, overtakes
    // it.
    forecaster().Button46Click();
    QTRY_COMPARE(server.held.size(), 1);
    forecaster().selectTown(166);
    forecaster().Button46Click();
    QTRY_COMPARE(server.held.size(), 2);
    QVERIFY(server.held[0].first.target.contains("ARAD"));
    QVERIFY(server.held[1].first.target.contains("SIGHETU%20MARMATIEI"));
    // The page asked for last comes first; the earlier one, were it still awaited, after it.
    QByteArray arad = fixturePage();
    arad.replace("Sighetu Marmatiei Forecast", "Arad Forecast");
    server.answer(1, fixturePage());
    QTRY_COMPARE(forecaster().boxLines().size(), 34);
    // The earlier socket may already be gone, so it is answered only if it still exists.
    if (server.held[0].second) server.answer(0, arad);
    QVERIFY(runEventsUntil(
        [&] {
            // The wait ends when extra lines appear or when the earlier socket is deleted or
            // disconnected. After that the box must still hold only the later page, which shows
            // the earlier answer was dropped.
            return forecaster().boxLines().size() > 34 || !server.held[0].second ||
                   server.held[0].second->state() == QAbstractSocket::UnconnectedState;
        },
        10000));
    QCOMPARE(forecaster().boxLines().size(), 34);
    QCOMPARE(forecaster().boxLines()[0], QStringLiteral("Sighetu Marmatiei Forecast"));
    QCOMPARE(fixture->core->status.current().english, QStringLiteral("Done..."));
}

void WeatherTest::fetchGoesThroughTheProxy() {
    LocalHttpServer server;
    QVERIFY(server.start());
    server.route(pagePath, [](const HttpRequest&) { return HttpResponse::html(fixturePage()); });
    RecordingHttpProxy proxy;
    QVERIFY(proxy.start());
    useSite(server.baseUrl().toString());
    Options& options = fixture->options();
    options.setValue("proxyserver", QStringLiteral("127.0.0.1"));
    options.setValue("proxyport", QString::number(proxy.port()));
    // With basic authentication on, the user name and password travel in a Basic
    // Proxy-Authorization header.
    options.setValue("proxyusername", QStringLiteral("ion"));
    options.setValue("proxypassword", QStringLiteral("parola"));
    options.setValue("basicauth", true);
    go();
    QCOMPARE(proxy.requests().size(), 1);
    // The proxy receives the full encoded request URL as its target, not just the path.
    QCOMPARE(proxy.requests()[0].target, forecaster().requestUrl().toEncoded());
    QCOMPARE(proxy.requests()[0].proxyAuthorization,
             "Basic " + QByteArray("ion:parola").toBase64());
    QCOMPARE(forecaster().boxLines().value(0), QStringLiteral("Sighetu Marmatiei Forecast"));
}

void WeatherTest::townAndDayKeptAcrossRuns() {
    // FormCreate and FormClose bracket a run. Closing writes the chosen town and day to the
    // settings file's Options section.
    fixture->core->shell->FormCreate();
    forecaster().selectTown(166);
    forecaster().selectDay(5);
    QVERIFY(fixture->core->shell->FormClose());
    const IniDocument written = IniDocument::load(SettingsStore::path());
    // A default of -1 makes a missing key fail the comparison instead of matching 0.
    QCOMPARE(written.readInt(QStringLiteral("Options"), QStringLiteral("town"), -1), 166);
    QCOMPARE(written.readInt(QStringLiteral("Options"), QStringLiteral("daysw"), -1), 5);
    // The next run, in the same program folder.
    fixture->core.reset();
    fixture->core = std::make_unique<CorvexCore>(fixture->prompt, fixture->clock, QStringList{});
    // The new core starts at index 0; only FormCreate applies the stored town.
    QCOMPARE(forecaster().townIndex(), 0);
    fixture->core->shell->FormCreate();
    QCOMPARE(forecaster().townIndex(), 166);
    QCOMPARE(forecaster().dayIndex(), 5);
    // Day 5 is sent as fday=6.
    QVERIFY(forecaster().requestUrl().toEncoded().endsWith("SIGHETU%20MARMATIEI;&fday=6&metric=1"));
}

void WeatherTest::storedIndexOutsideItsListIsTheFirst_data() {
    QTest::addColumn<QString>("town");
    QTest::addColumn<QString>("day");
    QTest::addColumn<int>("townIndex");
    QTest::addColumn<int>("dayIndex");
    // 198 and 5 are the last valid indexes. One past them, negatives and non-numbers all fall back
    // to 0.
    QTest::newRow("last entries") << "198"
                                  << "5" << 198 << 5;
    QTest::newRow("one past the end") << "199"
                                      << "6" << 0 << 0;
    QTest::newRow("negative") << "-1"
                              << "-3" << 0 << 0;
    QTest::newRow("no number") << "Arad"
                               << "x" << 0 << 0;
}

void WeatherTest::storedIndexOutsideItsListIsTheFirst() {
    QFETCH(QString, town);
    QFETCH(QString, day);
    QFETCH(int, townIndex);
    QFETCH(int, dayIndex);
    fixture->presetOptions({{"town", town}, {"daysw", day}});
    fixture->core->readSettings();
    QCOMPARE(forecaster().townIndex(), townIndex);
    QCOMPARE(forecaster().dayIndex(), dayIndex);
    // The settings read them as the page shows them, so that the exit writes back what is
    // shown: the settings table counts as many towns and days as the lists have.
    QCOMPARE(fixture->options().number("town"), townIndex);
    QCOMPARE(fixture->options().number("daysw"), dayIndex);
    // Section 4 of the query split at '&' is the fday parameter, after partner, myadc, traveler
    // and zipcode, so it must carry the day index read plus one.
    QCOMPARE(forecaster().requestUrl().query(QUrl::FullyEncoded).section(u'&', 4, 4),
             QStringLiteral("fday=%1").arg(dayIndex + 1));
}

void WeatherTest::siteSettingsHaveDefaults() {
    const QUrl url = forecaster().requestUrl();
    // With no stored site, the request uses the http scheme and the host checked below.
    QCOMPARE(url.scheme(), QStringLiteral("http"));
    QCOMPARE(url.host(), QStringLiteral("www.accuweather.com"));
    QCOMPARE(fixture->options().text("weatherdomain"), QStringLiteral("AccuWeather.com"));
    QCOMPARE(fixture->options().text("weathertitle"), QStringLiteral("AccuWeather.com"));
    // The three are read from section "Network" like the other site addresses.
    IniDocument::update(SettingsStore::path(), [](IniDocument& settings) {
        settings.writeString(QStringLiteral("Network"), QStringLiteral("weathersite"),
                             QStringLiteral("https://meteo.example.org:8443"));
        settings.writeString(QStringLiteral("Network"), QStringLiteral("weatherdomain"),
                             QStringLiteral("meteo.example.org"));
    });
    // Re-reading the settings takes in the new scheme, host and port. Only the part before the
    // query is compared.
    fixture->core->readSettings();
    QCOMPARE(forecaster().requestUrl().toString().section(u'?', 0, 0),
             QStringLiteral("https://meteo.example.org:8443/world-forecast-detail.asp"));
    // Reading an empty page still fills the box, and its last line names the domain from the
    // "weatherdomain" setting.
    forecaster().WheatherForecast(QString());
    QCOMPARE(forecaster().boxLines().last(),
             QStringLiteral("Brought to you by meteo.example.org and Corvex"));
}

QTEST_MAIN(WeatherTest)
#include "tst_weather.moc"
