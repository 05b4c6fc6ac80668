/*
 * Runs the update cycle. Check Now fetches the update page, and CorvexUpdate reads it; for a newer
 * version with "checkbox15" set it goes on to fetch the mirror list. SetMirrors picks a mirror at
 * random and either opens it in the browser or starts an UpdateDownload. On a verified download,
 * ContinueUpdate moves the file into place and writes the script, which launchUpdate starts at
 * exit. Three QPointer members track the running fetches and the download; busy() holds while any
 * is set, and busyChanged fires only when that state flips.
 */
#include "online/SelfUpdate.h"

#include "common/Clock.h"
#include "common/ProgramFolder.h"
#include "common/ProgramInfo.h"
#include "common/StatusLine.h"
#include "common/UserPrompt.h"
#include "common/WebFetch.h"
#include "online/MakerSite.h"
#include "online/UpdateDownload.h"
#include "online/UpdateFiles.h"
#include "online/UpdateScript.h"
#include "online/UpdateTexts.h"
#include "settings/Options.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>

namespace {

const TextPair checkingText{QStringLiteral("Checking for updates..."),
                            QStringLiteral("Verific daca au aparut versiuni noi...")};
const TextPair mirrorListText =
    TextPair::same(QStringLiteral("Getting mirror list from Halvane main server..."));
const TextPair downloadingText = TextPair::same(QStringLiteral("Downloading update..."));
const TextPair completeText = TextPair::same(QStringLiteral("Download complete."));
const TextPair downloadFailedText{
    QStringLiteral("Corvex encountered an error while downloading..."),
    QStringLiteral("Am intampinat o erroare in timp ce downloadam...")};
const TextPair noMirrorText{
    QStringLiteral("The mirror list holds no http or https download address."),
    QStringLiteral("Lista de mirror-uri nu contine nicio adresa http sau https.")};
const TextPair restartQuestion{
    QStringLiteral("The new Corvex version is ready to use. Restart the program now?"),
    QStringLiteral("Noua versiune de Corvex este gata pentru folosire. Restartez programul acum?")};
const QString retrievingCaption = QStringLiteral("Corvex is retrieving updates");
const QString waitingCaption = QStringLiteral("New Corvex is waiting to be launched!");

TextPair latestVersionText(const QString& version) {
    return {QStringLiteral("Latest version - ") + version,
            QStringLiteral("Ultima versiune - ") + version};
}

TextPair checkFailedText(const QString& reason) {
    return {QStringLiteral("The check for updates failed: %1").arg(reason),
            QStringLiteral("Verificarea versiunilor noi a esuat: %1").arg(reason)};
}

TextPair mirrorListFailedText(const QString& reason) {
    return {QStringLiteral("The mirror list could not be fetched: %1").arg(reason),
            QStringLiteral("Lista de mirror-uri nu a putut fi descarcata: %1").arg(reason)};
}

// The failure, and why.
TextPair downloadFailedBecause(const TextPair& reason) {
    return {downloadFailedText.english + QStringLiteral(" (") + reason.english + u')',
            downloadFailedText.romanian + QStringLiteral(" (") + reason.romanian + u')'};
}

TextPair notInstalledText(const QString& reason) {
    return {QStringLiteral("the new program could not be put in place: %1").arg(reason),
            QStringLiteral("noul program nu a putut fi pus la locul lui: %1").arg(reason)};
}

} // namespace

SelfUpdate::SelfUpdate(Services services, QObject* parent)
    : QObject(parent)
    , services(std::move(services))
    , windowCaption(ProgramInfo::caption) {
    // Without callbacks given, the script targets this executable and waits for this process.
    if (!this->services.programFile)
        this->services.programFile = [] { return QCoreApplication::applicationFilePath(); };
    if (!this->services.processId)
        this->services.processId = [] { return QCoreApplication::applicationPid(); };
    // A download that a crash cut short is never resumed: its file only takes room.
    UpdateFiles::removeLeftovers(ProgramFolder::path());
}

SelfUpdate::~SelfUpdate() = default;

void SelfUpdate::setRunningProgram(std::function<QString()> file,
                                   std::function<qint64()> processId) {
    services.programFile = std::move(file);
    services.processId = std::move(processId);
}

QString SelfUpdate::targetFile() const {
    return ProgramFolder::file(QString::fromLatin1(UpdateScript::newProgramName));
}

QString SelfUpdate::scriptFile() const {
    return ProgramFolder::file(QString::fromLatin1(UpdateScript::scriptName));
}

bool SelfUpdate::busy() const {
    // Each pointer is cleared by its handler when the work ends, and by QPointer when the object
    // is deleted.
    return check || mirrorList || download;
}

// wasBusy holds the state last reported. For example, a check starting while idle emits true, and
// a mirror list starting during that check emits nothing.
void SelfUpdate::busyMayHaveChanged() {
    if (busy() == wasBusy) return;
    wasBusy = !wasBusy;
    Q_EMIT busyChanged(wasBusy);
}

// Uses this class's 64 KB page limit and its timeout; the fetch is parented to this object.
WebFetch* SelfUpdate::fetchPage(const QString& path, bool withBasicAuthentication) {
    WebFetch::Request request;
    request.url = MakerSite::makerPage(services.options, path);
    request.proxy = MakerSite::proxy(services.options, withBasicAuthentication);
    request.timeoutMilliseconds = services.timeoutMilliseconds;
    request.maxBytes = maxPageBytes;
    return WebFetch::start(request, this);
}

void SelfUpdate::Button24Click() {
    services.status.show(checkingText);
    // A check still on its way is replaced: its answer would come after this one is asked.
    delete check;
    // The update page goes through the proxy with basic authentication, and the mirror list
    // without it.
    check = fetchPage(QString::fromLatin1(updatePagePath), true);
    connect(check, &WebFetch::finished, this, [this](const WebPage& page) {
        // Cleared before the page is handled, so busy() no longer counts this check when it is
        // recomputed.
        check = nullptr;
        CorvexUpdate(page.text());
        busyMayHaveChanged();
    });
    connect(check, &WebFetch::failed, this, [this](const QString& reason) {
        check = nullptr;
        busyMayHaveChanged();
        services.status.show(checkFailedText(reason));
    });
    busyMayHaveChanged();
}

void SelfUpdate::CorvexUpdate(const QString& page) {
    const std::optional<UpdateTexts::Notice> notice = UpdateTexts::readNotice(page);
    // A page with no readable notice changes nothing, not even the status line.
    if (!notice) return;
    latestLabel = QStringLiteral("Corvex ") + notice->version;
    changeLines = notice->changes;
    Q_EMIT noticeChanged();
    services.status.show(latestVersionText(notice->version));
    // The version and the changes are shown whatever the answer; only a newer version goes on.
    if (!UpdateTexts::isNewVersion(notice->version)) return;
    Q_EMIT newVersionFound();
    // "checkbox15" is the automatic download switch, so the mirror list is fetched without a
    // click.
    if (services.options.flag("checkbox15")) Button26Click();
}

void SelfUpdate::Button26Click() {
    services.status.show(mirrorListText);
    delete mirrorList; // replaced, as a check is
    mirrorList = fetchPage(QString::fromLatin1(mirrorListPath), false);
    connect(mirrorList, &WebFetch::finished, this, [this](const WebPage& page) {
        mirrorList = nullptr;
        SetMirrors(page.text());
        busyMayHaveChanged();
    });
    connect(mirrorList, &WebFetch::failed, this, [this](const QString& reason) {
        mirrorList = nullptr;
        busyMayHaveChanged();
        services.status.show(mirrorListFailedText(reason));
    });
    busyMayHaveChanged();
}

void SelfUpdate::SetMirrors(const QString& text) {
    // Only web addresses are taken: a mirror line is never handed to another kind of handler.
    QStringList mirrors;
    // Entries that fail isUsableMirror are dropped, and the rest are trimmed.
    for (const QString& entry : UpdateTexts::mirrorEntries(text))
        if (UpdateTexts::isUsableMirror(entry)) mirrors.append(entry.trimmed());
    if (mirrors.isEmpty()) {
        services.status.show(noMirrorText);
        return;
    }
    // Seeded from the clock's milliseconds cut to 32 bits; bounded(n) gives 0 to n-1, so three
    // mirrors give index 0, 1 or 2.
    QRandomGenerator pick(quint32(services.clock.now().toMSecsSinceEpoch()));
    const QString mirror = mirrors.at(int(pick.bounded(quint32(mirrors.size()))));
    services.status.show(TextPair::same(QStringLiteral("Selected mirror: ") + mirror));
    // Without automatic download, the mirror only opens in the browser and nothing is fetched.
    if (!services.options.flag("checkbox15")) {
        services.openUrl(QUrl(mirror));
        return;
    }
    services.status.show(downloadingText);
    setCaption(retrievingCaption);
    startDownload(QUrl(mirror));
}

void SelfUpdate::startDownload(const QUrl& url) {
    // A download still on its way is superseded: stopped, its file removed, and whatever it
    // would have answered never heard.
    delete download;
    voidWaitingUpdate();
    UpdateDownload::Plan plan;
    plan.file = url;
    plan.folder = ProgramFolder::path();
    // The key comes from the "updatekey" option, and the running version goes with it to
    // UpdateDownload.
    plan.publicKey = services.options.text("updatekey");
    plan.runningVersion = ProgramInfo::version;
    plan.proxy = MakerSite::proxy(services.options, true);
    plan.timeoutMilliseconds = services.timeoutMilliseconds;
    plan.downloadDeadlineMilliseconds = services.downloadDeadlineMilliseconds;
    auto* started = new UpdateDownload(plan, this);
    download = started;
    connect(started, &UpdateDownload::progress, this, [this](qint64 received, qint64 total) {
        services.status.showProgress(received, total);
    });
    // The captured pointer is compared with the current download, so a signal from a replaced
    // download is ignored.
    connect(started, &UpdateDownload::verified, this, [this, started] {
        if (started == download) ContinueUpdate(true, {});
    });
    connect(started, &UpdateDownload::failed, this, [this, started](const TextPair& reason) {
        if (started == download) ContinueUpdate(false, reason);
    });
    started->start();
    busyMayHaveChanged();
}

// A new download was asked for: the update that waited is void, and its script must not run
// at exit, even before the new file's checks have ended.
void SelfUpdate::voidWaitingUpdate() {
    QFile::remove(scriptFile());
    QFile::remove(targetFile());
    pending = false;
}

void SelfUpdate::ContinueUpdate(bool ok, const TextPair& reason) {
    services.status.hideProgress();
    // The pointer is cleared before the file is taken, and the object is deleted later because
    // this runs inside its own signal.
    UpdateDownload* ended = download;
    download = nullptr;
    const QString file = ok ? ended->takeFile() : QString();
    ended->deleteLater();
    busyMayHaveChanged();
    if (!ok) {
        failDownload(reason);
        return;
    }
    // Put in place under the name the script knows only now that its own checks passed; the
    // rename replaces whatever stood there, never writing through it.
    QString error;
    // When the move fails, the downloaded file is removed so it does not stay in the folder.
    if (!UpdateFiles::moveOver(file, targetFile(), error)) {
        QFile::remove(file);
        failDownload(notInstalledText(error));
        return;
    }
    // The script replaces the running program file with the target, after this process has ended.
    const UpdateScript::Plan plan{services.programFile(), targetFile(), services.processId()};
    if (!UpdateScript::write(scriptFile(), plan, error)) {
        // Without a script, the target is removed as well, so neither file is left waiting.
        QFile::remove(targetFile());
        failDownload(notInstalledText(error));
        return;
    }
    services.status.show(completeText);
    // Set only after both the move and the script succeeded; launchUpdate checks it.
    pending = true;
    setCaption(waitingCaption);
    // The question is asked in the interface language; yes runs the Exit command, and no leaves
    // the update waiting.
    if (services.prompt.askYesNo(restartQuestion.in(interfaceLanguage(services.options))))
        services.exitProgram();
}

void SelfUpdate::failDownload(const TextPair& reason) {
    services.status.hideProgress();
    services.status.show(downloadFailedBecause(reason));
    // The window caption returns to the program's own.
    setCaption(ProgramInfo::caption);
}

void SelfUpdate::setCaption(const QString& caption) {
    // An unchanged caption emits nothing.
    if (caption == windowCaption) return;
    windowCaption = caption;
    Q_EMIT captionChanged(caption);
}

void SelfUpdate::Label53Click() {
    services.openUrl(MakerSite::makerPage(services.options, QString::fromLatin1(updatePagePath)));
}

void SelfUpdate::Button16Click() {
    services.openUrl(QUrl(services.options.text("forumurl")));
}

void SelfUpdate::launchUpdate() {
    // With no update waiting, exit starts nothing.
    if (pending) UpdateScript::start(scriptFile());
}
