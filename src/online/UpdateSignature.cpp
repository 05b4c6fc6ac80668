/*
 * Wraps libsodium for the update's checks. verify tests a detached Ed25519 signature over a
 * message against a base64 public key. fileMatches streams a file through SHA-256 while counting
 * its bytes, then compares both with the manifest. Each starts with sodium_init, which libsodium
 * allows to be called again and again.
 */
#include "online/UpdateSignature.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace UpdateSignature {

namespace {

bool sodiumReady(QString& error) {
    if (sodium_init() >= 0) return true;
    error = QStringLiteral("the signature library could not start");
    return false;
}

QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Closes the descriptor however the check ends.
struct Descriptor {
    // -1 when the open failed; the destructor then closes nothing.
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

} // namespace

bool verify(const QByteArray& message, const QByteArray& signature, const QString& publicKeyBase64,
            QString& error) {
    static_assert(publicKeyBytes == crypto_sign_PUBLICKEYBYTES);
    static_assert(signatureBytes == crypto_sign_BYTES);
    if (!sodiumReady(error)) return false;
    // Surrounding whitespace is dropped, and any character outside base64 fails the decode instead
    // of being skipped.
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
    // libsodium returns 0 only when the signature holds for this message under this key.
    if (crypto_sign_verify_detached(
            reinterpret_cast<const unsigned char*>(signature.constData()),
            reinterpret_cast<const unsigned char*>(message.constData()), quint64(message.size()),
            reinterpret_cast<const unsigned char*>(key.decoded.constData())) != 0) {
        error = QStringLiteral("the signature does not match");
        return false;
    }
    return true;
}

bool fileMatches(const QString& path, qint64 size, const QByteArray& sha256, QString& error) {
    static_assert(crypto_hash_sha256_BYTES == 32);
    if (!sodiumReady(error)) return false;
    const Descriptor file{
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)};
    struct stat status {};
    if (file.fd < 0 || ::fstat(file.fd, &status) != 0) {
        error = systemError();
        return false;
    }
    // A directory, pipe or device is refused before any read.
    if (!S_ISREG(status.st_mode)) {
        error = QStringLiteral("it is not a plain file");
        return false;
    }
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    qint64 total = 0;
    unsigned char buffer[64 * 1024];
    for (;;) {
        const ssize_t count = ::read(file.fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) {
            error = systemError();
            return false;
        }
        if (count == 0) break;
        total += count;
        // A file that grows past its size is refused without reading on.
        if (total > size) break;
        crypto_hash_sha256_update(&state, buffer, quint64(count));
    }
    // For a manifest naming 5242880 bytes, a file one byte longer gets the "more than" message,
    // and a shorter one gets both counts.
    if (total != size) {
        error = total > size
                    ? QStringLiteral("it has more than the %1 bytes its manifest names").arg(size)
                    : QStringLiteral("it has %1 bytes, its manifest names %2").arg(total).arg(size);
        return false;
    }
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(&state, digest);
    // The length is checked first, so sodium_memcmp never reads past a short hash; it compares in
    // constant time.
    if (sha256.size() != int(sizeof digest) ||
        sodium_memcmp(digest, sha256.constData(), sizeof digest) != 0) {
        error = QStringLiteral("its SHA-256 is not the one its manifest names");
        return false;
    }
    return true;
}

} // namespace UpdateSignature
