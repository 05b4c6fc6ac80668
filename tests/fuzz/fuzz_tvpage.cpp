// The TV listing page: any HTML turns into visible text and a listing without harm; the text
// holds no tags' brackets where the page held none, and the listing's show lines are lines of
// that text, each starting with its time and
// the gap after it.
#include "FuzzCheck.h"

#include "common/HtmlText.h"
#include "common/TextCodec.h"
#include "tvguide/ListingPortal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString html = TextCodec::decodeFile(fuzzBytes(data, size));
    const QString text = HtmlText::fromHtml(html);
    if (!html.contains(u'<') && !html.contains(u'&'))
        fuzzCheck(!text.contains(u'<'), "text without markup gained a bracket");
    const ListingPortal::Listing listing = ListingPortal::listingFrom(text);
    fuzzCheck(listing.hasShows == (listing.lines.size() > 2), "shows found and lines differ");
    for (qsizetype index = 2; index < listing.lines.size(); ++index)
        fuzzCheck(listing.lines[index].size() > 8 && listing.lines[index][2] == u':' &&
                      listing.lines[index].mid(5, 3) == QLatin1String("   "),
                  "a show line does not start with its time and the gap");
    fuzzCheck(HtmlText::fromHtml(html) == text, "the same page gives another text");
    return 0;
}
