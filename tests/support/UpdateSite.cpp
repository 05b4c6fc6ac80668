/*
 * Stands up a maker's site on the local test server and makes releases signed the way the maker
 * signs them, by running the signing tool as a child process over files in a temporary key folder.
 * The constructor starts the server and has the tool make the maker's key pair, keeping what the
 * tool prints as the public key that pointAt writes into the settings. release writes the content
 * into a folder of its own and reads back the manifest and signature the tool writes beside it.
 * publishRelease serves these under the /files/ paths, and publishProgram picks how to build the
 * release for each Signature value; signManifest signs with libsodium directly from the secret key
 * file.
 */
#include "UpdateSite.h"

#include "online/UpdateManifest.h"
#include "settings/Options.h"

#include <QFile>
#include <QProcess>
#include <optional>
#include <sodium.h>

namespace {

// What the tool printed; nothing when it failed.
std::optional<QByteArray> runSigningTool(const QStringList& arguments) {
    // Waits up to 30 seconds: a timeout, a crash or a nonzero exit code all give nullopt, while a
    // tool that succeeds but prints nothing gives an engaged, empty array.
    QProcess tool;
    tool.start(QStringLiteral(CORVEX_TOOL_CORVEX_SIGN), arguments);
    if (!tool.waitForFinished(30000) || tool.exitStatus() != QProcess::NormalExit ||
        tool.exitCode() != 0)
        return std::nullopt;
    return tool.readAllStandardOutput().trimmed();
}

// A file that cannot be opened reads as empty, the same as an empty file.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Succeeds only when every byte was written.
bool writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

UpdateSite::UpdateSite() {
    listening = server.start();
    // If keygen fails the public key stays empty and ready() reports false; the tool's trimmed
    // output is taken as the public key text.
    publicKey = QString::fromLatin1(
        runSigningTool({QStringLiteral("keygen"), keyFile(true)}).value_or(QByteArray()));
}

QString UpdateSite::keyFile(bool makersKey) {
    if (makersKey) return keys.filePath(QStringLiteral("maker.key"));
    const QString other = keys.filePath(QStringLiteral("other.key"));
    // The second key pair is made on first use only; a failed keygen leaves otherKeyMade false so
    // the next call tries again, but the path is returned either way.
    if (!otherKeyMade) otherKeyMade = bool(runSigningTool({QStringLiteral("keygen"), other}));
    return other;
}

void UpdateSite::pointAt(Options& options) const {
    // Both values come from this site: its base URL and the key printed at construction.
    options.setValue("makersite", server.baseUrl().toString());
    options.setValue("updatekey", publicKey);
}

void UpdateSite::publish(const QString& path, const QByteArray& body, int status) {
    // body and status are captured by value, so the route keeps answering the same way after the
    // caller's arrays are gone.
    server.route(path, [body, status](const HttpRequest&) {
        return HttpResponse{status, "text/html; charset=utf-8", {}, body};
    });
}

QString UpdateSite::programPath(const QString& name) {
    // For the name corvex the three paths are /files/corvex, /files/corvex.manifest and
    // /files/corvex.manifest.sig.
    return QStringLiteral("/files/") + name;
}

QString UpdateSite::manifestPath(const QString& name) {
    return programPath(name) + QStringLiteral(".manifest");
}

QString UpdateSite::signaturePath(const QString& name) {
    return manifestPath(name) + QStringLiteral(".sig");
}

QByteArray UpdateSite::sign(const QByteArray& content) {
    // Every call writes the same file, overwriting the last one; the signature is read back from
    // that path plus .sig.
    const QString path = keys.filePath(QStringLiteral("signed"));
    if (!writeFile(path, content) || !runSigningTool({QStringLiteral("sign"), keyFile(true), path}))
        return {};
    return contentOf(path + QStringLiteral(".sig"));
}

QByteArray UpdateSite::signManifest(const QByteArray& manifest) {
    const QByteArray secretKey = contentOf(keyFile(true));
    // sodium_init returns a negative value only on failure, so repeat calls do no harm; the key
    // file must hold exactly crypto_sign_SECRETKEYBYTES raw bytes, or the result is empty.
    if (sodium_init() < 0 || secretKey.size() != crypto_sign_SECRETKEYBYTES) return {};
    // What gets signed is UpdateManifest::signedMessage of the manifest, not the manifest's raw
    // bytes.
    const QByteArray message = UpdateManifest::signedMessage(manifest);
    QByteArray signature(crypto_sign_BYTES, '\0');
    // A detached signature of crypto_sign_BYTES bytes; the length output is not needed, so it is
    // null.
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(message.constData()),
                         quint64(message.size()),
                         reinterpret_cast<const unsigned char*>(secretKey.constData()));
    return signature;
}

UpdateSite::Release UpdateSite::release(const QString& name, const QByteArray& content,
                                        const QString& version, bool makersKey,
                                        const QString& platform) {
    // The tool names the file as it lies in its folder: one folder per release.
    QTemporaryDir folder(keys.filePath(QStringLiteral("release-XXXXXX")));
    const QString path = folder.filePath(name);
    // An empty platform means this program's own.
    if (!folder.isValid() || !writeFile(path, content) ||
        !runSigningTool({QStringLiteral("release"), keyFile(makersKey), path, version,
                         platform.isEmpty() ? UpdateManifest::thisPlatform() : platform}))
        return {};
    // A file the tool did not write reads as empty, which publishRelease then leaves unserved.
    return {contentOf(path + QStringLiteral(".manifest")),
            contentOf(path + QStringLiteral(".manifest.sig"))};
}

QUrl UpdateSite::publishRelease(const QString& name, const QByteArray& content,
                                const Release& release) {
    // Every release file is served with status 200 as a plain byte stream.
    const auto serve = [this](const QString& path, const QByteArray& body) {
        server.route(path, [body](const HttpRequest&) {
            return HttpResponse{200, "application/octet-stream", {}, body};
        });
    };
    serve(programPath(name), content);
    if (!release.manifest.isEmpty()) serve(manifestPath(name), release.manifest);
    if (!release.signature.isEmpty()) serve(signaturePath(name), release.signature);
    return server.url(programPath(name));
}

QUrl UpdateSite::publishProgram(const QString& name, const QByteArray& content, Signature signature,
                                const QString& version) {
    Release signedRelease;
    if (signature == Signature::Tampered) {
        // The maker's bytes differ from those served in one bit: the size still matches.
        QByteArray makers = content.isEmpty() ? QByteArray("x") : content;
        // For content that begins with M (0x4D) the maker's copy begins with L (0x4C); empty
        // content is first replaced by a single x so there is a byte to flip.
        makers[0] = char(makers[0] ^ 1);
        signedRelease = release(name, makers, version);
    } else if (signature == Signature::OtherFile) {
        // The manifest names the .tar.gz file while the bytes are served under the plain name.
        signedRelease = release(name + QStringLiteral(".tar.gz"), content, version);
    } else if (signature == Signature::OtherPlatform) {
        // Picks whichever of x86_64 and arm64 this machine is not.
        const bool onX86 = UpdateManifest::thisPlatform() == QLatin1String("x86_64");
        signedRelease = release(name, content, version, true,
                                onX86 ? QStringLiteral("arm64") : QStringLiteral("x86_64"));
    } else if (signature == Signature::AsAFile) {
        signedRelease = release(name, content, version);
        // The manifest comes from release, then its signature is swapped for the tool's plain sign
        // over the manifest's bytes.
        signedRelease.signature = sign(signedRelease.manifest);
    } else if (signature != Signature::Missing) {
        signedRelease = release(name, content, version, signature == Signature::Good);
    }
    return publishRelease(name, content, signedRelease);
}
