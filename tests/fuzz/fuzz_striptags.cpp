// Tag stripping of fetched pages: any text gives a text no longer than the page, holding
// every character outside tags, and no tag brackets; stripping twice changes nothing more.
#include "FuzzCheck.h"

#include "common/StripTags.h"
#include "common/TextCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString page = TextCodec::decodeFile(fuzzBytes(data, size));
    const QString text = StripTags(page);
    fuzzCheck(text.size() <= page.size(), "the text is longer than the page");
    fuzzCheck(!text.contains(u'<') && !text.contains(u'>'), "a tag bracket is left");
    fuzzCheck(StripTags(text) == text, "stripping the text again changes it");
    if (!page.contains(u'<') && !page.contains(u'>'))
        fuzzCheck(text == page, "a page without tags changes");
    return 0;
}
