// Data-packet XML (exchange tables, TV day files): any bytes are read or refused without
// harm; a packet read is written out, and that XML reads back to the same packet and writes
// the same bytes again.
#include "FuzzCheck.h"

#include "common/DataPacket.h"

namespace {

bool samePacket(const DataPacket& first, const DataPacket& second) {
    if (first.fields.size() != second.fields.size() || first.rows != second.rows) return false;
    for (qsizetype index = 0; index < first.fields.size(); ++index) {
        const DataPacket::Field& one = first.fields[index];
        const DataPacket::Field& other = second.fields[index];
        if (one.name != other.name || one.type != other.type ||
            (one.type == DataPacket::FieldType::String && one.width != other.width))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DataPacket packet;
    if (!DataPacket::fromXml(fuzzBytes(data, size), packet)) return 0;
    const QByteArray written = packet.toXml();
    DataPacket reread;
    QString error;
    fuzzCheck(DataPacket::fromXml(written, reread, &error), "a packet read cannot be read again");
    fuzzCheck(samePacket(packet, reread), "a packet changes when written and read again");
    fuzzCheck(reread.toXml() == written, "a packet read again writes other bytes");
    return 0;
}
