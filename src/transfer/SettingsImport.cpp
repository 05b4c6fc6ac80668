/*
 * Drives the import dialog. OK either uses the corvex.htm already in the program folder or first
 * downloads it to that path, and finish then examines the file. A plain file is applied at once,
 * while a sealed one goes to the opener and is applied when its finished signal arrives. apply
 * compares the file's stored export password with the typed one before touching options or lists.
 * Caption and busy changes are emitted only when they change, and Cancel drops both a download and
 * an opening.
 */
#include "transfer/SettingsImport.h"

#include "common/ProgramFolder.h"
#include "common/TraceLog.h"
#include "common/UserPrompt.h"
#include "common/WebFetch.h"
#include "settings/IniDocument.h"
#include "settings/Options.h"
#include "settings/PasswordCodec.h"
#include "settings/ProxySettings.h"
#include "transfer/ImportedFile.h"
#include "transfer/ImportedOptions.h"
#include "transfer/SealedFileOpener.h"
#include "transfer/SettingsExport.h"

#include <QFile>

#include <utility>

namespace {

// An address as typed: a bare host and path mean http. Only http and https are fetched.
QUrl downloadAddress(const QString& text) {
    // fromUserInput gives a bare host and path the http scheme. Anything invalid, without a host,
    // or in another scheme yields an empty QUrl, which OK reports as an incorrect address.
    const QUrl address = QUrl::fromUserInput(text.trimmed());
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || address.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    return address;
}

} // namespace

SettingsImport::SettingsImport(Services services, QObject* parent)
    : QObject(parent)
    , services(std::move(services))
    , opener(new SealedFileOpener(this)) {
    // The opener is a child of this object and is destroyed with it; its result comes back through
    // opened.
    connect(opener, &SealedFileOpener::finished, this, &SettingsImport::opened);
}

SettingsImport::~SettingsImport() {
    // Disconnects a running download so none of its signals reach this object while it is being
    // destroyed.
    dropDownload();
}

bool SettingsImport::opening() const {
    return opener->running();
}

QString SettingsImport::filePath() {
    return ProgramFolder::file(fileName);
}

QString SettingsImport::helpText() {
    return QStringLiteral("Leave the URL editbox empty if you want to download the file manually "
                          "and place it in the folder of Corvex (%1) under the name corvex.htm...")
        .arg(ProgramFolder::path());
}

TextPair SettingsImport::urlWarning(const QString& urlText) {
    if (urlText.trimmed().isEmpty()) return {};
    const QUrl address = downloadAddress(urlText);
    // An empty or refused address has no http scheme, so only a valid plain-http address gets the
    // warning.
    if (address.scheme().toLower() != QLatin1String("http")) return {};
    return {QStringLiteral("This address is plain http: the settings file, with your "
                           "passwords, travels where anyone on the way can read it. "
                           "Prefer an https address."),
            QStringLiteral("Aceasta adresa este http simplu: fisierul de setari, cu parolele "
                           "tale, circula pe unde oricine de pe drum il poate citi. "
                           "Preferati o adresa https.")};
}

void SettingsImport::setUrlBox(const QString& text) {
    url = text;
    Q_EMIT urlWarningChanged(urlWarning(text));
}

void SettingsImport::setCaption(const QString& caption) {
    // Emits only on a real change, so repeated calls do not repeat the signal.
    if (caption == currentCaption) return;
    currentCaption = caption;
    Q_EMIT captionChanged(caption);
}

void SettingsImport::open() {
    setCaption(importCaption());
    Q_EMIT showRequested();
}

void SettingsImport::Help() {
    services.prompt.showMessage(helpText());
}

void SettingsImport::tellBusy() {
    // toldBusy remembers the last state emitted; the signal fires only when busy() differs from
    // it.
    if (busy() == toldBusy) return;
    toldBusy = busy();
    Q_EMIT busyChanged(toldBusy);
}

void SettingsImport::OK() {
    if (busy()) return;
    // With no URL, the file already in the program folder is imported directly.
    if (url.trimmed().isEmpty()) return finish();
    const QUrl address = downloadAddress(url);
    if (address.isEmpty()) {
        services.prompt.showMessage(incorrectUrlText());
        return;
    }
    WebFetch::Request request;
    request.url = address;
    request.proxy = proxySettings(services.options);
    QNetworkProxy proxy;
    QString proxyError;
    // A proxy that cannot be built is reported, and no request is started.
    if (!request.proxy.toProxy(proxy, proxyError)) {
        services.prompt.showError(proxyError);
        return;
    }
    request.headers = {{"Accept", acceptHeader}, {"User-Agent", userAgent}};
    request.timeoutMilliseconds = services.timeoutMilliseconds;
    // The download is capped at the most an imported file may hold.
    request.maxBytes = ImportedFile::maxBytes;
    // The download replaces corvex.htm only once it has come whole.
    request.saveTo = filePath();
    setCaption(waitCaption());
    fetch = WebFetch::start(request, this);
    connect(fetch, &WebFetch::finished, this, &SettingsImport::downloaded);
    connect(fetch, &WebFetch::failed, this, &SettingsImport::downloadFailed);
    // Called after fetch is set, so the busy state reported includes the download.
    tellBusy();
}

void SettingsImport::dropDownload() {
    if (!fetch) return;
    // Disconnecting first means a late finished or failed signal cannot run a handler after the
    // drop.
    fetch->disconnect(this);
    // Deleted from the event loop: this may run inside one of its own signals.
    fetch->deleteLater();
    fetch.clear();
}

void SettingsImport::downloadFailed() {
    dropDownload();
    tellBusy();
    setCaption(importCaption());
    services.prompt.showMessage(incorrectUrlText());
}

void SettingsImport::downloaded() {
    fetch.clear();
    // It holds passwords: for its owner's eyes only, like corvex.ini.
    QFile::setPermissions(filePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    finish();
}

void SettingsImport::finish() {
    ImportedFile::Examined examined = ImportedFile::examine(ImportedFile::fileBytes(filePath()));
    // A plain file is applied at once with whatever is currently in the password box and the
    // temporary check box.
    if (!examined.sealed) return conclude(examined.read, password, temporaryChecked);
    // Copies are taken so that edits made while the key is being derived do not change what the
    // result is applied with.
    openingPassword = password;
    openingTemporary = temporaryChecked;
    opener->start(*examined.sealed, openingPassword);
    setCaption(waitCaption());
    tellBusy();
}

void SettingsImport::opened(const ImportedFile::Read& read) {
    // std::exchange hands the password over and clears the kept copy in one step.
    conclude(read, std::exchange(openingPassword, QString()), openingTemporary);
}

void SettingsImport::conclude(const ImportedFile::Read& read, const QString& typedPassword,
                              bool temporaryImport) {
    // The busy state is updated before apply, which may show a message.
    tellBusy();
    apply(read, typedPassword, temporaryImport);
    setCaption(importCaption());
    Q_EMIT closeRequested();
}

void SettingsImport::Cancel() {
    dropDownload();
    // After drop, the opener's finished signal does not arrive for this opening, so opened never
    // applies a cancelled file.
    opener->drop();
    openingPassword.clear();
    tellBusy();
    setCaption(importCaption());
    Q_EMIT closeRequested();
}

bool SettingsImport::ImportOut(const QString& typedPassword, bool temporaryImport) {
    // Loads and opens synchronously with the given password, without going through the opener.
    return apply(ImportedFile::load(filePath(), typedPassword), typedPassword, temporaryImport);
}

bool SettingsImport::apply(const ImportedFile::Read& read, const QString& typedPassword,
                           bool temporaryImport) {
    if (!read.settings) {
        services.prompt.showMessage(read.error.in(interfaceLanguage(services.options)));
        return false;
    }
    const IniDocument& imported = *read.settings;
    const QString stored =
        imported.readString(SettingsExport::exportSection, SettingsExport::passwordKey);
    const QString expected =
        services.codec.fromStored(PasswordCodec::StoredField::ExportPassword, stored);
    // A file without a password (or with an empty one) opens for nobody, not for anyone.
    if (expected.isEmpty() || expected != typedPassword) {
        services.prompt.showMessage(wrongPasswordText());
        return false;
    }
    // The import password and temporary flag are set, and the lists locked, before the options are
    // applied and the lists loaded, which comes last.
    services.codec.setImportPassword(typedPassword);
    temporary = temporaryImport;
    services.lockLists();
    ImportedOptions::apply(imported, services.codec, services.options);
    services.applyWindowState();
    services.trace.add(QStringLiteral("all settings loaded succesfully"));
    services.loadLists(imported);
    return true;
}

bool SettingsImport::importedSettingsInForce() const {
    return services.codec.importedSettingsInForce();
}

bool SettingsImport::temporaryImportInForce() const {
    // The temporary flag counts only while the codec says imported settings are in force.
    return importedSettingsInForce() && temporary;
}
