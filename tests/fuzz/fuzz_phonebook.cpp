// The phone book's address-book import: every line after the titles gives one entry, and the
// entries survive being stored in corvex.ini and read back.
#include "FuzzCheck.h"

#include "common/TextCodec.h"
#include "contacts/PhoneBook.h"
#include "contacts/StoredList.h"
#include "settings/IniDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray file = fuzzBytes(data, size);
    const QStringList entries = PhoneBook::entriesFromCsv(file);
    const qsizetype lineCount = TextCodec::fileLines(file).size();
    fuzzCheck(entries.size() == std::max<qsizetype>(lineCount - 1, 0),
              "an import line gave no entry or more than one");
    for (const QString& entry : entries)
        fuzzCheck(entry.contains(StoredList::separator), "an imported entry has no separator");

    IniDocument settings;
    StoredList::write(settings, PhoneBook::section, entries);
    const QStringList stored =
        StoredList::read(IniDocument::fromBytes(settings.toBytes()), PhoneBook::section);
    fuzzCheck(stored.size() == entries.size(), "stored entries were lost");
    for (qsizetype index = 0; index < entries.size(); ++index)
        fuzzCheck(stored[index] == entries[index].left(IniDocument::maxValueLength),
                  "a stored entry reads back changed");
    return 0;
}
