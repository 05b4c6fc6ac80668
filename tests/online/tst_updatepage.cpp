/*
 * Drives the Update page widget over the fixture's SelfUpdate, with a local UpdateSite serving the
 * update page, mirror list and program, and checks what the page shows and when its buttons are
 * enabled. For each test, init builds a fresh fixture and site, points the options at the site,
 * sets the running program and then shows the page; cleanup tears them down. Tests find the page's
 * widgets by object name through control, then act either on update() directly or by clicking the
 * page's buttons.
 */
#include "CoreFixture.h"
#include "EventWait.h"
#include "UpdateSite.h"
#include "online/OnlineFeature.h"
#include "online/SelfUpdate.h"
#include "online/widgets/UpdatePage.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

// The Update page's widgets over the update logic, against the maker's site on the local test
// server.
class UpdatePageTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void theVersionShowsAsPlainText();
    void checkAndDownloadWaitWhileADownloadRuns();

private:
    // Returns null when the page has no child of that type and name, so each test checks the
    // pointer with QVERIFY before using it.
    template <typename Control> Control* control(const char* name) {
        return page->findChild<Control*>(QString::fromLatin1(name));
    }
    // Tests and the page both act on this one SelfUpdate, since the page is built over it.
    SelfUpdate& update() { return fixture->core->online->update(); }

    std::unique_ptr<CoreFixture> fixture;
    std::unique_ptr<UpdateSite> site;
    std::unique_ptr<UpdatePage> page;
};

void UpdatePageTest::init() {
    fixture = std::make_unique<CoreFixture>();
    site = std::make_unique<UpdateSite>();
    QVERIFY(site->ready());
    site->pointAt(fixture->options());
    // The running program is given as a path in the fixture's home folder and a fixed qint64, in
    // place of what SelfUpdate would otherwise find.
    update().setRunningProgram([this] { return fixture->home.filePath(QStringLiteral("corvex")); },
                               [] { return qint64(999999999); });
    page = std::make_unique<UpdatePage>(update(), fixture->options());
    page->show();
}

void UpdatePageTest::cleanup() {
    // The page goes first, then the site, then the fixture, because the page was built over the
    // fixture's SelfUpdate and options.
    page.reset();
    site.reset();
    fixture.reset();
}

// The version comes from the maker's page: markup in it is shown as it stands.
void UpdatePageTest::theVersionShowsAsPlainText() {
    auto* label = control<QLabel>("Label33");
    QVERIFY(label);
    // Only the version line of the page text reaches the label, after "Corvex ", and its tags are
    // kept as characters.
    update().CorvexUpdate(QStringLiteral("<u>9\r\nfix# "));
    QCOMPARE(label->text(), QStringLiteral("Corvex <u>9"));
    QCOMPARE(label->textFormat(), Qt::PlainText);
    // As wide as the text with its tags, not as the underlined "Corvex 9".
    QLabel plain(QStringLiteral("Corvex <u>9"));
    plain.setTextFormat(Qt::PlainText);
    plain.setFont(label->font());
    QLabel rich(QStringLiteral("Corvex <u>9"));
    rich.setTextFormat(Qt::RichText);
    rich.setFont(label->font());
    // The plain label counts the tag characters as text, so it must come out wider than the rich
    // one; only then can the last compare tell the two formats apart.
    QVERIFY(plain.sizeHint().width() > rich.sizeHint().width());
    QCOMPARE(label->sizeHint().width(), plain.sizeHint().width());
}

void UpdatePageTest::checkAndDownloadWaitWhileADownloadRuns() {
    auto* checkNow = control<QPushButton>("Button24");
    auto* download = control<QPushButton>("Button26");
    QVERIFY(checkNow && download);
    QVERIFY(checkNow->isEnabled() && download->isEnabled());

    // The option and the prompt's single answer, false, are set before the click, so the check
    // runs with them.
    fixture->options().setValue("checkbox15", true);
    fixture->prompt.answers = {false};
    // The page names 4.48, and the mirror list names one file, ended by CR LF as the mirror list
    // requires.
    site->publish(UpdateSite::updatePagePath, "4.48\r\nnew# ");
    // 32 KiB of 'n', published with a good signature.
    const QByteArray program(32 * 1024, 'n');
    const QUrl file =
        site->publishProgram(QStringLiteral("corvex-4.48"), program, UpdateSite::Signature::Good);
    site->publish(UpdateSite::mirrorListPath, file.toEncoded() + "\r\n");
    // The file drips in, so that the download is seen running.
    site->server.route(UpdateSite::programPath(QStringLiteral("corvex-4.48")),
                       [program](const HttpRequest&) {
                           // The 32 KiB go out 4 KiB every 50 ms, eight drips or about 400 ms, so
                           // the download is still running when the first request is seen.
                           HttpResponse answer{200, "application/octet-stream", {}, program};
                           answer.dripBytes = 4 * 1024;
                           answer.dripIntervalMilliseconds = 50;
                           return answer;
                       });
    // The spy is made before the click, so it records the busy change the check causes.
    QSignalSpy busy(&update(), &SelfUpdate::busyChanged);

    checkNow->click();
    // Both buttons are disabled at once by the click, before any event has run.
    QVERIFY(!checkNow->isEnabled() && !download->isEnabled());
    // Waits up to 10 s until the server has seen a request for the program file, which shows the
    // download has begun.
    QVERIFY(runEventsUntil(
        [&] {
            return !site->server.requestsFor(UpdateSite::programPath(QStringLiteral("corvex-4.48")))
                        .isEmpty();
        },
        10000));
    // While the file is still dripping in, both buttons stay disabled.
    QVERIFY(!checkNow->isEnabled() && !download->isEnabled());
    // updateWaiting turning true marks the end of the download; the buttons are enabled again
    // after it.
    QVERIFY(runEventsUntil([&] { return update().updateWaiting(); }, 10000));
    QVERIFY(checkNow->isEnabled() && download->isEnabled());
    // Busy once, from the check through the download, and free again at its end.
    QCOMPARE(busy.size(), 2);
    // The first change is to busy and the second back to free, with nothing in between.
    QCOMPARE(busy.at(0).at(0).toBool(), true);
    QCOMPARE(busy.at(1).at(0).toBool(), false);
}

QTEST_MAIN(UpdatePageTest)
#include "tst_updatepage.moc"
