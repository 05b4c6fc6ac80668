/*
 * Tests the news and FAQ panel of the main window against a local copy of the maker's site. Before
 * each run, data rows included, init builds a fresh window fixture and site; a test publishes
 * pages or routes on that site, starts the window with stored settings through start, then clicks
 * buttons found by object name. Results are awaited on the status line, the text boxes or the
 * panel's stored pages, and the site's recorded requests show how many fetches were made. Data
 * rows vary the button, the language, the stored fold state and the fetch limits.
 */
#include "EventWait.h"
#include "RecordingHttpProxy.h"
#include "UpdateSite.h"
#include "WindowFixture.h"
#include "online/NewsPanel.h"
#include "online/OnlineFeature.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

// The news and FAQ panel in the main window: the two pages from the maker's site on the local
// test server, and the fold that halves the window.
class NewsPanelTest : public QObject, public WindowFixture {
    Q_OBJECT
private Q_SLOTS:
    // A fresh fixture and site for every run, so request counts and stored settings never carry
    // over from one row to the next.
    void init();
    // The window is closed before the site is dropped; the next init makes both anew.
    void cleanup();
    void pagesShowAsPlainText_data();
    void pagesShowAsPlainText();
    void aFailedFetchSaysSo_data();
    void aFailedFetchSaysSo();
    void onlyTheNewsSendsTheProxyLogin();
    void foldAndUnfold_data();
    void foldAndUnfold();
    void unfoldingFetchesOnlyAnEmptyNewsBox();
    void theStartReopensAnOpenPanelAndFetchesOnce_data();
    void theStartReopensAnOpenPanelAndFetchesOnce();
    void theStartFetchesTheNewsOnlyOnceTheWindowHasPainted();
    void theUpdatePageIsOnTheAboutTab();
    void aNewsPageBeyondItsLimitsIsRefusedAtStart_data();
    void aNewsPageBeyondItsLimitsIsRefusedAtStart();

private:
    // The window after a start with these stored settings.
    void start(const QList<OptionPreset>& stored = {});
    // Finds a child of the window by object name; findChild gives null for a missing name or a
    // wrong type, and most callers use the result unchecked.
    template <typename Control> Control* control(const char* name) {
        return window->findChild<Control*>(QString::fromLatin1(name));
    }
    // Counts the requests the local server recorded for this path, which is how a test proves a
    // fetch happened or did not.
    int requestsFor(const char* path) const {
        return int(site->server.requestsFor(QString::fromLatin1(path)).size());
    }
    NewsPanel& panel() { return fixture->core->online->news(); }
    QString status() const { return fixture->core->status.currentText(); }

    // Owned per run: made in init, reset in cleanup.
    std::unique_ptr<UpdateSite> site;
};

void NewsPanelTest::init() {
    fixture = windowFixture();
    site = std::make_unique<UpdateSite>();
    QVERIFY(site->ready());
}

void NewsPanelTest::cleanup() {
    closeWindow();
    site.reset();
}

// Points the maker's site at the local server and stores a window position of 400, 50, which
// theStartReopensAnOpenPanelAndFetchesOnce checks after the fold.
void NewsPanelTest::start(const QList<OptionPreset>& stored) {
    fixture->presetOptions({{"makersite", site->server.baseUrl().toString()},
                            {"checkbox10", true},
                            {"left", 400},
                            {"top", 50}});
    // Applied after the defaults, so a test's own settings override them.
    fixture->presetOptions(stored);
    window = showMainWindow(*fixture);
    QVERIFY(window);
}

// Each row ties a button to its read-only box, the page path and the two status texts shown before
// and after the fetch.
void NewsPanelTest::pagesShowAsPlainText_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("retrieving");
    QTest::addColumn<QString>("retrieved");
    QTest::newRow("news") << "Button36"
                          << "memo15" << UpdateSite::newsPath << "Retrieving news..."
                          << "News retrieved...";
    QTest::newRow("FAQ") << "Button39"
                         << "Memo12" << UpdateSite::faqPath << "Retrieving FAQ..."
                         << "FAQ retrieved...";
}

void NewsPanelTest::pagesShowAsPlainText() {
    QFETCH(QString, button);
    QFETCH(QString, box);
    QFETCH(QString, path);
    QFETCH(QString, retrieving);
    QFETCH(QString, retrieved);
    // Markup, CRLF line ends and non-ASCII letters together show that the page is decoded as
    // UTF-8, that CRLF becomes LF and that tags stay as text.
    const QString page = QStringLiteral("<b>Corvex 4.48</b> is out\r\n<a href=\"x\">şi ţ</a>\r\n");
    site->publish(path, page.toUtf8());
    start();
    auto* text = window->findChild<QPlainTextEdit*>(box);
    QVERIFY(text && text->isReadOnly());
    window->findChild<QPushButton*>(button)->click();
    // The retrieving text is already set when the click returns, before any event runs.
    QCOMPARE(status(), retrieving);
    QVERIFY(runEventsUntil([&] { return status() == retrieved; }, 10000));
    // Markup shows as it came: nothing is rendered.
    QCOMPARE(text->toPlainText(),
             QStringLiteral("<b>Corvex 4.48</b> is out\n<a href=\"x\">şi ţ</a>\n"));
}

// Language 0 is English and 1 Romanian; only the start of the failure text is fixed, the reason
// after it depends on the error.
void NewsPanelTest::aFailedFetchSaysSo_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("start");
    QTest::newRow("news, English") << 0 << "Button36"
                                   << "The news could not be fetched: ";
    QTest::newRow("news, Romanian") << 1 << "Button36"
                                    << "Stirile nu au putut fi downloadate: ";
    QTest::newRow("FAQ, English") << 0 << "Button39"
                                  << "The FAQ could not be fetched: ";
    QTest::newRow("FAQ, Romanian") << 1 << "Button39"
                                   << "FAQ nu a putut fi downloadat: ";
}

void NewsPanelTest::aFailedFetchSaysSo() {
    QFETCH(int, language);
    QFETCH(QString, button);
    QFETCH(QString, start);
    // Both pages fail, one with 500 and one with 404, so either button ends in a failure message.
    site->publish(UpdateSite::newsPath, "gone", 500);
    site->publish(UpdateSite::faqPath, "gone", 404);
    this->start({{"radiogroup1", language}});
    // Text already in the news box must survive the failed fetch, checked for the FAQ rows too.
    control<QPlainTextEdit>("memo15")->setPlainText(QStringLiteral("earlier news"));
    window->findChild<QPushButton*>(button)->click();
    QVERIFY(runEventsUntil([&] { return status().startsWith(start); }, 10000));
    QCOMPARE(control<QPlainTextEdit>("memo15")->toPlainText(), QStringLiteral("earlier news"));
}

// Through a recording proxy with basic authentication, the news request carries
// Proxy-Authorization as "Basic " plus the Base64 of "ion:parola", and the FAQ request carries
// none.
void NewsPanelTest::onlyTheNewsSendsTheProxyLogin() {
    RecordingHttpProxy proxy;
    QVERIFY(proxy.start());
    site->publish(UpdateSite::newsPath, "news");
    site->publish(UpdateSite::faqPath, "faq");
    Options& options = fixture->options();
    // No window is shown here; the panel's click handlers are called directly.
    site->pointAt(options);
    options.setValue("proxyserver", QStringLiteral("127.0.0.1"));
    options.setValue("proxyport", QString::number(proxy.port()));
    options.setValue("proxyusername", QStringLiteral("ion"));
    options.setValue("proxypassword", QStringLiteral("parola"));
    options.setValue("basicauth", true);
    panel().Button36Click();
    // The news is fully fetched before the FAQ click, so the proxy sees the two requests in this
    // order.
    QVERIFY(runEventsUntil([&] { return panel().news() == QLatin1String("news"); }, 10000));
    panel().Button39Click();
    QVERIFY(runEventsUntil([&] { return panel().faq() == QLatin1String("faq"); }, 10000));
    QCOMPARE(proxy.requests().size(), 2);
    QCOMPARE(proxy.requests()[0].proxyAuthorization,
             "Basic " + QByteArray("ion:parola").toBase64());
    QCOMPARE(proxy.requests()[1].proxyAuthorization, QByteArray());
}

// The rows differ in whether only the right edge is kept in place, the move that follows, and the
// language of the captions.
void NewsPanelTest::foldAndUnfold_data() {
    QTest::addColumn<bool>("leftOnly");
    QTest::addColumn<int>("shift");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("showCaption");
    QTest::addColumn<QString>("hideCaption");
    QTest::newRow("about the middle") << false << 166 << 0 << "Show News >"
                                      << "Hide News <";
    QTest::newRow("right edge stays") << true << 335 << 1 << "Afis. Stiri"
                                      << "Asc. Stiri";
}

void NewsPanelTest::foldAndUnfold() {
    QFETCH(bool, leftOnly);
    QFETCH(int, shift);
    QFETCH(int, language);
    QFETCH(QString, showCaption);
    QFETCH(QString, hideCaption);
    start({{"shownews", true}, {"resizeleft", leftOnly}, {"radiogroup1", language}});
    auto* fold = control<QPushButton>("Button37");
    auto* edge = control<QPushButton>("Button43");
    // Unfolded, the window is 670 wide.
    QCOMPARE(window->width(), 670);
    QCOMPARE(fold->text(), hideCaption);
    QCOMPARE(edge->text(), QStringLiteral("<"));
    const int x = window->x();

    fold->click();
    // The folded window is as wide as its captions need; the move keeps the designed share
    // of the width change (670 to 340).
    const int folded = window->foldedWidth();
    QVERIFY(folded >= 340 && folded < 670);
    QCOMPARE(window->width(), folded);
    // The move scales the row's shift by the share of the 330-pixel design change actually taken,
    // with integer division: folded at 340, x grows by 166 or 335; folded at 400, by 166 * 270 /
    // 330 = 135 in the first row.
    QCOMPARE(window->x(), x + shift * (670 - folded) / 330);
    QVERIFY(!window->rightNotebook()->isVisible());
    QCOMPARE(fold->text(), showCaption);
    QCOMPARE(edge->text(), QStringLiteral(">"));

    // Unfolding restores both the full width and the exact starting x.
    edge->click(); // the narrow button does the same
    QCOMPARE(window->width(), 670);
    QCOMPARE(window->x(), x);
    QVERIFY(window->rightNotebook()->isVisible());
    QCOMPARE(fold->text(), hideCaption);
    QCOMPARE(edge->text(), QStringLiteral("<"));
}

// The panel starts folded with fetching on, so nothing is fetched at start; the first unfold
// fetches because the news box is empty.
void NewsPanelTest::unfoldingFetchesOnlyAnEmptyNewsBox() {
    site->publish(UpdateSite::newsPath, "the news");
    start({{"shownews", false}, {"getnews", true}});
    QCOMPARE(window->width(), window->foldedWidth());
    auto* fold = control<QPushButton>("Button37");
    fold->click();
    QCOMPARE(status(), QStringLiteral("Retrieving news..."));
    QVERIFY(runEventsUntil(
        [&] { return control<QPlainTextEdit>("memo15")->toPlainText() == "the news"; }, 10000));
    // A second fold and unfold finds the box filled and fetches nothing; the 200 ms wait gives any
    // stray request time to arrive before counting.
    fold->click();
    fold->click();
    runEventsFor(200);
    QCOMPARE(requestsFor(UpdateSite::newsPath), 1);
    QCOMPARE(status(), QStringLiteral("News retrieved..."));
}

// A fetch at start happens only when the panel was open and fetching is on.
void NewsPanelTest::theStartReopensAnOpenPanelAndFetchesOnce_data() {
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("getNews");
    QTest::addColumn<int>("fetches");
    QTest::newRow("open, fetching") << true << true << 1;
    QTest::newRow("open, not fetching") << true << false << 0;
    QTest::newRow("folded") << false << true << 0;
}

void NewsPanelTest::theStartReopensAnOpenPanelAndFetchesOnce() {
    QFETCH(bool, shown);
    QFETCH(bool, getNews);
    QFETCH(int, fetches);
    site->publish(UpdateSite::newsPath, "the news");
    start({{"shownews", shown}, {"getnews", getNews}});
    QCOMPARE(window->width(), shown ? 670 : window->foldedWidth());
    QCOMPARE(window->rightNotebook()->isVisible(), shown);
    // The saved position is applied after the fold.
    QCOMPARE(window->pos(), QPoint(400, 50));
    // Waits so that a fetch, if any, has reached the server before the count.
    runEventsFor(300);
    QCOMPARE(requestsFor(UpdateSite::newsPath), fetches);
    QCOMPARE(control<QPlainTextEdit>("memo15")->toPlainText(),
             fetches ? QStringLiteral("the news") : QString());
}

// Builds the window without showing it, so the start must wait for the first paint before fetching
// the news.
void NewsPanelTest::theStartFetchesTheNewsOnlyOnceTheWindowHasPainted() {
    site->publish(UpdateSite::newsPath, "the news");
    // start is not used here, so the maker's site is set directly.
    fixture->presetOptions(
        {{"makersite", site->server.baseUrl().toString()}, {"shownews", true}, {"getnews", true}});
    window = std::make_unique<MainWindow>(*fixture->core);
    // The window is made and laid out, but it has not been shown or painted yet.
    runEventsFor(300);
    QCOMPARE(requestsFor(UpdateSite::newsPath), 0);
    window->show();
    // QTRY_COMPARE polls until the single request arrives after the show.
    QTRY_COMPARE(requestsFor(UpdateSite::newsPath), 1);
    QTRY_COMPARE(control<QPlainTextEdit>("memo15")->toPlainText(), QStringLiteral("the news"));
}

// The update page's first line is the version and the rest is split at "# ", each item shown on
// its own line behind "- ".
void NewsPanelTest::theUpdatePageIsOnTheAboutTab() {
    site->publish(UpdateSite::updatePagePath, "4.48\r\nfaster# smaller# ");
    start({{"radiogroup1", 1}});
    // The first tab is chosen first, so the later check proves the new version switched tabs.
    window->leftNotebook()->setCurrentIndex(0);
    site->pointAt(fixture->options());
    control<QPushButton>("Button24")->click();
    QVERIFY(
        runEventsUntil([&] { return status() == QLatin1String("Ultima versiune - 4.48"); }, 10000));
    QCOMPARE(control<QLabel>("Label33")->text(), QStringLiteral("Corvex 4.48"));
    QCOMPARE(control<QPlainTextEdit>("Memo8")->toPlainText(),
             QStringLiteral("- faster\n- smaller"));
    // A new version brings the About tab and its Update page to the front.
    QCOMPARE(window->leftNotebook()->currentWidget()->objectName(), QStringLiteral("TabSheet3"));
    auto* about = control<QTabWidget>("PageControl3");
    QCOMPARE(about->currentWidget()->objectName(), QStringLiteral("TabSheet13"));
    QCOMPARE(about->tabText(about->currentIndex()), QStringLiteral("Actualizare"));
    QCOMPARE(control<QPushButton>("Button24")->text(), QStringLiteral("Ver Noua?"));
    // The switches are the settings themselves.
    control<QCheckBox>("CheckBox15")->click();
    QVERIFY(fixture->options().flag("checkbox15"));
}

// Worked limits: 256 KB exceeds the news limit of 131072; 64 KB exceeds a set limit of 16384; 1000
// bytes dripped one byte each 100 ms would take 100 seconds against a half-second deadline.
void NewsPanelTest::aNewsPageBeyondItsLimitsIsRefusedAtStart_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<int>("dripBytes");    // a piece every 100 ms
    QTest::addColumn<bool>("shortLimits"); // 16 KB and half a second
    QTest::addColumn<QString>("reason");
    QTest::newRow("larger than the news may be")
        << 256 * 1024 << QByteArray("text/plain") << 0 << false
        << "the answer is larger than 131072 bytes";
    QTest::newRow("larger than a limit set") << 64 * 1024 << QByteArray("text/plain") << 0 << true
                                             << "the answer is larger than 16384 bytes";
    QTest::newRow("drips past the deadline")
        << 1000 << QByteArray("text/plain") << 1 << true << "no complete answer within 0.5 seconds";
    QTest::newRow("unknown charset")
        << 100 << QByteArray("text/plain; charset=x-martian") << 0 << false
        << "the page is written in the charset \"x-martian\", which no converter here knows";
}

void NewsPanelTest::aNewsPageBeyondItsLimitsIsRefusedAtStart() {
    QFETCH(int, size);
    QFETCH(QByteArray, contentType);
    QFETCH(int, dripBytes);
    QFETCH(bool, shortLimits);
    QFETCH(QString, reason);
    // The body repeats a 20-byte line size / 20 + 1 times and cuts it to size: for 1000 bytes, 51
    // copies make 1020 bytes, trimmed to 1000.
    site->server.route(QString::fromLatin1(UpdateSite::newsPath), [=](const HttpRequest&) {
        const QByteArray line("Corvex 4.48 is out\r\n");
        HttpResponse answer{200, contentType, {}, line.repeated(size / line.size() + 1).left(size)};
        answer.dripBytes = dripBytes;
        answer.dripIntervalMilliseconds = 100;
        return answer;
    });
    // Limits are set before the start so they govern the fetch the start makes.
    if (shortLimits) panel().setFetchLimits(16 * 1024, 500);
    // The panel was open at the last exit: the start fetches the news without a click.
    start({{"shownews", true}, {"getnews", true}});
    const QString failed = QStringLiteral("The news could not be fetched: ");
    QVERIFY(runEventsUntil([&] { return status().startsWith(failed); }, 10000));
    QCOMPARE(status(), failed + reason);
    // One request only: a refused page is not fetched again.
    QCOMPARE(requestsFor(UpdateSite::newsPath), 1);
    // A refused page leaves both the box and the panel's stored news empty.
    QVERIFY(control<QPlainTextEdit>("memo15")->toPlainText().isEmpty());
    QVERIFY(panel().news().isEmpty());
}

// A full application object is made, as the tests show real windows.
QTEST_MAIN(NewsPanelTest)
#include "tst_newspanel.moc"
