// corvex-sign: makes the maker's Ed25519 key pair and signs program files for the update
// check.
//
//   corvex-sign keygen SECRET-KEY-FILE
//       writes a new secret key (64 bytes, raw, mode 0600; an existing file is never
//       replaced) and prints the public key in base64, the value of the "updatekey" setting
//   corvex-sign sign SECRET-KEY-FILE FILE
//       writes FILE.sig: the 64-byte detached signature of FILE, raw
//   corvex-sign public SECRET-KEY-FILE
//       prints the public key of a secret key in base64

#include <sodium.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

int usage() {
    std::cerr << "usage: corvex-sign keygen SECRET-KEY-FILE\n"
                 "       corvex-sign sign SECRET-KEY-FILE FILE\n"
                 "       corvex-sign public SECRET-KEY-FILE\n";
    return 2;
}

bool readFile(const std::string& path, Bytes& content) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool writeFile(const std::string& path, const unsigned char* data, size_t size, bool secret) {
    // A secret key is created afresh, readable by its owner only, and never overwrites.
    const int flags = O_WRONLY | O_CREAT | (secret ? O_EXCL : O_TRUNC);
    const int fd = ::open(path.c_str(), flags, secret ? 0600 : 0644);
    if (fd < 0) return false;
    size_t written = 0;
    while (written < size) {
        const ssize_t n = ::write(fd, data + written, size - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return false;
        }
        written += size_t(n);
    }
    return ::close(fd) == 0;
}

void printBase64(const unsigned char* data, size_t size) {
    const int variant = sodium_base64_VARIANT_ORIGINAL;
    std::string text(sodium_base64_encoded_len(size, variant), '\0');
    sodium_bin2base64(text.data(), text.size(), data, size, variant);
    std::cout << text.c_str() << '\n';
}

bool readSecretKey(const std::string& path, Bytes& key) {
    if (!readFile(path, key) || key.size() != crypto_sign_SECRETKEYBYTES) {
        std::cerr << "corvex-sign: " << path << " is not a secret key\n";
        return false;
    }
    return true;
}

int keygen(const std::string& keyPath) {
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(publicKey, secretKey);
    const bool written = writeFile(keyPath, secretKey, sizeof secretKey, true);
    sodium_memzero(secretKey, sizeof secretKey);
    if (!written) {
        std::cerr << "corvex-sign: cannot create " << keyPath << ": " << std::strerror(errno)
                  << '\n';
        return 1;
    }
    printBase64(publicKey, sizeof publicKey);
    return 0;
}

int publicKey(const std::string& keyPath) {
    Bytes secretKey;
    if (!readSecretKey(keyPath, secretKey)) return 1;
    unsigned char key[crypto_sign_PUBLICKEYBYTES];
    crypto_sign_ed25519_sk_to_pk(key, secretKey.data());
    sodium_memzero(secretKey.data(), secretKey.size());
    printBase64(key, sizeof key);
    return 0;
}

int sign(const std::string& keyPath, const std::string& filePath) {
    Bytes secretKey;
    if (!readSecretKey(keyPath, secretKey)) return 1;
    Bytes content;
    if (!readFile(filePath, content)) {
        std::cerr << "corvex-sign: cannot read " << filePath << '\n';
        return 1;
    }
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr, content.data(), content.size(), secretKey.data());
    sodium_memzero(secretKey.data(), secretKey.size());
    const std::string signaturePath = filePath + ".sig";
    if (!writeFile(signaturePath, signature, sizeof signature, false)) {
        std::cerr << "corvex-sign: cannot write " << signaturePath << '\n';
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (sodium_init() < 0) {
        std::cerr << "corvex-sign: libsodium could not start\n";
        return 1;
    }
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "keygen") return keygen(args[1]);
    if (args.size() == 2 && args[0] == "public") return publicKey(args[1]);
    if (args.size() == 3 && args[0] == "sign") return sign(args[1], args[2]);
    return usage();
}
