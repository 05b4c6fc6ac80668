#include "CoreFixture.h"
#include "EventWait.h"
#include "HostileHttpServer.h"
#include "ProcessStatus.h"
#include "UpdateSite.h"
#include "common/StatusLine.h"
#include "online/NewsPanel.h"
#include "online/OnlineFeature.h"
#include "online/SelfUpdate.h"
#include "online/UpdateFiles.h"

#include <QtTest>

// The maker's site and a mirror turned hostile: each fetch of the News and the update, met by
// a chunked answer whose one chunk announces 256 TB and then streams as fast as the link
// takes it, is refused by its own limit within seconds, the program's memory staying small
// and its files as they were.
class HostileSiteTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void anEndlessChunkIsRefusedOnEveryFetch_data();
    void anEndlessChunkIsRefusedOnEveryFetch();
};

namespace {

// The most memory this process has held, in kB, since the last call (see tst_fetchlayer).
qint64 peakMemorySinceLastAsked() {
    const qint64 peak = processStatusField("VmHWM").split(' ').value(0).toLongLong();
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
    return peak;
}

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void HostileSiteTest::anEndlessChunkIsRefusedOnEveryFetch_data() {
    QTest::addColumn<QString>("endless"); // the path answered so
    QTest::addColumn<QString>("status");
    const QString downloadFailed =
        QStringLiteral("Corvex encountered an error while downloading... (");
    QTest::newRow("the news at start")
        << NewsPanel::newsPath
        << "The news could not be fetched: the answer is larger than 131072 bytes";
    QTest::newRow("the update page")
        << SelfUpdate::updatePagePath
        << "The check for updates failed: the answer is larger than 65536 bytes";
    QTest::newRow("the manifest's signature")
        << UpdateSite::signaturePath(QStringLiteral("corvex-4.48"))
        << downloadFailed + "the manifest's signature could not be fetched: the answer is larger "
                            "than 64 bytes)";
    QTest::newRow("the program file")
        << UpdateSite::programPath(QStringLiteral("corvex-4.48"))
        << downloadFailed + "the program file could not be fetched: the answer is larger than "
                            "100000 bytes)";
}

void HostileSiteTest::anEndlessChunkIsRefusedOnEveryFetch() {
    QFETCH(QString, endless);
    QFETCH(QString, status);
    CoreFixture fixture;
    UpdateSite keys; // the maker's key pair and signing tool
    QVERIFY(keys.ready());
    HostileHttpServer site;
    QVERIFY(site.listening());
    keys.pointAt(fixture.options());
    fixture.options().setValue("makersite", site.url({}).toString());
    fixture.options().setValue("checkbox15", true); // download when new

    // A release as the maker makes it, on the same site.
    const QString name = QStringLiteral("corvex-4.48");
    const QByteArray program = "#!/bin/sh\n" + QByteArray(100000 - 10, '#');
    const UpdateSite::Release release = keys.release(name, program, QStringLiteral("4.48"));
    QVERIFY(!release.signature.isEmpty());
    site.route(SelfUpdate::updatePagePath, HostileHttpServer::plain("4.48\r\nnew# "));
    site.route(
        SelfUpdate::mirrorListPath,
        HostileHttpServer::plain(site.url(UpdateSite::programPath(name)).toEncoded() + "\r\n"));
    site.route(UpdateSite::manifestPath(name), HostileHttpServer::plain(release.manifest));
    site.route(UpdateSite::signaturePath(name), HostileHttpServer::plain(release.signature));
    site.route(UpdateSite::programPath(name), HostileHttpServer::plain(program));
    site.route(endless, HostileHttpServer::endlessChunk());

    // The program the update would replace, which stays as it is.
    const QString running = fixture.home.filePath(QStringLiteral("corvex"));
    {
        QFile file(running);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old program");
    }
    SelfUpdate& update = fixture.core->online->update();
    update.setRunningProgram([running] { return running; }, [] { return qint64(999999999); });

    peakMemorySinceLastAsked();
    if (endless == QLatin1String(NewsPanel::newsPath))
        fixture.core->online->news().Button36Click();
    else
        update.Button24Click();
    QVERIFY2(runEventsUntil([&] { return fixture.core->status.currentText() == status; }, 10000),
             qPrintable(fixture.core->status.currentText()));
    const qint64 peakKilobytes = peakMemorySinceLastAsked();
    QVERIFY2(peakKilobytes < 300 * 1024, qPrintable(QString::number(peakKilobytes)));
    // Refused by the limit long before the site's own end.
    QVERIFY(site.fillerSent() < 256LL * 1024 * 1024);
    QVERIFY(!update.busy());
    QVERIFY(!update.updateWaiting());
    QCOMPARE(contentOf(running), QByteArray("old program"));
    QVERIFY(!QFile::exists(update.targetFile()));
    QVERIFY(!QFile::exists(update.scriptFile()));
    for (const QString& file :
         QDir(fixture.home.path()).entryList(QDir::Files | QDir::Hidden | QDir::System))
        QVERIFY2(!UpdateFiles::isTemporaryName(file), qPrintable(file));
}

QTEST_GUILESS_MAIN(HostileSiteTest)
#include "tst_hostilesite.moc"
