// A release's manifest, read once its signature holds: any text reads without harm; what
// reads names a program, a file name of one path segment, a platform, a version the comparison
// takes, a size that is no negative number and a 32-byte hash, and reads back the same from the
// form the program writes.
#include "FuzzCheck.h"

#include "online/UpdateManifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray text = fuzzBytes(data, size);
    const std::optional<UpdateManifest::Manifest> manifest = UpdateManifest::read(text);
    if (!manifest) return 0;
    fuzzCheck(!manifest->program.isEmpty(), "a manifest without a program");
    fuzzCheck(!manifest->file.isEmpty() && !manifest->file.contains(u'/') &&
                  manifest->file != QLatin1String(".") && manifest->file != QLatin1String(".."),
              "a file name that is no name of a file");
    fuzzCheck(!manifest->platform.isEmpty(), "a manifest without a platform");
    fuzzCheck(manifest->size >= 0, "a negative size");
    fuzzCheck(manifest->sha256.size() == UpdateManifest::sha256Bytes, "a hash of another length");
    fuzzCheck(!UpdateManifest::isNewer(manifest->version, manifest->version),
              "a version newer than itself");
    UpdateManifest::isNewer(manifest->version, QStringLiteral("4.47"));
    const std::optional<UpdateManifest::Manifest> again =
        UpdateManifest::read(UpdateManifest::text(*manifest));
    fuzzCheck(again && *again == *manifest, "the written form reads back otherwise");
    return 0;
}
