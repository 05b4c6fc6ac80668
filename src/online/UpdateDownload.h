#pragma once

#include "common/ProxySnapshot.h"
#include "common/TextPair.h"
#include "online/UpdateManifest.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

class WebFetch;

// One download of a new program from a mirror. Beside the program file lie its manifest and
// the manifest's signature; the manifest is read only once the signature holds under the
// maker's key, and names a version later than the running one. Then the program file is
// streamed to a file of this download's own, refused as it arrives when it grows past the size
// the manifest names, and kept only when its size and SHA-256 are the manifest's. Nothing of
// the download is held in memory.
//
// It reports once: verified() or failed(). A download dropped before it ended (deleted)
// reports nothing, stops its fetch and removes its file.
class UpdateDownload : public QObject {
    Q_OBJECT
public:
    // The largest program file an update may bring.
    static constexpr qint64 maxProgramBytes = 256 * 1024 * 1024;

    struct Plan {
        QUrl file;              // the program file on a mirror
        QString folder;         // where the download is written
        QString publicKey;      // the maker's, base64
        QString runningVersion; // the new one must be later
        ProxySnapshot proxy;
        int timeoutMilliseconds = 30000;            // no data for this long fails a fetch
        int pageDeadlineMilliseconds = 120000;      // the manifest and its signature
        int downloadDeadlineMilliseconds = 3600000; // the program file, however slow
    };

    explicit UpdateDownload(Plan plan, QObject* parent = nullptr);
    ~UpdateDownload() override;

    // Starts with the manifest.
    void start();
    // The verified file, handed over: from now on the caller owns it.
    QString takeFile();

    static QUrl manifestUrl(const QUrl& file);
    static QUrl signatureUrl(const QUrl& file);

Q_SIGNALS:
    void progress(qint64 received, qint64 total);
    void verified(const UpdateManifest::Manifest& manifest);
    void failed(const TextPair& reason);

private:
    WebFetch* get(const QUrl& url, qint64 maxBytes, const QString& saveTo = {});
    void manifestArrived(const QByteArray& manifest);
    void signatureArrived(const QByteArray& signature);
    void fileArrived();
    void fail(const TextPair& reason);
    void removeFile();

    Plan plan;
    QByteArray manifestText;
    UpdateManifest::Manifest manifest;
    QString file;
    QPointer<WebFetch> fetch;
};
