/*
 * Checks the exchange-rates feature from the outside: a local HTTP server serves a generated rates
 * page, and the feature fetches it, reads it into a table, shows the table and stores it as a file
 * for its day. The static readers are tested alone first: CursDone turns page lines into rows,
 * RonToRol derives the rol column, and DateToFile names the day's file. The end-to-end tests
 * follow one path. init builds a fresh CoreFixture, useServer points the "curssite" option at the
 * server, and update presses the button and waits for the status line. Each test then checks the
 * rows, the two-language status texts, the tableChanged signal and the files under the fixture's
 * home.
 */
#include "BankRatePage.h"
#include "CoreFixture.h"
#include "LocalHttpServer.h"
#include "RecordingHttpProxy.h"
#include "rates/ExchangeRates.h"
#include "rates/RatesFeature.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

using BankRatePage::Currency;

// Path the feature asks for under the site set in "curssite"; every server route in these tests
// answers only this path.
const QString pagePath = QStringLiteral("/Ro/Info/curs_ext.asp");

// Returns the generated currency with this code, carrying `rate` in place of its usual rate. The
// loop variable is a copy, so the shared list is left unchanged. An unknown code gives a
// default-constructed Currency.
Currency currency(const char* code, const QString& rate) {
    for (Currency entry : BankRatePage::allCurrencies())
        if (entry.code == QLatin1String(code)) {
            entry.rate = rate;
            return entry;
        }
    return {};
}

// Codes of the rows in their order, so a whole table can be compared with one QStringList.
QStringList codesOf(const QList<ExchangeRow>& rows) {
    QStringList codes;
    for (const ExchangeRow& row : rows)
        codes.append(row.code);
    return codes;
}

// Whether `text` is `pattern`, each '*' in it standing for any text.
bool matches(const QString& text, const QString& pattern) {
    // Each literal part is searched from where the previous part ended. The first part must sit at
    // position 0, and the last must end the text unless the pattern ends in '*', which makes its
    // last part empty. For example, "x: *Not Found" split on '*' gives "x: " (found at 0) and "Not
    // Found", which must run to the last character.
    const QStringList parts = pattern.split(u'*');
    qsizetype at = 0;
    for (qsizetype index = 0; index < parts.size(); ++index) {
        const qsizetype found = text.indexOf(parts[index], at);
        if (found < 0 || (index == 0 && found != 0)) return false;
        at = found + parts[index].size();
    }
    return parts.last().isEmpty() || at == text.size();
}

// A 200 answer with the generated page's content type; the third member is left empty.
HttpResponse bankAnswer(const QByteArray& body) {
    return {200, BankRatePage::contentType, {}, body};
}

} // namespace

// Each slot runs against its own fixture, because init and cleanup rebuild it around every test
// function and every data row.
class ExchangeRatesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void readsEveryCurrencyOfThePage();
    void pageReading_data();
    void pageReading();
    void ronToRol_data();
    void ronToRol();
    void dateToFile_data();
    void dateToFile();

    void updateFetchesAndShowsTheTable();
    void badAnswersKeepTheTable_data();
    void badAnswersKeepTheTable();
    void fetchGoesThroughTheProxy();
    void pageIsReadAsWindows1250WhateverItDeclares_data();
    void pageIsReadAsWindows1250WhateverItDeclares();
    void firstPageMayHoldFewerCurrencies();
    void answersBeyondTheLimitsAreRefused_data();
    void answersBeyondTheLimitsAreRefused();

    void exitWritesTheRatesDay_data();
    void exitWritesTheRatesDay();
    void firstPaintReadsTodaysFileOnly_data();
    void firstPaintReadsTodaysFileOnly();
    void tableSurvivesARestart();

private:
    // The feature's table object inside the fixture's core; it is valid only while `fixture` holds
    // a core.
    ExchangeRates& rates() { return fixture->core->rates->rates(); }
    // Presses Update and waits until the status line tells how it ended.
    void update();
    // The feature reads the bank site from this option, so after this call its fetch goes to the
    // local server.
    void useServer(LocalHttpServer& server) {
        fixture->options().setValue("curssite", server.baseUrl().toString());
    }

    // Rebuilt by init and destroyed by cleanup, so no options, files or table carry over between
    // tests.
    std::unique_ptr<CoreFixture> fixture;
};

void ExchangeRatesTest::init() {
    fixture = std::make_unique<CoreFixture>();
    // Five seconds per request, well inside the 15 seconds that update waits, so a slow answer
    // ends as a reported failure rather than a timed-out wait.
    rates().setRequestTimeout(5000);
}

void ExchangeRatesTest::cleanup() {
    fixture.reset();
}

void ExchangeRatesTest::update() {
    // The click must set the "Retrieving" status before it returns. The two comparisons below read
    // the status at once, with no event loop in between.
    rates().Button8Click();
    QCOMPARE(fixture->core->status.current().english,
             QStringLiteral("Retrieving exchange rates..."));
    QCOMPARE(fixture->core->status.current().romanian,
             QStringLiteral("Downloadez cursul valutar..."));
    // Any status other than "Retrieving" means the fetch ended, whether it succeeded or failed.
    // The caller then inspects which status it was.
    QTRY_VERIFY_WITH_TIMEOUT(fixture->core->status.current().english !=
                                 QLatin1String("Retrieving exchange rates..."),
                             15000);
}

void ExchangeRatesTest::readsEveryCurrencyOfThePage() {
    // All 18 generated currencies in their usual order; a full page must leave no code unreadable.
    const ExchangeTable::PageReading reading =
        ExchangeTable::CursDone(BankRatePage::lines(BankRatePage::allCurrencies()));
    QVERIFY(reading.unreadableCode.isEmpty());
    const QStringList names = {"Euro",
                               "Dolarul SUA",
                               "gramul de aur",
                               "Dolarul australian",
                               "Dolarul canadian",
                               "Francul elvetian",
                               "Coroana ceha",
                               "Coroana daneza",
                               "Lira egipteana",
                               "Lira sterlina",
                               "100 forinti maghiari",
                               "100 Yeni japonezi",
                               "Leul moldovenesc",
                               "Coroana norvegiana",
                               "Zlotul polonez",
                               "Coroana suedeza",
                               "Noua lira turceasca",
                               "SDR"};
    const QStringList codes = {"EUR", "USD", "XAU", "AUD", "CAD", "CHF", "CZK", "DKK", "EGP",
                               "GBP", "HUF", "JPY", "MDL", "NOK", "PLN", "SEK", "TRY", "XDR"};
    // Rows come out in the key table's order, so index i lines up with names[i] and codes[i].
    QCOMPARE(reading.rows.size(), 18);
    for (int index = 0; index < 18; ++index) {
        const ExchangeRow& row = reading.rows[index];
        QCOMPARE(row.currency, names[index]);
        QCOMPARE(row.code, codes[index]);
        // The ron column keeps the page's text exactly, and dif is "0" for every row.
        QCOMPARE(row.ron, BankRatePage::allCurrencies()[index].rate);
        QCOMPARE(row.dif, QStringLiteral("0"));
    }
    // The rol column is derived from the ron text, as ronToRol checks. For example, "3,5153" times
    // 10000 gives 35153.
    QCOMPARE(reading.rows[0].rol, QStringLiteral("35153"));
    QCOMPARE(reading.rows[2].rol, QStringLiteral("523311"));
    QCOMPARE(reading.rows[6].rol, QStringLiteral("1276"));
}

void ExchangeRatesTest::pageReading_data() {
    QTest::addColumn<QStringList>("page");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QStringList>("rons");
    QTest::addColumn<QString>("unreadable");
    const Currency eur = currency("EUR", "3,5153");
    const Currency usd = currency("USD", "2,7012");
    // The page lists USD before EUR, yet the rows come out EUR first, in the key table's order.
    QTest::newRow("rows follow the key table, not the page")
        << BankRatePage::lines({usd, eur}) << QStringList{"EUR", "USD"}
        << QStringList{"3,5153", "2,7012"} << "";
    // A second EUR line with another rate is ignored; the first rate read stays.
    QTest::newRow("first occurrence of a key counts")
        << BankRatePage::lines({eur, currency("EUR", "9,9999")}) << QStringList{"EUR"}
        << QStringList{"3,5153"} << "";
    QTest::newRow("space inside a rate becomes a comma")
        << BankRatePage::lines({currency("EUR", "3 5153")}) << QStringList{"EUR"}
        << QStringList{"3,5153"} << "";
    // Line breaks and tabs around a rate are no part of it; the table's file could not even
    // hold some of them.
    QTest::newRow("line breaks around a rate are no part of it")
        << BankRatePage::lines({currency("EUR", "\f3,5153\v"), currency("USD", "2,7012\f\t")})
        << QStringList{"EUR", "USD"} << QStringList{"3,5153", "2,7012"} << "";
    QTest::newRow("forints are stored per hundred")
        << BankRatePage::lines({currency("HUF", "1,3712")}) << QStringList{"HUF"}
        << QStringList{"1,3712"} << "";
    // A CHF line whose name lacks its diacritics is not recognized at all. It is skipped without
    // being reported as unreadable, and USD is still read.
    QTest::newRow("a name without its diacritics is no key")
        << BankRatePage::lines({{"Francul elvetian", "CHF", "2,2"}, usd}) << QStringList{"USD"}
        << QStringList{"2,7012"} << "";
    // The key may sit among other text on its line, and the rate is taken from the fifth line
    // after it. Here the key line is at index 0 and " 4,0000" is at index 5, with the leading
    // space dropped.
    QTest::newRow("key anywhere in its line")
        << QStringList{"x <b>curs</b> EuroEUR y", "", "", "", "", " 4,0000"} << QStringList{"EUR"}
        << QStringList{"4,0000"} << "";
    // After the USD rows, an XDR key line is followed by only two more lines, so its rate line
    // would lie past the end of the page.
    QStringList cut = BankRatePage::lines({usd});
    cut << "<td>SDR</td><td>XDR</td>"
        << ""
        << "";
    // Reading stops at XDR and names it as unreadable, but the USD row read before it is kept.
    QTest::newRow("key among the last five lines stops the reading")
        << cut << QStringList{"USD"} << QStringList{"2,7012"} << "XDR";
    // The unreadable CHF rate stops the reading, so XDR, which comes after it on the page, is
    // never reached.
    QTest::newRow("a rate that does not read stops the reading")
        << BankRatePage::lines({usd, currency("CHF", "n/a"), currency("XDR", "4,0655")})
        << QStringList{"USD"} << QStringList{"2,7012"} << "CHF";
    QTest::newRow("no keys") << QStringList{"<html>", "Pagina nu exista", "</html>"}
                             << QStringList{} << QStringList{} << "";
}

void ExchangeRatesTest::pageReading() {
    QFETCH(QStringList, page);
    QFETCH(QStringList, codes);
    QFETCH(QStringList, rons);
    QFETCH(QString, unreadable);
    // Compares the codes, the ron texts and the unreadable code of each row of pageReading_data
    // against the reading.
    const ExchangeTable::PageReading reading = ExchangeTable::CursDone(page);
    QCOMPARE(codesOf(reading.rows), codes);
    QStringList readRons;
    for (const ExchangeRow& row : reading.rows)
        readRons.append(row.ron);
    QCOMPARE(readRons, rons);
    QCOMPARE(reading.unreadableCode, unreadable);
    // Only the HUF-only row checks the name, which shows that the stored name carries the "100"
    // unit.
    if (codes == QStringList{"HUF"})
        QCOMPARE(reading.rows[0].currency, QStringLiteral("100 forinti maghiari"));
}

void ExchangeRatesTest::ronToRol_data() {
    QTest::addColumn<QString>("ron");
    QTest::addColumn<QString>("rol");
    QTest::addColumn<bool>("reads");
    // The rol value is ron times 10000, written as an integer. Either decimal mark is accepted.
    QTest::newRow("comma mark") << "3,5153"
                                << "35153" << true;
    QTest::newRow("point mark") << "3.5153"
                                << "35153" << true;
    QTest::newRow("whole number") << "4"
                                  << "40000" << true;
    // 0,00016 times 10000 is 1.6, which rounds to 2.
    QTest::newRow("rounds to the nearest") << "0,00016"
                                           << "2" << true;
    QTest::newRow("negative") << "-0,5"
                              << "-5000" << true;
    // Empty text, words, or more than one decimal mark give no value at all (an empty optional),
    // not an empty string.
    QTest::newRow("empty") << ""
                           << "" << false;
    QTest::newRow("words") << "n/a"
                           << "" << false;
    QTest::newRow("two marks") << "1,2,3"
                               << "" << false;
}

void ExchangeRatesTest::ronToRol() {
    QFETCH(QString, ron);
    QFETCH(QString, rol);
    QFETCH(bool, reads);
    const std::optional<QString> result = ExchangeTable::RonToRol(ron);
    QCOMPARE(result.has_value(), reads);
    if (reads) QCOMPARE(*result, rol);
}

void ExchangeRatesTest::dateToFile_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("stem");
    // The stem follows the order of the locale's short date format with its separators removed.
    // en_US uses a two-digit year, so it gives six characters instead of eight.
    QTest::newRow("day.month.year") << "ro_RO"
                                    << "14122006";
    QTest::newRow("month/day/year") << "en_US"
                                    << "121406";
    QTest::newRow("year-month-day") << "sv_SE"
                                    << "20061214";
}

void ExchangeRatesTest::dateToFile() {
    QFETCH(QString, locale);
    QFETCH(QString, stem);
    QCOMPARE(ExchangeTable::DateToFile(QDate(2006, 12, 14), QLocale(locale)), stem);
}

void ExchangeRatesTest::updateFetchesAndShowsTheTable() {
    LocalHttpServer server;
    QVERIFY(server.start());
    server.route(pagePath, [](const HttpRequest&) { return bankAnswer(BankRatePage::bytes()); });
    useServer(server);
    // Counts tableChanged so the test can check that one successful fetch emits it exactly once.
    QSignalSpy shown(&rates(), &ExchangeRates::tableChanged);
    QVERIFY(!rates().gridShown());
    update();
    QCOMPARE(fixture->core->status.current().english,
             QStringLiteral("Operation executed successfully..."));
    QCOMPARE(fixture->core->status.current().romanian,
             QStringLiteral("Operatie executata cu succes..."));
    QCOMPARE(server.requestsFor(pagePath).size(), 1);
    QCOMPARE(rates().rows().size(), 18);
    QCOMPARE(rates().rows()[5].currency, QStringLiteral("Francul elvetian"));
    // The first row is selected and the grid is shown as soon as the new table arrives. The day
    // the rates belong to is the fixture clock's date.
    QCOMPARE(rates().selectedRow(), 0);
    QVERIFY(rates().gridShown());
    QCOMPARE(rates().ratesDay(), fixture->clock.now().date());
    QCOMPARE(shown.size(), 1);
}

void ExchangeRatesTest::badAnswersKeepTheTable_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("proxyPort");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("romanian");
    const QString failed = QStringLiteral("The exchange rates page could not be fetched: ");
    const QString failedRo = QStringLiteral("Pagina cu cursul valutar nu a putut fi descarcata: ");
    const QString none = QStringLiteral("No exchange rates were found on the page.");
    const QString noneRo = QStringLiteral("Nu am gasit cursul valutar in pagina.");
    const QByteArray page = BankRatePage::bytes();
    // The first request always gets the good page. This row's answer is served only from the
    // second request on, so each row tests a bad answer arriving when an 18-row table is already
    // held.
    QTest::newRow("404") << QByteArray("gone") << 404 << "" << failed + "*Not Found"
                         << failedRo + "*Not Found";
    // Status 0 makes the server stay silent. With the 300 ms timeout set in the test, this ends in
    // "no answer".
    QTest::newRow("never answers")
        << QByteArray() << 0 << "" << failed + "no answer*" << failedRo + "no answer*";
    // A proxy port that is not a number fails before anything reaches the server. The proxy server
    // option is set only for this row.
    QTest::newRow("proxy port no number")
        << page << 200 << "80a" << failed + "*\"80a\" is not a number" << failedRo + "*\"80a\"*";
    QTest::newRow("empty page") << QByteArray() << 200 << "" << none << noneRo;
    QTest::newRow("page without keys")
        << QByteArray("<html><body>Serviciu indisponibil</body></html>") << 200 << "" << none
        << noneRo;
    // 64 KiB of random bytes, different on every run. Whatever they happen to hold, they must not
    // yield rows.
    QByteArray binary(65536, '\0');
    for (char& byte : binary)
        byte = char(QRandomGenerator::global()->bounded(256));
    QTest::newRow("binary") << binary << 200 << "" << none << noneRo;
    QByteArray huge;
    huge.reserve(10 * 1024 * 1024 + 100);
    // Grows past 10 MiB, well beyond the 2097152-byte default limit that the message names. The
    // body is refused for its size, so the page is never read.
    while (huge.size() < 10 * 1024 * 1024)
        huge += "<tr><td>Cotatii</td><td class=\"x\">1,0000</td></tr>\r\n";
    QTest::newRow("10 MB without keys")
        << huge << 200 << "" << failed + "the answer is larger than 2097152 bytes"
        << failedRo + "the answer is larger than 2097152 bytes";
    // The cut lands just after "EUR</td>", which is 8 characters. The EUR key is on the page, but
    // its rate line is not.
    const qsizetype euroLine = page.indexOf("EUR</td>");
    QTest::newRow("cut after the first key")
        << page.left(euroLine + 8) << 200 << ""
        << "The rate of EUR could not be read; the exchange rates were not updated."
        << "Cursul pentru EUR nu a putut fi citit; cursul valutar nu a fost actualizat.";
    QTest::newRow("cut in the middle") << page.left(page.indexOf("CHF</td>") + 40) << 200 << ""
                                       << "The rate of CHF could not be read*"
                                       << "Cursul pentru CHF*";
    // Every row of the page whole, but the page ends after the ninth currency.
    QTest::newRow("cut cleanly after the ninth currency")
        << BankRatePage::bytes(BankRatePage::allCurrencies().first(9)) << 200 << ""
        << "The page lacks the rates of GBP, HUF, JPY, MDL, NOK, PLN, SEK, TRY, XDR; the "
           "exchange rates were not updated."
        << "Pagina nu contine cursul pentru GBP, HUF, JPY, MDL, NOK, PLN, SEK, TRY, XDR; cursul "
           "valutar nu a fost actualizat.";
    QList<Currency> withoutFranc = BankRatePage::allCurrencies();
    // Index 5 is CHF, the sixth entry of the generated list.
    withoutFranc.removeAt(5);
    QTest::newRow("one currency dropped") << BankRatePage::bytes(withoutFranc) << 200 << ""
                                          << "The page lacks the rates of CHF;*"
                                          << "Pagina nu contine cursul pentru CHF;*";
}

void ExchangeRatesTest::badAnswersKeepTheTable() {
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, proxyPort);
    QFETCH(QString, english);
    QFETCH(QString, romanian);
    LocalHttpServer server;
    QVERIFY(server.start());
    int served = 0;
    server.route(pagePath, [&](const HttpRequest&) {
        // `served` counts requests across both update calls. Request 0 fills the table, and the
        // later requests get the row's answer.
        if (served++ == 0) return bankAnswer(BankRatePage::bytes());
        if (status == 0) return HttpResponse::silence();
        return HttpResponse{status, BankRatePage::contentType, {}, body};
    });
    useServer(server);
    update();
    const QList<ExchangeRow> before = rates().rows();
    QCOMPARE(before.size(), 18);
    // Set after the first fetch so the good page is still fetched with the 5-second timeout. Only
    // the bad answers meet the shorter 300 ms.
    rates().setRequestTimeout(300);
    fixture->options().setValue("proxyserver", QStringLiteral("127.0.0.1"));
    fixture->options().setValue("proxyport", proxyPort);
    // An empty port means no proxy at all. Clearing the server keeps rows without a port from
    // going through 127.0.0.1.
    if (proxyPort.isEmpty()) fixture->options().setValue("proxyserver", QString());
    QSignalSpy changed(&rates(), &ExchangeRates::tableChanged);
    update();
    const TextPair shown = fixture->core->status.current();
    QVERIFY2(matches(shown.english, english), qPrintable(shown.english));
    QVERIFY2(matches(shown.romanian, romanian), qPrintable(shown.romanian));
    // A refused answer leaves the rows exactly as they were and emits no tableChanged. Its text
    // goes to the status line, not to an error prompt.
    QCOMPARE(rates().rows(), before);
    QCOMPARE(changed.size(), 0);
    QVERIFY(fixture->prompt.errors.isEmpty());
    // What the exit stores is still the good table.
    QVERIFY(rates().saveAtExit());
    DataPacket stored;
    // The file written at exit for today still holds the 18 rows of the first, good fetch.
    QVERIFY(DataPacket::load(rates().tablePath(fixture->clock.now().date()), stored));
    QCOMPARE(ExchangeTable::fromPacket(stored), before);
}

void ExchangeRatesTest::fetchGoesThroughTheProxy() {
    LocalHttpServer server;
    QVERIFY(server.start());
    server.route(pagePath, [](const HttpRequest&) { return bankAnswer(BankRatePage::bytes()); });
    useServer(server);
    RecordingHttpProxy proxy;
    QVERIFY(proxy.start());
    Options& options = fixture->options();
    options.setValue("proxyserver", QStringLiteral("127.0.0.1"));
    options.setValue("proxyport", QString::number(proxy.port()));
    options.setValue("proxyusername", QStringLiteral("ion"));
    options.setValue("proxypassword", QStringLiteral("parola"));
    // With basic authentication on, the proxy must receive the user name and password in a
    // Proxy-Authorization header.
    options.setValue("basicauth", true);
    update();
    QCOMPARE(rates().rows().size(), 18);
    QCOMPARE(proxy.requests().size(), 1);
    // The request reaches the proxy in absolute form, naming the full URL of the page on the local
    // server.
    QCOMPARE(proxy.requests()[0].target, server.url(pagePath).toEncoded());
    QCOMPARE(proxy.requests()[0].proxyAuthorization,
             "Basic " + QByteArray("ion:parola").toBase64());
}

void ExchangeRatesTest::pageIsReadAsWindows1250WhateverItDeclares_data() {
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    const QByteArray page = BankRatePage::bytes();
    // Each row serves the same page bytes with a different declared charset. A charset in a meta
    // tag, or none at all, must not change how the page is read either.
    QTest::newRow("Windows-1250") << BankRatePage::contentType << page;
    QTest::newRow("ISO-8859-1") << QByteArray("text/html; charset=iso-8859-1") << page;
    QTest::newRow("UTF-8") << QByteArray("text/html; charset=utf-8") << page;
    QTest::newRow("ISO-8859-16") << QByteArray("text/html; charset=ISO-8859-16") << page;
    QTest::newRow("unknown") << QByteArray("text/html; charset=x-bnr") << page;
    QTest::newRow("undeclared") << QByteArray("text/html") << page;
    QTest::newRow("UTF-8 in a meta tag")
        << QByteArray("text/html") << "<meta charset=\"utf-8\">\r\n" + page;
    // A page that is UTF-8 throughout reads as what it is.
    QTest::newRow("written in UTF-8")
        << QByteArray("text/html; charset=utf-8")
        << BankRatePage::lines(BankRatePage::allCurrencies()).join(QStringLiteral("\r\n")).toUtf8();
}

void ExchangeRatesTest::pageIsReadAsWindows1250WhateverItDeclares() {
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    LocalHttpServer server;
    QVERIFY(server.start());
    server.route(pagePath, [&](const HttpRequest&) {
        return HttpResponse{200, contentType, {}, body};
    });
    useServer(server);
    update();
    QCOMPARE(fixture->core->status.current().english,
             QStringLiteral("Operation executed successfully..."));
    QCOMPARE(codesOf(rates().rows()),
             (QStringList{"EUR", "USD", "XAU", "AUD", "CAD", "CHF", "CZK", "DKK", "EGP", "GBP",
                          "HUF", "JPY", "MDL", "NOK", "PLN", "SEK", "TRY", "XDR"}));
    // Rows 5 and 16 are compared by name, showing that the declared charset changes no name.
    QCOMPARE(rates().rows()[5].currency, QStringLiteral("Francul elvetian"));
    QCOMPARE(rates().rows()[16].currency, QStringLiteral("Noua lira turceasca"));
}

void ExchangeRatesTest::firstPageMayHoldFewerCurrencies() {
    LocalHttpServer server;
    QVERIFY(server.start());
    server.route(pagePath, [](const HttpRequest&) {
        // The server always answers with only the first nine currencies.
        return bankAnswer(BankRatePage::bytes(BankRatePage::allCurrencies().first(9)));
    });
    useServer(server);
    // Nothing held yet: a page with fewer currencies gives a shorter table.
    update();
    QCOMPARE(fixture->core->status.current().english,
             QStringLiteral("Operation executed successfully..."));
    QCOMPARE(rates().rows().size(), 9);
    // The same page again lacks nothing the table holds.
    update();
    QCOMPARE(fixture->core->status.current().english,
             QStringLiteral("Operation executed successfully..."));
    QCOMPARE(rates().rows().size(), 9);
}

void ExchangeRatesTest::answersBeyondTheLimitsAreRefused_data() {
    QTest::addColumn<int>("dripBytes");
    QTest::addColumn<int>("padding");
    QTest::addColumn<QString>("reason");
    QTest::newRow("larger than the limit")
        << 0 << 64 * 1024 << "the answer is larger than 16384 bytes";
    // At 16 bytes each 100 ms, about 80 bytes arrive by the 500 ms deadline, so the page cannot
    // finish in time.
    QTest::newRow("drips past the deadline") << 16 << 0 << "no complete answer within 0.5 seconds";
}

void ExchangeRatesTest::answersBeyondTheLimitsAreRefused() {
    QFETCH(int, dripBytes);
    QFETCH(int, padding);
    QFETCH(QString, reason);
    LocalHttpServer server;
    QVERIFY(server.start());
    int served = 0;
    server.route(pagePath, [&](const HttpRequest&) {
        HttpResponse answer = bankAnswer(BankRatePage::bytes());
        // The first answer arrives whole, with no padding and no drip, before the tighter limits
        // are set.
        if (served++ == 0) return answer;
        answer.body += QByteArray(padding, ' ');
        answer.dripBytes = dripBytes;
        answer.dripIntervalMilliseconds = 100;
        return answer;
    });
    useServer(server);
    update();
    const QList<ExchangeRow> before = rates().rows();
    QCOMPARE(before.size(), 18);
    // Limits of 16 KiB and 500 ms, applied only to the fetch that follows.
    rates().setFetchLimits(16 * 1024, 500);
    QSignalSpy changed(&rates(), &ExchangeRates::tableChanged);
    update();
    QCOMPARE(fixture->core->status.current().english,
             "The exchange rates page could not be fetched: " + reason);
    QCOMPARE(fixture->core->status.current().romanian,
             "Pagina cu cursul valutar nu a putut fi descarcata: " + reason);
    QCOMPARE(rates().rows(), before);
    QCOMPARE(changed.size(), 0);
}

void ExchangeRatesTest::exitWritesTheRatesDay_data() {
    QTest::addColumn<bool>("saveOption");
    QTest::addColumn<bool>("fetched");
    QTest::addColumn<int>("daysUntilExit");
    QTest::addColumn<bool>("written");
    // The file is written only when the save option is on and a fetch has filled the table. With
    // nothing fetched, the old file stays.
    QTest::newRow("same day") << true << true << 0 << true;
    QTest::newRow("closed the next day") << true << true << 1 << true;
    QTest::newRow("option off") << false << true << 0 << false;
    QTest::newRow("no rates") << true << false << 0 << false;
}

void ExchangeRatesTest::exitWritesTheRatesDay() {
    QFETCH(bool, saveOption);
    QFETCH(bool, fetched);
    QFETCH(int, daysUntilExit);
    QFETCH(bool, written);
    LocalHttpServer server;
    QVERIFY(server.start());
    server.route(pagePath, [](const HttpRequest&) { return bankAnswer(BankRatePage::bytes()); });
    useServer(server);
    fixture->options().setValue("saveexchange", saveOption);
    const QDate fetchDay = fixture->clock.now().date();
    // A file of that day already there is replaced.
    QVERIFY(QDir(fixture->home.path()).mkpath(QStringLiteral("exchange")));
    // A one-row table already stored at the fetch day's path. The row count after exit tells
    // whether the exit replaced it: 18 for replaced, 1 for kept.
    QVERIFY(
        ExchangeTable::toPacket({{"Old", "OLD", "1", "0,0001"}}).save(rates().tablePath(fetchDay)));
    if (fetched) update();
    // Whole days in milliseconds: one day is 24*3600*1000 = 86400000.
    fixture->clock.advance(qint64(daysUntilExit) * 24 * 3600 * 1000);
    fixture->core->shell->FormClose();
    QVERIFY(fixture->prompt.errors.isEmpty());
    DataPacket stored;
    QVERIFY(DataPacket::load(rates().tablePath(fetchDay), stored));
    QCOMPARE(ExchangeTable::fromPacket(stored).size(), written ? 18 : 1);
    // A close on a later day still writes under the day the rates were fetched, and no file
    // appears for the closing day.
    if (daysUntilExit > 0) QVERIFY(!QFile::exists(rates().tablePath(fixture->clock.now().date())));
    // The day's file lives in the "exchange" folder of the fixture's home.
    QCOMPARE(QFileInfo(rates().tablePath(fetchDay)).absolutePath(),
             QDir(fixture->home.path()).absoluteFilePath(QStringLiteral("exchange")));
}

void ExchangeRatesTest::firstPaintReadsTodaysFileOnly_data() {
    QTest::addColumn<int>("dayOffset");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<bool>("reported");
    const QList<ExchangeRow> rows = {{"Euro", "EUR", "35153", "3,5153"},
                                     {"SDR", "XDR", "40655", "4,0655"}};
    const QByteArray table = ExchangeTable::toPacket(rows).toXml();
    QList<ExchangeRow> blankFirst = rows;
    // An all-empty first row, which the load must drop so that the table starts at EUR.
    blankFirst.prepend({"", "", "", ""});
    QTest::newRow("today's file") << 0 << table << QStringList{"EUR", "XDR"} << false;
    QTest::newRow("empty first row dropped")
        << 0 << ExchangeTable::toPacket(blankFirst).toXml() << QStringList{"EUR", "XDR"} << false;
    // A file dated one day before the clock's date is not loaded, so no table is shown.
    QTest::newRow("yesterday's file is not read") << -1 << table << QStringList{} << false;
    // Bytes that are not a packet leave the table empty, and the failure is reported on the status
    // line.
    QTest::newRow("unreadable file")
        << 0 << QByteArray("\x01\x02 not xml") << QStringList{} << true;
}

void ExchangeRatesTest::firstPaintReadsTodaysFileOnly() {
    QFETCH(int, dayOffset);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, codes);
    QFETCH(bool, reported);
    QVERIFY(QDir(fixture->home.path()).mkpath(QStringLiteral("exchange")));
    const QString path = rates().tablePath(fixture->clock.now().date().addDays(dayOffset));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    // The file is loaded by FormPaint, which follows FormCreate. The restart test checks that the
    // rows are still empty after FormCreate alone.
    fixture->core->shell->FormCreate();
    fixture->core->shell->FormPaint();
    QCOMPARE(codesOf(rates().rows()), codes);
    QCOMPARE(rates().gridShown(), !codes.isEmpty());
    // With no rows, the selection is -1 rather than 0.
    QCOMPARE(rates().selectedRow(), codes.isEmpty() ? -1 : 0);
    QCOMPARE(fixture->core->status.currentText().contains(QLatin1String("could not be read")),
             reported);
    // The file stays as it was.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), content);
}

void ExchangeRatesTest::tableSurvivesARestart() {
    LocalHttpServer server;
    QVERIFY(server.start());
    server.route(pagePath, [](const HttpRequest&) { return bankAnswer(BankRatePage::bytes()); });
    useServer(server);
    update();
    const QList<ExchangeRow> fetched = rates().rows();
    fixture->core->shell->FormCreate();
    fixture->core->shell->FormPaint();
    // The site option points at the local server again for the second fetch, which follows
    // FormCreate.
    useServer(server);
    update();
    // FormClose must report success, and it stores the table for today.
    QVERIFY(fixture->core->shell->FormClose());
    // The next run, in the same program folder, on the same day.
    fixture->core.reset();
    // A new core built on the fixture's prompt, clock and home, with no command-line arguments,
    // stands for a new run on the same day.
    fixture->core = std::make_unique<CorvexCore>(fixture->prompt, fixture->clock, QStringList{});
    fixture->core->shell->FormCreate();
    QVERIFY(rates().rows().isEmpty());
    fixture->core->shell->FormPaint();
    // The table loaded at first paint equals the rows of the first fetch. The second fetch served
    // the same page, so the stored table matches it.
    QCOMPARE(rates().rows(), fetched);
    QVERIFY(rates().gridShown());
}

QTEST_MAIN(ExchangeRatesTest)
#include "tst_exchangerates.moc"
