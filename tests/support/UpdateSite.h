#pragma once

#include "LocalHttpServer.h"

#include <QTemporaryDir>

class Options;

// The maker's site on the local test server, for the news panel and the update check: the
// update page, the mirror list, news and FAQ, and program files signed with a key pair of
// its own (made by the signing tool, as the maker makes his).
class UpdateSite {
public:
    static constexpr const char* updatePagePath = "/updates/corvex.htm";
    static constexpr const char* mirrorListPath = "/mirrors/corvex.htm";
    static constexpr const char* newsPath = "/news/news.htm";
    static constexpr const char* faqPath = "/faq/corvex_faq.htm";

    enum class Signature { Good, Tampered, Missing };

    UpdateSite();
    // The server listens and the key pair was made.
    bool ready() const { return listening && !publicKey.isEmpty(); }
    // Points the program's settings at this site and this site's key.
    void pointAt(Options& options) const;

    void publish(const QString& path, const QByteArray& body, int status = 200);
    // A program file at /files/<name>, with its signature at /files/<name>.sig: a good one,
    // one over other bytes than those served, or none at all. Returns the file's address.
    QUrl publishProgram(const QString& name, const QByteArray& content, Signature signature);
    // The signature the signing tool makes for `content`; empty when it failed.
    QByteArray sign(const QByteArray& content);

    LocalHttpServer server;
    QTemporaryDir keys;
    QString publicKey;

private:
    bool listening = false;
};
