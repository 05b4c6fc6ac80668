// The Zapp road sends the portal's SMS form itself: its fields as a browser encodes them, in
// the page's charset, and the request on a real HTTP connection on 127.0.0.1 that never goes
// twice, whatever the server does with the connection.
#include "EventWait.h"
#include "HostileHttpServer.h"
#include "LocalHttpServer.h"
#include "ProcessStatus.h"
#include "common/FormEncoding.h"
#include "common/FormPost.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Upper bound on waiting for a request to report, so a request that never reports fails the test
// instead of hanging it.
constexpr int answerWaitMs = 10000;

// The message holds a space, &, =, +, a lone LF, a CR LF, ~ and *, and the hidden field is empty.
// Together they cover escaping, line-break folding and an empty value.
const QList<FormEncoding::Field> smsFields{
    {QStringLiteral("msisdn"), QStringLiteral("123456")},
    {QStringLiteral("message"), QStringLiteral("a b&c=d+e\nla revedere\r\n~*")},
    {QStringLiteral("hidden"), QString()}};

// What a request brought back, once it reported.
struct Outcome {
    QList<FormPost::Answer> answers;
    QStringList failures;
    // One entry per failure, in step with failures: whether the form had reached the server.
    QList<bool> handedOver;
    // True once either signal has arrived. A test that never gets one times out through
    // answerWaitMs.
    bool reported() const { return !answers.isEmpty() || !failures.isEmpty(); }
};

// The lambdas hold outcome by reference, so outcome must stay alive until the request reports.
// maxBytes caps the answer, 4096 by default.
FormPost* post(const QUrl& url, const QByteArray& body, Outcome& outcome, qint64 maxBytes = 4096) {
    FormPost::Request request;
    request.url = url;
    request.body = body;
    // The session cookie is what theFormGoesOnceWhenTheServerHangsUp checks the server received.
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"},
                       {"Cookie", "JSESSIONID=1000"}};
    request.maxBytes = maxBytes;
    FormPost* sent = FormPost::start(request);
    QObject::connect(sent, &FormPost::answered, [&outcome](const FormPost::Answer& answer) {
        outcome.answers.append(answer);
    });
    // handedOver tells the caller whether the body reached the server, which decides whether the
    // send may have happened.
    QObject::connect(sent, &FormPost::failed, [&outcome](const QString& reason, bool handedOver) {
        outcome.failures.append(reason);
        outcome.handedOver.append(handedOver);
    });
    return sent;
}

} // namespace

class ZappFormPostTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fieldsAreEncodedAsABrowserDoes_data();
    void fieldsAreEncodedAsABrowserDoes();
    void multipartAndPlainForms();
    void theFormGoesOnceWhenTheServerHangsUp_data();
    void theFormGoesOnceWhenTheServerHangsUp();
    void nothingListeningHandsNothingOver();
    void theAnswerSaysWhatTheServerDid_data();
    void theAnswerSaysWhatTheServerDid();
    void aLargeAnswerIsRefusedAsItArrives();
    void anEndlessChunkIsRefusedWithTheMemoryBounded();
};

// Characters the charset lacks go as numeric references; line breaks as CR LF.
void ZappFormPostTest::fieldsAreEncodedAsABrowserDoes_data() {
    QTest::addColumn<QString>("charset");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("encoded");
    QTest::newRow("UTF-8") << "UTF-8" << QStringLiteral("ăș€ ok")
                           << QByteArray("%C4%83%C8%99%E2%82%AC+ok");
    // An empty or unknown charset falls back to UTF-8, so ș gives the same %C8%99 as in the UTF-8
    // row.
    QTest::newRow("no charset") << "" << QStringLiteral("ș") << QByteArray("%C8%99");
    QTest::newRow("unknown charset") << "x-nothing" << QStringLiteral("ș") << QByteArray("%C8%99");
    // windows-1250 has ă (E3) and € (80) but lacks ș, which goes as the reference &#537; (537 is
    // U+0219) percent-encoded as %26%23537%3B.
    QTest::newRow("Windows-1250, s with comma missing")
        << "windows-1250" << QStringLiteral("ăș€") << QByteArray("%E3%26%23537%3B%80");
    QTest::newRow("ISO-8859-16") << "ISO-8859-16" << QStringLiteral("ăș") << QByteArray("%E3%BA");
    // A character outside the BMP becomes one reference, 128512 for U+1F600, not two surrogate
    // references.
    QTest::newRow("ISO-8859-2, outside the BMP")
        << "iso-8859-2" << QStringLiteral("ă😀") << QByteArray("%E3%26%23128512%3B");
}

void ZappFormPostTest::fieldsAreEncodedAsABrowserDoes() {
    QFETCH(QString, charset);
    QFETCH(QString, text);
    QFETCH(QByteArray, encoded);
    // urlEncoded puts "message=" before the encoded value.
    QCOMPARE(FormEncoding::urlEncoded({{QStringLiteral("message"), text}}, charset),
             "message=" + encoded);
    // An empty content type picks URL encoding. The smsFields are all ASCII, so the charset does
    // not change these bytes: the lone \n becomes %0D%0A, ~ becomes %7E, and * is kept.
    const FormEncoding::Body body = FormEncoding::encode(smsFields, QString(), charset);
    QCOMPARE(body.contentType, QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(
        body.bytes,
        QByteArray("msisdn=123456&message=a+b%26c%3Dd%2Be%0D%0Ala+revedere%0D%0A%7E*&hidden="));
}

void ZappFormPostTest::multipartAndPlainForms() {
    const FormEncoding::Body multipart = FormEncoding::encode(
        smsFields, QStringLiteral("multipart/form-data"), QStringLiteral("utf-8"));
    QVERIFY(multipart.contentType.startsWith("multipart/form-data; boundary="));
    // The boundary is read back from everything after the first '=' of the content type, so the
    // test does not depend on how it is generated.
    const QByteArray boundary = multipart.contentType.mid(multipart.contentType.indexOf('=') + 1);
    // Each field becomes one part ending in CR LF, the lone LF in the message becomes CR LF too,
    // and the last boundary closes with "--".
    QCOMPARE(multipart.bytes,
             "--" + boundary +
                 "\r\nContent-Disposition: form-data; name=\"msisdn\"\r\n\r\n123456\r\n--" +
                 boundary +
                 "\r\nContent-Disposition: form-data; name=\"message\"\r\n\r\na b&c=d+e\r\nla "
                 "revedere\r\n~*\r\n--" +
                 boundary + "\r\nContent-Disposition: form-data; name=\"hidden\"\r\n\r\n\r\n--" +
                 boundary + "--\r\n");
    // The content type is matched regardless of case, and the charset is appended to the result.
    // Values go unescaped, one name=value line each, with a CR LF after each.
    const FormEncoding::Body plain = FormEncoding::encode(smsFields, QStringLiteral("TEXT/PLAIN"),
                                                          QStringLiteral("windows-1250"));
    QCOMPARE(plain.contentType, QByteArray("text/plain; charset=windows-1250"));
    QCOMPARE(plain.bytes,
             QByteArray("msisdn=123456\r\nmessage=a b&c=d+e\r\nla revedere\r\n~*\r\nhidden=\r\n"));
}

// The server reads the form and closes the connection without a byte of answer: Qt's own HTTP
// layer would send the form again on a new connection; the server sees it once, and the
// caller hears that the form was handed over.
void ZappFormPostTest::theFormGoesOnceWhenTheServerHangsUp_data() {
    QTest::addColumn<bool>("keepAlive");
    QTest::newRow("a kept-alive server") << true;
    QTest::newRow("a server that closes its connections") << false;
}

void ZappFormPostTest::theFormGoesOnceWhenTheServerHangsUp() {
    QFETCH(bool, keepAlive);
    LocalHttpServer server;
    // Both rows must show a single request, with or without keep-alive.
    server.setKeepAlive(keepAlive);
    server.route(QStringLiteral("/send"),
                 [](const HttpRequest&) { return HttpResponse::hangingUp(); });
    QVERIFY(server.start());
    Outcome outcome;
    post(server.url(QStringLiteral("/send")), "message=one", outcome);
    QVERIFY(runEventsUntil([&] { return outcome.reported(); }, answerWaitMs));
    runEventsFor(500); // a copy would have come by now
    QCOMPARE(server.requests().size(), 1);
    // Exactly one request arrived, with the body and the session cookie sent.
    QCOMPARE(server.requests().first().body, QByteArray("message=one"));
    QCOMPARE(server.requests().first().cookie("JSESSIONID"), QByteArray("1000"));
    QCOMPARE(outcome.failures, QStringList{"the connection was closed before the answer"});
    QCOMPARE(outcome.handedOver, QList<bool>{true});
}

void ZappFormPostTest::nothingListeningHandsNothingOver() {
    quint16 port = 0;
    {
        // The server is started and then destroyed at the end of this block, leaving a port on
        // which nothing listens.
        LocalHttpServer gone;
        QVERIFY(gone.start());
        port = gone.port();
    }
    Outcome outcome;
    post(QUrl(QStringLiteral("http://127.0.0.1:%1/send").arg(port)), "message=one", outcome);
    QVERIFY(runEventsUntil([&] { return outcome.reported(); }, answerWaitMs));
    QCOMPARE(outcome.failures.size(), 1);
    // The connection was never made, so the form is reported as not handed over.
    QCOMPARE(outcome.handedOver, QList<bool>{false});
}

// Every whole answer is reported with its status, also a refusal and a redirect (never
// followed: the 307 asks for the form again elsewhere, and only the caller may decide that).
void ZappFormPostTest::theAnswerSaysWhatTheServerDid_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("location");
    QTest::newRow("200") << 200 << QString();
    QTest::newRow("303 on the server") << 303 << "/sent";
    QTest::newRow("307 to another host") << 307 << "http://192.0.2.1/collect";
    QTest::newRow("308 on the server") << 308 << "/again";
    QTest::newRow("503") << 503 << QString();
    QTest::newRow("400") << 400 << QString();
}

void ZappFormPostTest::theAnswerSaysWhatTheServerDid() {
    QFETCH(int, status);
    QFETCH(QString, location);
    LocalHttpServer server;
    server.setKeepAlive(true);
    // The lambda captures status and location by reference, which is valid because the server does
    // not outlive this function.
    server.route(QStringLiteral("/send"), [&](const HttpRequest&) {
        HttpResponse answer = HttpResponse::html("<p>answer</p>");
        answer.status = status;
        if (!location.isEmpty()) answer.headers.append({"Location", location.toUtf8()});
        answer.headers.append({"Set-Cookie", QByteArray("a=1; Path=/")});
        // Two Set-Cookie headers: both must reach setCookies.
        answer.headers.append({"Set-Cookie", QByteArray("b=2; HttpOnly")});
        return answer;
    });
    QVERIFY(server.start());
    Outcome outcome;
    post(server.url(QStringLiteral("/send")), "message=one", outcome);
    QVERIFY(runEventsUntil([&] { return outcome.reported(); }, answerWaitMs));
    runEventsFor(300);
    // A single request after a redirect status shows the redirect was reported and not followed.
    QCOMPARE(server.requests().size(), 1);
    QVERIFY2(outcome.failures.isEmpty(), qPrintable(outcome.failures.join(u' ')));
    QCOMPARE(outcome.answers.size(), 1);
    const FormPost::Answer& answer = outcome.answers.first();
    QCOMPARE(answer.httpStatus, status);
    // A relative Location such as "/sent" is resolved against the request URL, while the absolute
    // one is kept as it is.
    QCOMPARE(answer.location, location.isEmpty()
                                  ? QUrl()
                                  : server.url(QStringLiteral("/send")).resolved(QUrl(location)));
    QVERIFY2(answer.setCookies.contains("a=1") && answer.setCookies.contains("b=2"),
             answer.setCookies.constData());
}

void ZappFormPostTest::aLargeAnswerIsRefusedAsItArrives() {
    LocalHttpServer server;
    server.route(QStringLiteral("/send"), [](const HttpRequest&) {
        // A 256 KiB answer against a 64 KiB cap (65536 bytes, as the failure text states).
        return HttpResponse::html(QByteArray(256 * 1024, 'x'));
    });
    QVERIFY(server.start());
    Outcome outcome;
    post(server.url(QStringLiteral("/send")), "message=one", outcome, 64 * 1024);
    QVERIFY(runEventsUntil([&] { return outcome.reported(); }, answerWaitMs));
    QCOMPARE(outcome.failures, QStringList{"the answer is larger than 65536 bytes"});
    // The server got the form, so it counts as handed over even though the answer was refused.
    QCOMPARE(outcome.handedOver, QList<bool>{true});
}

// A portal (or whatever answers in its name on a plain connection) that announces a chunk of
// terabytes and streams it: refused by the count, the process's memory never near it.
void ZappFormPostTest::anEndlessChunkIsRefusedWithTheMemoryBounded() {
    HostileHttpServer server;
    QVERIFY(server.listening());
    server.route(QStringLiteral("/send"), HostileHttpServer::endlessChunk());
    Outcome outcome;
    // The cap is 4 MiB, 4194304 bytes, as the failure text states.
    post(server.url(QStringLiteral("/send")), "message=one", outcome, 4 * 1024 * 1024);
    QVERIFY(runEventsUntil([&] { return outcome.reported(); }, answerWaitMs));
    QCOMPARE(outcome.failures, QStringList{"the answer is larger than 4194304 bytes"});
    QCOMPARE(outcome.handedOver, QList<bool>{true});
    // VmHWM is the peak resident memory in kB. The number is taken before the space that comes
    // ahead of its unit.
    const qint64 peakKilobytes = processStatusField("VmHWM").split(' ').value(0).toLongLong();
    // 300 * 1024 kB is 300 MiB, a bound far below what the announced chunk would need.
    QVERIFY2(peakKilobytes < 300 * 1024, qPrintable(QString::number(peakKilobytes)));
}

QTEST_GUILESS_MAIN(ZappFormPostTest)

#include "tst_zappformpost.moc"
