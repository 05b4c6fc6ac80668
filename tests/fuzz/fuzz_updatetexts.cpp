// The maker's update notice and mirror list: any page reads without harm; the notice's
// version is at most four characters, the mirrors at most the maximum, each a line of the
// list, and only http or https addresses count as usable.
#include "FuzzCheck.h"

#include "common/TextCodec.h"
#include "online/UpdateTexts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString page = TextCodec::decodeFile(fuzzBytes(data, size));
    if (const std::optional<UpdateTexts::Notice> notice = UpdateTexts::readNotice(page)) {
        fuzzCheck(notice->version.size() <= 4, "a version longer than four characters");
        UpdateTexts::isNewVersion(notice->version);
    }
    const QStringList mirrors = UpdateTexts::mirrorEntries(page);
    fuzzCheck(mirrors.size() <= UpdateTexts::maxMirrors, "more mirrors than the maximum");
    for (const QString& mirror : mirrors) {
        fuzzCheck(!mirror.contains(QLatin1String("\r\n")), "a mirror entry holds a line end");
        if (UpdateTexts::isUsableMirror(mirror)) {
            const QUrl url(mirror.trimmed(), QUrl::StrictMode);
            const QString scheme = url.scheme().toLower();
            fuzzCheck(!url.host().isEmpty() &&
                          (scheme == QLatin1String("http") || scheme == QLatin1String("https")),
                      "a usable mirror is no web address");
        }
    }
    return 0;
}
