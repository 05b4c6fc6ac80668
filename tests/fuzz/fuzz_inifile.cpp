// corvex.ini: any bytes load; saving what was loaded and loading it again gives the same
// file and the same settings; a value written reads back as written, before and after a save.
#include "FuzzCheck.h"

#include "settings/IniDocument.h"

namespace {

void checkSameSettings(const IniDocument& first, const IniDocument& second) {
    const QStringList sections = first.sections();
    fuzzCheck(sections == second.sections(), "sections differ after a save");
    for (const QString& section : sections) {
        const QStringList keys = first.keys(section);
        fuzzCheck(keys == second.keys(section), "keys differ after a save");
        for (const QString& key : keys)
            fuzzCheck(first.readString(section, key) == second.readString(section, key),
                      "a value differs after a save");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FuzzSplit input = fuzzSplit(fuzzBytes(data, size));
    IniDocument document = IniDocument::fromBytes(input.text);
    const QByteArray saved = document.toBytes();
    const IniDocument reloaded = IniDocument::fromBytes(saved);
    fuzzCheck(reloaded.toBytes() == saved, "saving a reloaded file changes it");
    checkSameSettings(document, reloaded);

    if (input.extra.isEmpty()) return 0;
    // Written into a section of the file or a new one, to a key of its own.
    const QStringList sections = document.sections();
    const unsigned choice = fuzzNumber(input.extra, 0);
    const QString section = sections.isEmpty() || choice % 2
                                ? QStringLiteral("Fuzz")
                                : sections.at(qsizetype(choice / 2) % sections.size());
    const QString value = QString::fromUtf8(input.extra.mid(1));
    if (!document.writeString(section, QStringLiteral("written"), value)) return 0;
    const QString expected = value.left(IniDocument::maxValueLength);
    fuzzCheck(document.readString(section, QStringLiteral("written")) == expected,
              "a written value reads back changed");
    const IniDocument written = IniDocument::fromBytes(document.toBytes());
    fuzzCheck(written.readString(section, QStringLiteral("written")) == expected,
              "a written value reads back changed after a save");
    checkSameSettings(document, written);
    return 0;
}
