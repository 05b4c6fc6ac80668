// The bank's rate page: any page reads without harm; every row read has a rate in old lei
// that is a whole number, and the rows survive the exchange table's file.
#include "FuzzCheck.h"

#include "common/TextCodec.h"
#include "rates/ExchangeTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QStringList pageLines = TextCodec::fileLines(fuzzBytes(data, size));
    const ExchangeTable::PageReading reading = ExchangeTable::CursDone(pageLines);
    for (const ExchangeRow& row : reading.rows) {
        bool whole = false;
        row.rol.toLongLong(&whole);
        fuzzCheck(whole, "an old-lei rate is no whole number");
        fuzzCheck(ExchangeTable::RonToRol(row.ron) == row.rol, "a rate reads differently twice");
    }
    const DataPacket packet = ExchangeTable::toPacket(reading.rows);
    DataPacket stored;
    fuzzCheck(DataPacket::fromXml(packet.toXml(), stored), "an exchange table cannot be read");
    fuzzCheck(ExchangeTable::fromPacket(stored) == reading.rows,
              "the rows change through the exchange table's file");
    return 0;
}
