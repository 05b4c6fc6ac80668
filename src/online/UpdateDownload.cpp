/*
 * Runs one update download as a chain of three fetches: the manifest, then its signature, then the
 * program file, each started from the previous one's completion handler through get(). The
 * manifest's bytes are kept as they came until the signature checks against them; only then are
 * they parsed and compared with the plan (program name, file name, platform, newer version, size
 * cap). Then a fresh file is created and the program streamed into it, limited to the manifest's
 * size. Once it has arrived, the file is hashed from disk and verified() or failed() is emitted.
 * fail() and the destructor delete the file unless takeFile() has taken it first.
 */
#include "online/UpdateDownload.h"

#include "common/WebFetch.h"
#include "online/UpdateFiles.h"
#include "online/UpdateSignature.h"

#include <QFile>

namespace {

// Each message helper returns the same text in English and Romanian, with the reason or names put
// in its place.
TextPair manifestFetchFailed(const QString& reason) {
    return {QStringLiteral("the update's manifest could not be fetched: %1").arg(reason),
            QStringLiteral("manifestul actualizarii nu a putut fi descarcat: %1").arg(reason)};
}

TextPair signatureFetchFailed(const QString& reason) {
    return {QStringLiteral("the manifest's signature could not be fetched: %1").arg(reason),
            QStringLiteral("semnatura manifestului nu a putut fi descarcata: %1").arg(reason)};
}

TextPair notTheMakers(const QString& reason) {
    return {QStringLiteral("the manifest is not signed with the maker's key: %1").arg(reason),
            QStringLiteral("manifestul nu este semnat cu cheia autorului: %1").arg(reason)};
}

TextPair manifestUnread(const QString& reason) {
    return {QStringLiteral("the manifest does not read: %1").arg(reason),
            QStringLiteral("manifestul nu poate fi citit: %1").arg(reason)};
}

TextPair anotherProgram(const QString& program) {
    return {QStringLiteral("the manifest is for another program, \"%1\"").arg(program),
            QStringLiteral("manifestul este pentru alt program, \"%1\"").arg(program)};
}

TextPair anotherFile(const QString& named, const QString& fetched) {
    return {
        QStringLiteral("the manifest is for the file \"%1\", not for \"%2\"").arg(named, fetched),
        QStringLiteral("manifestul este pentru fisierul \"%1\", nu pentru \"%2\"")
            .arg(named, fetched)};
}

TextPair anotherPlatform(const QString& named, const QString& ours) {
    return {QStringLiteral("the manifest is for the platform \"%1\", this program runs on \"%2\"")
                .arg(named, ours),
            QStringLiteral("manifestul este pentru platforma \"%1\", acest program ruleaza pe "
                           "\"%2\"")
                .arg(named, ours)};
}

TextPair notNewer(const QString& version, const QString& running) {
    return {QStringLiteral("the mirror offers version %1, which is not newer than %2")
                .arg(version, running),
            QStringLiteral("mirror-ul ofera versiunea %1, care nu este mai noua decat %2")
                .arg(version, running)};
}

TextPair tooLarge(qint64 size) {
    // The two arg() calls fill %1, then %2: a manifest naming 300000000 bytes reads "a program of
    // 300000000 bytes, more than the 268435456".
    const qint64 cap = UpdateDownload::maxProgramBytes;
    return {QStringLiteral("the manifest names a program of %1 bytes, more than the %2 an update "
                           "may have")
                .arg(size)
                .arg(cap),
            QStringLiteral("manifestul numeste un program de %1 octeti, mai mult decat cei %2 pe "
                           "care ii poate avea o actualizare")
                .arg(size)
                .arg(cap)};
}

TextPair notWritten(const QString& reason) {
    return {QStringLiteral("the download could not be written: %1").arg(reason),
            QStringLiteral("descarcarea nu a putut fi scrisa: %1").arg(reason)};
}

TextPair fileFetchFailed(const QString& reason) {
    return {QStringLiteral("the program file could not be fetched: %1").arg(reason),
            QStringLiteral("fisierul programului nu a putut fi descarcat: %1").arg(reason)};
}

TextPair fileDiffers(const QString& reason) {
    return {QStringLiteral("the program file is not the one its manifest names: %1").arg(reason),
            QStringLiteral("fisierul programului nu este cel numit de manifest: %1").arg(reason)};
}

} // namespace

UpdateDownload::UpdateDownload(Plan plan, QObject* parent)
    : QObject(parent)
    , plan(std::move(plan)) {}

UpdateDownload::~UpdateDownload() {
    // The fetch goes first: its unfinished copy of the file goes with it.
    delete fetch;
    // After takeFile() the path is empty, so removeFile() leaves the handed-over file alone.
    removeFile();
}

// The suffix is added to the fully encoded text, so escapes already in the address stay as they
// were: ".../corvex-4.48" gives ".../corvex-4.48.manifest". signatureUrl then gives
// ".../corvex-4.48.manifest.sig".
QUrl UpdateDownload::manifestUrl(const QUrl& file) {
    return QUrl(file.toString(QUrl::FullyEncoded) + QLatin1String(UpdateManifest::manifestSuffix));
}

QUrl UpdateDownload::signatureUrl(const QUrl& file) {
    return QUrl(manifestUrl(file).toString(QUrl::FullyEncoded) +
                QLatin1String(UpdateManifest::signatureSuffix));
}

// Every fetch is parented to this object and recorded in `fetch`, the one the destructor stops.
// Without a target file, the request is taken for the manifest or the signature and gets the page
// deadline (120 s by default); a target file means the program file, with the download deadline
// (3600 s).
WebFetch* UpdateDownload::get(const QUrl& url, qint64 maxBytes, const QString& saveTo) {
    WebFetch::Request request;
    request.url = url;
    request.proxy = plan.proxy;
    request.timeoutMilliseconds = plan.timeoutMilliseconds;
    request.deadlineMilliseconds =
        saveTo.isEmpty() ? plan.pageDeadlineMilliseconds : plan.downloadDeadlineMilliseconds;
    request.maxBytes = maxBytes;
    request.saveTo = saveTo;
    fetch = WebFetch::start(request, this);
    return fetch;
}

void UpdateDownload::start() {
    // The manifest's body is capped at UpdateManifest::maxBytes, 64 KiB.
    WebFetch* manifestFetch = get(manifestUrl(plan.file), UpdateManifest::maxBytes);
    connect(manifestFetch, &WebFetch::finished, this,
            [this](const WebPage& page) { manifestArrived(page.body); });
    connect(manifestFetch, &WebFetch::failed, this,
            [this](const QString& reason) { fail(manifestFetchFailed(reason)); });
}

void UpdateDownload::manifestArrived(const QByteArray& text) {
    // The text is kept byte for byte: the signature is checked over exactly these bytes before any
    // of them is parsed.
    manifestText = text;
    // A signature is exactly its size: anything longer is refused as it arrives.
    WebFetch* signatureFetch = get(signatureUrl(plan.file), UpdateSignature::signatureBytes);
    connect(signatureFetch, &WebFetch::finished, this,
            [this](const WebPage& page) { signatureArrived(page.body); });
    connect(signatureFetch, &WebFetch::failed, this,
            [this](const QString& reason) { fail(signatureFetchFailed(reason)); });
}

// The checks run in a fixed order, and the first one to fail ends the download with its own
// message. fail() returns void, so each `return fail(...)` both reports and stops.
void UpdateDownload::signatureArrived(const QByteArray& signature) {
    QString error;
    // Nothing of the manifest is read before its signature holds.
    if (!UpdateSignature::verify(UpdateManifest::signedMessage(manifestText), signature,
                                 plan.publicKey, error))
        return fail(notTheMakers(error));
    const std::optional<UpdateManifest::Manifest> read = UpdateManifest::read(manifestText, &error);
    if (!read) return fail(manifestUnread(error));
    manifest = *read;
    if (manifest.program != QLatin1String(UpdateManifest::programName))
        return fail(anotherProgram(manifest.program));
    // A genuine manifest speaks for one file on one platform: another release of the maker's
    // (a source archive, a build for another processor) served under this address is refused.
    const QString fetched = plan.file.fileName();
    if (manifest.file != fetched) return fail(anotherFile(manifest.file, fetched));
    if (manifest.platform != UpdateManifest::thisPlatform())
        return fail(anotherPlatform(manifest.platform, UpdateManifest::thisPlatform()));
    // An older release, however genuine its signature, is never installed over a newer one.
    if (!UpdateManifest::isNewer(manifest.version, plan.runningVersion))
        return fail(notNewer(manifest.version, plan.runningVersion));
    // maxProgramBytes is 256 MiB, 268435456 bytes.
    if (manifest.size > maxProgramBytes) return fail(tooLarge(manifest.size));

    // An empty path means no file could be made; `error` then holds the reason.
    file = UpdateFiles::createFresh(plan.folder, error);
    if (file.isEmpty()) return fail(notWritten(error));
    // The fetch refuses a single byte more than the manifest names, as it arrives.
    WebFetch* fileFetch = get(plan.file, manifest.size, file);
    // The fetch's progress goes straight out as this object's own signal.
    connect(fileFetch, &WebFetch::progress, this, &UpdateDownload::progress);
    connect(fileFetch, &WebFetch::finished, this, [this](const WebPage&) { fileArrived(); });
    connect(fileFetch, &WebFetch::failed, this,
            [this](const QString& reason) { fail(fileFetchFailed(reason)); });
}

void UpdateDownload::fileArrived() {
    QString error;
    // The fetch only bounds the size, so the exact size and the SHA-256 are checked here, by
    // reading the file back from disk.
    if (!UpdateSignature::fileMatches(file, manifest.size, manifest.sha256, error))
        return fail(fileDiffers(error));
    // The file stays in place; the receiver must call takeFile() to keep it, or the destructor
    // deletes it.
    Q_EMIT verified(manifest);
}

QString UpdateDownload::takeFile() {
    // The path is emptied as it is returned, so a second call gives an empty string.
    return std::exchange(file, QString());
}

void UpdateDownload::fail(const TextPair& reason) {
    // The file goes before the signal, so a handler never finds a rejected file on disk, and
    // takeFile() after a failure returns an empty path.
    removeFile();
    Q_EMIT failed(reason);
}

void UpdateDownload::removeFile() {
    // A file that failed its check is removed: nothing may run it by mistake.
    if (!file.isEmpty()) QFile::remove(std::exchange(file, QString()));
}
