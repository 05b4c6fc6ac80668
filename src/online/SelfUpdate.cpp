#include "online/SelfUpdate.h"

#include "app/ProgramInfo.h"
#include "common/Clock.h"
#include "common/ProgramFolder.h"
#include "common/StatusLine.h"
#include "common/UserPrompt.h"
#include "common/WebFetch.h"
#include "online/MakerSite.h"
#include "online/UpdateScript.h"
#include "online/UpdateSignature.h"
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

} // namespace

SelfUpdate::SelfUpdate(Services services, QObject* parent)
    : QObject(parent)
    , services(std::move(services))
    , windowCaption(ProgramInfo::caption) {
    if (!this->services.programFile)
        this->services.programFile = [] { return QCoreApplication::applicationFilePath(); };
    if (!this->services.processId)
        this->services.processId = [] { return QCoreApplication::applicationPid(); };
}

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

void SelfUpdate::Button24Click() {
    services.status.show(checkingText);
    WebFetch::Request request;
    request.url = MakerSite::makerPage(services.options, QString::fromLatin1(updatePagePath));
    request.proxy = MakerSite::proxy(services.options, true);
    request.timeoutMilliseconds = services.timeoutMilliseconds;
    WebFetch* fetch = WebFetch::start(request, this);
    connect(fetch, &WebFetch::finished, this,
            [this](const WebPage& page) { CorvexUpdate(page.text()); });
    connect(fetch, &WebFetch::failed, this,
            [this](const QString& reason) { services.status.show(checkFailedText(reason)); });
}

void SelfUpdate::CorvexUpdate(const QString& page) {
    const std::optional<UpdateTexts::Notice> notice = UpdateTexts::readNotice(page);
    if (!notice) return;
    latestLabel = QStringLiteral("Corvex ") + notice->version;
    changeLines = notice->changes;
    Q_EMIT noticeChanged();
    services.status.show(latestVersionText(notice->version));
    if (!UpdateTexts::isNewVersion(notice->version)) return;
    Q_EMIT newVersionFound();
    if (services.options.flag(QStringLiteral("checkbox15"))) Button26Click();
}

void SelfUpdate::Button26Click() {
    services.status.show(mirrorListText);
    WebFetch::Request request;
    request.url = MakerSite::makerPage(services.options, QString::fromLatin1(mirrorListPath));
    request.proxy = MakerSite::proxy(services.options, false);
    request.timeoutMilliseconds = services.timeoutMilliseconds;
    WebFetch* fetch = WebFetch::start(request, this);
    connect(fetch, &WebFetch::finished, this,
            [this](const WebPage& page) { SetMirrors(page.text()); });
    connect(fetch, &WebFetch::failed, this,
            [this](const QString& reason) { services.status.show(mirrorListFailedText(reason)); });
}

void SelfUpdate::SetMirrors(const QString& text) {
    // Only web addresses are taken: a mirror line is never handed to another kind of handler.
    QStringList mirrors;
    for (const QString& entry : UpdateTexts::mirrorEntries(text))
        if (UpdateTexts::isUsableMirror(entry)) mirrors.append(entry.trimmed());
    if (mirrors.isEmpty()) {
        services.status.show(noMirrorText);
        return;
    }
    QRandomGenerator pick(quint32(services.clock.now().toMSecsSinceEpoch()));
    const QString mirror = mirrors.at(int(pick.bounded(quint32(mirrors.size()))));
    services.status.show(TextPair::same(QStringLiteral("Selected mirror: ") + mirror));
    if (!services.options.flag(QStringLiteral("checkbox15"))) {
        services.openUrl(QUrl(mirror));
        return;
    }
    services.status.show(downloadingText);
    setCaption(retrievingCaption);
    startDownload(QUrl(mirror));
}

void SelfUpdate::startDownload(const QUrl& url) {
    const QString target = targetFile();
    // A file of an earlier, unfinished attempt never passes for this one. An update that
    // waited is void: its script would put the new file in place before its check ends.
    QFile::remove(scriptFile());
    QFile::remove(target);
    pending = false;
    WebFetch::Request request;
    request.url = url;
    request.proxy = MakerSite::proxy(services.options, true);
    request.timeoutMilliseconds = services.timeoutMilliseconds;
    request.saveTo = target;
    WebFetch* fetch = WebFetch::start(request, this);
    connect(fetch, &WebFetch::progress, this, [this](qint64 received, qint64 total) {
        services.status.showProgress(received, total);
    });
    connect(fetch, &WebFetch::finished, this,
            [this, url, target](const WebPage&) { fetchSignature(url, target); });
    connect(fetch, &WebFetch::failed, this,
            [this, target](const QString&) { ContinueUpdate(false, target, {}); });
}

// The signature lies beside the file on the mirror, under the file's address and ".sig".
void SelfUpdate::fetchSignature(const QUrl& url, const QString& target) {
    WebFetch::Request request;
    request.url = QUrl(url.toString(QUrl::FullyEncoded) + QLatin1String(signatureSuffix));
    request.proxy = MakerSite::proxy(services.options, true);
    request.timeoutMilliseconds = services.timeoutMilliseconds;
    WebFetch* fetch = WebFetch::start(request, this);
    connect(fetch, &WebFetch::finished, this,
            [this, target](const WebPage& page) { ContinueUpdate(true, target, page.body); });
    connect(fetch, &WebFetch::failed, this,
            [this, target](const QString&) { failDownload(target, true); });
}

void SelfUpdate::ContinueUpdate(bool downloaded, const QString& target,
                                const QByteArray& signature) {
    services.status.hideProgress();
    if (!downloaded) {
        failDownload(target, false);
        return;
    }
    if (!verified(target, signature)) {
        failDownload(target, true);
        return;
    }
    QString error;
    const UpdateScript::Plan plan{services.programFile(), target, services.processId()};
    if (!UpdateScript::write(scriptFile(), plan, error)) {
        failDownload(target, false);
        return;
    }
    services.status.show(completeText);
    pending = true;
    setCaption(waitingCaption);
    if (services.prompt.askYesNo(restartQuestion.in(interfaceLanguage(services.options))))
        services.exitProgram();
}

bool SelfUpdate::verified(const QString& target, const QByteArray& signature) {
    QString error;
    return UpdateSignature::verifyFile(target, signature,
                                       services.options.text(QStringLiteral("updatekey")), error);
}

void SelfUpdate::failDownload(const QString& target, bool deleteTarget) {
    // A file that failed its check is removed: nothing may run it by mistake.
    if (deleteTarget) QFile::remove(target);
    services.status.hideProgress();
    services.status.show(downloadFailedText);
    setCaption(ProgramInfo::caption);
}

void SelfUpdate::setCaption(const QString& caption) {
    if (caption == windowCaption) return;
    windowCaption = caption;
    Q_EMIT captionChanged(caption);
}

void SelfUpdate::Label53Click() {
    services.openUrl(MakerSite::makerPage(services.options, QString::fromLatin1(updatePagePath)));
}

void SelfUpdate::Button16Click() {
    services.openUrl(QUrl(services.options.text(QStringLiteral("forumurl"))));
}

void SelfUpdate::launchUpdate() {
    if (pending) UpdateScript::start(scriptFile());
}
