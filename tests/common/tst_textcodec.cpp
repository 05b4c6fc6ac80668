// Text from outside: a UTF-16 file with half a surrogate pair reads as text that can be saved
// in UTF-8 and read back unchanged, as the phone book's import stores it; web pages read in
// the charset they declare, also one Qt's converters do not know.
#include "common/TextCodec.h"
#include "contacts/PhoneBook.h"
#include "contacts/StoredList.h"
#include "settings/IniDocument.h"

#include <QtTest>

namespace {

// Builds the bytes of a UTF-16 little-endian file: the FF FE byte order mark, then each unit with
// its low byte first, so u'a' becomes 61 00. Units go in exactly as listed, so unpaired surrogates
// reach the decoder unchanged.
QByteArray utf16File(const QList<char16_t>& units) {
    QByteArray bytes("\xFF\xFE");
    for (char16_t unit : units) {
        bytes.append(char(unit & 0xFF));
        bytes.append(char(unit >> 8));
    }
    return bytes;
}

} // namespace

class TextCodecTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loneSurrogatesReadAsReplacement_data();
    void loneSurrogatesReadAsReplacement();
    void importedEntrySurvivesTheSettingsFile();
    void decodeCharset_data();
    void decodeCharset();
    void decodePage_data();
    void decodePage();
    void settingsToUtf8_data();
    void settingsToUtf8();
};

// Each unpaired surrogate becomes one U+FFFD. With two highs before a low, only the first is
// replaced, and the second still pairs with the low.
void TextCodecTest::loneSurrogatesReadAsReplacement_data() {
    QTest::addColumn<QList<char16_t>>("units");
    QTest::addColumn<QString>("text");
    QTest::newRow("high alone") << QList<char16_t>{u'a', 0xD949, u'b'}
                                << QStringLiteral("a\uFFFDb");
    QTest::newRow("low alone") << QList<char16_t>{0xDC00, u'b'} << QStringLiteral("\uFFFDb");
    QTest::newRow("high at the end") << QList<char16_t>{u'a', 0xD83D} << QStringLiteral("a\uFFFD");
    QTest::newRow("two highs, one pair")
        << QList<char16_t>{0xD83D, 0xD83D, 0xDE00} << QStringLiteral("\uFFFD\U0001F600");
    QTest::newRow("whole pair") << QList<char16_t>{0xD83D, 0xDE00} << QStringLiteral("\U0001F600");
}

void TextCodecTest::loneSurrogatesReadAsReplacement() {
    QFETCH(QList<char16_t>, units);
    QFETCH(QString, text);
    const QString read = TextCodec::decodeFile(utf16File(units));
    QCOMPARE(read, text);
    // The decoded text must come back unchanged from a UTF-8 round trip, which needs every lone
    // surrogate replaced.
    QCOMPARE(QString::fromUtf8(read.toUtf8()), read);
}

// The CSV has the line N;P, then an entry whose name holds a lone high surrogate, and only that
// second line yields an entry. It comes back as the name, space, bar, space and number, with
// U+FFFD in place of the surrogate. Writing it into an IniDocument, serialising to bytes and
// parsing those bytes again must return the same list.
void TextCodecTest::importedEntrySurvivesTheSettingsFile() {
    const QStringList entries = PhoneBook::entriesFromCsv(
        utf16File({u'N', u';', u'P', u'\r', u'\n', u'I', 0xD949, u';', u'0', u'7'}));
    QCOMPARE(entries, QStringList{QStringLiteral("I\uFFFD | 07")});
    IniDocument settings;
    StoredList::write(settings, PhoneBook::section, entries);
    QCOMPARE(StoredList::read(IniDocument::fromBytes(settings.toBytes()), PhoneBook::section),
             entries);
}

void TextCodecTest::decodeCharset_data() {
    QTest::addColumn<QByteArray>("charset");
    QTest::addColumn<QByteArray>("bytes");
    // known says whether decodeCharset must return a value; the text of an unknown row stays empty
    // and is never compared.
    QTest::addColumn<bool>("known");
    QTest::addColumn<QString>("text");
    // ISO-8859-16 writes the Romanian letters with the comma below; Windows-1250 has the
    // same bytes for the old ones with the cedilla.
    const QByteArray romanian("Stiri \xBA\xFE\xAA\xDE \xE3\xE2\xEE");
    const QString commaBelow = QStringLiteral("Stiri \u0219\u021B\u0218\u021A \u0103\u00E2\u00EE");
    // The same bytes give comma-below letters under ISO-8859-16 and its aliases, and cedilla
    // letters under windows-1250. So each name must select its own table and not fall back to a
    // common one.
    QTest::newRow("ISO-8859-16") << QByteArray("iso-8859-16") << romanian << true << commaBelow;
    QTest::newRow("ISO-8859-16 by another name")
        << QByteArray("ISO_8859-16") << romanian << true << commaBelow;
    QTest::newRow("latin10") << QByteArray("latin10") << romanian << true << commaBelow;
    QTest::newRow("Windows-1250") << QByteArray("windows-1250") << romanian << true
                                  << QStringLiteral(
                                         "Stiri \u015F\u0163\u015E\u0162 \u0103\u00E2\u00EE");
    QTest::newRow("UTF-8") << QByteArray("utf-8") << QStringLiteral("\u021Bar\u0103").toUtf8()
                           << true << QStringLiteral("\u021Bar\u0103");
    // Bytes the charset maps to no character each decode to U+FFFD, and the decode as a whole
    // still succeeds.
    QTest::newRow("bytes that are no character") << QByteArray("armscii-8")
                                                 << QByteArray("a\xFF"
                                                               "b\xA1")
                                                 << true << QStringLiteral("a\uFFFDb\uFFFD");
    QTest::newRow("unknown") << QByteArray("x-no-such-charset") << romanian << false << QString();
    // A name that carries //IGNORE is refused as a whole; it is not cut back to utf-8.
    QTest::newRow("conversion flags are no charset")
        << QByteArray("utf-8//IGNORE") << romanian << false << QString();
}

// has_value is checked first, and the optional is dereferenced only when a value is expected, so
// no unknown row reads an empty optional.
void TextCodecTest::decodeCharset() {
    QFETCH(QByteArray, charset);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, known);
    QFETCH(QString, text);
    const std::optional<QString> decoded = TextCodec::decodeCharset(charset, bytes);
    QCOMPARE(decoded.has_value(), known);
    if (known) QCOMPARE(*decoded, text);
}

void TextCodecTest::decodePage_data() {
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    // charset is what declaredCharset must report: the Content-Type charset if there is one,
    // otherwise the meta tag's, otherwise empty.
    QTest::addColumn<QByteArray>("charset");
    QTest::addColumn<bool>("known");
    QTest::addColumn<QString>("text");
    const QByteArray latin10("<p>\xBA\xFE</p>");
    const QString commaBelow = QStringLiteral("<p>\u0219\u021B</p>");
    QTest::newRow("in the header") << QByteArray("text/html; charset=ISO-8859-16") << latin10
                                   << QByteArray("iso-8859-16") << true << commaBelow;
    const QByteArray meta = "<meta charset=\"iso-8859-16\">" + latin10;
    QTest::newRow("in a meta tag") << QByteArray("text/html") << meta << QByteArray("iso-8859-16")
                                   << true << "<meta charset=\"iso-8859-16\">" + commaBelow;
    // The header and the meta tag disagree, and the header's windows-1250 is used. The body reads
    // with cedilla letters, while the meta tag stays in the output as text.
    QTest::newRow("the header wins")
        << QByteArray("text/html; charset=windows-1250") << meta << QByteArray("windows-1250")
        << true << QStringLiteral("<meta charset=\"iso-8859-16\"><p>\u015F\u0163</p>");
    // With no charset declared, valid UTF-8 reads as UTF-8. Other bytes read as the windows-1250
    // row above does, as the next row's cedilla letters show.
    QTest::newRow("undeclared, UTF-8")
        << QByteArray("text/html") << QStringLiteral("<p>\u0219</p>").toUtf8() << QByteArray()
        << true << QStringLiteral("<p>\u0219</p>");
    QTest::newRow("undeclared, not UTF-8")
        << QByteArray() << latin10 << QByteArray() << true << QStringLiteral("<p>\u015F\u0163</p>");
    // The quoted charset parameter is reported without its quotes, and decoding fails because no
    // converter has that name.
    QTest::newRow("unknown") << QByteArray("text/plain; charset=\"x-martian\"") << latin10
                             << QByteArray("x-martian") << false << QString();
}

void TextCodecTest::decodePage() {
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, charset);
    QFETCH(bool, known);
    QFETCH(QString, text);
    QCOMPARE(TextCodec::declaredCharset(contentType, body), charset);
    QString whyNot;
    const std::optional<QString> decoded = TextCodec::decodePage(contentType, body, &whyNot);
    QCOMPARE(decoded.has_value(), known);
    if (known) QCOMPARE(*decoded, text);
    // whyNot stays empty when decoding succeeds; on failure it holds a sentence that names the
    // declared charset.
    QCOMPARE(whyNot, known ? QString()
                           : QStringLiteral("the page is written in the charset \"x-martian\", "
                                            "which no converter here knows"));
}

// corvex.ini's bytes, line by line: only a line that is valid UTF-8 (no overlong form, no
// surrogate, nothing beyond U+10FFFF) stays UTF-8; only a character cut at the very end of
// the file is a cut.
void TextCodecTest::settingsToUtf8_data() {
    using E = TextCodec::FoundEncoding;
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // found tells how the bytes were read; in every row utf8 is also compared with text and
    // checked for validity.
    QTest::addColumn<TextCodec::FoundEncoding>("found");
    QTest::newRow("empty") << QByteArray() << QString() << E::Utf8;
    QTest::newRow("UTF-8") << QByteArray("a=\xC8\x9B\n") << QString::fromUtf8("a=ț\n") << E::Utf8;
    // One bad line switches reading to line by line. The first line, with its overlong form, is
    // read as windows-1250, while the valid second line keeps its UTF-8 character.
    QTest::newRow("overlong form") << QByteArray("a=\xC0\xAE\nb=\xC8\x9B")
                                   << QString::fromUtf8("a=Ŕ®\nb=ț") << E::Windows1250Lines;
    QTest::newRow("three-byte overlong form")
        << QByteArray("\xE0\x80\xAE") << QString::fromUtf8("ŕ€®") << E::Windows1250Lines;
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << QString::fromUtf8("í\u00A0€")
                               << E::Windows1250Lines;
    QTest::newRow("beyond U+10FFFF")
        << QByteArray("\xF4\x90\x80\x80") << QString::fromUtf8("ô\u0090€€") << E::Windows1250Lines;
    // U+10FFFF is the highest code point, so F4 8F BF BF is accepted while F4 90 80 80, just above
    // it, is not.
    QTest::newRow("four bytes, largest")
        << QByteArray("\xF4\x8F\xBF\xBF") << QString::fromUcs4(U"\U0010FFFF", 1) << E::Utf8;
    // A lead byte short of its continuation bytes at the very end of the file becomes one U+FFFD,
    // and found is Utf8Cut. The earlier lines stay as UTF-8.
    QTest::newRow("cut at the end") << QByteArray("a=\xC8\x9B\nb=x\xE2\x80")
                                    << QString::fromUtf8("a=ț\nb=x\uFFFD") << E::Utf8Cut;
    // The same short sequence followed by a line break, or by another character, is no cut: that
    // line is read as windows-1250 instead.
    QTest::newRow("cut before a line break is no cut")
        << QByteArray("b=x\xE2\x80\n") << QString::fromUtf8("b=xâ€\n") << E::Windows1250Lines;
    QTest::newRow("cut in the middle of the last line is no cut")
        << QByteArray("b=\xE2\x80x") << QString::fromUtf8("b=â€x") << E::Windows1250Lines;
    // A lone CR also ends a line. The first line fails as UTF-8 and is read as windows-1250, while
    // the next CR-ended line stays UTF-8.
    QTest::newRow("CR ends a line") << QByteArray("a=\xE3\rb=\xC8\x9B\r")
                                    << QString::fromUtf8("a=ă\rb=ț\r") << E::Windows1250Lines;
    // Zero bytes in the pattern of UTF-32 are not decoded at all: the output is empty and found is
    // Unreadable.
    QTest::newRow("UTF-32 without byte order mark")
        << QByteArray("a\0\0\0=\0\0\0", 8) << QString() << E::Unreadable;
    // Zero bytes at every other position mean UTF-16. Which half of each pair holds the zero picks
    // little or big endian, and both orders give the same text.
    QTest::newRow("UTF-16 LE without byte order mark")
        << QByteArray("a\0=\0\x1B\x02", 6) << QString::fromUtf8("a=ț") << E::Utf16LE;
    QTest::newRow("UTF-16 BE without byte order mark")
        << QByteArray("\0a\0=\x02\x1B", 6) << QString::fromUtf8("a=ț") << E::Utf16BE;
    // A single zero byte does not make the file UTF-16: it is dropped, and the rest stays UTF-8.
    QTest::newRow("a stray zero byte")
        << QByteArray("abc=\0def\n", 9) << QString("abc=def\n") << E::Utf8;
}

void TextCodecTest::settingsToUtf8() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(TextCodec::FoundEncoding, found);
    const TextCodec::SettingsText read = TextCodec::settingsToUtf8(bytes);
    QCOMPARE(read.found, found);
    QCOMPARE(QString::fromUtf8(read.utf8), text);
    // In every case the returned bytes are valid UTF-8, including the empty output of an
    // Unreadable file.
    QVERIFY(TextCodec::isValidUtf8(read.utf8));
    // What is written back reads as it stands.
    QCOMPARE(TextCodec::settingsToUtf8(read.utf8).utf8, read.utf8);
}

QTEST_GUILESS_MAIN(TextCodecTest)
#include "tst_textcodec.moc"
