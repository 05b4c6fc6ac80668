#include "online/UpdateSignature.h"

#include <QFile>
#include <sodium.h>

namespace UpdateSignature {

bool verifyFile(const QString& path, const QByteArray& signature, const QString& publicKeyBase64,
                QString& error) {
    static_assert(publicKeyBytes == crypto_sign_PUBLICKEYBYTES);
    static_assert(signatureBytes == crypto_sign_BYTES);
    if (sodium_init() < 0) {
        error = QStringLiteral("the signature library could not start");
        return false;
    }
    const auto key = QByteArray::fromBase64Encoding(publicKeyBase64.trimmed().toLatin1(),
                                                    QByteArray::AbortOnBase64DecodingErrors);
    if (!key || key.decoded.size() != publicKeyBytes) {
        error = QStringLiteral("the maker's key is not 32 bytes in base64");
        return false;
    }
    if (signature.size() != signatureBytes) {
        error = QStringLiteral("the signature is not 64 bytes");
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    // Plain Ed25519 over the whole file (not the pre-hashed variant), as the usual signing
    // tools make it: a program file is small enough to be read at once.
    const QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return false;
    }
    if (crypto_sign_verify_detached(
            reinterpret_cast<const unsigned char*>(signature.constData()),
            reinterpret_cast<const unsigned char*>(content.constData()), quint64(content.size()),
            reinterpret_cast<const unsigned char*>(key.decoded.constData())) != 0) {
        error = QStringLiteral("the signature does not match the file");
        return false;
    }
    return true;
}

} // namespace UpdateSignature
