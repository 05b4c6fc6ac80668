// corvex-sign: makes the maker's Ed25519 key pair and signs releases for the update check.
//
//   corvex-sign keygen SECRET-KEY-FILE
//       writes a new secret key (64 bytes, raw, mode 0600; an existing file is never
//       replaced) and prints the public key in base64, the value of the "updatekey" setting
//   corvex-sign release SECRET-KEY-FILE PROGRAM-FILE VERSION PLATFORM
//       writes PROGRAM-FILE.manifest (the program's name, the file's name, PLATFORM, VERSION,
//       and the file's size and SHA-256) and PROGRAM-FILE.manifest.sig, the manifest's
//       signature: the two files that go beside the program file on every mirror. PLATFORM
//       is the processor the file was built for, as Qt names it: x86_64, arm64, i386...
//   corvex-sign sign SECRET-KEY-FILE FILE
//       writes FILE.sig: the 64-byte detached signature of FILE, raw (FILE is read whole).
//       A manifest's signature is made over a context line and the manifest; a FILE that
//       begins with that line is refused, so that no signature of this command ever holds
//       for a manifest
//   corvex-sign public SECRET-KEY-FILE
//       prints the public key of a secret key in base64

#include <sodium.h>

#include <algorithm>
#include <cctype>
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

// What a manifest's signature is made over before the manifest; the program prepends the
// same when it checks one.
const std::string manifestContext = "corvex-update-manifest-v2\n";

// The processors a program of Qt is built for, by the names Qt gives them
// (QSysInfo::buildCpuArchitecture), which the program compares with its own.
const char* const platforms[] = {"x86_64",  "i386",    "arm64", "arm",        "riscv64",
                                 "power64", "power",   "s390x", "mips64",     "mips",
                                 "ia64",    "sparcv9", "alpha", "loongarch64"};

using Bytes = std::vector<unsigned char>;

int usage() {
    std::cerr << "usage: corvex-sign keygen SECRET-KEY-FILE\n"
                 "       corvex-sign release SECRET-KEY-FILE PROGRAM-FILE VERSION PLATFORM\n"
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

bool signBytes(const std::string& keyPath, const Bytes& content, const std::string& signaturePath) {
    Bytes secretKey;
    if (!readSecretKey(keyPath, secretKey)) return false;
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr, content.data(), content.size(), secretKey.data());
    sodium_memzero(secretKey.data(), secretKey.size());
    if (!writeFile(signaturePath, signature, sizeof signature, false)) {
        std::cerr << "corvex-sign: cannot write " << signaturePath << '\n';
        return false;
    }
    return true;
}

int sign(const std::string& keyPath, const std::string& filePath) {
    Bytes content;
    if (!readFile(filePath, content)) {
        std::cerr << "corvex-sign: cannot read " << filePath << '\n';
        return 1;
    }
    if (content.size() >= manifestContext.size() &&
        std::equal(manifestContext.begin(), manifestContext.end(), content.begin())) {
        std::cerr << "corvex-sign: " << filePath
                  << " begins as a signed manifest does; manifests are signed by release\n";
        return 1;
    }
    return signBytes(keyPath, content, filePath + ".sig") ? 0 : 1;
}

// Dotted decimal numbers, as the program compares them: "4.48"; at most eight numbers of at
// most nine digits.
bool isVersion(const std::string& version) {
    int digits = 0;
    int dots = 0;
    for (const char c : version) {
        if (c == '.') {
            if (digits == 0 || ++dots > 7) return false;
            digits = 0;
        } else if (c >= '0' && c <= '9' && digits < 9) {
            ++digits;
        } else {
            return false;
        }
    }
    return digits > 0;
}

bool isPlatform(const std::string& platform) {
    for (const char* known : platforms)
        if (platform == known) return true;
    return false;
}

// The last part of a path, as the program compares it with the last segment of the address
// it fetches the file from: letters, digits and . _ + ~ -.
std::string fileNameOf(const std::string& path) {
    const std::string name = path.substr(path.find_last_of('/') + 1);
    if (name.empty() || name.size() > 255 || name == "." || name == "..") return {};
    for (const char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) &&
            std::string("._+~-").find(c) == std::string::npos)
            return {};
    return name;
}

// The program file's size and SHA-256, read piece by piece: a program is never held whole.
bool digestOf(const std::string& path, unsigned long long& size,
              unsigned char (&digest)[crypto_hash_sha256_BYTES]) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    std::vector<char> buffer(64 * 1024);
    size = 0;
    while (in) {
        in.read(buffer.data(), std::streamsize(buffer.size()));
        const std::streamsize count = in.gcount();
        crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(buffer.data()),
                                  static_cast<unsigned long long>(count));
        size += static_cast<unsigned long long>(count);
    }
    if (in.bad()) return false;
    crypto_hash_sha256_final(&state, digest);
    return true;
}

int release(const std::string& keyPath, const std::string& programPath, const std::string& version,
            const std::string& platform) {
    if (!isVersion(version)) {
        std::cerr << "corvex-sign: " << version << " is not a version such as 4.48\n";
        return 1;
    }
    if (!isPlatform(platform)) {
        std::cerr << "corvex-sign: " << platform << " is not a platform; one of:";
        for (const char* known : platforms)
            std::cerr << ' ' << known;
        std::cerr << '\n';
        return 1;
    }
    const std::string fileName = fileNameOf(programPath);
    if (fileName.empty()) {
        std::cerr << "corvex-sign: the file's name may hold only letters, digits and . _ + ~ -\n";
        return 1;
    }
    Bytes secretKey;
    if (!readSecretKey(keyPath, secretKey)) return 1;
    sodium_memzero(secretKey.data(), secretKey.size());
    unsigned long long size = 0;
    unsigned char digest[crypto_hash_sha256_BYTES];
    if (!digestOf(programPath, size, digest)) {
        std::cerr << "corvex-sign: cannot read " << programPath << '\n';
        return 1;
    }
    std::string hex(2 * sizeof digest + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), digest, sizeof digest);
    hex.pop_back();
    // The form the program reads: one "name: value" line per field, each ended by LF.
    const std::string manifest = "program: corvex\nfile: " + fileName + "\nplatform: " + platform +
                                 "\nversion: " + version + "\nsize: " + std::to_string(size) +
                                 "\nsha256: " + hex + '\n';
    const std::string manifestPath = programPath + ".manifest";
    if (!writeFile(manifestPath, reinterpret_cast<const unsigned char*>(manifest.data()),
                   manifest.size(), false)) {
        std::cerr << "corvex-sign: cannot write " << manifestPath << '\n';
        return 1;
    }
    const std::string signedMessage = manifestContext + manifest;
    return signBytes(keyPath, Bytes(signedMessage.begin(), signedMessage.end()),
                     manifestPath + ".sig")
               ? 0
               : 1;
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
    if (args.size() == 5 && args[0] == "release")
        return release(args[1], args[2], args[3], args[4]);
    return usage();
}
