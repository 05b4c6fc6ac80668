// The TV guide's files: a day file (a data packet) is taken or refused as a listing without
// harm, and a day taken shows its lines; channel lists read from any two files are complete
// or, reset, complete.
#include "FuzzCheck.h"

#include "common/DataPacket.h"
#include "common/TextCodec.h"
#include "tvguide/ChannelLists.h"
#include "tvguide/ListingTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FuzzSplit input = fuzzSplit(fuzzBytes(data, size));
    DataPacket packet;
    if (DataPacket::fromXml(input.text, packet) && ListingTable::hasListingColumns(packet)) {
        const DataPacket ordered = ListingTable::inColumnOrder(packet);
        const DayListing day = DayListing::fromTable(ordered);
        day.viewLines();
    }

    // The two channel files: the text before the zero byte and the extra bytes.
    ChannelLists lists;
    lists.available = TextCodec::fileLines(input.text);
    lists.active = TextCodec::fileLines(input.extra);
    if (!lists.isComplete()) lists.reset();
    fuzzCheck(lists.isComplete(), "reset lists are not complete");
    return 0;
}
