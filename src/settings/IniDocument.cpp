/*
 * Reads, edits and writes INI settings files while keeping every untouched byte as it was. The
 * file is converted to UTF-8 once and split into Lines, each holding its text, the byte position
 * of its first '=' and its line ending. Lines are grouped into Sections, the first of which has no
 * header, and toBytes joins them back together. Names are matched after case folding. A section
 * with at least indexedFrom lines keeps a key index, and m_sectionIndex holds sorted (hash,
 * position) pairs for finding sections. save and update first keep a non-UTF-8 original beside the
 * file; update also serialises read-edit-write and reuses its last document while the file still
 * holds the bytes it wrote.
 */
#include "settings/IniDocument.h"

#include "common/DateFormat.h"
#include "common/FileReplace.h"
#include "common/TextCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <limits>
#include <mutex>

namespace {

// The UTF-8 byte order mark; it is held in m_bom apart from the lines and written back first.
const QByteArray kUtf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");

// A function-local static, so the sink exists on first use; setTrace sets it, and it is called
// only when set.
std::function<void(const QString&)>& traceSink() {
    static std::function<void(const QString&)> sink;
    return sink;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Only spaces and tabs are trimmed, and the result is a view into the same bytes: " a b\t" gives
// "a b".
QByteArrayView trimBlanks(QByteArrayView bytes) {
    qsizetype begin = 0;
    qsizetype end = bytes.size();
    while (begin < end && isBlank(bytes[begin]))
        ++begin;
    while (end > begin && isBlank(bytes[end - 1]))
        --end;
    return bytes.sliced(begin, end - begin);
}

// Pure ASCII may be taken as Latin-1, which skips UTF-8 decoding and full case folding.
bool isAscii(QByteArrayView bytes) {
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// A value is read back exactly as written: QString::fromUtf8 would drop a U+FEFF that starts it.
QString valueText(QByteArrayView value) {
    if (isAscii(value)) return QString::fromLatin1(value);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(value);
}

// Quotes are needed when a leading or trailing blank would be lost to trimBlanks on reading, or
// when the value is itself wrapped in a matching pair that decodeValue would strip. For example,
// 'x' is stored as "'x'". An empty value needs none.
bool needsQuotes(const QString& value) {
    if (value.isEmpty()) return false;
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    if (blank(value.front()) || blank(value.back())) return true;
    return value.size() >= 2 && value.front() == value.back() &&
           (value.front() == u'"' || value.front() == u'\'');
}

// Only one outer pair of the same quote is removed: ""a"" gives "a", and "a' is left as it is.
QString stripOneQuotePair(const QString& value) {
    if (value.size() >= 2 && value.front() == value.back() &&
        (value.front() == u'"' || value.front() == u'\''))
        return value.mid(1, value.size() - 2);
    return value;
}

// Line breaks and zero characters cannot be stored in a name: the reader drops zero bytes.
bool storableName(const QString& name) {
    return !name.isEmpty() && !name.contains(u'\n') && !name.contains(u'\r') &&
           !name.contains(QChar(0));
}

// A ']' would end the header early: "a]b" would read back as "a".
bool validSectionName(const QString& name) {
    return storableName(name) && !name.contains(u']');
}

// An '=' would split the key, a leading '[' would read as a header, and a leading ';' would read
// as a comment.
bool validKeyName(const QString& name) {
    return storableName(name) && !name.contains(u'=') && !name.startsWith(u'[') &&
           !name.startsWith(u';');
}

bool isBlankLine(const QByteArray& text) {
    return trimBlanks(text).isEmpty();
}

// Where the name of a "[Section]" line ends (its "]"), or -1 for any other line.
qsizetype sectionNameEnd(QByteArrayView line) {
    const QByteArrayView trimmed = trimBlanks(line);
    // The position is relative to the trimmed line. close > 0 accepts "[]", whose name is then
    // empty; any text after the ']' is ignored.
    const qsizetype close = trimmed.startsWith('[') ? trimmed.indexOf(']') : -1;
    return close > 0 ? close : -1;
}

} // namespace

// The headerless first section holds the lines before any header, so m_sections is never empty and
// back() is always usable.
IniDocument::IniDocument() {
    m_sections.emplace_back();
}

QString IniDocument::Section::name() const {
    if (!hasHeader) return {};
    const qsizetype close = sectionNameEnd(header.text);
    // close was found in the trimmed header, so the slice is taken from the trimmed text. "  [
    // Main ] ;x" gives "Main".
    return QString::fromUtf8(trimBlanks(trimBlanks(header.text).sliced(1, close - 1)));
}

// folded must come from fold(). Unindexed sections are scanned, and both paths give the first line
// with that key.
qsizetype IniDocument::Section::find(const QString& folded) const {
    if (indexed) return keyIndex.value(folded, -1);
    for (qsizetype i = 0; i < qsizetype(lines.size()); ++i)
        if (keyMatches(lines[i], folded)) return i;
    return -1;
}

void IniDocument::Section::reindex() {
    // Sections below indexedFrom lines stay unindexed and are scanned on each lookup.
    indexed = qsizetype(lines.size()) >= indexedFrom;
    keyIndex = {};
    if (!indexed) return;
    keyIndex.reserve(qsizetype(lines.size()));
    for (qsizetype i = 0; i < qsizetype(lines.size()); ++i)
        if (lines[i].equals >= 0)
            if (QString key = lineKey(lines[i]); !keyIndex.contains(key))
                keyIndex.insert(std::move(key), i);
}

// ASCII keys are only lowercased, and other keys are case-folded, so "Port" and "PORT" both give
// "port".
QString IniDocument::lineKey(const Line& line) {
    if (line.equals < 0) return {};
    const QByteArrayView key = trimBlanks(QByteArrayView(line.text).first(line.equals));
    return isAscii(key) ? QString::fromLatin1(key).toLower()
                        : QString::fromUtf8(key).toCaseFolded();
}

// ASCII keys are compared byte by byte against the already folded name, with no allocation. Byte
// and UTF-16 lengths agree for ASCII, so the length test is exact.
bool IniDocument::keyMatches(const Line& line, const QString& folded) {
    if (line.equals < 0) return false;
    const QByteArrayView key = trimBlanks(QByteArrayView(line.text).first(line.equals));
    if (!isAscii(key)) return lineKey(line) == folded;
    if (key.size() != folded.size()) return false;
    for (qsizetype i = 0; i < key.size(); ++i) {
        char c = key[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (folded[i].unicode() != char16_t(c)) return false;
    }
    return true;
}

// The sort key of m_sectionIndex; different names may share a hash, so callers compare names as
// well.
size_t IniDocument::nameHash(const QString& folded) {
    return qHash(folded);
}

QString IniDocument::fold(const QString& name) {
    // Names are mostly lower-case ASCII already: those are returned without a copy.
    bool plain = !name.isEmpty() && !name.front().isSpace() && !name.back().isSpace();
    // Any upper-case ASCII letter or any non-ASCII character sends the name to
    // trimmed().toCaseFolded(): "Main" gives "main", and " main" gives "main".
    for (qsizetype i = 0; plain && i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        plain = c < 0x80 && !(c >= u'A' && c <= u'Z');
    }
    return plain ? name : name.trimmed().toCaseFolded();
}

void IniDocument::parseLine(Line& line) {
    line.equals = -1;
    const QByteArrayView text = trimBlanks(line.text);
    // Blank lines and comment lines keep equals at -1.
    if (text.isEmpty() || text.front() == ';') return;
    const qsizetype equals = line.text.indexOf('=');
    // equals is the byte offset of the first '=' in the untrimmed text. A line such as "=x" with
    // no name is not a key line.
    if (equals < 0 || trimBlanks(QByteArrayView(line.text).first(equals)).isEmpty()) return;
    line.equals = qint32(equals);
}

IniDocument IniDocument::load(const QString& path, QString* error) {
    QFile file(path);
    // A missing file gives an empty document and leaves error untouched; a file that cannot be
    // opened also gives an empty document, but with error set.
    if (!file.exists()) return {};
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = readErrorText(path);
        return {};
    }
    return fromFile(path, file.readAll(), error);
}

IniDocument IniDocument::fromFile(const QString& path, const QByteArray& bytes, QString* error) {
    IniDocument doc = fromBytes(bytes);
    // Bytes the codec cannot read give an empty document plus an error, not a partial one.
    if (doc.m_found == TextCodec::FoundEncoding::Unreadable) {
        if (error) *error = readErrorText(path);
        return {};
    }
    doc.m_loadedFrom = QFileInfo(path).absoluteFilePath();
    // The raw bytes are kept only when the file was not UTF-8, so keepOriginal has them to save.
    if (doc.m_found != TextCodec::FoundEncoding::Utf8) doc.m_original = bytes;
    return doc;
}

void IniDocument::setTrace(std::function<void(const QString&)> trace) {
    traceSink() = std::move(trace);
}

IniDocument IniDocument::fromBytes(const QByteArray& bytes) {
    IniDocument doc;
    // Lines point into the UTF-8 text, no copy per line; a file that is valid UTF-8 is that
    // text itself.
    TextCodec::SettingsText text = TextCodec::settingsToUtf8(bytes);
    doc.m_found = text.found;
    // Lines are made with fromRawData into m_source, so m_source must live as long as the
    // document. data is taken after the move, from the array the document now owns.
    doc.m_source = std::move(text.utf8);
    const char* const data = doc.m_source.constData();
    const QByteArrayView source(doc.m_source);
    qsizetype pos = 0;
    // The BOM is kept out of the first line, so it cannot become part of a key or header.
    if (doc.m_source.startsWith(kUtf8Bom)) {
        doc.m_bom = kUtf8Bom;
        pos = kUtf8Bom.size();
    }
    // m_ending takes the first line ending found; it is used for every line the document adds
    // later.
    bool endingKnown = false;
    const qsizetype size = source.size();
    // The lines of each section are counted first, so that each section's list is made once
    // at its size: a list grown line by line moves a large file's lines over and over.
    std::vector<qsizetype> sectionLines(1, 0);
    // This pass uses the same header test as the parse below, so the counts match.
    // "a=1\n[S]\nb=2\n" gives {1, 1}.
    for (qsizetype at = pos; at < size;) {
        const TextCodec::LineBreak lineBreak = TextCodec::findLineBreak(source, at);
        if (sectionNameEnd(source.sliced(at, lineBreak.end - at)) > 0)
            sectionLines.push_back(0);
        else
            ++sectionLines.back();
        at = lineBreak.next;
    }
    doc.m_sections.reserve(sectionLines.size());
    doc.m_sections.front().lines.reserve(sectionLines.front());
    while (pos < size) {
        Line line;
        const TextCodec::LineBreak lineBreak = TextCodec::findLineBreak(source, pos);
        line.ending = lineBreak.kind;
        if (!endingKnown && line.ending != Ending::None) {
            doc.m_ending = line.ending;
            endingKnown = true;
        }
        line.text = QByteArray::fromRawData(data + pos, lineBreak.end - pos);
        pos = lineBreak.next;

        const qsizetype close = sectionNameEnd(line.text);
        if (close > 0) {
            Section section;
            section.header = std::move(line);
            section.hasHeader = true;
            // Before push_back, m_sections.size() is the new section's position, which is also its
            // slot in sectionLines.
            section.lines.reserve(sectionLines[doc.m_sections.size()]);
            doc.m_sections.push_back(std::move(section));
            continue;
        }
        parseLine(line);
        doc.m_sections.back().lines.push_back(std::move(line));
    }
    // The indexes are built only once every line is in place.
    for (Section& section : doc.m_sections)
        section.reindex();
    doc.reindexSections();
    return doc;
}

QByteArray IniDocument::toBytes() const {
    auto endingSize = [](Ending ending) {
        // CrLf takes 2 bytes, None takes 0, and Lf and Cr take 1, so out is allocated once.
        return ending == Ending::CrLf ? 2 : ending == Ending::None ? 0 : 1;
    };
    qsizetype total = m_bom.size();
    for (const Section& section : m_sections) {
        total += section.header.text.size() + endingSize(section.header.ending);
        for (const Line& line : section.lines)
            total += line.text.size() + endingSize(line.ending);
    }
    QByteArray out;
    out.reserve(total);
    out += m_bom;
    auto append = [&out](const Line& line) {
        out += line.text;
        if (line.ending == Ending::CrLf)
            out += "\r\n";
        else if (line.ending == Ending::Lf)
            out += '\n';
        else if (line.ending == Ending::Cr)
            out += '\r';
    };
    for (const Section& section : m_sections) {
        if (section.hasHeader) append(section.header);
        for (const Line& line : section.lines)
            append(line);
    }
    return out;
}

// The bytes of a file that was not wholly UTF-8, kept beside it before it is first written in
// UTF-8: "corvex.ini.windows-1250", or "corvex.ini.windows-1250-2" and on when that name is
// taken by other bytes. The names are no save copy's (SaveCopies), so no sweep removes them.
bool IniDocument::keepOriginal(const QString& path) const {
    // True means nothing is left to keep: either the bytes are already kept, or the document is
    // saved to a path other than the file it was loaded from.
    if (m_original.isNull() || QFileInfo(path).absoluteFilePath() != m_loadedFrom) return true;
    const QString base = path + u'.' + TextCodec::encodingName(m_found);
    // Only up to 99 names are tried; if every one holds other bytes, false is returned and the
    // save does not happen.
    for (int n = 1; n < 100; ++n) {
        const QString candidate = n == 1 ? base : base + u'-' + QString::number(n);
        QFile existing(candidate);
        if (existing.exists()) {
            // A copy with identical bytes counts as kept, so repeated runs do not add copies.
            if (existing.size() == m_original.size() && existing.open(QIODevice::ReadOnly) &&
                existing.readAll() == m_original) {
                m_original = {};
                return true;
            }
            continue;
        }
        if (!FileReplace::write(candidate, m_original, FileReplace::Access::OwnerOnly))
            return false;
        if (traceSink())
            traceSink()(QStringLiteral("%1 was not wholly UTF-8 (%2): its bytes are kept in %3 "
                                       "before it is written in UTF-8")
                            .arg(QFileInfo(path).fileName(), TextCodec::encodingName(m_found),
                                 QFileInfo(candidate).fileName()));
        // Cleared so later saves of the same document skip this step.
        m_original = {};
        return true;
    }
    return false;
}

bool IniDocument::save(const QString& path, QString* error) const {
    const bool ok =
        keepOriginal(path) && FileReplace::write(path, toBytes(), FileReplace::Access::OwnerOnly);
    if (!ok && error) *error = writeErrorText(path);
    return ok;
}

namespace {

// The document update() last wrote, with the bytes it wrote: while the file holds exactly
// those bytes, the next update edits that document instead of reading it again. Bytes, not
// file times: the kernel's times move in ticks of milliseconds, so a rewrite of the same size
// right after a save may leave the size, times and inode all as they were.
struct LastUpdate {
    QString path; // absolute
    QByteArray bytes;
    std::optional<IniDocument> document;
};

} // namespace

bool IniDocument::update(const QString& path, const std::function<void(IniDocument&)>& edit,
                         QString* error) {
    // Recursive, so an edit callback on the same thread may call update again without deadlocking.
    static std::recursive_mutex updating;
    static LastUpdate last;
    const std::lock_guard lock(updating);
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // The cache is emptied up front, so a failed update leaves none; only a successful write fills
    // it again.
    LastUpdate previous = std::exchange(last, {});

    IniDocument doc;
    QFile file(path);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            if (error) *error = readErrorText(path);
            return false;
        }
        const QByteArray bytes = file.readAll();
        file.close();
        // The cached document is reused only for the same absolute path with identical bytes; an
        // outside change forces a fresh read.
        if (previous.document && previous.path == absolute && previous.bytes == bytes) {
            doc = std::move(*previous.document);
        } else {
            previous = {};
            QString readError;
            doc = fromFile(path, bytes, &readError);
            if (!readError.isEmpty()) {
                if (error) *error = readError;
                return false;
            }
        }
    }
    previous = {};
    // A missing file is edited as an empty document and then created.
    edit(doc);
    const QByteArray bytes = doc.toBytes();
    if (!doc.keepOriginal(path) ||
        !FileReplace::write(path, bytes, FileReplace::Access::OwnerOnly)) {
        if (error) *error = writeErrorText(path);
        return false;
    }
    doc.m_found = TextCodec::FoundEncoding::Utf8; // what the file now holds
    last = {absolute, bytes, std::move(doc)};
    return true;
}

QString IniDocument::writeErrorText(const QString& path) {
    return QStringLiteral("Unable to write to %1").arg(QFileInfo(path).absoluteFilePath());
}

QString IniDocument::readErrorText(const QString& path) {
    return QStringLiteral("Unable to read %1").arg(QFileInfo(path).absoluteFilePath());
}

void IniDocument::reindexSections() {
    m_sectionIndex.clear();
    m_sectionIndex.reserve(m_sections.size());
    for (qsizetype i = 1; i < qsizetype(m_sections.size()); ++i) {
        // Section 0 has no header and is skipped. A section whose name folds to empty, such as
        // "[]", gets no entry and cannot be found.
        const QString folded = fold(m_sections[i].name());
        if (!folded.isEmpty()) m_sectionIndex.emplace_back(nameHash(folded), i);
    }
    // Pairs sort by hash, then by position, so entries with equal hashes stay in file order.
    std::sort(m_sectionIndex.begin(), m_sectionIndex.end());
}

qsizetype IniDocument::findSectionIndex(QStringView section) const {
    // By name through the index: a file of many sections (one per phone-book account or
    // task list) would otherwise be scanned once per key read.
    const QStringView name = section.trimmed();
    if (name.isEmpty()) return -1;
    const QString folded = fold(name.toString());
    const size_t hash = nameHash(folded);
    // In file order among the sections of the same hash: the first of the name is found.
    for (auto it =
             std::lower_bound(m_sectionIndex.begin(), m_sectionIndex.end(), SectionKey(hash, 0));
         it != m_sectionIndex.end() && it->first == hash; ++it)
        if (fold(m_sections[it->second].name()) == folded) return it->second;
    return -1;
}

const IniDocument::Section* IniDocument::findSection(const QString& section) const {
    const qsizetype index = findSectionIndex(section);
    return index < 0 ? nullptr : &m_sections[index];
}

const IniDocument::Line* IniDocument::findLine(const QString& section, const QString& key) const {
    const Section* found = findSection(section);
    if (!found) return nullptr;
    const qsizetype at = found->find(fold(key));
    return at < 0 ? nullptr : &found->lines[at];
}

std::optional<QString> IniDocument::rawValue(const QString& section, const QString& key) const {
    const Line* line = findLine(section, key);
    if (!line) return std::nullopt;
    // The value is everything after the first '=', trimmed: "a = b = c" gives "b = c".
    const QByteArrayView value = trimBlanks(QByteArrayView(line->text).sliced(line->equals + 1));
    return valueText(value);
}

QString IniDocument::readString(const QString& section, const QString& key,
                                const QString& def) const {
    const std::optional<QString> raw = rawValue(section, key);
    if (!raw) return def;
    QString value = decodeValue(*raw);
    // Values are cut to maxValueLength, and a high surrogate left alone at the end is dropped so
    // that no half pair remains.
    if (value.size() > maxValueLength) {
        value.truncate(maxValueLength);
        if (value.back().isHighSurrogate()) value.chop(1);
    }
    return value;
}

int IniDocument::readInt(const QString& section, const QString& key, int def) const {
    // Accepts an optional sign, an optional 0x and digits only; spaces, trailing text or no digits
    // give def. "-0x10" gives -16, and "2147483648" gives def.
    const QString text = readString(section, key);
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    const bool hex = text.mid(i, 2).compare(u"0x", Qt::CaseInsensitive) == 0;
    if (hex) i += 2;
    const QStringView digits = QStringView(text).sliced(i);
    if (digits.isEmpty()) return def;
    for (QChar c : digits) {
        const char16_t u = c.unicode();
        const bool digit = u >= u'0' && u <= u'9';
        const bool hexLetter = (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
        if (!digit && !(hex && hexLetter)) return def;
    }
    bool ok = false;
    if (hex) {
        // Hexadecimal is a 32-bit pattern: 0xFFFFFFFF reads as -1.
        const qulonglong bits = digits.toULongLong(&ok, 16);
        if (!ok || bits > 0xFFFFFFFFull) return def;
        const qint32 value = static_cast<qint32>(static_cast<quint32>(bits));
        return negative ? -value : value;
    }
    const qlonglong value = digits.toLongLong(&ok, 10);
    const qlonglong signedValue = negative ? -value : value;
    if (!ok || signedValue < std::numeric_limits<int>::min() ||
        signedValue > std::numeric_limits<int>::max())
        return def;
    return static_cast<int>(signedValue);
}

bool IniDocument::readBool(const QString& section, const QString& key, bool def) const {
    // Any non-zero number is true; text that is not a number, such as "yes", gives def.
    return readInt(section, key, def ? 1 : 0) != 0;
}

QDateTime IniDocument::readDateTime(const QString& section, const QString& key,
                                    const QDateTime& def, const QLocale& locale) const {
    const QString text = readString(section, key);
    // Empty or unparsable text gives def.
    if (text.isEmpty()) return def;
    const QDateTime value = DateFormat::textToDateTime(text, locale);
    return value.isValid() ? value : def;
}

IniDocument::Section& IniDocument::sectionForWrite(const QString& section) {
    const qsizetype index = findSectionIndex(section);
    if (index >= 0) return m_sections[index];

    // The last line of the file gets a line ending before anything follows it.
    for (auto s = m_sections.rbegin(); s != m_sections.rend(); ++s) {
        // Walks back to the last section with any line at all, so the new header starts on a line
        // of its own.
        Line* last = !s->lines.empty() ? &s->lines.back() : s->hasHeader ? &s->header : nullptr;
        if (last) {
            if (last->ending == Ending::None) last->ending = m_ending;
            break;
        }
    }
    Section created;
    const QString name = section.trimmed();
    // The header keeps the trimmed name in its given case.
    created.header.text = '[' + name.toUtf8() + ']';
    created.header.ending = m_ending;
    created.hasHeader = true;
    // The new section is the last: its entry goes after every other of its hash.
    const SectionKey key(nameHash(fold(name)), qsizetype(m_sections.size()));
    // upper_bound keeps the (hash, position) order without a full reindex.
    m_sectionIndex.insert(std::upper_bound(m_sectionIndex.begin(), m_sectionIndex.end(), key), key);
    m_sections.push_back(std::move(created));
    return m_sections.back();
}

bool IniDocument::writeString(const QString& section, const QString& key, const QString& value) {
    const QString sectionName = section.trimmed();
    const QString keyName = key.trimmed();
    // Invalid names return false before anything changes.
    if (!validSectionName(sectionName) || !validKeyName(keyName)) return false;
    const QByteArray stored = encodeValue(value).toUtf8();

    Section& target = sectionForWrite(sectionName);
    const QString folded = fold(keyName);
    if (const qsizetype found = target.find(folded); found >= 0) {
        Line& line = target.lines[found];
        // An existing key keeps its spelling, but the blanks around '=' are dropped: "  Port = 80"
        // written with 81 becomes "Port=81".
        const QByteArrayView spelling = trimBlanks(QByteArrayView(line.text).first(line.equals));
        QByteArray text;
        text.reserve(spelling.size() + 1 + stored.size());
        text.append(spelling).append('=').append(stored);
        // equals must be recomputed for the new text.
        line.equals = qint32(spelling.size());
        line.text = std::move(text);
        return true;
    }

    // After the last line of the section that is not blank, so that blank lines between
    // sections stay between sections. Only blank lines follow, so no key index moves.
    qsizetype at = qsizetype(target.lines.size());
    // Lines "a=1", "" and "" give at = 1, so the key goes right after "a=1".
    while (at > 0 && isBlankLine(target.lines[at - 1].text))
        --at;
    const QByteArray keyBytes = keyName.toUtf8();
    Line line;
    line.text.reserve(keyBytes.size() + 1 + stored.size());
    line.text.append(keyBytes).append('=').append(stored);
    line.equals = qint32(keyBytes.size());
    line.ending = m_ending;
    Line& previous = at > 0 ? target.lines[at - 1] : target.header;
    // When the section's last line was the file's last line, it has no ending and needs one before
    // the new line.
    if (previous.ending == Ending::None) previous.ending = m_ending;
    target.lines.insert(target.lines.begin() + at, std::move(line));
    // A section that reaches indexedFrom with this line is fully indexed now.
    if (target.indexed)
        target.keyIndex.insert(folded, at);
    else if (qsizetype(target.lines.size()) >= indexedFrom)
        target.reindex();
    return true;
}

bool IniDocument::writeInt(const QString& section, const QString& key, int value) {
    return writeString(section, key, QString::number(value));
}

bool IniDocument::writeBool(const QString& section, const QString& key, bool value) {
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniDocument::writeDateTime(const QString& section, const QString& key, const QDateTime& value,
                                const QLocale& locale) {
    return writeString(section, key, DateFormat::dateTimeToText(value, locale));
}

void IniDocument::removeKey(const QString& section, const QString& key) {
    removeKeys(section, {key});
}

void IniDocument::removeKeys(const QString& section, const QStringList& keys) {
    const qsizetype index = findSectionIndex(section);
    if (index < 0) return;
    Section& target = m_sections[index];
    QSet<QString> present;
    for (const QString& key : keys)
        if (const QString folded = fold(key); target.find(folded) >= 0) present.insert(folded);
    if (present.isEmpty()) return;
    std::erase_if(target.lines, [&](const Line& line) {
        // Every line of each key is removed, repeated keys included; positions shift, so the whole
        // index is rebuilt.
        return line.equals >= 0 && present.contains(lineKey(line));
    });
    target.reindex();
}

void IniDocument::eraseSection(const QString& section) {
    if (findSectionIndex(section) < 0) return;
    const QString folded = fold(section.trimmed());
    // Every section of that name is removed with its lines, repeats included; the headerless first
    // section is never removed.
    std::erase_if(m_sections,
                  [&](const Section& s) { return s.hasHeader && fold(s.name()) == folded; });
    reindexSections();
}

bool IniDocument::hasSection(const QString& section) const {
    return findSectionIndex(section) >= 0;
}

bool IniDocument::hasKey(const QString& section, const QString& key) const {
    return findLine(section, key) != nullptr;
}

QStringList IniDocument::sections() const {
    QStringList names;
    for (qsizetype i = 1; i < qsizetype(m_sections.size()); ++i)
        if (const QString name = m_sections[i].name(); findSectionIndex(name) == i) names << name;
    return names;
}

QStringList IniDocument::keys(const QString& section) const {
    QStringList names;
    const Section* found = findSection(section);
    if (!found) return names;
    for (qsizetype i = 0; i < qsizetype(found->lines.size()); ++i) {
        const Line& line = found->lines[i];
        // Each key is listed once, with its first line's spelling.
        if (line.equals >= 0 && found->find(lineKey(line)) == i)
            names << QString::fromUtf8(trimBlanks(QByteArrayView(line.text).first(line.equals)));
    }
    return names;
}

QString IniDocument::encodeValue(const QString& value) {
    QString stored = value;
    // Escaping is also used when the value already starts with escapeMarker, so decodeValue cannot
    // mistake plain text for escaped text. "a\nb" becomes escapeMarker followed by a\nb with a
    // literal backslash. Backslashes are doubled only in the escaped form.
    if (value.contains(u'\n') || value.contains(u'\r') || value.contains(QChar(0)) ||
        value.startsWith(escapeMarker)) {
        stored = escapeMarker;
        stored.reserve(value.size() + 8);
        for (QChar c : value) {
            if (c == u'\\')
                stored += QStringLiteral("\\\\");
            else if (c == u'\n')
                stored += QStringLiteral("\\n");
            else if (c == u'\r')
                stored += QStringLiteral("\\r");
            else if (c == QChar(0))
                stored += QStringLiteral("\\0");
            else
                stored += c;
        }
    }
    // Quotes are added after escaping, so the quote test sees the stored form.
    return needsQuotes(stored) ? u'"' + stored + u'"' : stored;
}

QString IniDocument::decodeValue(const QString& stored) {
    QString value = stripOneQuotePair(stored);
    if (!value.startsWith(escapeMarker)) return value;
    QString plain;
    plain.reserve(value.size());
    for (qsizetype i = escapeMarker.size(); i < value.size(); ++i) {
        const QChar c = value[i];
        // An unknown escape such as "\t", or a lone trailing backslash, is kept as written.
        if (c == u'\\' && i + 1 < value.size()) {
            const QChar next = value[i + 1];
            if (next == u'\\' || next == u'n' || next == u'r' || next == u'0') {
                plain += next == u'n'   ? QChar(u'\n')
                         : next == u'r' ? QChar(u'\r')
                         : next == u'0' ? QChar(0)
                                        : next;
                ++i;
                continue;
            }
        }
        plain += c;
    }
    return plain;
}
