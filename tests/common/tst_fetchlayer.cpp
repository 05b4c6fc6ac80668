/*
 * Tests the fetch layer against servers running in this process. StripTags and splitLines are
 * tested on their own; WebFetch requests are tested for pages and downloads, charset decoding,
 * request headers, the reason given for each kind of failure, size limits, deadlines and holds on
 * starting requests. Proxy settings and credentials are tested over plain and TLS connections.
 * Each request runs through fetch(), which starts a worker, records its finished, failed and
 * progress signals in an Outcome, and spins the event loop until either of the first two arrives.
 * LocalHttpServer answers by route, HostileHttpServer sends raw bytes, RecordingHttpProxy records
 * what passes through it, and selfSignedServer makes a TLS setup this process trusts.
 */
#include "HostileHttpServer.h"
#include "LocalHttpServer.h"
#include "ProcessStatus.h"
#include "RecordingHttpProxy.h"
#include "common/StripTags.h"
#include "common/TextCodec.h"
#include "common/WebFetch.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>

namespace {

// The record of one fetch: ended is set by either finished or failed, page is filled only on
// success, failure only on failure, and progress keeps every (received, total) pair in the order
// it came.
struct Outcome {
    bool ended = false;
    std::optional<WebPage> page;
    QString failure;
    QList<QPair<qint64, qint64>> progress;
};

Outcome fetch(const WebFetch::Request& request) {
    Outcome outcome;
    // The lambdas write into the local outcome by reference, and it is read only after the wait
    // below.
    WebFetch* worker = WebFetch::start(request);
    QObject::connect(worker, &WebFetch::finished, [&outcome](const WebPage& page) {
        outcome.page = page;
        outcome.ended = true;
    });
    QObject::connect(worker, &WebFetch::failed, [&outcome](const QString& reason) {
        outcome.failure = reason;
        outcome.ended = true;
    });
    QObject::connect(worker, &WebFetch::progress, [&outcome](qint64 received, qint64 total) {
        outcome.progress.append({received, total});
    });
    // The wait allows 20 seconds of real time; on timeout it only warns, and the caller's checks
    // on ended or page then fail.
    if (!QTest::qWaitFor([&outcome] { return outcome.ended; }, 20000)) qWarning("no answer");
    return outcome;
}

// A certificate for 127.0.0.1 made for this run, trusted by this test process only.
std::optional<QSslConfiguration> selfSignedServer(const QTemporaryDir& folder) {
    const QString key = folder.filePath(QStringLiteral("key.pem"));
    const QString certificate = folder.filePath(QStringLiteral("certificate.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                   "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1", "-addext",
                   "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out", certificate});
    // If openssl is missing, fails, or runs longer than 30 seconds, the result is nullopt and the
    // caller fails with its own message.
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) return std::nullopt;
    const QList<QSslCertificate> chain = QSslCertificate::fromPath(certificate);
    QFile keyFile(key);
    if (chain.isEmpty() || !keyFile.open(QIODevice::ReadOnly)) return std::nullopt;
    // The certificate is added to the process-wide default, so every later client connection in
    // this process trusts it; the server setup is then built from that same default plus the chain
    // and key.
    QSslConfiguration trusted = QSslConfiguration::defaultConfiguration();
    trusted.addCaCertificates(chain);
    QSslConfiguration::setDefaultConfiguration(trusted);
    QSslConfiguration server = QSslConfiguration::defaultConfiguration();
    server.setLocalCertificateChain(chain);
    server.setPrivateKey(QSslKey(&keyFile, QSsl::Ec));
    return server;
}

bool writeOldContent(const QString& path) {
    QFile file(path);
    // True only if the file opened and all 11 bytes were written.
    return file.open(QIODevice::WriteOnly) && file.write("old content") == 11;
}

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The most memory this process has held, in kB, since the last call: the kernel's high-water
// mark, which writing "5" to clear_refs sets back to what the process holds now.
qint64 peakMemorySinceLastAsked() {
    // Takes the first space-separated word of the VmHWM field as a number; a field that cannot be
    // read gives 0.
    const qint64 peak = processStatusField("VmHWM").split(' ').value(0).toLongLong();
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
    return peak;
}

// A 5-second idle timeout unless a test sets another.
WebFetch::Request get(const QUrl& url) {
    WebFetch::Request request;
    request.url = url;
    request.timeoutMilliseconds = 5000;
    return request;
}

} // namespace

class FetchLayerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void stripTags_data();
    void stripTags();
    void splitsLines_data();
    void splitsLines();
    void decodesByDeclaredCharset_data();
    void decodesByDeclaredCharset();
    void sendsRequestHeaders();
    void failedRequestsGiveTheReason_data();
    void failedRequestsGiveTheReason();
    void oversizeDownloadKeepsTheOldFileAndStopsEarly();
    void anEndlessChunkIsRefusedAsItArrives_data();
    void anEndlessChunkIsRefusedAsItArrives();
    void answersThatBringNoPageFail_data();
    void answersThatBringNoPageFail();
    void redirectIsFollowedIntoTheSaveFile();
    void droppedRequestReportsNothing();
    void heldRequestsBeginWhenTheLastHoldEnds();
    void downloadsIntoAFileWithProgress();
    void failedDownloadKeepsTheOldFile();
    void proxySettingsApplied_data();
    void proxySettingsApplied();
    void proxyCarriesTheSnapshot_data();
    void proxyCarriesTheSnapshot();
    void proxyChallengeIsAnsweredWithTheSnapshotsUser();
    void proxyPortThatIsNoNumberFails();
    void anHttpsSiteIsReachedWithoutAProxy();
    void proxyCredentialsNeverReachAnHttpsSite_data();
    void proxyCredentialsNeverReachAnHttpsSite();
};

void FetchLayerTest::stripTags_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("text");
    // Twelve characters put a following character exactly 13 characters after a '>'.
    const QString twelve(12, u'x');
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("plain text stays") << "Curs 3,51"
                                      << "Curs 3,51";
    QTest::newRow("tags go") << "<b>Euro</b><i>EUR</i>"
                             << "EuroEUR";
    QTest::newRow("line breaks stay") << "a<br>\r\nb\n"
                                      << "a\r\nb\n";
    QTest::newRow("line breaks inside a tag go") << "<a\r\nhref=x>y</a>"
                                                 << "y";
    QTest::newRow("entities are not decoded") << "&amp;<i>&lt;"
                                              << "&amp;&lt;";
    QTest::newRow("unclosed tag drops the rest") << "ab<td class"
                                                 << "ab";
    QTest::newRow("stray closing bracket is dropped") << ">ab>c"
                                                      << "abc";
    // After <td> come 12 x's and then a '1', the 13th character after the '>', so a space takes
    // the tag's place; with 11 x's the '1' is only 12th and no space is added.
    QTest::newRow("'1' thirteen after '>' adds a space") << "<td>" + twelve + "1"
                                                         << " " + twelve + "1";
    QTest::newRow("'1' twelve after '>' adds none")
        << "<td>" + twelve.left(11) + "1" << twelve.left(11) + "1";
    QTest::newRow("another digit thirteen after adds none")
        << "<td>" + twelve + "2" << twelve + "2";
    // Tag characters count too: after 10 x's, the '<' is 11th, the 'a' 12th and the '1' 13th, so
    // the space is added even though the '1' goes with the tag.
    QTest::newRow("the '1' may sit inside the next tag") << "<td>" + twelve.left(10) + "<a1>z"
                                                         << " " + twelve.left(10) + "z";
    // A stray '>' both counts for the rule and is dropped, so the space stands where it was.
    QTest::newRow("a stray '>' counts as well") << "a>" + twelve + "1"
                                                << "a " + twelve + "1";
}

void FetchLayerTest::stripTags() {
    QFETCH(QString, page);
    QFETCH(QString, text);
    QCOMPARE(StripTags(page), text);
}

void FetchLayerTest::splitsLines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("each ending") << "a\r\nb\rc\nd" << QStringList{"a", "b", "c", "d"};
    QTest::newRow("final break ends the last line") << "a\r\n" << QStringList{"a"};
    QTest::newRow("blank lines stay") << "a\n\n\r\nb" << QStringList{"a", "", "", "b"};
    // LF followed by CR is two breaks with a blank line between them, unlike CR LF, which is one
    // break.
    QTest::newRow("LF CR is two breaks") << "a\n\rb" << QStringList{"a", "", "b"};
    QTest::newRow("nothing") << "" << QStringList{};
}

void FetchLayerTest::splitsLines() {
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(TextCodec::splitLines(text), lines);
}

void FetchLayerTest::decodesByDeclaredCharset_data() {
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");
    const QString tara = QStringLiteral("\u0163ar\u0103");
    // The same bytes, labelled windows-1250 in the header, must give the text tara.
    QTest::newRow("header says windows-1250") << QByteArray("text/html; charset=windows-1250")
                                              << QByteArray("\xFE"
                                                            "ar\xE3")
                                              << tara;
    QTest::newRow("header says utf-8")
        << QByteArray("text/html; charset=UTF-8") << tara.toUtf8() << tara;
    // With no charset in the header, a charset named in a meta tag of the body is used, and the
    // tag itself stays in the text.
    QTest::newRow("meta tag says windows-1250")
        << QByteArray("text/html")
        << QByteArray("<meta http-equiv=\"Content-Type\" content=\"text/html; "
                      "charset=windows-1250\">\xFE"
                      "ar\xE3")
        << QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; "
                          "charset=windows-1250\">") +
               tara;
    QTest::newRow("undeclared utf-8") << QByteArray("text/html") << tara.toUtf8() << tara;
    // Bytes that are not valid UTF-8 and come with no declared charset are read as windows-1250.
    QTest::newRow("undeclared 8-bit is windows-1250") << QByteArray("text/plain")
                                                      << QByteArray("\xFE"
                                                                    "ar\xE3")
                                                      << tara;
    QTest::newRow("latin-1 declared") << QByteArray("text/html; charset=ISO-8859-1")
                                      << QByteArray("\xE3") << QStringLiteral("\u00E3");
    // A charset Qt's own converters do not know: the Romanian standard one, comma below.
    QTest::newRow("header says iso-8859-16") << QByteArray("text/html; charset=ISO-8859-16")
                                             << QByteArray("\xFE"
                                                           "ar\xE3")
                                             << QStringLiteral("\u021Bar\u0103");
}

void FetchLayerTest::decodesByDeclaredCharset() {
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(QString, text);
    LocalHttpServer server;
    QVERIFY(server.start());
    server.route(QStringLiteral("/page"), [&](const HttpRequest&) {
        return HttpResponse{200, contentType, {}, body};
    });
    const Outcome outcome = fetch(get(server.url(QStringLiteral("/page"))));
    QVERIFY2(outcome.page, qPrintable(outcome.failure));
    // The raw body is kept unchanged next to the decoded text.
    QCOMPARE(outcome.page->body, body);
    QCOMPARE(outcome.page->text(), text);
}

void FetchLayerTest::sendsRequestHeaders() {
    LocalHttpServer server;
    QVERIFY(server.start());
    server.route(QStringLiteral("/page"),
                 [](const HttpRequest&) { return HttpResponse::html("x"); });
    // The query string must reach the server as part of the request.
    WebFetch::Request request = get(server.url(QStringLiteral("/page?a=1")));
    request.headers = {{"Referer", "http://example.org/start"}, {"X-Probe", "yes"}};
    QVERIFY(fetch(request).page);
    QCOMPARE(server.requests().size(), 1);
    const HttpRequest seen = server.requests().first();
    QCOMPARE(seen.method, QByteArray("GET"));
    QCOMPARE(seen.query.queryItemValue(QStringLiteral("a")), QStringLiteral("1"));
    QCOMPARE(seen.header("referer"), QByteArray("http://example.org/start"));
    QCOMPARE(seen.header("x-probe"), QByteArray("yes"));
    // With no proxy set, no Proxy-Authorization header goes out.
    QVERIFY(seen.header("proxy-authorization").isEmpty());
}

void FetchLayerTest::failedRequestsGiveTheReason_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("serverRuns");
    QTest::addColumn<QString>("reasonPart");
    // Each row's reasonPart must appear in the failure text, case ignored, and no page may come
    // back.
    QTest::newRow("404") << "/missing" << true << "Not Found";
    QTest::newRow("503") << "/busy" << true << "Service Unavailable";
    QTest::newRow("never answers") << "/silent" << true << "no answer within 0.3 seconds";
    QTest::newRow("nobody listens") << "/page" << false << "refused";
    QTest::newRow("announces too much") << "/huge" << true << "larger than 1000 bytes";
    QTest::newRow("sends too much unannounced")
        << "/huge-unannounced" << true << "larger than 1000 bytes";
    QTest::newRow("drips past the deadline")
        << "/drip" << true << "no complete answer within 1.5 seconds";
    QTest::newRow("cut short") << "/cut" << true << "closed";
    QTest::newRow("redirects for ever") << "/loop" << true << "sent the request on";
}

void FetchLayerTest::failedRequestsGiveTheReason() {
    QFETCH(QString, path);
    QFETCH(bool, serverRuns);
    QFETCH(QString, reasonPart);
    // The server is held by pointer so the row where nobody listens can destroy it after taking
    // its URL, leaving a port with no listener.
    auto server = std::make_unique<LocalHttpServer>();
    QVERIFY(server->start());
    const QByteArray big(5000, 'x');
    // The redirect points at its own address, so following it never ends.
    const QUrl loop = server->url(QStringLiteral("/loop"));
    const QList<QPair<QString, HttpResponse>> routes{
        {QStringLiteral("/silent"), HttpResponse::silence()},
        {QStringLiteral("/busy"), {503, "text/plain", {}, "busy"}},
        {QStringLiteral("/huge"), HttpResponse::html(big)},
        {QStringLiteral("/huge-unannounced"),
         [&] {
             HttpResponse response = HttpResponse::html(big);
             // With no Content-Length, the limit can only be found while the body is being read.
             response.announceLength = false;
             return response;
         }()},
        {QStringLiteral("/drip"),
         [] {
             // Each byte comes well within the idle time, the whole never within the deadline.
             HttpResponse response = HttpResponse::html(QByteArray(200, 'x'));
             // One byte every 20 ms makes the 200 bytes take about 4 seconds, past the 1.5-second
             // deadline, while each gap stays well under the 300 ms idle timeout.
             response.dripBytes = 1;
             response.dripIntervalMilliseconds = 20;
             return response;
         }()},
        {QStringLiteral("/cut"),
         [&] {
             HttpResponse response = HttpResponse::html(QByteArray(800, 'x'));
             // The 800 bytes are announced, but the connection closes after 100 of them.
             response.cutAfter = 100;
             return response;
         }()},
        {QStringLiteral("/loop"), HttpResponse::redirect(loop)},
    };
    for (const auto& [routePath, response] : routes)
        server->route(routePath, [response](const HttpRequest&) { return response; });
    const QUrl url = server->url(path);
    if (!serverRuns) server.reset();
    WebFetch::Request request = get(url);
    // A 300 ms idle timeout, a 1.5-second deadline and a 1000-byte limit; the 5000-byte body
    // breaks the limit whether its length is announced or not.
    request.timeoutMilliseconds = 300;
    request.deadlineMilliseconds = 1500;
    request.maxBytes = 1000;
    const Outcome outcome = fetch(request);
    QVERIFY(outcome.ended);
    QVERIFY(!outcome.page);
    QVERIFY2(outcome.failure.contains(reasonPart, Qt::CaseInsensitive),
             qPrintable(outcome.failure));
}

void FetchLayerTest::oversizeDownloadKeepsTheOldFileAndStopsEarly() {
    LocalHttpServer server;
    QVERIFY(server.start());
    // Far more than the limit, dripped: the fetch must stop long before the last byte.
    HttpResponse huge{200, "application/octet-stream", {}, QByteArray(1 << 20, 'x')};
    huge.announceLength = false;
    // 1 MiB sent 4096 bytes every 5 ms takes 256 sends and about 1.3 seconds, while the 64 KiB
    // limit is passed after about 16 of them.
    huge.dripBytes = 4096;
    huge.dripIntervalMilliseconds = 5;
    server.route(QStringLiteral("/big.bin"), [huge](const HttpRequest&) { return huge; });
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("file.bin"));
    QVERIFY(writeOldContent(path));
    WebFetch::Request request = get(server.url(QStringLiteral("/big.bin")));
    request.saveTo = path;
    request.maxBytes = 64 * 1024;
    const Outcome outcome = fetch(request);
    QVERIFY2(outcome.failure.contains(QLatin1String("larger than 65536 bytes")),
             qPrintable(outcome.failure));
    // Progress, if any was reported, must have stopped below half a megabyte, 1 << 19 bytes.
    QVERIFY(outcome.progress.isEmpty() || outcome.progress.last().first < (1 << 19));
    QCOMPARE(contentOf(path), QByteArray("old content"));
    // No partial or temporary file is left beside the old one.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"file.bin"});
}

void FetchLayerTest::anEndlessChunkIsRefusedAsItArrives_data() {
    QTest::addColumn<bool>("intoAFile");
    QTest::newRow("a page") << false;
    QTest::newRow("a download") << true;
}

// A chunked answer whose one chunk announces 256 TB and then comes as fast as the link takes
// it: refused by the limit as it arrives, the memory held staying small, the old file kept.
void FetchLayerTest::anEndlessChunkIsRefusedAsItArrives() {
    QFETCH(bool, intoAFile);
    HostileHttpServer server;
    QVERIFY(server.listening());
    server.route(QStringLiteral("/news"), HostileHttpServer::endlessChunk());
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("file.bin"));
    QVERIFY(writeOldContent(path));
    WebFetch::Request request = get(server.url(QStringLiteral("/news")));
    if (intoAFile) request.saveTo = path;
    // A 4 MiB limit, which the failure message gives in bytes as 4194304.
    request.maxBytes = 4 * 1024 * 1024;
    // The first call resets the high-water mark, so the second call reports the peak during this
    // fetch alone.
    peakMemorySinceLastAsked();
    const Outcome outcome = fetch(request);
    const qint64 peakKilobytes = peakMemorySinceLastAsked();
    QVERIFY(outcome.ended);
    QVERIFY2(outcome.failure.contains(QLatin1String("larger than 4194304 bytes")),
             qPrintable(outcome.failure));
    // The peak is in kB, so the bound is 300 MiB for the whole process.
    QVERIFY2(peakKilobytes < 300 * 1024, qPrintable(QString::number(peakKilobytes)));
    // The server had far more to give: the refusal came from the limit, not from its end.
    QVERIFY(server.fillerSent() < 256LL * 1024 * 1024);
    QCOMPARE(contentOf(path), QByteArray("old content"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"file.bin"});
}

void FetchLayerTest::answersThatBringNoPageFail_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("reasonPart"); // empty: a page, of the body below
    QTest::addColumn<QByteArray>("body");
    const QByteArray chunked = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n"
                               "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
    const QByteArray elsewhere = "Location: /elsewhere\r\n";
    // Statuses that Qt's client follows no further and reports without an error.
    QTest::newRow("300 with a Location") << HostileHttpServer::plain("choose", 300, elsewhere).bytes
                                         << "answered 300" << QByteArray();
    QTest::newRow("304 with a Location")
        << HostileHttpServer::plain({}, 304, elsewhere).bytes << "answered 304" << QByteArray();
    QTest::newRow("204 no content")
        << HostileHttpServer::plain({}, 204).bytes << QString() << QByteArray();
    // A chunk size past what a number holds is read by Qt as the last, empty chunk.
    QTest::newRow("chunk size of 17 digits")
        << chunked + "fffffffffffffffff\r\n" + QByteArray(1000, 'x') << "chunk" << QByteArray();
    QTest::newRow("chunk size of 40 digits") << chunked + QByteArray(40, '9') + "\r\n\r\n"
                                             << "chunk" << QByteArray();
    QTest::newRow("chunk size that is no number") << chunked + "zz\r\nabc\r\n0\r\n\r\n"
                                                  << "chunk" << QByteArray();
    const QByteArray large(3 * 1024 * 1024, 'y');
    // The hex size 300000 is 3145728 bytes, exactly the 3 MiB that follow, which must arrive
    // whole.
    QTest::newRow("one chunk of three megabytes")
        << chunked + "300000\r\n" + large + "\r\n0\r\n\r\n"
        << QString() << large;
    QTest::newRow("chunks that read") << chunked + "5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n"
                                      << QString() << QByteArray("hello world");
}

void FetchLayerTest::answersThatBringNoPageFail() {
    QFETCH(QByteArray, answer);
    QFETCH(QString, reasonPart);
    QFETCH(QByteArray, body);
    HostileHttpServer server;
    QVERIFY(server.listening());
    server.route(QStringLiteral("/page"), {answer, false});
    const Outcome outcome = fetch(get(server.url(QStringLiteral("/page"))));
    QVERIFY(outcome.ended);
    // An empty reasonPart marks a row that must give a page with exactly the expected body.
    if (reasonPart.isEmpty()) {
        QVERIFY2(outcome.page, qPrintable(outcome.failure));
        QCOMPARE(outcome.page->body, body);
    } else {
        QVERIFY(!outcome.page);
        QVERIFY2(outcome.failure.contains(reasonPart), qPrintable(outcome.failure));
    }
}

void FetchLayerTest::redirectIsFollowedIntoTheSaveFile() {
    LocalHttpServer server;
    QVERIFY(server.start());
    server.route(QStringLiteral("/old.bin"), [&](const HttpRequest&) {
        return HttpResponse::redirect(server.url(QStringLiteral("/new.bin")));
    });
    server.route(QStringLiteral("/new.bin"), [](const HttpRequest&) {
        return HttpResponse{200, "application/octet-stream", {}, "the file"};
    });
    QTemporaryDir folder;
    WebFetch::Request request = get(server.url(QStringLiteral("/old.bin")));
    request.saveTo = folder.filePath(QStringLiteral("file.bin"));
    const Outcome outcome = fetch(request);
    QVERIFY2(outcome.page, qPrintable(outcome.failure));
    // The page's URL is where the redirect ended, not the address that was asked for.
    QCOMPARE(outcome.page->url, server.url(QStringLiteral("/new.bin")));
    QFile saved(request.saveTo);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), QByteArray("the file"));
}

void FetchLayerTest::droppedRequestReportsNothing() {
    LocalHttpServer server;
    QVERIFY(server.start());
    server.route(QStringLiteral("/silent"),
                 [](const HttpRequest&) { return HttpResponse::silence(); });
    // Started without fetch(), so the test can delete the worker itself while the server keeps the
    // request unanswered.
    WebFetch* worker = WebFetch::start(get(server.url(QStringLiteral("/silent"))));
    int reports = 0;
    connect(worker, &WebFetch::finished, this, [&reports] { ++reports; });
    connect(worker, &WebFetch::failed, this, [&reports] { ++reports; });
    // Waits until the request has reached the server, so the deletion happens in the middle of a
    // request.
    QTRY_COMPARE(server.requests().size(), 1);
    delete worker;
    // A request made after the drop has run its course: the dropped one had its chance.
    server.route(QStringLiteral("/after"),
                 [](const HttpRequest&) { return HttpResponse::html("after"); });
    const Outcome after = fetch(get(server.url(QStringLiteral("/after"))));
    QVERIFY2(after.page, qPrintable(after.failure));
    // Neither signal of the deleted worker ever fired.
    QCOMPARE(reports, 0);
}

void FetchLayerTest::heldRequestsBeginWhenTheLastHoldEnds() {
    LocalHttpServer server;
    QVERIFY(server.start());
    server.route(QStringLiteral("/page"),
                 [](const HttpRequest&) { return HttpResponse::html("x"); });
    // Two holds exist while the three requests start, so all three wait.
    auto outer = std::make_optional<WebFetch::StartHold>();
    auto inner = std::make_optional<WebFetch::StartHold>();
    int finished = 0;
    int failed = 0;
    const auto count = [&](WebFetch* worker) {
        connect(worker, &WebFetch::finished, this, [&finished] { ++finished; });
        connect(worker, &WebFetch::failed, this, [&failed] { ++failed; });
    };
    count(WebFetch::start(get(server.url(QStringLiteral("/page")))));
    // The second request is the one deleted while it waits.
    WebFetch* dropped = WebFetch::start(get(server.url(QStringLiteral("/page"))));
    count(dropped);
    count(WebFetch::start(get(server.url(QStringLiteral("/page")))));
    // A request made outside the fetch layer after these reaches the server and is answered;
    // one of them begun meanwhile would have gone out before it.
    server.route(QStringLiteral("/control"),
                 [](const HttpRequest&) { return HttpResponse::html("control"); });
    QNetworkAccessManager outside;
    // NoProxy makes the control request go straight to the server, outside the holds.
    outside.setProxy(QNetworkProxy::NoProxy);
    const auto controlRequest = [&] {
        std::unique_ptr<QNetworkReply> reply(
            outside.get(QNetworkRequest(server.url(QStringLiteral("/control")))));
        // True only if the reply finished within 20 seconds without an error; the unique_ptr
        // deletes the reply either way.
        return QTest::qWaitFor([&reply] { return reply->isFinished(); }, 20000) &&
               reply->error() == QNetworkReply::NoError;
    };
    QVERIFY(controlRequest());
    // The control request got through while no /page request did, so the held ones have not
    // started.
    QCOMPARE(server.requestsFor(QStringLiteral("/page")).size(), 0);
    // A request dropped while it waits is simply gone; the others begin with the last hold.
    delete dropped;
    // Ending the inner hold alone starts nothing.
    inner.reset();
    QVERIFY(controlRequest());
    QCOMPARE(server.requestsFor(QStringLiteral("/page")).size(), 0);
    // Ending the last hold starts the two remaining requests, and only those two reach the server.
    outer.reset();
    QTRY_COMPARE(finished, 2);
    QCOMPARE(server.requestsFor(QStringLiteral("/page")).size(), 2);
    QCOMPARE(failed, 0);
    // Without a hold, a request begins at once again.
    count(WebFetch::start(get(server.url(QStringLiteral("/page")))));
    QTRY_COMPARE(finished, 3);
}

void FetchLayerTest::downloadsIntoAFileWithProgress() {
    LocalHttpServer server;
    QVERIFY(server.start());
    QByteArray content;
    // Lines of rising numbers until the content passes 300000 bytes, enough for the body to arrive
    // in several reads with progress reported.
    for (int index = 0; content.size() < 300000; ++index)
        content += QByteArray::number(index) + '\n';
    server.route(QStringLiteral("/file.bin"), [&](const HttpRequest&) {
        return HttpResponse{200, "application/octet-stream", {}, content};
    });
    QTemporaryDir folder;
    WebFetch::Request request = get(server.url(QStringLiteral("/file.bin")));
    request.saveTo = folder.filePath(QStringLiteral("file.bin"));
    const Outcome outcome = fetch(request);
    QVERIFY2(outcome.page, qPrintable(outcome.failure));
    // A download goes into the file and leaves the page body empty.
    QVERIFY(outcome.page->body.isEmpty());
    QFile saved(request.saveTo);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), content);
    QVERIFY(!outcome.progress.isEmpty());
    // The last progress pair gives the whole size as both the received count and the total.
    QCOMPARE(outcome.progress.last(), qMakePair(qint64(content.size()), qint64(content.size())));
}

void FetchLayerTest::failedDownloadKeepsTheOldFile() {
    LocalHttpServer server;
    QVERIFY(server.start());
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("file.bin"));
    QVERIFY(writeOldContent(path));
    // Nothing is routed at /gone.bin, and the fetch must report a failure.
    WebFetch::Request request = get(server.url(QStringLiteral("/gone.bin")));
    request.saveTo = path;
    QVERIFY(!fetch(request).failure.isEmpty());
    QCOMPARE(contentOf(path), QByteArray("old content"));
}

void FetchLayerTest::proxySettingsApplied_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("usedPort");
    // The proxy types are stored as ints so the QTest columns can hold them.
    const int none = QNetworkProxy::NoProxy;
    const int http = QNetworkProxy::HttpProxy;
    QTest::newRow("nothing set") << ""
                                 << ""
                                 << ""
                                 << "" << true << none << 0;
    // A port with no host gives no proxy and no error.
    QTest::newRow("port alone is no proxy") << ""
                                            << "3128"
                                            << ""
                                            << "" << true << none << 0;
    QTest::newRow("host and port") << "proxy.local"
                                   << "3128"
                                   << ""
                                   << "" << true << http << 3128;
    QTest::newRow("port with spaces") << "proxy.local"
                                      << " 3128 "
                                      << ""
                                      << "" << true << http << 3128;
    // With no port given, 8080 is used.
    QTest::newRow("host without port") << "proxy.local"
                                       << ""
                                       << "u"
                                       << "" << true << http << 8080;
    QTest::newRow("port no number") << "proxy.local"
                                    << "31a8"
                                    << ""
                                    << "" << false << none << 0;
    // A port that is not a number is refused even when there is no host.
    QTest::newRow("port no number without host") << ""
                                                 << "x"
                                                 << ""
                                                 << "" << false << none << 0;
    // 70000 is above 65535, the largest port.
    QTest::newRow("port out of range") << "proxy.local"
                                       << "70000"
                                       << ""
                                       << "" << false << none << 0;
}

void FetchLayerTest::proxySettingsApplied() {
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, accepted);
    QFETCH(int, type);
    QFETCH(int, usedPort);
    // The fields are host, port, user, password and the basic flag, in the order the fetch tests
    // also use.
    const ProxySnapshot snapshot{host, port, user, password, true};
    QNetworkProxy proxy;
    QString error;
    QCOMPARE(snapshot.toProxy(proxy, error), accepted);
    // An error text is given exactly when the settings are refused.
    QCOMPARE(error.isEmpty(), accepted);
    if (!accepted) return;
    QCOMPARE(int(proxy.type()), type);
    if (type == QNetworkProxy::NoProxy) return;
    QCOMPARE(proxy.hostName(), host);
    QCOMPARE(int(proxy.port()), usedPort);
    QCOMPARE(proxy.user(), user);
    QCOMPARE(proxy.password(), password);
}

void FetchLayerTest::proxyCarriesTheSnapshot_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("basic");
    QTest::addColumn<QByteArray>("authorization");
    QTest::newRow("basic on") << "ana"
                              << "p@ss:1" << true << "Basic " + QByteArray("ana:p@ss:1").toBase64();
    QTest::newRow("basic on, no password")
        << "ana"
        << "" << true << "Basic " + QByteArray("ana:").toBase64();
    // With basic off, nothing is sent before the proxy asks for it.
    QTest::newRow("basic off sends none unasked") << "ana"
                                                  << "secret" << false << QByteArray();
    QTest::newRow("no user sends none") << ""
                                        << "secret" << true << QByteArray();
}

void FetchLayerTest::proxyCarriesTheSnapshot() {
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, basic);
    QFETCH(QByteArray, authorization);
    LocalHttpServer server;
    QVERIFY(server.start());
    server.route(QStringLiteral("/page"),
                 [](const HttpRequest&) { return HttpResponse::html("via proxy"); });
    RecordingHttpProxy proxy;
    QVERIFY(proxy.start());
    WebFetch::Request request = get(server.url(QStringLiteral("/page")));
    request.proxy = {QStringLiteral("127.0.0.1"), QString::number(proxy.port()), user, password,
                     basic};
    const Outcome outcome = fetch(request);
    QVERIFY2(outcome.page, qPrintable(outcome.failure));
    QCOMPARE(outcome.page->body, QByteArray("via proxy"));
    QCOMPARE(proxy.requests().size(), 1);
    // Through a proxy, the request line carries the whole URL of the site.
    QCOMPARE(proxy.requests().first().target, server.url(QStringLiteral("/page")).toEncoded());
    QCOMPARE(proxy.requests().first().proxyAuthorization, authorization);
    QCOMPARE(server.requests().size(), 1);
}

void FetchLayerTest::proxyChallengeIsAnsweredWithTheSnapshotsUser() {
    LocalHttpServer server;
    QVERIFY(server.start());
    server.route(QStringLiteral("/page"),
                 [](const HttpRequest&) { return HttpResponse::html("ok"); });
    RecordingHttpProxy proxy;
    QVERIFY(proxy.start());
    const QByteArray expected = "Basic " + QByteArray("ana:secret").toBase64();
    // The proxy demands these credentials; with basic off, the fetch must supply the snapshot's
    // user and password once the proxy asks.
    proxy.requireAuthorization(expected);
    WebFetch::Request request = get(server.url(QStringLiteral("/page")));
    request.proxy = {QStringLiteral("127.0.0.1"), QString::number(proxy.port()),
                     QStringLiteral("ana"), QStringLiteral("secret"), false};
    const Outcome outcome = fetch(request);
    QVERIFY2(outcome.page, qPrintable(outcome.failure));
    // The last request the proxy saw is the one that carried the credentials.
    QCOMPARE(proxy.requests().last().proxyAuthorization, expected);
}

void FetchLayerTest::proxyPortThatIsNoNumberFails() {
    LocalHttpServer server;
    QVERIFY(server.start());
    WebFetch::Request request = get(server.url(QStringLiteral("/page")));
    // A port that is not a number fails before anything is sent: the server sees no request.
    request.proxy = {QStringLiteral("127.0.0.1"), QStringLiteral("80a"), {}, {}, false};
    const Outcome outcome = fetch(request);
    QVERIFY(!outcome.page);
    QVERIFY2(outcome.failure.contains(QLatin1String("\"80a\" is not a number")),
             qPrintable(outcome.failure));
    QVERIFY(server.requests().isEmpty());
}

// The fetch's relay tunnels the encrypted connection to the site unread: the site's
// certificate is checked against the address as ever. A site asked by name is reached at the
// address the client looked up.
void FetchLayerTest::anHttpsSiteIsReachedWithoutAProxy() {
    QTemporaryDir folder;
    const std::optional<QSslConfiguration> tls = selfSignedServer(folder);
    QVERIFY2(tls, "openssl could not make a certificate");
    LocalHttpServer secure;
    QVERIFY(secure.startTls(*tls));
    secure.route(QStringLiteral("/page"),
                 [](const HttpRequest&) { return HttpResponse::html("secret page"); });
    const Outcome outcome = fetch(get(secure.url(QStringLiteral("/page"))));
    QVERIFY2(outcome.page, qPrintable(outcome.failure));
    QCOMPARE(outcome.page->body, QByteArray("secret page"));
    LocalHttpServer plain;
    QVERIFY(plain.start());
    plain.route(QStringLiteral("/page"),
                [](const HttpRequest&) { return HttpResponse::html("x"); });
    QUrl byName = plain.url(QStringLiteral("/page"));
    // A request by name must be looked up and reach the plain server at its address.
    byName.setHost(QStringLiteral("localhost"));
    const Outcome named = fetch(get(byName));
    QVERIFY2(named.page, qPrintable(named.failure));
    // Under another name the certificate does not hold.
    QUrl otherName = secure.url(QStringLiteral("/page"));
    otherName.setHost(QStringLiteral("localhost"));
    // The same TLS server asked as localhost must be refused, since its certificate names only
    // 127.0.0.1.
    const Outcome refused = fetch(get(otherName));
    QVERIFY(!refused.page);
    QVERIFY2(refused.failure.contains(QLatin1String("host name"), Qt::CaseInsensitive),
             qPrintable(refused.failure));
}

void FetchLayerTest::proxyCredentialsNeverReachAnHttpsSite_data() {
    QTest::addColumn<bool>("viaRedirect");
    QTest::newRow("https address") << false;
    QTest::newRow("http page that redirects to https") << true;
}

// Inside a CONNECT tunnel the request goes to the destination itself: the proxy's
// credentials must travel only on the CONNECT, never inside.
void FetchLayerTest::proxyCredentialsNeverReachAnHttpsSite() {
    QFETCH(bool, viaRedirect);
    QTemporaryDir folder;
    const std::optional<QSslConfiguration> tls = selfSignedServer(folder);
    QVERIFY2(tls, "openssl could not make a certificate");
    LocalHttpServer secure;
    QVERIFY(secure.startTls(*tls));
    secure.route(QStringLiteral("/page"),
                 [](const HttpRequest&) { return HttpResponse::html("secret page"); });
    LocalHttpServer plain;
    QVERIFY(plain.start());
    // The plain server's /start redirects to the TLS page, so the fetch moves from plain http into
    // a tunnel.
    plain.route(QStringLiteral("/start"), [&](const HttpRequest&) {
        return HttpResponse::redirect(secure.url(QStringLiteral("/page")));
    });
    RecordingHttpProxy proxy;
    QVERIFY(proxy.start());
    const QByteArray credentials = "Basic " + QByteArray("ana:secret").toBase64();
    proxy.requireAuthorization(credentials);
    WebFetch::Request request = get(viaRedirect ? plain.url(QStringLiteral("/start"))
                                                : secure.url(QStringLiteral("/page")));
    request.proxy = {QStringLiteral("127.0.0.1"), QString::number(proxy.port()),
                     QStringLiteral("ana"), QStringLiteral("secret"), true};
    const Outcome outcome = fetch(request);
    QVERIFY2(outcome.page, qPrintable(outcome.failure));
    QCOMPARE(outcome.page->body, QByteArray("secret page"));
    // The site saw one request, carrying neither Proxy-Authorization nor Authorization.
    QCOMPARE(secure.requests().size(), 1);
    QCOMPARE(secure.requests().first().header("proxy-authorization"), QByteArray());
    QCOMPARE(secure.requests().first().header("authorization"), QByteArray());
    // The proxy's last request is the CONNECT for the tunnel, and it alone carries the
    // credentials.
    const RecordingHttpProxy::Seen tunnel = proxy.requests().last();
    QCOMPARE(tunnel.method, QByteArray("CONNECT"));
    QCOMPARE(tunnel.proxyAuthorization, credentials);
}

QTEST_GUILESS_MAIN(FetchLayerTest)
#include "tst_fetchlayer.moc"
