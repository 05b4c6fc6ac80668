#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

// Text files may come from the Windows program (Windows-1250, or UTF-16 with a byte order
// mark) or from here (UTF-8), with LF, CR LF or CR line ends.
namespace TextCodec {

bool isValidUtf8(QByteArrayView bytes);
QString fromWindows1250(QByteArrayView bytes);
// UTF-8 when the bytes are valid UTF-8, else Windows-1250.
QString decode8Bit(QByteArrayView bytes);

// Text in the charset a web page names ("utf-8", "windows-1250", "iso-8859-16"...): Qt's own
// converters first, then the C library's iconv, which knows charsets Qt's do not (Qt 6.4 does
// not know ISO-8859-16, the Romanian standard one). Bytes that are no character of the
// charset read as the replacement character. Nothing when no converter knows the name.
std::optional<QString> decodeCharset(QByteArrayView charset, QByteArrayView bytes);
// The charset a web page declares: its Content-Type value, else a meta tag in its first
// 4 KB. Lower case; empty when it declares none.
QByteArray declaredCharset(QByteArrayView contentType, QByteArrayView body);
// A web page's text in the charset it declares; undeclared text is UTF-8 when it is valid
// UTF-8, else Windows-1250. Nothing when the declared charset is one no converter knows;
// `whyNot` then says so.
std::optional<QString> decodePage(QByteArrayView contentType, QByteArrayView body,
                                  QString* whyNot = nullptr);

// A whole file's text, its encoding decided once for the file: the one its byte order mark
// names (UTF-8, UTF-16, UTF-32), else UTF-8 when all of it is valid UTF-8, else
// Windows-1250. A per-line choice would misread a Windows-1250 line that happens to be
// valid UTF-8. The byte order mark is not part of the text.
QString decodeFile(QByteArrayView bytes);
// The same text as UTF-8 bytes. A file that is UTF-8 already comes back as it is (shared,
// not copied), its byte order mark included.
QByteArray fileToUtf8(const QByteArray& bytes);

// How settingsToUtf8() found a file's bytes.
enum class FoundEncoding : quint8 {
    Utf8,             // valid UTF-8 throughout, with or without its byte order mark
    Utf8Cut,          // UTF-8 whose last character is cut off (a truncated file)
    Windows1250Lines, // UTF-8 but for one or more lines of Windows-1250 (or wholly those)
    Utf16LE,          // by its byte order mark, or without one by the place of its zero bytes
    Utf16BE,          //   (every other byte zero in mostly ASCII text)
    Utf32LE,          // by its byte order mark
    Utf32BE,          //
    Unreadable,       // wide text of no form told apart (many zero bytes, not UTF-16's)
};
// "utf-8", "utf-8-cut", "windows-1250", "utf-16le", "utf-16be", "utf-32le", "utf-32be",
// "unreadable".
QString encodingName(FoundEncoding encoding);

struct SettingsText {
    QByteArray utf8; // the text in UTF-8; a UTF-8 byte order mark stays at its start
    FoundEncoding found = FoundEncoding::Utf8;
};
// A settings file's text as UTF-8, decided line by line, so that one line another program
// added in Windows-1250 does not turn the rest of a UTF-8 file into Windows-1250 letters:
//  - a byte order mark names the encoding (UTF-8, UTF-16, UTF-32); with none, a file whose
//    zero bytes fall on every other byte is UTF-16 (little or big endian by their place), and
//    any other file with many zero bytes is Unreadable (its text is empty);
//  - otherwise each line that is valid UTF-8 stays as it is (no copy when they all are), and
//    each other line is read as Windows-1250;
//  - zero bytes (zero characters of wide text) are dropped;
//  - a character cut off at the very end of the file (a truncated file) is a cut: it reads
//    as the replacement character and the rest of its line stays UTF-8. When another line
//    of the file is Windows-1250, the last line is read as Windows-1250 like them;
//  - UTF-16 text cut in its last code unit loses that byte; a lone surrogate reads as the
//    replacement character.
SettingsText settingsToUtf8(const QByteArray& bytes);

enum class LineEnd : quint8 { None, Lf, CrLf, Cr };
struct LineBreak {
    qsizetype end;  // where the line's text ends
    qsizetype next; // where the next line begins
    LineEnd kind;
};
// The end of the line that begins at from: LF, CR LF and CR each end a line, so "\r\r\n" is
// a line ended by CR followed by an empty line ended by CR LF. The last line of a text may
// have no end (kind None, end and next at the text's end).
LineBreak findLineBreak(QByteArrayView text, qsizetype from);
LineBreak findLineBreak(QStringView text, qsizetype from);
// The lines of a text; a final line break ends the last line and starts none.
QStringList splitLines(QStringView text);
// decodeFile() then splitLines().
QStringList fileLines(QByteArrayView bytes);

} // namespace TextCodec
