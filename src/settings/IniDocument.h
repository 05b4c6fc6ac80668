#pragma once

#include "common/TextCodec.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// The settings file corvex.ini, held in memory.
//
// The file follows the rules of a Windows initialisation file:
//  - "[Section]" lines open sections, "key=value" lines hold the settings;
//  - section and key names are matched without regard to letter case;
//  - reading drops the blanks around a value and one pair of enclosing quotes
//    ('…' or "…"), and returns at most maxValueLength characters;
//  - writing a key replaces its line in place, or adds it after the last line of its
//    section, or adds the section at the end of the file.
//
// Beyond those rules:
//  - every value read back equals the value written (up to maxValueLength): a value with
//    line breaks or zero characters is stored in an escaped form that begins with escapeMarker, and
//    a value with blanks at its ends or already enclosed in quotes is stored in one more pair of
//    quotes. Every other value is stored byte for byte as it stands;
//  - the file is written in UTF-8; it is read line by line as TextCodec::settingsToUtf8()
//    reads it: a line that is valid UTF-8 is UTF-8, any other line Windows-1250 (a
//    corvex.ini made on Windows, or a line another program added), a cut last character is
//    a cut; UTF-16 and UTF-32 by their byte order mark, UTF-16 also without one. A file of
//    many zero bytes that is no UTF-16 is refused as unreadable, never rewritten;
//  - before the first rewrite of a file that was not wholly UTF-8, save() keeps the bytes it
//    was read from beside it ("corvex.ini.windows-1250", "corvex.ini.utf-16le"...), never
//    over an earlier kept copy, and says so once in the trace (setTrace);
//  - LF, CR LF and CR each end a line; lines the program does not change keep their bytes
//    and their line endings; new lines end like the file's first line;
//  - save() replaces the file in one step (FileReplace), readable and writable by its owner
//    only, so a crash or a refused write never leaves a half-written file.
//
// One load() and one save() per operation: the file is parsed once, never once per key.
class IniDocument {
public:
    static constexpr int maxValueLength = 2047;
    // Start of a value stored in the escaped form ("\\" = backslash, "\n" = LF, "\r" = CR,
    // "\0" = the zero character).
    static inline const QString escapeMarker = QStringLiteral("\\:");

    IniDocument();

    // A missing file gives an empty document. A file that exists but cannot be read gives an
    // empty document and, when error is given, the text of readErrorText().
    static IniDocument load(const QString& path, QString* error = nullptr);
    static IniDocument fromBytes(const QByteArray& bytes);

    // How the bytes the document was read from were encoded.
    TextCodec::FoundEncoding foundEncoding() const { return m_found; }
    // Where save() says that it kept a file's first bytes aside (the developer trace).
    static void setTrace(std::function<void(const QString&)> trace);

    // The file as save() writes it.
    QByteArray toBytes() const;
    // Replaces the file at path in one step, with permissions 0600. On failure the old file
    // is left as it was, false is returned and error receives writeErrorText(path).
    bool save(const QString& path, QString* error = nullptr) const;

    // load, edit, save: false (with the error text) when the file cannot be read or written.
    // While the file still holds the bytes the last update() wrote, that document is edited
    // again without parsing the file: a scheduled task's firing costs an edit and a save.
    static bool update(const QString& path, const std::function<void(IniDocument&)>& edit,
                       QString* error = nullptr);

    // "Unable to write to <full path>" and "Unable to read <full path>".
    static QString writeErrorText(const QString& path);
    static QString readErrorText(const QString& path);

    QString readString(const QString& section, const QString& key, const QString& def = {}) const;
    // Decimal, or hexadecimal after "0x"/"0X"; anything else gives def.
    int readInt(const QString& section, const QString& key, int def) const;
    // The integer form; any value other than 0 is true.
    bool readBool(const QString& section, const QString& key, bool def) const;
    // Text as DateFormat::textToDateTime() reads it in locale; an empty or unparsable value
    // gives def.
    QDateTime readDateTime(const QString& section, const QString& key, const QDateTime& def,
                           const QLocale& locale = QLocale::system()) const;

    // False, and nothing written, when a name cannot be stored in the file: an empty name, a
    // line break or zero character in a name, "=" in a key, or "]" in a section name.
    bool writeString(const QString& section, const QString& key, const QString& value);
    bool writeInt(const QString& section, const QString& key, int value);
    bool writeBool(const QString& section, const QString& key, bool value);
    bool writeDateTime(const QString& section, const QString& key, const QDateTime& value,
                       const QLocale& locale = QLocale::system());

    // Removes every line of the key in the section.
    void removeKey(const QString& section, const QString& key);
    // Removes every line of each of the keys in the section, in one pass over it.
    void removeKeys(const QString& section, const QStringList& keys);
    // Removes every section of that name with all its lines.
    void eraseSection(const QString& section);

    bool hasSection(const QString& section) const;
    bool hasKey(const QString& section, const QString& key) const;
    // Names as spelled in the file, in file order, each once.
    QStringList sections() const;
    QStringList keys(const QString& section) const;

    // The stored form of a value and its reverse (see above).
    static QString encodeValue(const QString& value);
    static QString decodeValue(const QString& stored);

private:
    using Ending = TextCodec::LineEnd;
    // What is kept per line and per section is small: a file of a hundred thousand sections
    // is held in little more memory than its bytes take.
    struct Line {
        QByteArray text;    // bytes without the line ending, valid UTF-8; often a view of m_source
        qint32 equals = -1; // where the "=" of a key line is; -1 when the line holds no key
        Ending ending = Ending::None;
    };
    // Sections of up to this many lines are searched line by line; longer ones (the phone
    // book, the schedule) keep an index of their keys.
    static constexpr qsizetype indexedFrom = 9;
    struct Section {
        Line header;
        bool hasHeader = false;
        bool indexed = false;
        std::vector<Line> lines;
        QHash<QString, qsizetype> keyIndex; // first line of each key, when indexed
        // The name as spelled in the file; empty for the lines before the first section.
        QString name() const;
        // The first line of the key (case-folded), or -1.
        qsizetype find(const QString& folded) const;
        void reindex();
    };
    // (hash of the case-folded name, section), sorted: sections are found by name without
    // keeping a string per section.
    using SectionKey = std::pair<size_t, qsizetype>;

    static IniDocument fromFile(const QString& path, const QByteArray& bytes, QString* error);
    static QString fold(const QString& name);
    static void parseLine(Line& line);
    static QString lineKey(const Line& line);
    static bool keyMatches(const Line& line, const QString& folded);
    static size_t nameHash(const QString& folded);
    qsizetype findSectionIndex(QStringView section) const;
    const Section* findSection(const QString& section) const;
    const Line* findLine(const QString& section, const QString& key) const;
    std::optional<QString> rawValue(const QString& section, const QString& key) const;
    Section& sectionForWrite(const QString& section);
    void reindexSections();
    bool keepOriginal(const QString& path) const;

    QByteArray m_source;                    // the bytes loaded; unchanged lines point into them
    QByteArray m_bom;                       // a UTF-8 byte order mark found at the start, kept
    std::vector<Section> m_sections;        // [0]: the lines before the first section
    std::vector<SectionKey> m_sectionIndex; // every section but [0]
    Ending m_ending = Ending::Lf;           // ending of new lines
    TextCodec::FoundEncoding m_found = TextCodec::FoundEncoding::Utf8;
    QString m_loadedFrom; // absolute path load() read
    // The bytes load() read when they were not wholly UTF-8, until they are kept aside.
    mutable QByteArray m_original;
};
