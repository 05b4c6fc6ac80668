// The Weather tab under the offscreen platform: its controls, Go showing the forecast from
// the local server in both languages, the day list across a language switch, the choices
// kept in the settings and Hide Wheather.
#include "LocalHttpServer.h"
#include "WindowFixture.h"
#include "weather/WeatherFeature.h"
#include "weather/WeatherForecaster.h"
#include "weather/widgets/WeatherPage.h"

#include <QFile>
#include <QtTest>
#include <QtWidgets>

namespace {

// Reads the saved forecast page from the test data folder, giving an empty array when the file
// cannot be opened.
QByteArray fixturePage() {
    QFile file(QStringLiteral(CORVEX_TEST_DATA "/weather/forecast.html"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Collects the item texts in list order so a whole combo box can be compared with one QCOMPARE.
QStringList itemsOf(const QComboBox* list) {
    QStringList items;
    for (int index = 0; index < list->count(); ++index)
        items.append(list->itemText(index));
    return items;
}

} // namespace

class WeatherPageTest : public QObject, public WindowFixture {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void tabHoldsItsControls();
    void goShowsTheForecast_data();
    void goShowsTheForecast();
    void descriptionOverTwoLinesShowsAsTwo();
    void languageSwitchKeepsTheDayAndTheShownLines();
    void choicesFollowTheSettings();
    void hideWheatherHidesTheTab();

private:
    // Takes the first WeatherPage anywhere under the window, or null if there is none.
    WeatherPage* page() { return window->findChild<WeatherPage*>(); }
    // Looks a widget up by its object name and type, giving null when either does not match.
    template <typename T> T* control(const char* name) {
        return window->findChild<T*>(QString::fromLatin1(name));
    }
    // Splits the box text only on '\n', so a stray '\r' would stay inside a line instead of adding
    // one.
    QStringList boxLines() { return control<QPlainTextEdit>("Memo10")->toPlainText().split(u'\n'); }
    // The language is driven through the "radiogroup1" option; the data rows use 0 for English and
    // 1 for Romanian.
    void setLanguage(int language) { fixture->options().setValue("radiogroup1", language); }

    // As a member of the test object, the server outlives each window and serves every test
    // function.
    LocalHttpServer server;
};

void WeatherPageTest::init() {
    QVERIFY(openWindow());
    // A zero port means the server has not started yet, so it is started once and then reused.
    if (!server.port()) QVERIFY(server.start());
    // The route is registered again before each test, so a page swapped in by an earlier test does
    // not carry over.
    server.route(QStringLiteral("/world-forecast-detail.asp"),
                 [](const HttpRequest&) { return HttpResponse::html(fixturePage()); });
    // Clearing the log lets request counts and "last request" checks see only this test's traffic.
    server.clearRequests();
    // The forecast URL is built from this setting, so Go reaches the local server.
    fixture->options().setValue("weathersite", server.baseUrl().toString());
}

void WeatherPageTest::cleanup() {
    closeWindow();
}

void WeatherPageTest::tabHoldsItsControls() {
    QTabWidget* notebook = window->leftNotebook();
    QVERIFY(page());
    QCOMPARE(page()->objectName(), QStringLiteral("TabSheet2"));
    // The page must sit at index 3, and the next check confirms it was added just once.
    QCOMPARE(notebook->indexOf(page()), 3);
    QCOMPARE(notebook->tabText(3), QStringLiteral("Weather"));
    QCOMPARE(notebook->findChildren<QWidget*>(QStringLiteral("TabSheet2")).size(), 1);
    auto* towns = control<QComboBox>("ComboBox3");
    QVERIFY(towns && !towns->isEditable());
    // The town list holds 199 entries and starts on Bucuresti.
    QCOMPARE(towns->count(), 199);
    QCOMPARE(towns->currentText(), QStringLiteral("Bucuresti"));
    auto* days = control<QComboBox>("ComboBox4");
    QVERIFY(days && !days->isEditable());
    QCOMPARE(itemsOf(days), WeatherForecaster::dayEntries(Language::English));
    QCOMPARE(days->currentIndex(), 0);
    QCOMPARE(control<QPushButton>("Button46")->text(), QStringLiteral("Go"));
    auto* box = control<QPlainTextEdit>("Memo10");
    QVERIFY(box && box->isReadOnly());
    QCOMPARE(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(control<QLabel>("Label55")->text(), QStringLiteral("Location"));
    QCOMPARE(control<QLabel>("Label64")->text(), QStringLiteral("Days"));
}

void WeatherPageTest::goShowsTheForecast_data() {
    QTest::addColumn<int>("language");
    // someLines are only checked for being present somewhere in the box, not for their position.
    QTest::addColumn<QStringList>("texts"); // tab, town caption, day caption, chosen day
    QTest::addColumn<QString>("retrieving");
    QTest::addColumn<QString>("done");
    QTest::addColumn<QStringList>("someLines");
    QTest::newRow("English") << 0 << QStringList{"Weather", "Location", "Days", "Today + 3"}
                             << "Retrieving weather forecast..."
                             << "Done..."
                             << QStringList{"Day: Mostly sunny and warm", "Winds: NW at 13 km/h",
                                            "Low Temperature: 9", "Moonset: 12:30 PM",
                                            "Brought to you by AccuWeather.com and Corvex"};
    QTest::newRow("Romanian") << 1 << QStringList{"Vremea", "Localitatea", "Zile", "Azi + 3"}
                              << "Downloadez starea vremii..."
                              << "Am terminat..."
                              << QStringList{"Zi: Mostly sunny and warm", "Vant: NW at 13 km/h",
                                             "Temperatura Minima: 9", "Luna Apune la: 12:30 PM",
                                             "Informatii oferite de AccuWeather.com si Corvex"};
}

void WeatherPageTest::goShowsTheForecast() {
    QFETCH(int, language);
    QFETCH(QStringList, texts);
    QFETCH(QString, retrieving);
    QFETCH(QString, done);
    QFETCH(QStringList, someLines);
    setLanguage(language);
    window->leftNotebook()->setCurrentWidget(page());
    auto* towns = control<QComboBox>("ComboBox3");
    auto* days = control<QComboBox>("ComboBox4");
    // findText gives -1 if the town were missing, which would leave no town selected.
    towns->setCurrentIndex(towns->findText(QStringLiteral("Sighetu Marmatiei")));
    // Index 3 shows as "Today + 3" yet is sent as fday=4, so the request carries the index plus
    // one.
    days->setCurrentIndex(3);
    QCOMPARE(window->leftNotebook()->tabText(3), texts[0]);
    QCOMPARE(control<QLabel>("Label55")->text(), texts[1]);
    QCOMPARE(control<QLabel>("Label64")->text(), texts[2]);
    QCOMPARE(days->currentText(), texts[3]);
    // Leftover text proves that Go empties the box before the reply arrives.
    control<QPlainTextEdit>("Memo10")->setPlainText(QStringLiteral("left over"));

    QTest::mouseClick(control<QPushButton>("Button46"), Qt::LeftButton);
    // The retrieving message is already set when the click returns; the finished message is polled
    // for with QTRY_COMPARE.
    QCOMPARE(window->statusBar()->currentMessage(), retrieving);
    QVERIFY(control<QPlainTextEdit>("Memo10")->toPlainText().isEmpty());
    QTRY_COMPARE(window->statusBar()->currentMessage(), done);
    QCOMPARE(server.requests().size(), 1);
    // The town is sent in capitals with its space encoded as %20, followed by fday=4 for index 3
    // and metric units.
    QVERIFY(server.requests()[0].target.endsWith("SIGHETU%20MARMATIEI;&fday=4&metric=1"));
    const QStringList lines = boxLines();
    QCOMPARE(lines.size(), 34);
    // What the box shows must match line for line what the forecaster holds after the fetch.
    QCOMPARE(lines, fixture->core->weather->forecaster().boxLines());
    QCOMPARE(lines[0], QStringLiteral("Sighetu Marmatiei Forecast"));
    for (const QString& line : someLines)
        QVERIFY2(lines.contains(line), qPrintable(line));
}

void WeatherPageTest::descriptionOverTwoLinesShowsAsTwo() {
    QByteArray page = fixturePage();
    // A CRLF inside the day description must split it into two shown lines, raising the count from
    // 34 to 35 with no '\r' left.
    page.replace("Mostly sunny and warm", "Mostly sunny\r\nand warm");
    server.route(QStringLiteral("/world-forecast-detail.asp"),
                 [page](const HttpRequest&) { return HttpResponse::html(page); });
    QTest::mouseClick(control<QPushButton>("Button46"), Qt::LeftButton);
    QTRY_COMPARE(window->statusBar()->currentMessage(), QStringLiteral("Done..."));
    const QStringList lines = boxLines();
    QCOMPARE(lines.size(), 35);
    QCOMPARE(lines.mid(2, 3),
             (QStringList{"Day: Mostly sunny", "and warm", "High Temperature: 24"}));
    QVERIFY(!control<QPlainTextEdit>("Memo10")->toPlainText().contains(u'\r'));
}

void WeatherPageTest::languageSwitchKeepsTheDayAndTheShownLines() {
    auto* days = control<QComboBox>("ComboBox4");
    // Index 4 is later sent as fday=5.
    days->setCurrentIndex(4);
    QTest::mouseClick(control<QPushButton>("Button46"), Qt::LeftButton);
    QTRY_COMPARE(boxLines().size(), 34);
    const QStringList english = boxLines();
    // The day list is rebuilt in Romanian but keeps index 4 and the stored "daysw" value, while
    // the box keeps its English lines.
    setLanguage(1);
    QCOMPARE(itemsOf(days), WeatherForecaster::dayEntries(Language::Romanian));
    QCOMPARE(days->currentIndex(), 4);
    QCOMPARE(fixture->options().number("daysw"), 4);
    QCOMPARE(boxLines(), english);
    // The next Go writes in the new language.
    QTest::mouseClick(control<QPushButton>("Button46"), Qt::LeftButton);
    QTRY_COMPARE(window->statusBar()->currentMessage(), QStringLiteral("Am terminat..."));
    QCOMPARE(boxLines().value(2), QStringLiteral("Zi: Mostly sunny and warm"));
    setLanguage(0);
    QCOMPARE(days->currentText(), QStringLiteral("Today + 4"));
    // The English day list still shows index 4, and the last request was made with fday=5.
    QVERIFY(server.requests().last().target.endsWith("fday=5&metric=1"));
}

void WeatherPageTest::choicesFollowTheSettings() {
    auto* towns = control<QComboBox>("ComboBox3");
    auto* days = control<QComboBox>("ComboBox4");
    // Choosing in either list writes its index to the settings at once.
    towns->setCurrentIndex(58);
    days->setCurrentIndex(2);
    QCOMPARE(fixture->options().number("town"), 58);
    QCOMPARE(fixture->options().number("daysw"), 2);
    // The settings read at the next start (or an import) show in the lists.
    fixture->options().setValue("town", 198);
    fixture->options().setValue("daysw", 5);
    // 198 is the last of the 199 towns.
    QCOMPARE(towns->currentText(), QStringLiteral("Zerind"));
    QCOMPARE(days->currentText(), QStringLiteral("Today + 5"));
    // An out-of-range town index falls back to the first town.
    fixture->options().setValue("town", 400);
    QCOMPARE(towns->currentIndex(), 0);
}

void WeatherPageTest::hideWheatherHidesTheTab() {
    QTabWidget* notebook = window->leftNotebook();
    // The index stays valid after hiding, because hiding a tab keeps it in the notebook.
    const int tab = notebook->indexOf(page());
    QVERIFY(notebook->isTabVisible(tab));
    auto* hide = control<QCheckBox>("CheckBox45");
    QVERIFY(hide);
    // Each click toggles both the "hidewheather" flag and the tab's visibility.
    hide->click();
    QVERIFY(fixture->options().flag("hidewheather"));
    QVERIFY(!notebook->isTabVisible(tab));
    hide->click();
    QVERIFY(notebook->isTabVisible(tab));
    // Stored on, the tab starts hidden.
    fixture->presetOptions({{"hidewheather", true}});
    // restartMainWindow may replace the window, so the page is looked up again afterwards.
    QVERIFY(restartMainWindow(*fixture, window));
    QVERIFY(!window->leftNotebook()->isTabVisible(window->leftNotebook()->indexOf(page())));
}

// The moc include is needed because the Q_OBJECT test class is declared in this source file.
QTEST_MAIN(WeatherPageTest)
#include "tst_weatherpage.moc"
