/*
 * Tests the self-update end to end against a local HTTP server, which the site object fills with
 * the update page, the mirror list, program files and their signed manifests. For each test, init
 * builds a new fixture and site and points the options at the site. It also catches every URL the
 * program would open in a browser in `opened` and gives the updater a running program inside the
 * fixture's home folder. Each test publishes what the site should answer, then clicks
 * Button24Click (the check) or Button26Click (mirror list and download), or calls SetMirrors. It
 * then pumps events until the status line shows an end state. The assertions read the status text,
 * signals, prompt questions, the server's request log and the files left in the home folder.
 */
#include "CoreFixture.h"
#include "EventWait.h"
#include "UpdateSite.h"
#include "common/ProgramFolder.h"
#include "online/OnlineFeature.h"
#include "online/SelfUpdate.h"
#include "online/UpdateDownload.h"
#include "online/UpdateFiles.h"
#include "online/UpdateManifest.h"

#include <QCryptographicHash>

#include <QSignalSpy>
#include <QtTest>

// The update check, the mirror pick, and the download with the checks of its signed manifest,
// against the maker's site on the local test server.
class SelfUpdateTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test: anything a test published or routed, and any file it wrote, is gone
    // by the next test. A failed QVERIFY here skips the test function.
    void init();
    // Destroys in the reverse order of init: the server first, then the fixture and its core.
    void cleanup();
    // Each row is an update page: a version line, CRLF, then change text cut at each '#'.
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
    void aFileOfAnotherSizeIsRefused_data();
    void aFileOfAnotherSizeIsRefused();
    void aProgramOverTheCapIsNeverFetched();
    void everyUpdateFetchHasItsLimit_data();
    void everyUpdateFetchHasItsLimit();
    void aNewDownloadVoidsTheWaitingUpdate_data();
    void aNewDownloadVoidsTheWaitingUpdate();
    void overlappingDownloadsInstallOnlyAVerifiedFile_data();
    void overlappingDownloadsInstallOnlyAVerifiedFile();
    void linksPlantedAtTheUpdateFilesAreReplacedNotFollowed();
    void whatACutDownloadLeftGoesAtStart();

private:
    // The updater owned by the fixture's core; the reference is only good between init and
    // cleanup.
    SelfUpdate& update() { return fixture->core->online->update(); }
    // The text follows the language in radiogroup1 (0 English, 1 Romanian);
    // aBadDownloadLeavesNothingToRun switches it after the fact and reads the same message in the
    // other language.
    QString status() const { return fixture->core->status.currentText(); }
    // Check Now, then the events until the page was applied or the check failed.
    void checkNow();
    // Auto download on, a new version on the site, and its one mirror serving `program`.
    QUrl offerNewVersion(const QByteArray& program, UpdateSite::Signature signature,
                         const QString& version = QStringLiteral("4.48"));
    // Pumps events for up to 10 s until the status reads success or the failure prefix; returns
    // false on a timeout.
    bool downloadEnded();
    // Only the English prefix is matched, so call it while radiogroup1 is 0.
    bool downloadFailed() const;
    // The update's temporary files in the program folder.
    QStringList temporaryFiles() const;

    // Recreated by init for every test, so no options, files or prompt answers carry over.
    std::unique_ptr<CoreFixture> fixture;
    std::unique_ptr<UpdateSite> site;
    // Filled only by the opener set in init, so a test can check which mirror was picked without a
    // browser opening.
    QList<QUrl> opened;
    int exitRuns = 0;
};

void SelfUpdateTest::init() {
    fixture = std::make_unique<CoreFixture>();
    site = std::make_unique<UpdateSite>();
    QVERIFY(site->ready());
    // The fixture's options now send the update page, mirror list and downloads to this local
    // server.
    site->pointAt(fixture->options());
    opened.clear();
    exitRuns = 0;
    // Returning true tells the online feature the URL was opened.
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

// Both conditions are needed: a new request for the update page proves this call's check reached
// the server, and a status other than the checking text shows its answer was applied or failed.
void SelfUpdateTest::checkNow() {
    // Counted before the click, so requests from earlier checks in the same test do not satisfy
    // the wait.
    const int before = int(site->server.requestsFor(UpdateSite::updatePagePath).size());
    const TextPair checking{QStringLiteral("Checking for updates..."),
                            QStringLiteral("Verific daca au aparut versiuni noi...")};
    update().Button24Click();
    // The checking text is set inside the click itself, before any event runs.
    QCOMPARE(fixture->core->status.current(), checking);
    QVERIFY(runEventsUntil(
        [&] {
            return site->server.requestsFor(UpdateSite::updatePagePath).size() > before &&
                   fixture->core->status.current() != checking;
        },
        10000));
}

// For "4.47\r\nfix one# fix two# tail", the label is the version and the changes are "- fix one"
// and "- fix two"; "tail" after the last '#' is dropped. In "4.48\r\nnew\r\nand more# " the CRLF
// inside the text gives "- new" and a second line "and more" without the dash.
void SelfUpdateTest::checkShowsTheVersionAndTheChanges_data() {
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<bool>("isNew");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QStringList>("changes");
    QTest::newRow("our own version") << QByteArray("4.47\r\nfix one# fix two# tail") << false
                                     << "Corvex 4.47" << QStringList{"- fix one", "- fix two"};
    // An older 4.46 and a newer 4.48 both fire newVersionFound; only the running 4.47 does not.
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
    // checkbox15 is auto download, which makes a new version fetch the mirror list at once.
    fixture->options().setValue("checkbox15", true);
    // An empty mirror list, so the automatic fetch gets an answer and picks nothing.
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
        // Gives a mirror-list fetch time to start, so its absence on the next line means none was
        // made.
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
    fixture->options().setValue("radiogroup1", language);
    // A 404 for the update page makes the check fail, with the reason appended after the prefix
    // the row expects.
    site->publish(UpdateSite::updatePagePath, "gone", 404);
    checkNow();
    QVERIFY2(status().startsWith(start), qPrintable(status()));
    // After a failed check the label has no version number.
    QCOMPARE(update().versionLabel(), QStringLiteral("Corvex"));
}

// Auto download is off here, so the check only reports the new version; Button26Click fetches the
// list and hands the picked mirror to the URL opener instead of downloading.
void SelfUpdateTest::withoutAutoDownloadThePickedMirrorOpensInTheBrowser() {
    site->publish(UpdateSite::updatePagePath, "4.48\r\nnew# ");
    site->publish(UpdateSite::mirrorListPath, "http://mirror.example/corvex\r\n");
    QSignalSpy newVersion(&update(), &SelfUpdate::newVersionFound);
    checkNow();
    QCOMPARE(newVersion.size(), 1);
    // Waits so that a mirror-list fetch started by the check would show up in the server log.
    runEventsFor(200);
    QVERIFY(site->server.requestsFor(UpdateSite::mirrorListPath).isEmpty());

    update().Button26Click();
    QCOMPARE(status(), QStringLiteral("Getting mirror list from Halvane main server..."));
    QVERIFY(runEventsUntil([&] { return !opened.isEmpty(); }, 10000));
    QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("http://mirror.example/corvex"))});
    QCOMPARE(status(), QStringLiteral("Selected mirror: http://mirror.example/corvex"));
    // Nothing was downloaded: the target file never appears on this path.
    QVERIFY(!QFile::exists(update().targetFile()));
}

// Three addresses, the last without a CRLF: over 40 picks, each with the fixture clock moved one
// step, u1 and u2 are both opened and u3 never is.
void SelfUpdateTest::thePickSkipsTheUnendedLastLine() {
    QSet<QString> picked;
    for (int i = 0; i < 40; ++i) {
        // Moves the fixture clock before each pick so successive picks need not repeat.
        fixture->clock.advance(1);
        update().SetMirrors(QStringLiteral("http://u1/\r\nhttp://u2/\r\nhttp://u3/"));
    }
    for (const QUrl& url : std::as_const(opened))
        picked.insert(url.toString());
    QCOMPARE(picked, (QSet<QString>{QStringLiteral("http://u1/"), QStringLiteral("http://u2/")}));
}

void SelfUpdateTest::mirrorsThatAreNoWebAddressesAreNeverUsed() {
    // A file URL and a bare path are both refused; with no http or https line left, nothing is
    // opened and the status says why.
    update().SetMirrors(QStringLiteral("file:///etc/passwd\r\n/usr/bin/xterm\r\n"));
    QVERIFY(opened.isEmpty());
    QCOMPARE(status(), QStringLiteral("The mirror list holds no http or https download address."));
    // A usable address among refused ones is still picked.
    update().SetMirrors(QStringLiteral("file:///etc/passwd\r\nhttps://good.example/c\r\n"));
    QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("https://good.example/c"))});
}

// The update page always names 4.48; `version` only goes into the program's manifest, so a test
// can make the manifest name another version than the page.
QUrl SelfUpdateTest::offerNewVersion(const QByteArray& program, UpdateSite::Signature signature,
                                     const QString& version) {
    fixture->options().setValue("checkbox15", true);
    site->publish(UpdateSite::updatePagePath, "4.48\r\nnew# ");
    const QUrl file =
        site->publishProgram(QStringLiteral("corvex-4.48"), program, signature, version);
    // The trailing CRLF is required: the pick skips a last line without one, as
    // thePickSkipsTheUnendedLastLine shows.
    site->publish(UpdateSite::mirrorListPath, file.toEncoded() + "\r\n");
    return file;
}

bool SelfUpdateTest::downloadFailed() const {
    return status().startsWith(
        QStringLiteral("Corvex encountered an error while downloading... ("));
}

bool SelfUpdateTest::downloadEnded() {
    return runEventsUntil(
        [&] { return status() == QStringLiteral("Download complete.") || downloadFailed(); },
        10000);
}

// QDir::Hidden is needed because leftover names such as the ones in
// whatACutDownloadLeftGoesAtStart begin with a dot.
QStringList SelfUpdateTest::temporaryFiles() const {
    QStringList names;
    for (const QString& name :
         QDir(fixture->home.path()).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (name.startsWith(QLatin1String(UpdateFiles::temporaryPrefix))) names.append(name);
    return names;
}

void SelfUpdateTest::aGoodDownloadWaitsForTheClose() {
    // 19 bytes of script plus 200000 padding bytes: 200019 bytes, enough for the progress signal
    // to fire during the transfer as well as at its end.
    const QByteArray program = "#!/bin/sh\necho new\n" + QByteArray(200000, '#');
    offerNewVersion(program, UpdateSite::Signature::Good);
    // One "no" answers the restart question, so the update is left waiting instead of the program
    // exiting.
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
    // The bar is hidden by a last report of (0, 0).
    QCOMPARE(progress.last(), (std::pair<qint64, qint64>{0, 0}));
    // Some report showed the whole file: done and total both equal to 200019.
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
    // The process id given by setRunningProgram in init is written into the script, which waits
    // for that process.
    QVERIFY(text.contains(QStringLiteral("old_process=999999999\n")));
    QVERIFY(text.contains(
        QStringLiteral("program='%1'\n").arg(fixture->home.filePath(QStringLiteral("corvex")))));
    QVERIFY(text.contains(QStringLiteral("new_file='%1'\n").arg(update().targetFile())));

    // Exactly one question: the restart prompt, which the "no" answer declined.
    QCOMPARE(fixture->prompt.questions,
             QStringList{"The new Corvex version is ready to use. Restart the program now?"});
    QVERIFY(update().updateWaiting());
    QCOMPARE(update().caption(), QStringLiteral("New Corvex is waiting to be launched!"));
    // The download's own file was renamed into place: nothing else is left.
    QVERIFY(temporaryFiles().isEmpty());
}

// With radiogroup1 at 1 the prompts are Romanian, and checkbox12 makes the exit ask for
// confirmation.
void SelfUpdateTest::yesRunsTheExitCommand() {
    offerNewVersion("new program", UpdateSite::Signature::Good);
    fixture->options().setValue("radiogroup1", 1);
    fixture->options().setValue("checkbox12", true); // the exit asks too
    // Yes to the restart leads to the exit question; no to that keeps the program running, so the
    // update stays waiting.
    fixture->prompt.answers = {true, false};         // yes, then no exit
    checkNow();
    QVERIFY(runEventsUntil([&] { return fixture->prompt.questions.size() == 2; }, 10000));
    QCOMPARE(fixture->prompt.questions,
             (QStringList{"Noua versiune de Corvex este gata pentru folosire. Restartez "
                          "programul acum?",
                          "Sunteti sigur ca doriti sa inchideti Corvex?"}));
    QVERIFY(update().updateWaiting());
}

// fileServed says whether the program file exists on the server; fileFetched says whether the
// server should see a request for it. Only the tampered file and the missing file are ever
// requested: every other row fails on the manifest first.
void SelfUpdateTest::aBadDownloadLeavesNothingToRun_data() {
    QTest::addColumn<int>("signature");
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("fileServed");
    QTest::addColumn<bool>("fileFetched");
    QTest::addColumn<QString>("reason");
    const int good = int(UpdateSite::Signature::Good);
    QTest::newRow("tampered file") << int(UpdateSite::Signature::Tampered) << "4.48" << true << true
                                   << "the program file is not the one its manifest names: its "
                                      "SHA-256 is not the one its manifest names";
    QTest::newRow("no manifest beside it")
        << int(UpdateSite::Signature::Missing) << "4.48" << true << false
        << "the update's manifest could not be fetched: ";
    QTest::newRow("manifest signed by another key")
        << int(UpdateSite::Signature::OtherKey) << "4.48" << true << false
        << "the manifest is not signed with the maker's key: the signature does not match";
    // The maker's own signature, but not over this file's manifest for this program.
    QTest::newRow("the manifest of a source archive served as the program")
        << int(UpdateSite::Signature::OtherFile) << "4.48" << true << false
        << "the manifest is for the file \"corvex-4.48.tar.gz\", not for \"corvex-4.48\"";
    QTest::newRow("a build for another platform")
        << int(UpdateSite::Signature::OtherPlatform) << "4.48" << true << false
        << "the manifest is for the platform";
    QTest::newRow("a manifest signed as a plain file")
        << int(UpdateSite::Signature::AsAFile) << "4.48" << true << false
        << "the manifest is not signed with the maker's key: the signature does not match";
    // The page still says 4.48, but the manifest names 4.46, and the manifest's version is what is
    // compared with the running 4.47.
    QTest::newRow("an older release, genuinely signed")
        << good << "4.46" << true << false
        << "the mirror offers version 4.46, which is not newer than 4.47";
    QTest::newRow("the running version again")
        << good << "4.47" << true << false
        << "the mirror offers version 4.47, which is not newer than 4.47";
    QTest::newRow("the file itself missing")
        << good << "4.48" << false << true << "the program file could not be fetched: ";
}

void SelfUpdateTest::aBadDownloadLeavesNothingToRun() {
    QFETCH(int, signature);
    QFETCH(QString, version);
    QFETCH(bool, fileServed);
    QFETCH(bool, fileFetched);
    QFETCH(QString, reason);
    offerNewVersion("new program", UpdateSite::Signature(signature), version);
    const QString programPath = UpdateSite::programPath(QStringLiteral("corvex-4.48"));
    // An empty 404 answer replaces the program file the site had published.
    if (!fileServed) site->publish(programPath, "", 404);
    // A script of an earlier run is replaced only by a good download.
    QVERIFY(!QFile::exists(update().scriptFile()));
    bool barHidden = false;
    connect(&fixture->core->status, &StatusLine::progressChanged, this,
            [&barHidden](qint64, qint64 total) { barHidden = total <= 0; });

    checkNow();
    QVERIFY(downloadEnded());
    QVERIFY2(downloadFailed() && status().contains(reason), qPrintable(status()));
    // Switched after the failure: the same message is now shown with its Romanian prefix.
    fixture->options().setValue("radiogroup1", 1);
    QVERIFY2(
        status().startsWith(QStringLiteral("Am intampinat o erroare in timp ce downloadam... (")),
        qPrintable(status()));
    QVERIFY(barHidden);
    // A manifest that is not the maker's, or names no newer version, never lets the file come.
    QCOMPARE(!site->server.requestsFor(programPath).isEmpty(), fileFetched);
    QVERIFY(!QFile::exists(update().targetFile()));
    QVERIFY(!QFile::exists(update().scriptFile()));
    QCOMPARE(temporaryFiles(), QStringList());
    QVERIFY(!update().updateWaiting());
    // The caption goes back to the plain program and version text, not the waiting one.
    QCOMPARE(update().caption(), QStringLiteral("Corvex 4.47 by Tamsel"));
    QVERIFY(fixture->prompt.questions.isEmpty());
}

void SelfUpdateTest::aFileOfAnotherSizeIsRefused_data() {
    // -1 gives a manifest naming 99999 bytes for a 100000-byte file; the fetch is capped at the
    // manifest's size and refused while the file arrives. +1 names 100001, so the whole file
    // arrives and the size check refuses it.
    QTest::addColumn<int>("sizeChange"); // the manifest's size against the file's
    QTest::addColumn<QString>("reason");
    QTest::newRow("file longer than its manifest says")
        << -1 << "the program file could not be fetched: the answer is larger than 99999 bytes";
    QTest::newRow("file shorter than its manifest says")
        << 1
        << "the program file is not the one its manifest names: it has 100000 bytes, its "
           "manifest names 100001";
}

// A manifest whose hash is the file's but whose size is not: the size alone refuses the file.
void SelfUpdateTest::aFileOfAnotherSizeIsRefused() {
    QFETCH(int, sizeChange);
    QFETCH(QString, reason);
    // The manifest below carries this file's true SHA-256, so only its size can be wrong.
    const QByteArray program(100000, 'p');
    const UpdateManifest::Manifest manifest{
        QStringLiteral("corvex"),
        QStringLiteral("corvex-4.48"),
        UpdateManifest::thisPlatform(),
        QStringLiteral("4.48"),
        program.size() + sizeChange,
        QCryptographicHash::hash(program, QCryptographicHash::Sha256)};
    const QByteArray text = UpdateManifest::text(manifest);
    offerNewVersion(program, UpdateSite::Signature::Good);
    // Replaces the release offerNewVersion published with this manifest and a signature made by
    // the site's own key, so every check before the size passes.
    site->publishRelease(QStringLiteral("corvex-4.48"), program, {text, site->signManifest(text)});
    checkNow();
    QVERIFY(downloadEnded());
    QVERIFY2(downloadFailed() && status().contains(reason), qPrintable(status()));
    QVERIFY(!QFile::exists(update().targetFile()));
    QCOMPARE(temporaryFiles(), QStringList());
    QVERIFY(!update().updateWaiting());
}

// The manifest names maxProgramBytes + 1 bytes; the expected text, 268435457 against 268435456,
// ties the cap to 268435456.
void SelfUpdateTest::aProgramOverTheCapIsNeverFetched() {
    const QByteArray program = "small";
    const UpdateManifest::Manifest manifest{
        QStringLiteral("corvex"),
        QStringLiteral("corvex-4.48"),
        UpdateManifest::thisPlatform(),
        QStringLiteral("4.48"),
        UpdateDownload::maxProgramBytes + 1,
        QCryptographicHash::hash(program, QCryptographicHash::Sha256)};
    const QByteArray text = UpdateManifest::text(manifest);
    offerNewVersion(program, UpdateSite::Signature::Good);
    site->publishRelease(QStringLiteral("corvex-4.48"), program, {text, site->signManifest(text)});
    checkNow();
    QVERIFY(downloadEnded());
    QVERIFY2(status().contains(QStringLiteral(
                 "the manifest names a program of 268435457 bytes, more than the 268435456 an "
                 "update may have")),
             qPrintable(status()));
    // The cap is read from the manifest, so the program URL is never requested at all.
    QVERIFY(
        site->server.requestsFor(UpdateSite::programPath(QStringLiteral("corvex-4.48"))).isEmpty());
}

void SelfUpdateTest::everyUpdateFetchHasItsLimit_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("status");
    const QString failed = QStringLiteral("Corvex encountered an error while downloading... (");
    // 65537 is one byte over the 65536-byte cap of the page, the mirror list and the manifest; the
    // signature's cap is 64 bytes.
    QTest::newRow("update page") << UpdateSite::updatePagePath << 65537
                                 << "The check for updates failed: the answer is larger than "
                                    "65536 bytes";
    QTest::newRow("mirror list") << UpdateSite::mirrorListPath << 65537
                                 << "The mirror list could not be fetched: the answer is larger "
                                    "than 65536 bytes";
    QTest::newRow("manifest") << UpdateSite::manifestPath(QStringLiteral("corvex-4.48")) << 65537
                              << failed + "the update's manifest could not be fetched: the "
                                          "answer is larger than 65536 bytes)";
    // A megabyte that would take a quarter of an hour to come: refused at its first line.
    QTest::newRow("signature") << UpdateSite::signaturePath(QStringLiteral("corvex-4.48"))
                               << 1024 * 1024
                               << failed + "the manifest's signature could not be fetched: the "
                                           "answer is larger than 64 bytes)";
}

// Each fetch is refused as soon as it is larger than what it fetches can be, and the status
// line says so.
void SelfUpdateTest::everyUpdateFetchHasItsLimit() {
    QFETCH(QString, path);
    QFETCH(int, size);
    QFETCH(QString, status);
    offerNewVersion("new program", UpdateSite::Signature::Good);
    QByteArray body(size, '#');
    // The body keeps a valid version line, so only its size can make the check fail.
    if (path == QLatin1String(UpdateSite::updatePagePath)) body.replace(0, 6, "4.48\r\n");
    // The mirror list starts with a real program address, so only its size can make the pick fail.
    if (path == QLatin1String(UpdateSite::mirrorListPath))
        body.prepend(
            site->server.url(UpdateSite::programPath(QStringLiteral("corvex-4.48"))).toEncoded() +
            "\r\n");
    // At 1024 bytes a second, a 65537-byte body would need over a minute, longer than the 10 s
    // wait below, so each refusal must come before the whole body has arrived.
    site->server.route(path, [body](const HttpRequest&) {
        HttpResponse answer{200, "application/octet-stream", {}, body};
        answer.dripBytes = 1024;
        answer.dripIntervalMilliseconds = 1000;
        return answer;
    });
    // Clicked directly rather than through checkNow, since the row decides which status marks the
    // end.
    update().Button24Click();
    QVERIFY2(runEventsUntil([&] { return this->status() == status; }, 10000),
             qPrintable(this->status()));
    QVERIFY(!update().updateWaiting());
    QVERIFY(!QFile::exists(update().targetFile()));
    // No fetch is still running after a refusal.
    QVERIFY(!update().busy());
}

void SelfUpdateTest::aNewDownloadVoidsTheWaitingUpdate_data() {
    // false: the signature request is never answered; true: a signature by another key arrives and
    // fails.
    QTest::addColumn<bool>("signatureArrives");
    QTest::newRow("its signature still on its way") << false;
    QTest::newRow("its signature wrong") << true;
}

// A download started while an update waits voids it: from then on the script must not run at
// exit, even before the new file's checks have ended.
void SelfUpdateTest::aNewDownloadVoidsTheWaitingUpdate() {
    QFETCH(bool, signatureArrives);
    // The first download ends good and leaves a script waiting to run at exit.
    offerNewVersion("first program", UpdateSite::Signature::Good);
    fixture->prompt.answers = {false};
    checkNow();
    QVERIFY(downloadEnded());
    QVERIFY(update().updateWaiting());
    QVERIFY(QFile::exists(update().scriptFile()));

    const QUrl second = site->publishProgram(QStringLiteral("corvex-4.49"), "unchecked program",
                                             UpdateSite::Signature::OtherKey, "4.49");
    const QString signaturePath = UpdateSite::signaturePath(QStringLiteral("corvex-4.49"));
    if (!signatureArrives)
        site->server.route(signaturePath,
                           [](const HttpRequest&) { return HttpResponse::silence(); });
    site->publish(UpdateSite::mirrorListPath, second.toEncoded() + "\r\n");
    // Downloads the 4.49 file from the mirror list just republished.
    update().Button26Click();
    if (signatureArrives) {
        QVERIFY(downloadEnded());
        QVERIFY(downloadFailed());
    } else {
        QVERIFY(runEventsUntil([&] { return !site->server.requestsFor(signaturePath).isEmpty(); },
                               10000));
        // Still in progress, yet the waiting update is already voided below.
        QVERIFY(update().busy());
    }
    QVERIFY(!update().updateWaiting());
    QVERIFY(!QFile::exists(update().scriptFile()));
    QVERIFY(!QFile::exists(update().targetFile()));
    // The 4.49 program is never requested: its signature has to pass first.
    QVERIFY(
        site->server.requestsFor(UpdateSite::programPath(QStringLiteral("corvex-4.49"))).isEmpty());
}

void SelfUpdateTest::overlappingDownloadsInstallOnlyAVerifiedFile_data() {
    QTest::addColumn<bool>("firstGood");
    QTest::newRow("the first, good, ends while the second waits for its signature") << true;
    QTest::newRow("the first, tampered, would end after the second, good") << false;
}

// The start-up check starts a download; Download starts a second one while the first still
// comes, and their answers arrive in the bad order. Only the second counts, and only its own
// checks decide whether anything is installed.
void SelfUpdateTest::overlappingDownloadsInstallOnlyAVerifiedFile() {
    QFETCH(bool, firstGood);
    // Both files are 65536 bytes; their contents differ only in the letter that fills them.
    const QByteArray first(64 * 1024, 'A');
    const QByteArray second(64 * 1024, 'B');
    fixture->prompt.answers = {false};
    offerNewVersion(first,
                    firstGood ? UpdateSite::Signature::Good : UpdateSite::Signature::Tampered);
    // The first file drips in over a second.
    const QString firstPath = UpdateSite::programPath(QStringLiteral("corvex-4.48"));
    site->server.route(firstPath, [first](const HttpRequest&) {
        HttpResponse answer{200, "application/octet-stream", {}, first};
        answer.dripBytes = 8 * 1024;
        // 8 KiB every 125 ms: the 64 KiB first file takes about a second to arrive.
        answer.dripIntervalMilliseconds = 125;
        return answer;
    });
    QUrl secondUrl;
    if (firstGood) {
        // The second is tampered with, and its signature comes long after the first file
        // would have ended.
        QByteArray makers = second;
        // The manifest is made for a file starting with 'C', so the served file, all 'B', fails
        // its hash check.
        makers[0] = 'C';
        const UpdateSite::Release release =
            site->release(QStringLiteral("corvex-4.49"), makers, QStringLiteral("4.49"));
        secondUrl =
            site->publishRelease(QStringLiteral("corvex-4.49"), second, {release.manifest, {}});
        site->server.route(UpdateSite::signaturePath(QStringLiteral("corvex-4.49")),
                           [signature = release.signature](const HttpRequest&) {
                               HttpResponse answer{200, "application/octet-stream", {}, signature};
                               // The real signature comes 2.5 s late, well after the first file's
                               // one second.
                               answer.delayMilliseconds = 2500;
                               return answer;
                           });
    } else {
        secondUrl = site->publishProgram(QStringLiteral("corvex-4.49"), second,
                                         UpdateSite::Signature::Good, QStringLiteral("4.49"));
    }

    // Auto download is on, so this check starts the first download by itself.
    update().Button24Click();
    // The second download starts only once the first is under way, so the two overlap.
    QVERIFY(runEventsUntil([&] { return !site->server.requestsFor(firstPath).isEmpty(); }, 10000));
    QVERIFY(update().busy());
    site->publish(UpdateSite::mirrorListPath, secondUrl.toEncoded() + "\r\n");
    update().Button26Click();
    QVERIFY(downloadEnded());
    // Past the time the first file would have come whole.
    runEventsFor(1500);

    if (firstGood) {
        // The good first file ended while the second waited, yet nothing is installed: only the
        // second download counts, and it failed its hash check.
        QVERIFY2(downloadFailed(), qPrintable(status()));
        QVERIFY(fixture->prompt.questions.isEmpty());
        QVERIFY(!update().updateWaiting());
        QVERIFY(!QFile::exists(update().targetFile()));
        QVERIFY(!QFile::exists(update().scriptFile()));
    } else {
        // The tampered first file ended after the second, good one, and did not replace or block
        // it.
        QCOMPARE(status(), QStringLiteral("Download complete."));
        QCOMPARE(fixture->prompt.questions.size(), 1);
        QVERIFY(update().updateWaiting());
        QFile installed(update().targetFile());
        QVERIFY(installed.open(QIODevice::ReadOnly));
        QCOMPARE(installed.readAll(), second);
    }
    QCOMPARE(temporaryFiles(), QStringList());
    QVERIFY(!update().busy());
}

// Links planted at update.sh and corvex_new while the download runs: each is replaced by the
// file itself, and what it pointed at stays as it was.
void SelfUpdateTest::linksPlantedAtTheUpdateFilesAreReplacedNotFollowed() {
    QTemporaryDir elsewhere;
    const QString scriptVictim = elsewhere.filePath(QStringLiteral("victim.sh"));
    const QString programVictim = elsewhere.filePath(QStringLiteral("victim"));
    for (const QString& victim : {scriptVictim, programVictim}) {
        QFile file(victim);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("precious");
    }
    const QByteArray program = "#!/bin/sh\necho new\n";
    offerNewVersion(program, UpdateSite::Signature::Good);
    fixture->prompt.answers = {false};
    const QString script = update().scriptFile();
    const QString target = update().targetFile();
    site->server.route(UpdateSite::programPath(QStringLiteral("corvex-4.48")),
                       [=](const HttpRequest&) {
                           // QFile::link(target, name) makes `script` a link pointing at the
                           // victim file.
                           QFile::link(scriptVictim, script);
                           QFile::link(programVictim, target);
                           return HttpResponse{200, "application/octet-stream", {}, program};
                       });
    checkNow();
    QVERIFY(downloadEnded());
    QCOMPARE(status(), QStringLiteral("Download complete."));
    // The program wrote plain files in place of the links.
    QVERIFY(QFileInfo(script).isSymLink() == false && QFileInfo(target).isSymLink() == false);
    for (const QString& victim : {scriptVictim, programVictim}) {
        QFile file(victim);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("precious"));
        // Neither victim was made executable for its owner through a link.
        QCOMPARE(QFileInfo(victim).permissions() & QFile::ExeOwner, QFile::Permissions());
    }
    QFile installed(target);
    QVERIFY(installed.open(QIODevice::ReadOnly));
    QCOMPARE(installed.readAll(), program);
    QFile written(script);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(written.readAll().startsWith("#!/bin/sh\n"));
}

// A download that a crash cut short leaves its file; the next start removes it, and only it.
void SelfUpdateTest::whatACutDownloadLeftGoesAtStart() {
    // Leftovers from a cut download: a dot-name with a six-character suffix, and the same with a
    // further suffix.
    const QStringList leftovers{QStringLiteral(".corvex-update-Ab12Cd"),
                                QStringLiteral(".corvex-update-Ab12Cd.Xy34Zw")};
    // Near misses that must stay: other names, a five-character suffix, and the same name without
    // the leading dot.
    const QStringList usersOwn{QStringLiteral("corvex_new"), QStringLiteral("corvex_new.backup"),
                               QStringLiteral(".corvex-update-notes.txt"),
                               QStringLiteral(".corvex-update-Ab12C"),
                               QStringLiteral("corvex-update-Ab12Cd")};
    for (const QString& name : leftovers + usersOwn) {
        QFile file(fixture->home.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // A new updater built on the fixture's options, status line, prompt and clock clears the
    // leftovers while it is constructed.
    SelfUpdate restarted(
        {fixture->options(), fixture->core->status, fixture->prompt, fixture->clock});
    for (const QString& name : leftovers)
        QVERIFY2(!QFile::exists(fixture->home.filePath(name)), qPrintable(name));
    for (const QString& name : usersOwn)
        QVERIFY2(QFile::exists(fixture->home.filePath(name)), qPrintable(name));
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(SelfUpdateTest)
#include "tst_selfupdate.moc"
