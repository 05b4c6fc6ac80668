#pragma once

#include "LocalHttpServer.h"

#include <QTemporaryDir>

class Options;

// The maker's site on the local test server, for the news panel and the update check: the
// update page, the mirror list, news and FAQ, and releases made with the signing tool under a
// key pair of the site's own, as the maker makes his: a program file at /files/<name>, its
// manifest at /files/<name>.manifest and the manifest's signature at
// /files/<name>.manifest.sig.
class UpdateSite {
public:
    static constexpr const char* updatePagePath = "/updates/corvex.htm";
    static constexpr const char* mirrorListPath = "/mirrors/corvex.htm";
    static constexpr const char* newsPath = "/news/news.htm";
    static constexpr const char* faqPath = "/faq/corvex_faq.htm";

    // How a published release is signed: rightly; over other bytes than those served; not at
    // all (no manifest and no signature); with a key that is not the maker's; rightly but for
    // another file of the maker's (a source archive); rightly but for another platform; or
    // with the tool's plain `sign` over the manifest's bytes instead of `release`.
    enum class Signature { Good, Tampered, Missing, OtherKey, OtherFile, OtherPlatform, AsAFile };

    struct Release {
        QByteArray manifest;
        QByteArray signature; // of the manifest
    };

    UpdateSite();
    // The server listens and the key pair was made.
    bool ready() const { return listening && !publicKey.isEmpty(); }
    // Points the program's settings at this site and this site's key.
    void pointAt(Options& options) const;

    void publish(const QString& path, const QByteArray& body, int status = 200);
    // A release of `content` as `version`, signed as told. Returns the program file's address.
    QUrl publishProgram(const QString& name, const QByteArray& content, Signature signature,
                        const QString& version = QStringLiteral("4.48"));
    // A release as given: the program file, the manifest and its signature (each left out
    // when empty). Returns the program file's address.
    QUrl publishRelease(const QString& name, const QByteArray& content, const Release& release);
    // The manifest and its signature that the signing tool writes for `content` as the file
    // `name` for `platform` (this program's own when empty), with the maker's key or another
    // one; empty when it failed.
    Release release(const QString& name, const QByteArray& content, const QString& version,
                    bool makersKey = true, const QString& platform = {});
    // The signature the signing tool's `sign` makes for `content` with the maker's key; empty
    // when it failed (it refuses what begins as a signed manifest does).
    QByteArray sign(const QByteArray& content);
    // A manifest's signature over `manifest` as given, with the maker's key: for manifests that
    // the signing tool would never write.
    QByteArray signManifest(const QByteArray& manifest);
    // The paths of a release's files.
    static QString programPath(const QString& name);
    static QString manifestPath(const QString& name);
    static QString signaturePath(const QString& name);

    LocalHttpServer server;
    QTemporaryDir keys;
    QString publicKey;

private:
    QString keyFile(bool makersKey);

    bool listening = false;
    bool otherKeyMade = false;
};
