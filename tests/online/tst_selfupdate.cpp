#include "CoreFixture.h"
#include "EventWait.h"
#include "UpdateSite.h"
#include "common/ProgramFolder.h"
#include "online/OnlineFeature.h"
#include "online/SelfUpdate.h"

#include <QSignalSpy>
#include <QtTest>

// The update check, the mirror pick, and the download with its signature check, against the
// maker's site on the local test server.
class SelfUpdateTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void checkShowsTheVersionAndTheChanges_data();
    void checkShowsTheVersionAndTheChanges();
    void aFailedCheckSaysSo_data();
    void aFailedCheckSaysSo();
    void withoutAutoDownloadThePickedMirrorOpensInTheBrowser();
    void thePickSkipsTheUnendedLastLine();
    void mirrorsThatAreNoWebAddressesAreNeverUsed();
    void aGoodDownloadWaitsForTheClose();
    void yesRunsTheExitCommand();
    void aBadDownloadLeavesNothingToRun_data();
    void aBadDownloadLeavesNothingToRun();
    void aNewDownloadVoidsTheWaitingUpdate_data();
    void aNewDownloadVoidsTheWaitingUpdate();

private:
    SelfUpdate& update() { return fixture->core->online->update(); }
    QString status() const { return fixture->core->status.currentText(); }
    // Check Now, then the events until the page was applied or the check failed.
    void checkNow();
    // Auto download on, a new version on the site, and its one mirror serving `program`.
    void offerNewVersion(const QByteArray& program, UpdateSite::Signature signature);
    bool downloadEnded();

    std::unique_ptr<CoreFixture> fixture;
    std::unique_ptr<UpdateSite> site;
    QList<QUrl> opened;
    int exitRuns = 0;
};

void SelfUpdateTest::init() {
    fixture = std::make_unique<CoreFixture>();
    site = std::make_unique<UpdateSite>();
    QVERIFY(site->ready());
    site->pointAt(fixture->options());
    opened.clear();
    exitRuns = 0;
    fixture->core->online->setUrlOpener([this](const QUrl& url) {
        opened.append(url);
        return true;
    });
    // The script would replace a program and wait for a process: a stand-in, never this one.
    update().setRunningProgram([this] { return fixture->home.filePath(QStringLiteral("corvex")); },
                               [] { return qint64(999999999); });
}

void SelfUpdateTest::cleanup() {
    site.reset();
    fixture.reset();
}

void SelfUpdateTest::checkNow() {
    const int before = int(site->server.requestsFor(UpdateSite::updatePagePath).size());
    const TextPair checking{QStringLiteral("Checking for updates..."),
                            QStringLiteral("Verific daca au aparut versiuni noi...")};
    update().Button24Click();
    QCOMPARE(fixture->core->status.current(), checking);
    QVERIFY(runEventsUntil(
        [&] {
            return site->server.requestsFor(UpdateSite::updatePagePath).size() > before &&
                   fixture->core->status.current() != checking;
        },
        10000));
}

void SelfUpdateTest::checkShowsTheVersionAndTheChanges_data() {
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<bool>("isNew");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QStringList>("changes");
    QTest::newRow("our own version") << QByteArray("4.47\r\nfix one# fix two# tail") << false
                                     << "Corvex 4.47" << QStringList{"- fix one", "- fix two"};
    QTest::newRow("an older number counts as new")
        << QByteArray("4.46\r\nold fix# ") << true << "Corvex 4.46" << QStringList{"- old fix"};
    QTest::newRow("a newer one") << QByteArray("4.48\r\nnew\r\nand more# ") << true << "Corvex 4.48"
                                 << QStringList{"- new", "and more"};
}

void SelfUpdateTest::checkShowsTheVersionAndTheChanges() {
    QFETCH(QByteArray, page);
    QFETCH(bool, isNew);
    QFETCH(QString, label);
    QFETCH(QStringList, changes);
    site->publish(UpdateSite::updatePagePath, page);
    fixture->options().setValue(QStringLiteral("checkbox15"), true);
    site->publish(UpdateSite::mirrorListPath, "");
    QSignalSpy newVersion(&update(), &SelfUpdate::newVersionFound);
    checkNow();
    QCOMPARE(update().versionLabel(), label);
    QCOMPARE(update().changes(), changes);
    QCOMPARE(newVersion.size(), isNew ? 1 : 0);
    if (isNew) {
        // With auto download on, the mirror list is fetched at once.
        QVERIFY(runEventsUntil(
            [&] { return !site->server.requestsFor(UpdateSite::mirrorListPath).isEmpty(); },
            10000));
    } else {
        QCOMPARE(status(), QStringLiteral("Latest version - 4.47"));
        runEventsFor(200);
        QVERIFY(site->server.requestsFor(UpdateSite::mirrorListPath).isEmpty());
    }
}

void SelfUpdateTest::aFailedCheckSaysSo_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("start");
    QTest::newRow("English") << 0 << "The check for updates failed: ";
    QTest::newRow("Romanian") << 1 << "Verificarea versiunilor noi a esuat: ";
}

void SelfUpdateTest::aFailedCheckSaysSo() {
    QFETCH(int, language);
    QFETCH(QString, start);
    fixture->options().setValue(QStringLiteral("radiogroup1"), language);
    site->publish(UpdateSite::updatePagePath, "gone", 404);
    checkNow();
    QVERIFY2(status().startsWith(start), qPrintable(status()));
    QCOMPARE(update().versionLabel(), QStringLiteral("Corvex"));
}

void SelfUpdateTest::withoutAutoDownloadThePickedMirrorOpensInTheBrowser() {
    site->publish(UpdateSite::updatePagePath, "4.48\r\nnew# ");
    site->publish(UpdateSite::mirrorListPath, "http://mirror.example/corvex\r\n");
    QSignalSpy newVersion(&update(), &SelfUpdate::newVersionFound);
    checkNow();
    QCOMPARE(newVersion.size(), 1);
    runEventsFor(200);
    QVERIFY(site->server.requestsFor(UpdateSite::mirrorListPath).isEmpty());

    update().Button26Click();
    QCOMPARE(status(), QStringLiteral("Getting mirror list from Halvane main server..."));
    QVERIFY(runEventsUntil([&] { return !opened.isEmpty(); }, 10000));
    QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("http://mirror.example/corvex"))});
    QCOMPARE(status(), QStringLiteral("Selected mirror: http://mirror.example/corvex"));
    QVERIFY(!QFile::exists(update().targetFile()));
}

void SelfUpdateTest::thePickSkipsTheUnendedLastLine() {
    QSet<QString> picked;
    for (int i = 0; i < 40; ++i) {
        fixture->clock.advance(1);
        update().SetMirrors(QStringLiteral("http://u1/\r\nhttp://u2/\r\nhttp://u3/"));
    }
    for (const QUrl& url : std::as_const(opened))
        picked.insert(url.toString());
    QCOMPARE(picked, (QSet<QString>{QStringLiteral("http://u1/"), QStringLiteral("http://u2/")}));
}

void SelfUpdateTest::mirrorsThatAreNoWebAddressesAreNeverUsed() {
    update().SetMirrors(QStringLiteral("file:///etc/passwd\r\n/usr/bin/xterm\r\n"));
    QVERIFY(opened.isEmpty());
    QCOMPARE(status(), QStringLiteral("The mirror list holds no http or https download address."));
    update().SetMirrors(QStringLiteral("file:///etc/passwd\r\nhttps://good.example/c\r\n"));
    QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("https://good.example/c"))});
}

void SelfUpdateTest::offerNewVersion(const QByteArray& program, UpdateSite::Signature signature) {
    fixture->options().setValue(QStringLiteral("checkbox15"), true);
    site->publish(UpdateSite::updatePagePath, "4.48\r\nnew# ");
    const QUrl file = site->publishProgram(QStringLiteral("corvex-4.48"), program, signature);
    site->publish(UpdateSite::mirrorListPath, file.toEncoded() + "\r\n");
}

bool SelfUpdateTest::downloadEnded() {
    return runEventsUntil(
        [&] {
            return status() == QStringLiteral("Download complete.") ||
                   status() == QStringLiteral("Corvex encountered an error while downloading...");
        },
        10000);
}

void SelfUpdateTest::aGoodDownloadWaitsForTheClose() {
    const QByteArray program = "#!/bin/sh\necho new\n" + QByteArray(200000, '#');
    offerNewVersion(program, UpdateSite::Signature::Good);
    fixture->prompt.answers = {false};
    QList<std::pair<qint64, qint64>> progress;
    connect(&fixture->core->status, &StatusLine::progressChanged, this,
            [&progress](qint64 done, qint64 total) {
                progress.append({done, total});
            });
    QStringList captions;
    connect(&update(), &SelfUpdate::captionChanged, this,
            [&captions](const QString& caption) { captions.append(caption); });

    checkNow();
    QVERIFY(downloadEnded());
    QCOMPARE(status(), QStringLiteral("Download complete."));

    // The bar showed the transfer against its size, and was hidden at its end.
    QVERIFY(progress.size() >= 2);
    QCOMPARE(progress.last(), (std::pair<qint64, qint64>{0, 0}));
    QVERIFY(std::any_of(progress.begin(), progress.end(), [&](const auto& step) {
        return step.first == program.size() && step.second == program.size();
    }));
    QCOMPARE(captions, (QStringList{"Corvex is retrieving updates",
                                    "New Corvex is waiting to be launched!"}));

    QFile downloaded(update().targetFile());
    QVERIFY(downloaded.open(QIODevice::ReadOnly));
    QCOMPARE(downloaded.readAll(), program);
    QFile script(update().scriptFile());
    QVERIFY(script.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(script.readAll());
    QVERIFY(text.startsWith(QLatin1String("#!/bin/sh\n")));
    QVERIFY(text.contains(QStringLiteral("old_process=999999999\n")));
    QVERIFY(text.contains(
        QStringLiteral("program='%1'\n").arg(fixture->home.filePath(QStringLiteral("corvex")))));
    QVERIFY(text.contains(QStringLiteral("new_file='%1'\n").arg(update().targetFile())));

    QCOMPARE(fixture->prompt.questions,
             QStringList{"The new Corvex version is ready to use. Restart the program now?"});
    QVERIFY(update().updateWaiting());
    QCOMPARE(update().caption(), QStringLiteral("New Corvex is waiting to be launched!"));
}

void SelfUpdateTest::yesRunsTheExitCommand() {
    offerNewVersion("new program", UpdateSite::Signature::Good);
    fixture->options().setValue(QStringLiteral("radiogroup1"), 1);
    fixture->options().setValue(QStringLiteral("checkbox12"), true); // the exit asks too
    fixture->prompt.answers = {true, false};                         // yes, then no exit
    checkNow();
    QVERIFY(runEventsUntil([&] { return fixture->prompt.questions.size() == 2; }, 10000));
    QCOMPARE(fixture->prompt.questions,
             (QStringList{"Noua versiune de Corvex este gata pentru folosire. Restartez "
                          "programul acum?",
                          "Sunteti sigur ca doriti sa inchideti Corvex?"}));
    QVERIFY(update().updateWaiting());
}

void SelfUpdateTest::aBadDownloadLeavesNothingToRun_data() {
    QTest::addColumn<int>("signature");
    QTest::addColumn<bool>("fileServed");
    QTest::newRow("tampered file") << int(UpdateSite::Signature::Tampered) << true;
    QTest::newRow("no signature beside it") << int(UpdateSite::Signature::Missing) << true;
    QTest::newRow("the file itself missing") << int(UpdateSite::Signature::Good) << false;
}

void SelfUpdateTest::aBadDownloadLeavesNothingToRun() {
    QFETCH(int, signature);
    QFETCH(bool, fileServed);
    offerNewVersion("new program", UpdateSite::Signature(signature));
    if (!fileServed) site->publish(QStringLiteral("/files/corvex-4.48"), "", 404);
    // A script of an earlier run is replaced only by a good download.
    QVERIFY(!QFile::exists(update().scriptFile()));
    bool barHidden = false;
    connect(&fixture->core->status, &StatusLine::progressChanged, this,
            [&barHidden](qint64, qint64 total) { barHidden = total <= 0; });

    checkNow();
    QVERIFY(downloadEnded());
    QCOMPARE(status(), QStringLiteral("Corvex encountered an error while downloading..."));
    fixture->options().setValue(QStringLiteral("radiogroup1"), 1);
    QCOMPARE(status(), QStringLiteral("Am intampinat o erroare in timp ce downloadam..."));
    QVERIFY(barHidden);
    QVERIFY(!QFile::exists(update().targetFile()));
    QVERIFY(!QFile::exists(update().scriptFile()));
    QVERIFY(!update().updateWaiting());
    QCOMPARE(update().caption(), QStringLiteral("Corvex 4.47 by Tamsel"));
    QVERIFY(fixture->prompt.questions.isEmpty());
}

void SelfUpdateTest::aNewDownloadVoidsTheWaitingUpdate_data() {
    QTest::addColumn<bool>("signatureArrives");
    QTest::newRow("its signature still on its way") << false;
    QTest::newRow("its signature wrong") << true;
}

// A download started while an update waits replaces the file the script would put in place:
// from then on the script must not run at exit, even before the new file's check has ended.
void SelfUpdateTest::aNewDownloadVoidsTheWaitingUpdate() {
    QFETCH(bool, signatureArrives);
    offerNewVersion("first program", UpdateSite::Signature::Good);
    fixture->prompt.answers = {false};
    checkNow();
    QVERIFY(downloadEnded());
    QVERIFY(update().updateWaiting());
    QVERIFY(QFile::exists(update().scriptFile()));

    const QUrl second = site->publishProgram(QStringLiteral("corvex-4.49"), "unchecked program",
                                             UpdateSite::Signature::Tampered);
    const QString signaturePath = second.path() + QLatin1String(SelfUpdate::signatureSuffix);
    if (!signatureArrives)
        site->server.route(signaturePath,
                           [](const HttpRequest&) { return HttpResponse::silence(); });
    site->publish(UpdateSite::mirrorListPath, second.toEncoded() + "\r\n");
    update().Button26Click();
    if (signatureArrives) {
        QVERIFY(downloadEnded());
        QVERIFY(!QFile::exists(update().targetFile()));
    } else {
        QVERIFY(runEventsUntil([&] { return !site->server.requestsFor(signaturePath).isEmpty(); },
                               10000));
        QCOMPARE(QFile::exists(update().targetFile()), true);
    }
    QVERIFY(!update().updateWaiting());
    QVERIFY(!QFile::exists(update().scriptFile()));
}

QTEST_GUILESS_MAIN(SelfUpdateTest)
#include "tst_selfupdate.moc"
