/*
 * Tests for IniDocument, the settings reader and writer, together with the TextCodec and
 * DateFormat helpers it relies on. Reading is covered for case-insensitive names, trimmed blanks
 * and quotes, every kind of line end, and files in UTF-8, Windows-1250 (even line by line), UTF-16
 * or UTF-32. Writing must leave untouched lines byte for byte, place new lines in their section
 * and save in UTF-8, keeping a copy of a non-UTF-8 file first. Other tests make saves fail through
 * a file-size limit or permissions and check that the old file survives. The last tests check that
 * update() rereads a file changed from outside. Each test works in its own QTemporaryDir, and the
 * raw-byte helpers below write files exactly as given.
 */
#include "common/DateFormat.h"
#include "common/TextCodec.h"
#include "settings/IniDocument.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An unopenable or missing file yields an empty array, so it compares equal to an empty file's
// contents.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The text in UTF-16 with its byte order mark, as Windows programs save "Unicode" text.
QByteArray utf16(const QString& text, QStringConverter::Encoding encoding) {
    // WriteBom puts the byte order mark first, which is how the loader is expected to tell UTF-16
    // LE from BE.
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    return encoder.encode(text);
}

// True only when the file opened and every byte was written; the bytes go to disk exactly as
// given, with no encoding applied.
bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// True when the file system refuses to create a file in dir (false for root, who may).
bool creationRefused(const QString& dir) {
    // A probe that could be created is removed again, so the folder is left as it was for the test
    // that follows.
    QFile probe(dir + QStringLiteral("/probe"));
    if (probe.open(QIODevice::WriteOnly)) {
        probe.remove();
        return false;
    }
    return true;
}

// Limits the size of files this process writes, for the lifetime of the object.
class FileSizeLimit {
public:
    // Saves the current file-size limit and the SIGXFSZ handler first, then ignores that signal. A
    // write past the limit then fails with an error instead of ending the process. Only the soft
    // limit changes, so the saved one can be restored.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restores the limit before the handler, so no write done after this object ends can still be
    // cut short.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_saved{};
    void (*m_oldHandler)(int) = nullptr;
};

// A sample with a comment, a key padded with blanks, an unknown key and blank lines closing the
// first two sections, but none after the last. Placement tests compare against these exact bytes.
const QByteArray kSample = "; corvex settings\n"
                           "[Options]\n"
                           "checkbox2=1\n"
                           "  Edit3 = 0722123456  \n"
                           "unknown=kept as it is\n"
                           "\n"
                           "[TV]\n"
                           "combobox1=3\n"
                           "\n"
                           "[Myx]\n"
                           "telefoane=-1\n";

} // namespace

// Each slot ending in _data feeds rows to the slot of the same name without the suffix, which
// QtTest runs once per row.
class TestIniFile : public QObject {
    Q_OBJECT

private slots:
    void readString_data();
    void readString();
    void valueCutTo2047_data();
    void valueCutTo2047();
    void readInt_data();
    void readInt();
    void readBool_data();
    void readBool();
    void dateTimeRoundTrip_data();
    void dateTimeRoundTrip();
    void dateTimeFallback_data();
    void dateTimeFallback();
    void writePlacesLines_data();
    void writePlacesLines();
    void untouchedLinesStayByteIdentical();
    void storedValuesReadBack_data();
    void storedValuesReadBack();
    void valuesWithoutLineBreaksAreStoredAsTheyStand_data();
    void valuesWithoutLineBreaksAreStoredAsTheyStand();
    void windows1250_data();
    void windows1250();
    void windows1250FileIsWrittenAsUtf8();
    void windows1250LinesAreToldApartFromUtf8Lines();
    void decodedLineByLine_data();
    void decodedLineByLine();
    void notWhollyUtf8IsKeptBeforeItsFirstRewrite();
    void wideTextOfNoKnownFormIsNeverRewritten();
    void lineEndsAreKept_data();
    void lineEndsAreKept();
    void utf16FileIsWrittenAsUtf8();
    void removeAndList();
    void copiesAreIndependent();
    void badNamesAreRefused_data();
    void badNamesAreRefused();
    void missingFileIsEmpty();
    void saveCreatesOwnerOnlyFile_data();
    void saveCreatesOwnerOnlyFile();
    void failedWriteKeepsOldFile();
    void refusedWriteReportsPath_data();
    void refusedWriteReportsPath();
    void updateEditsFile();
    void updateSeesEveryOutsideChange_data();
    void updateSeesEveryOutsideChange();
};

// Rows of raw file bytes, the section and key asked for, and the expected value; "def" is the
// default, so it shows a key that was not found.
void TestIniFile::readString_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    // Section and key names match regardless of letter case, and the value keeps its own case.
    QTest::newRow("names without letter case")
        << QByteArray("[OPTIONS]\nCheckBox2=abc\n") << "options"
        << "CHECKBOX2"
        << "abc";
    QTest::newRow("blanks around key and value")
        << QByteArray("[s]\n  key \t=  \t value with  inner  blanks \t \n") << "s"
        << "key"
        << "value with  inner  blanks";
    // Only one enclosing pair of quotes is stripped: ""twice"" becomes "twice" with its inner
    // quotes kept, while mismatched or lone quotes stay.
    QTest::newRow("one pair of double quotes") << QByteArray("[s]\nk=\"\"twice\"\"\n") << "s"
                                               << "k"
                                               << "\"twice\"";
    QTest::newRow("one pair of single quotes") << QByteArray("[s]\nk='x'\n") << "s"
                                               << "k"
                                               << "x";
    QTest::newRow("quotes inside the blanks") << QByteArray("[s]\nk=  \"  padded  \"  \n") << "s"
                                              << "k"
                                              << "  padded  ";
    QTest::newRow("unmatched quotes stay") << QByteArray("[s]\nk=\"x'\n") << "s"
                                           << "k"
                                           << "\"x'";
    QTest::newRow("lone quote stays") << QByteArray("[s]\nk=\"\n") << "s"
                                      << "k"
                                      << "\"";
    QTest::newRow("equals sign in value") << QByteArray("[s]\nk=a=b\n") << "s"
                                          << "k"
                                          << "a=b";
    QTest::newRow("backslashes as they stand")
        << QByteArray("[s]\nk=\\Storage Card\\new\\corvex.exe\n") << "s"
        << "k"
        << "\\Storage Card\\new\\corvex.exe";
    // The rows up to mixed line ends show that LF, CR LF, CR and CR CR LF all end lines and never
    // leave a CR in a value.
    QTest::newRow("CR LF lines") << QByteArray("[s]\r\nk=v\r\nj=w\r\n") << "s"
                                 << "j"
                                 << "w";
    QTest::newRow("last line without line break") << QByteArray("[s]\nk=v") << "s"
                                                  << "k"
                                                  << "v";
    QTest::newRow("CR lines") << QByteArray("[s]\rk=v\rj=w\r") << "s"
                              << "j"
                              << "w";
    QTest::newRow("CR CR LF: no CR in the value")
        << QByteArray("[s]\r\r\nk=v\r\r\nj=w\r\r\n") << "s"
        << "k"
        << "v";
    QTest::newRow("mixed line ends") << QByteArray("[s]\rk=v\r\nj=w\nl=x") << "s"
                                     << "l"
                                     << "x";
    // The file is detected as UTF-16 by its mark, and the upper-case names SALĂ and K still match,
    // so case folding covers letters with diacritics too.
    QTest::newRow("UTF-16 LE by its byte order mark")
        << utf16(QString::fromUtf8("[Sală]\r\nk=Ştefan\r\n"), QStringConverter::Utf16LE)
        << QString::fromUtf8("SALĂ") << "K" << QString::fromUtf8("Ştefan");
    QTest::newRow("UTF-16 BE by its byte order mark")
        << utf16(QString::fromUtf8("[s]\nk=ţară\n"), QStringConverter::Utf16BE) << "s"
        << "k" << QString::fromUtf8("ţară");
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF[s]\nk=v\n") << "s"
                                     << "k"
                                     << "v";
    // When a key or a section appears twice, differing only in case, the first one found wins.
    QTest::newRow("first of two keys") << QByteArray("[s]\nk=1\nK=2\n") << "s"
                                       << "k"
                                       << "1";
    QTest::newRow("first of two sections") << QByteArray("[s]\nk=1\n[S]\nk=2\n") << "s"
                                           << "k"
                                           << "1";
    QTest::newRow("missing key gives default") << QByteArray("[s]\nk=v\n") << "s"
                                               << "x"
                                               << "def";
    QTest::newRow("missing section gives default") << QByteArray("[s]\nk=v\n") << "t"
                                                   << "k"
                                                   << "def";
    QTest::newRow("key of another section") << QByteArray("[s]\nk=v\n[t]\nj=w\n") << "s"
                                            << "j"
                                            << "def";
    QTest::newRow("key before any section") << QByteArray("k=v\n[s]\n") << "s"
                                            << "k"
                                            << "def";
    QTest::newRow("comment line") << QByteArray("[s]\n;k=v\n") << "s"
                                  << "k"
                                  << "def";
    QTest::newRow("empty value") << QByteArray("[s]\nk=\n") << "s"
                                 << "k"
                                 << "";
    // The blanks around the brackets and inside them are trimmed, and "phone BOOK" matches "Phone
    // book" case-insensitively.
    QTest::newRow("section name with blanks")
        << QByteArray(" [ Phone book ] \nk=v\n") << "phone BOOK"
        << "k"
        << "v";
}

// The bytes are written raw and then loaded from disk, so the decoding and parsing of a real file
// are exercised.
void TestIniFile::readString() {
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath("corvex.ini");
    QVERIFY(writeAll(path, file));
    const IniDocument doc = IniDocument::load(path);
    QCOMPARE(doc.readString(section, key, "def"), expected);
}

// The limit counts characters, not UTF-8 bytes: 3000 'ş', two bytes each, are still cut to 2047.
void TestIniFile::valueCutTo2047_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("2047 kept") << QString(2047, u'a') << QString(2047, u'a');
    QTest::newRow("3000 cut") << QString(3000, u'a') << QString(2047, u'a');
    QTest::newRow("letters with diacritics count once")
        << QString(3000, u'ş') << QString(2047, u'ş');
    // 2046 letters, then a character outside the 16-bit range: not cut in half.
    QTest::newRow("no half character")
        << QString(2046, u'a') + QString::fromUcs4(U"\U0001F600xyz") << QString(2046, u'a');
}

// The value is embedded as UTF-8 in the raw file, so the cut is made on the decoded text.
void TestIniFile::valueCutTo2047() {
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath("corvex.ini");
    QVERIFY(writeAll(path, "[s]\nk=" + value.toUtf8() + "\n"));
    QCOMPARE(IniDocument::load(path).readString("s", "k"), expected);
}

// Numbers are trimmed and unquoted, then parsed as decimal or 0x hex; anything else yields the
// default −99. Worked: 0X1a = 1·16 + 10 = 26. 0xFFFFFFFF is taken as a 32-bit pattern and gives
// −1. 0x100000000 needs more than 32 bits, and 99999999999 exceeds int, so both give −99. Trailing
// text, a decimal point, a bare 0x or non-ASCII digits also give −99.
void TestIniFile::readInt_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("expected");
    QTest::newRow("decimal") << QByteArray("12") << 12;
    QTest::newRow("negative") << QByteArray("-5") << -5;
    QTest::newRow("plus sign") << QByteArray("+7") << 7;
    QTest::newRow("blanks") << QByteArray("  42 ") << 42;
    QTest::newRow("quoted") << QByteArray("\"3\"") << 3;
    QTest::newRow("hex 0x1") << QByteArray("0x1") << 1;
    QTest::newRow("hex 0X1a") << QByteArray("0X1a") << 26;
    QTest::newRow("hex 32-bit pattern") << QByteArray("0xFFFFFFFF") << -1;
    QTest::newRow("largest") << QByteArray("2147483647") << 2147483647;
    QTest::newRow("smallest") << QByteArray("-2147483648") << int(-2147483647 - 1);
    QTest::newRow("not a number") << QByteArray("abc") << -99;
    QTest::newRow("number then text") << QByteArray("12abc") << -99;
    QTest::newRow("empty") << QByteArray("") << -99;
    QTest::newRow("hex without digits") << QByteArray("0x") << -99;
    QTest::newRow("hex bad digit") << QByteArray("0x1G") << -99;
    QTest::newRow("too large") << QByteArray("99999999999") << -99;
    QTest::newRow("hex too large") << QByteArray("0x100000000") << -99;
    QTest::newRow("decimal point") << QByteArray("1.5") << -99;
    QTest::newRow("Arabic-Indic digit") << QByteArray("\xD9\xA3") << -99;
}

// fromBytes builds the document in memory, with no file involved.
void TestIniFile::readInt() {
    QFETCH(QByteArray, stored);
    QFETCH(int, expected);
    const IniDocument doc = IniDocument::fromBytes("[Options]\nradiogroup1=" + stored + "\n");
    QCOMPARE(doc.readInt("Options", "radiogroup1", -99), expected);
}

// Any valid integer gives false for zero and true otherwise, with 0x0 counted as zero. Text that
// is no number, such as true, yes or empty, yields the default.
void TestIniFile::readBool_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("def");
    QTest::addColumn<bool>("expected");
    QTest::newRow("1") << QByteArray("1") << false << true;
    QTest::newRow("0") << QByteArray("0") << true << false;
    QTest::newRow("other number") << QByteArray("2") << false << true;
    QTest::newRow("negative") << QByteArray("-1") << false << true;
    QTest::newRow("hex zero") << QByteArray("0x0") << true << false;
    QTest::newRow("word, default true") << QByteArray("true") << true << true;
    QTest::newRow("word, default false") << QByteArray("yes") << false << false;
    QTest::newRow("empty, default true") << QByteArray("") << true << true;
}

// A missing key yields the default. writeBool stores "1" or "0", and reading it back with the
// opposite default must give the written value.
void TestIniFile::readBool() {
    QFETCH(QByteArray, stored);
    QFETCH(bool, def);
    QFETCH(bool, expected);
    const IniDocument doc = IniDocument::fromBytes("[Options]\nshownews=" + stored + "\n");
    QCOMPARE(doc.readBool("Options", "shownews", def), expected);
    QCOMPARE(doc.readBool("Options", "missing", def), def);

    IniDocument written;
    written.writeBool("Options", "b", expected);
    QCOMPARE(written.readString("Options", "b"), expected ? "1" : "0");
    QCOMPARE(written.readBool("Options", "b", !expected), expected);
}

// Each row gives the locale, the value and the text stored for it. At midnight the time part is
// left out: in the C locale, 1 Mar 2031 00:00 is stored as "1 Mar 2031". en_US uses a 12-hour
// clock, so 00:52 becomes 12:52:00 with the AM text.
void TestIniFile::dateTimeRoundTrip_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QDateTime>("value");
    QTest::addColumn<QString>("text");
    const QDateTime pickerDefault(QDate(2004, 12, 26), QTime(0, 52));
    const QDateTime midnight(QDate(2031, 3, 1), QTime(0, 0));
    const QDateTime late(QDate(1999, 7, 31), QTime(23, 59, 58));
    const QLocale c = QLocale::c();
    const QLocale us("en_US");
    const QLocale ro("ro_RO");
    const QLocale de("de_DE");
    // The short date format with a four-digit year, the long time format without time zone.
    QTest::newRow("C") << c << pickerDefault << "26 Dec 2004 00:52:00";
    QTest::newRow("C midnight") << c << midnight << "1 Mar 2031";
    QTest::newRow("en_US") << us << pickerDefault << "12/26/2004 12:52:00" + us.amText();
    QTest::newRow("en_US midnight") << us << midnight << "3/1/2031";
    QTest::newRow("en_US evening") << us << late << "7/31/1999 11:59:58" + us.pmText();
    QTest::newRow("ro_RO") << ro << pickerDefault << "26.12.2004 00:52:00";
    QTest::newRow("ro_RO midnight") << ro << midnight << "01.03.2031";
    QTest::newRow("de_DE evening") << de << late << "31.07.1999 23:59:58";
    QTest::newRow("de_DE midnight") << de << midnight << "01.03.2031";
}

// The value is saved to disk, loaded again and read with the same locale. The last check runs
// DateFormat alone, both ways.
void TestIniFile::dateTimeRoundTrip() {
    QFETCH(QLocale, locale);
    QFETCH(QDateTime, value);
    QFETCH(QString, text);
    QTemporaryDir dir;
    const QString path = dir.filePath("corvex.ini");
    IniDocument doc;
    QVERIFY(doc.writeDateTime("Options", "datetimepicker1", value, locale));
    QVERIFY(doc.save(path));

    const IniDocument read = IniDocument::load(path);
    // The locale may put a narrow space before AM/PM: compare without blanks.
    const auto visible = [](QString text) { return text.remove(QRegularExpression("\\s")); };
    QCOMPARE(visible(read.readString("Options", "datetimepicker1")), visible(text));
    QCOMPARE(read.readDateTime("Options", "datetimepicker1", QDateTime(), locale), value);
    QCOMPARE(DateFormat::textToDateTime(DateFormat::dateTimeToText(value, locale), locale), value);
}

// Text the locale cannot parse, or an impossible date like 31.02.2010, yields the default. A date
// alone in the locale's own format reads as midnight, and en_US reads the two-digit year 10 as
// 2010.
void TestIniFile::dateTimeFallback_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QDateTime>("expected");
    const QDateTime def(QDate(2004, 12, 26), QTime(0, 52));
    const QLocale ro("ro_RO");
    const QLocale us("en_US");
    QTest::newRow("another locale's format") << ro << "12/26/2009 10:00:00 PM" << def;
    QTest::newRow("not a date") << ro << "yesterday" << def;
    QTest::newRow("empty") << ro << "" << def;
    QTest::newRow("impossible date") << ro << "31.02.2010" << def;
    QTest::newRow("own format, date only")
        << ro << "01.03.2010" << QDateTime(QDate(2010, 3, 1), QTime(0, 0));
    QTest::newRow("two-digit year of the locale")
        << us << "3/1/10 1:02:03 PM" << QDateTime(QDate(2010, 3, 1), QTime(13, 2, 3));
}

// writeString stores the text unchanged, so readDateTime parses exactly the row's string.
void TestIniFile::dateTimeFallback() {
    QFETCH(QLocale, locale);
    QFETCH(QString, stored);
    QFETCH(QDateTime, expected);
    IniDocument doc;
    doc.writeString("Options", "datetimepicker1", stored);
    const QDateTime def(QDate(2004, 12, 26), QTime(0, 52));
    QCOMPARE(doc.readDateTime("Options", "datetimepicker1", def, locale), expected);
}

// Expected bytes after writing "new". A replaced line loses its padding but keeps the file's
// spelling Edit3 even when written as EDIT3. A new key goes after the last key of its section,
// before the blank line. A new section goes at the end. A missing final line break is added before
// appending. Lines before the first section never belong to [s]. Only the first of two equal keys
// changes.
void TestIniFile::writePlacesLines_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("replace in place, spelling of the file kept")
        << kSample << "OPTIONS"
        << "EDIT3"
        << QByteArray("; corvex settings\n[Options]\ncheckbox2=1\nEdit3=new\n"
                      "unknown=kept as it is\n\n[TV]\ncombobox1=3\n\n[Myx]\ntelefoane=-1\n");
    QTest::newRow("add at the end of its section, before the blank line")
        << kSample << "tv"
        << "added"
        << QByteArray("; corvex settings\n[Options]\ncheckbox2=1\n  Edit3 = 0722123456  \n"
                      "unknown=kept as it is\n\n[TV]\ncombobox1=3\nadded=new\n\n[Myx]\n"
                      "telefoane=-1\n");
    QTest::newRow("add to the last section") << kSample << "myx"
                                             << "1" << QByteArray(kSample + "1=new\n");
    QTest::newRow("add the section at the end")
        << kSample << "Network"
        << "proxyport" << QByteArray(kSample + "[Network]\nproxyport=new\n");
    QTest::newRow("empty file") << QByteArray() << "User"
                                << "nameutil" << QByteArray("[User]\nnameutil=new\n");
    QTest::newRow("last line without line break") << QByteArray("[s]\nk=v") << "s"
                                                  << "j" << QByteArray("[s]\nk=v\nj=new\n");
    QTest::newRow("new section after a last line without line break")
        << QByteArray("[s]\nk=v") << "t"
        << "j" << QByteArray("[s]\nk=v\n[t]\nj=new\n");
    QTest::newRow("section header alone at the end") << QByteArray("[s]") << "s"
                                                     << "k" << QByteArray("[s]\nk=new\n");
    QTest::newRow("CR LF file keeps CR LF") << QByteArray("[s]\r\nk=v\r\n") << "s"
                                            << "j" << QByteArray("[s]\r\nk=v\r\nj=new\r\n");
    QTest::newRow("CR LF file, replacement") << QByteArray("[s]\r\nk=v\r\nx=y\r\n") << "s"
                                             << "K" << QByteArray("[s]\r\nk=new\r\nx=y\r\n");
    QTest::newRow("lines before the first section") << QByteArray("k=v\n[s]\n") << "s"
                                                    << "k" << QByteArray("k=v\n[s]\nk=new\n");
    QTest::newRow("only the first of two keys") << QByteArray("[s]\nk=1\nk=2\n") << "s"
                                                << "k" << QByteArray("[s]\nk=new\nk=2\n");
}

// The value must read back from memory before the save, and the saved bytes must equal the row's
// expectation exactly.
void TestIniFile::writePlacesLines() {
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QByteArray, after);
    QTemporaryDir dir;
    const QString path = dir.filePath("corvex.ini");
    QVERIFY(writeAll(path, before));
    IniDocument doc = IniDocument::load(path);
    QVERIFY(doc.writeString(section, key, "new"));
    QCOMPARE(doc.readString(section, key), "new");
    QVERIFY(doc.save(path));
    QCOMPARE(readAll(path), after);
}

// The original bytes mix a byte order mark, non-ASCII in a comment, a line with no equals sign, CR
// LF and LF ends, padding, quotes and no final line break. Saving unchanged must reproduce every
// byte. After one edit, found through the lower-case name phonebook, only that line may differ.
void TestIniFile::untouchedLinesStayByteIdentical() {
    const QByteArray original = "\xEF\xBB\xBF; comment \xC8\x99i diacritice\r\n"
                                "stray line without equals\n"
                                "[Options]\r\n"
                                "  checkbox2 = 1 \t\n"
                                "unknown=\"quoted\"   \n"
                                "[Phonebook]\n"
                                "telefoane=1\n"
                                "1=Ana | 0722000001\n"
                                "2=Bogdan | 0722000002\n"
                                "\n"
                                "[Unknown section]\n"
                                "x=y";
    QTemporaryDir dir;
    const QString path = dir.filePath("corvex.ini");
    QVERIFY(writeAll(path, original));

    IniDocument doc = IniDocument::load(path);
    QVERIFY(doc.save(path));
    QCOMPARE(readAll(path), original);

    doc.writeString("phonebook", "2", "Bogdan | 0733000002");
    QVERIFY(doc.save(path));
    QByteArray expected = original;
    expected.replace("2=Bogdan | 0722000002", "2=Bogdan | 0733000002");
    QCOMPARE(readAll(path), expected);
}

// Values that would not survive a plain key=value line: line breaks, text that begins like the
// escaped form, edge blanks, enclosing quotes, a leading byte order mark and zero characters.
void TestIniFile::storedValuesReadBack_data() {
    QTest::addColumn<QString>("value");
    QTest::newRow("LF") << "first line\nsecond line";
    QTest::newRow("CR LF") << "first line\r\nsecond line\r\n";
    QTest::newRow("empty lines") << "\n\na\n\n";
    QTest::newRow("line break and backslashes") << "C:\\new\\\nnext \\n \\\\ \\r\\";
    QTest::newRow("begins like the escaped form") << "\\:not escaped";
    QTest::newRow("escaped form with trailing blank") << "a\nb ";
    QTest::newRow("leading and trailing blanks") << "  padded\t ";
    QTest::newRow("enclosed in double quotes") << "\"quoted\"";
    QTest::newRow("enclosed in single quotes") << "'quoted'";
    QTest::newRow("quotes and line break") << "\"a\nb\"";
    QTest::newRow("only a blank") << " ";
    QTest::newRow("diacritics") << "Îndrăzneţ, şoseaua ţării";
    QTest::newRow("equals and brackets") << "[x]=y";
    QTest::newRow("begins with a byte-order mark") << QStringLiteral("\uFEFFName | 0722");
    QTest::newRow("zero characters")
        << QString::fromUtf16(u"\0a\0\0b\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\\0", 21);
}

// The file must have exactly three LF bytes: after [Schedule], after the 0= line and after
// 1=after. A stored line break is therefore encoded within its line, no CR appears, and the value
// after it still reads and lists correctly.
void TestIniFile::storedValuesReadBack() {
    QFETCH(QString, value);
    QTemporaryDir dir;
    const QString path = dir.filePath("corvex.ini");
    IniDocument doc;
    QVERIFY(doc.writeString("Schedule", "0", value));
    QVERIFY(doc.writeString("Schedule", "1", "after"));
    QCOMPARE(doc.readString("Schedule", "0"), value);
    QVERIFY(doc.save(path));

    const QByteArray bytes = readAll(path);
    QCOMPARE(bytes.count('\n'), 3); // the value never spreads over lines
    QVERIFY(!bytes.contains('\r'));
    const IniDocument read = IniDocument::load(path);
    QCOMPARE(read.readString("Schedule", "0"), value);
    QCOMPARE(read.readString("Schedule", "1"), "after");
    QCOMPARE(read.keys("Schedule"), QStringList({"0", "1"}));
}

// Values without line breaks are written verbatim, backslashes and inner quotes included, so the
// file is exactly "[s]\nk=" + value + "\n".
void TestIniFile::valuesWithoutLineBreaksAreStoredAsTheyStand_data() {
    QTest::addColumn<QString>("value");
    QTest::newRow("backslash n") << "C:\\new\\readme.txt";
    QTest::newRow("double backslash") << "\\\\server\\share\\n";
    QTest::newRow("backslash at end") << "dir\\";
    QTest::newRow("inner quotes") << "say \"hi\" now";
    QTest::newRow("diacritics") << "şţă ŞŢĂ îâ";
    QTest::newRow("task line") << "1|0722123456|26.12.2004 00:52:00|Hello, world!";
}

void TestIniFile::valuesWithoutLineBreaksAreStoredAsTheyStand() {
    QFETCH(QString, value);
    QTemporaryDir dir;
    const QString path = dir.filePath("corvex.ini");
    IniDocument doc;
    QVERIFY(doc.writeString("s", "k", value));
    QVERIFY(doc.save(path));
    QCOMPARE(readAll(path), "[s]\nk=" + value.toUtf8() + "\n");
    QCOMPARE(IniDocument::load(path).readString("s", "k"), value);
}

// Each row pairs raw Windows-1250 bytes with the text they must decode to; a byte the code page
// leaves undefined maps to the same code point.
void TestIniFile::windows1250_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("s comma") << QByteArray("\xBA\xAA") << QString::fromUtf8("şŞ");
    QTest::newRow("t comma") << QByteArray("\xFE\xDE") << QString::fromUtf8("ţŢ");
    QTest::newRow("a breve") << QByteArray("\xE3\xC3") << QString::fromUtf8("ăĂ");
    QTest::newRow("a circumflex, i circumflex")
        << QByteArray("\xE2\xC2\xEE\xCE") << QString::fromUtf8("âÂîÎ");
    QTest::newRow("punctuation") << QByteArray("\x80\x84\x93\x94\x96")
                                 << QString::fromUtf8("€„“”–");
    QTest::newRow("Central European letters")
        << QByteArray("\x8A\x8E\x9A\x9E\xA3\xB3\xA5\xB9\xE8\xF8")
        << QString::fromUtf8("ŠŽšžŁłĄąčř");
    QTest::newRow("undefined byte") << QByteArray("\x81") << QString::fromUtf8("\u0081");
    QTest::newRow("word") << QByteArray("Bra\xBAov, Gala\xFEi")
                          << QString::fromUtf8("Braşov, Galaţi");
}

// Both decoding entry points must agree on every row.
void TestIniFile::windows1250() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QCOMPARE(TextCodec::fromWindows1250(bytes), expected);
    QCOMPARE(TextCodec::decode8Bit(bytes), expected);

    // A file made on Windows: names and values in Windows-1250 beside plain ASCII ones.
    QTemporaryDir dir;
    const QString path = dir.filePath("corvex.ini");
    // The section name itself holds a Windows-1250 byte, and it must match the UTF-8 names săli
    // and SĂLI case-insensitively.
    QVERIFY(writeAll(path, "[S\xE3li]\nold=" + bytes + "\nascii=plain\n"));
    const IniDocument doc = IniDocument::load(path);
    QCOMPARE(doc.readString(QString::fromUtf8("săli"), "old"), expected);
    QCOMPARE(doc.readString(QString::fromUtf8("SĂLI"), "ascii"), QStringLiteral("plain"));
}

// A Windows-1250 file comes back as UTF-8 after one write: the old line is converted, the ASCII
// line is unchanged, the new line is added, and CR LF ends are kept.
void TestIniFile::windows1250FileIsWrittenAsUtf8() {
    QTemporaryDir dir;
    const QString path = dir.filePath("corvex.ini");
    QVERIFY(writeAll(path, "[Phonebook]\r\n1=Bra\xBAov | 0722\r\n2=ASCII | 0733\r\n"));
    IniDocument doc = IniDocument::load(path);
    doc.writeString("Phonebook", "3", QString::fromUtf8("Ţară | 0744"));
    QVERIFY(doc.save(path));
    QCOMPARE(readAll(path), QByteArray("[Phonebook]\r\n1=Braşov | 0722\r\n2=ASCII | 0733\r\n"
                                       "3=Ţară | 0744\r\n"));
}

// A UTF-8 file into which another program wrote one line in Windows-1250: each line is read
// in its own encoding. (A Windows-1250 line whose bytes also happen to be valid UTF-8, such
// as "PĂŞUNE" = C3 AA, reads as UTF-8: the copy kept before the first rewrite holds its bytes.)
void TestIniFile::windows1250LinesAreToldApartFromUtf8Lines() {
    const IniDocument doc = IniDocument::fromBytes(
        "[Phonebook]\r\n1=\xC8\x98tefan | 0722\r\n2=\xAAtefan | 0755\r\n3=P\xC3\xAAUNE\r\n");
    QCOMPARE(doc.readString("Phonebook", "1"), QString::fromUtf8("Ștefan | 0722"));
    QCOMPARE(doc.readString("Phonebook", "2"), QString::fromUtf8("Ştefan | 0755"));
    QCOMPARE(doc.readString("Phonebook", "3"), QString::fromUtf8("PêUNE"));
    QCOMPARE(doc.foundEncoding(), TextCodec::FoundEncoding::Windows1250Lines);
}

namespace {

// The Romanian message of a scheduled task, in UTF-8 with the comma letters (ș ț), and the
// same in Windows-1250, which has only the cedilla ones (ş ţ).
const QString kMessage = QString::fromUtf8("Întâlnire mâine la ora 9, în fața școlii");
const QString kMessage1250 = QString::fromUtf8("Întâlnire mâine la ora 9, în faţa şcolii");
// The literal is split so that the letters a and c after \xFE and \xBA are not read as further hex
// digits of those escapes.
const QByteArray kMessage1250Bytes = "\xCEnt\xE2lnire m\xE2ine la ora 9, \xEEn fa\xFE"
                                     "a \xBA"
                                     "colii";

// Encodes text with or without a byte order mark, for rows that need both forms.
QByteArray encoded(const QString& text, QStringConverter::Encoding encoding, bool bom) {
    QStringEncoder encoder(encoding, bom ? QStringConverter::Flag::WriteBom
                                         : QStringConverter::Flag::Default);
    return encoder.encode(text);
}

} // namespace

// Files as they are found on disk, each with the text its keys read and the encoding found.
void TestIniFile::decodedLineByLine_data() {
    using E = TextCodec::FoundEncoding;
    // Columns: the file bytes, the expected values of keys m and z of [S], and the encoding the
    // loader must report.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message"); // key "m" of [S]
    QTest::addColumn<QString>("last");    // key "z" of [S]
    QTest::addColumn<TextCodec::FoundEncoding>("found");
    const QByteArray utf8 = "[S]\nm=" + kMessage.toUtf8() + "\n";
    const QString plain = QString::fromUtf8("[S]\nm=") + kMessage + u'\n';

    QTest::newRow("UTF-8") << utf8 + "z=\xC4\x83\n"
                           << kMessage << QString::fromUtf8("ă") << E::Utf8;
    // An incomplete UTF-8 sequence at the very end reads as U+FFFD and is reported as Utf8Cut, not
    // as a Windows-1250 line.
    QTest::newRow("UTF-8 cut in its last character")
        << utf8 + "z=ok \xC8" << kMessage << QString::fromUtf8("ok \uFFFD") << E::Utf8Cut;
    QTest::newRow("UTF-8 cut in a four-byte character")
        << utf8 + "z=\xF0\x9F\x98" << kMessage << QString::fromUtf8("\uFFFD") << E::Utf8Cut;
    QTest::newRow("UTF-8 with one Windows-1250 line")
        << utf8 + "z=" + kMessage1250Bytes + "\n"
        << kMessage << kMessage1250 << E::Windows1250Lines;
    // Here the lead byte is followed by a line break, so that line is not UTF-8, is decoded as
    // Windows-1250 and gives "ok ă".
    QTest::newRow("UTF-8 with a Windows-1250 line cut short in the middle")
        << utf8 + "z=ok \xE3\nx=1\n"
        << kMessage << QString::fromUtf8("ok ă") << E::Windows1250Lines;
    QTest::newRow("Windows-1250") << "[S]\r\nm=" + kMessage1250Bytes + "\r\nz=Gala\xFEi\r\n"
                                  << kMessage1250 << QString::fromUtf8("Galaţi")
                                  << E::Windows1250Lines;
    // A cut sequence at the end of a file whose other lines are Windows-1250 is read as
    // Windows-1250 too, giving "casă" rather than U+FFFD.
    QTest::newRow("Windows-1250 ending in a letter that starts a UTF-8 sequence")
        << "[S]\r\nm=" + kMessage1250Bytes + "\r\nz=cas\xE3" << kMessage1250
        << QString::fromUtf8("casă") << E::Windows1250Lines;
    QTest::newRow("UTF-8 with byte order mark, one Windows-1250 line")
        << "\xEF\xBB\xBF" + utf8 + "z=\xE3\n"
        << kMessage << QString::fromUtf8("ă") << E::Windows1250Lines;
    // UTF-16 is recognised in both byte orders, with or without a byte order mark.
    for (const bool bom : {false, true}) {
        const QString mark = bom ? QStringLiteral(", byte order mark") : QString();
        const QString text = plain + QString::fromUtf8("z=țară\n");
        QTest::addRow("UTF-16 LE%s", qPrintable(mark))
            << encoded(text, QStringConverter::Utf16LE, bom) << kMessage
            << QString::fromUtf8("țară") << E::Utf16LE;
        QTest::addRow("UTF-16 BE%s", qPrintable(mark))
            << encoded(text, QStringConverter::Utf16BE, bom) << kMessage
            << QString::fromUtf8("țară") << E::Utf16BE;
    }
    // Dropping the last byte leaves half of the b's code unit, which is discarded, so z reads "a".
    QTest::newRow("UTF-16 LE cut in its last code unit")
        << encoded(plain + QStringLiteral("z=ab"), QStringConverter::Utf16LE, false).chopped(1)
        << kMessage << QStringLiteral("a") << E::Utf16LE;
    // The stray zero bytes in "a\0b\0\0" are removed, giving "ab", and the file still counts as
    // plain UTF-8.
    QTest::newRow("stray zero bytes are dropped")
        << utf8 + QByteArray("z=a\0b\0\0\n", 8) << kMessage << QStringLiteral("ab") << E::Utf8;
    // UTF-32 is read only with a byte order mark; without one the load fails, as a later test
    // shows.
    QTest::newRow("UTF-32 LE, byte order mark")
        << encoded(plain + QStringLiteral("z=1\n"), QStringConverter::Utf32LE, true) << kMessage
        << QStringLiteral("1") << E::Utf32LE;
    QTest::newRow("UTF-32 BE, byte order mark")
        << encoded(plain + QStringLiteral("z=1\n"), QStringConverter::Utf32BE, true) << kMessage
        << QStringLiteral("1") << E::Utf32BE;
}

// Read, then written back: the same text, now in UTF-8, and read as UTF-8.
void TestIniFile::decodedLineByLine() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QFETCH(QString, last);
    QFETCH(TextCodec::FoundEncoding, found);
    QTemporaryDir dir;
    const QString path = dir.filePath("corvex.ini");
    QVERIFY(writeAll(path, bytes));
    QString error;
    IniDocument doc = IniDocument::load(path, &error);
    // An empty error means the bytes were accepted whatever their encoding.
    QVERIFY(error.isEmpty());
    QCOMPARE(doc.foundEncoding(), found);
    QCOMPARE(doc.readString("S", "m"), message);
    QCOMPARE(doc.readString("S", "z"), last);
    QVERIFY(doc.writeString("S", "added", QString::fromUtf8("șă")));
    QVERIFY(doc.save(path));
    // After the save the file must be plain UTF-8 holding the same texts and the added one.
    const IniDocument reread = IniDocument::load(path);
    QCOMPARE(reread.foundEncoding(), TextCodec::FoundEncoding::Utf8);
    QCOMPARE(reread.readString("S", "m"), message);
    QCOMPARE(reread.readString("S", "z"), last);
    QCOMPARE(reread.readString("S", "added"), QString::fromUtf8("șă"));
}

// Before the first rewrite of a file that was not wholly UTF-8, its bytes are kept beside it
// and the trace says so once; the UTF-8 lines are written back byte for byte, the
// Windows-1250 line in UTF-8. An existing kept copy is never overwritten.
void TestIniFile::notWhollyUtf8IsKeptBeforeItsFirstRewrite() {
    QStringList traced;
    // Collects every trace line; the scope guard clears the trace hook even when a check returns
    // early.
    IniDocument::setTrace([&](const QString& line) { traced << line; });
    const auto noTrace = qScopeGuard([] { IniDocument::setTrace({}); });
    QTemporaryDir dir;
    const QString path = dir.filePath("corvex.ini");
    // The kept copy is named after the file with .windows-1250 added.
    const QString kept = path + ".windows-1250";
    const QByteArray utf8Lines = "[Schedule]\r\nentries=1\r\n0=" + kMessage.toUtf8() + "\r\n";
    const QByteArray original = utf8Lines + "1=" + kMessage1250Bytes + "\r\n[Options]\r\nbug=1\r\n";
    QVERIFY(writeAll(path, original));

    // One update changes only the bug value, yet the original bytes must already be in the kept
    // copy.
    QVERIFY(IniDocument::update(path, [](IniDocument& doc) { doc.writeInt("Options", "bug", 0); }));
    QCOMPARE(readAll(kept), original);
    QCOMPARE(readAll(path),
             utf8Lines + "1=" + kMessage1250.toUtf8() + "\r\n[Options]\r\nbug=0\r\n");
    QCOMPARE(traced.size(), 1);
    QVERIFY(traced.front().contains("corvex.ini.windows-1250"));

    // The file is UTF-8 now: further saves keep nothing more.
    QVERIFY(IniDocument::update(path, [](IniDocument& doc) { doc.writeInt("Options", "bug", 1); }));
    QCOMPARE(readAll(kept), original);
    QCOMPARE(traced.size(), 1);

    // A document read before the first save and saved after it finds its bytes kept already.
    QVERIFY(writeAll(path, original));
    // Both documents are loaded before either saves. The second save finds the copy already made,
    // so no third file appears and no second trace line is written.
    const IniDocument first = IniDocument::load(path);
    const IniDocument second = IniDocument::load(path);
    QVERIFY(first.save(path));
    QVERIFY(second.save(path));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList({"corvex.ini", "corvex.ini.windows-1250"}));
    QCOMPARE(traced.size(), 1);

    // Other bytes later: kept under the next free name, the first copy untouched.
    const QByteArray later = "[Options]\nbug=\xE3\n";
    QVERIFY(writeAll(path, later));
    QVERIFY(IniDocument::load(path).save(path));
    QCOMPARE(readAll(kept), original);
    QCOMPARE(readAll(kept + "-2"), later);
    QCOMPARE(traced.size(), 2);

    // A document made from bytes, or saved elsewhere, keeps nothing.
    QVERIFY(IniDocument::fromBytes(later).save(dir.filePath("other.ini")));
    QVERIFY(IniDocument::load(kept + "-2").save(dir.filePath("exported.ini")));
    QCOMPARE(QDir(dir.path()).entryList({"*.ini.*"}, QDir::Files),
             QStringList({"corvex.ini.windows-1250", "corvex.ini.windows-1250-2"}));
}

// UTF-32 without a byte order mark (or any text of many zero bytes that is no UTF-16) is not
// read as 8-bit text: the load fails, and an update leaves the file as it was.
void TestIniFile::wideTextOfNoKnownFormIsNeverRewritten() {
    QTemporaryDir dir;
    const QString path = dir.filePath("corvex.ini");
    // UTF-32 LE written without a byte order mark.
    const QByteArray wide = encoded("[Options]\nbug=1\n", QStringConverter::Utf32LE, false);
    QVERIFY(writeAll(path, wide));
    QString error;
    QVERIFY(IniDocument::load(path, &error).sections().isEmpty());
    QCOMPARE(error, IniDocument::readErrorText(path));
    bool edited = false;
    // update must fail before calling the callback. The file keeps its bytes, and no copy is made
    // beside it.
    QVERIFY(!IniDocument::update(
        path, [&](IniDocument&) { edited = true; }, &error));
    QVERIFY(!edited);
    QCOMPARE(readAll(path), wide);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"corvex.ini"}));
}

// Lines the program leaves alone keep their ends; a new line ends like the file's first.
void TestIniFile::lineEndsAreKept_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    // The CR and CR CR LF rows show that lines already in the file keep their own ends when a line
    // is added.
    QTest::newRow("CR") << QByteArray("[s]\rk=v\r") << QByteArray("[s]\rk=new\rj=new\r");
    QTest::newRow("CR CR LF") << QByteArray("[s]\r\r\nk=v\r\r\nx=y\r\r\n")
                              << QByteArray("[s]\r\r\nk=new\r\r\nx=y\rj=new\r\r\n");
    // The first line ends in LF, so the new line j=new ends in LF although the later lines use CR
    // and CR LF.
    QTest::newRow("mixed") << QByteArray("[s]\nk=v\rx=y\r\n")
                           << QByteArray("[s]\nk=new\rx=y\r\nj=new\n");
}

void TestIniFile::lineEndsAreKept() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QTemporaryDir dir;
    const QString path = dir.filePath("corvex.ini");
    QVERIFY(writeAll(path, before));
    IniDocument doc = IniDocument::load(path);
    // Saving before any edit must reproduce the bytes exactly, line ends included.
    QVERIFY(doc.save(path));
    QCOMPARE(readAll(path), before);
    QVERIFY(doc.writeString("s", "k", "new"));
    QVERIFY(doc.writeString("s", "j", "new"));
    QVERIFY(doc.save(path));
    QCOMPARE(readAll(path), after);
    // Rereading shows that the mixed ends written are parsed back into the same keys.
    const IniDocument reread = IniDocument::load(path);
    QCOMPARE(reread.readString("s", "k"), QStringLiteral("new"));
    QCOMPARE(reread.readString("s", "j"), QStringLiteral("new"));
}

// A UTF-16 LE file with a byte order mark is saved as UTF-8 with no mark, and the CR LF ends are
// kept.
void TestIniFile::utf16FileIsWrittenAsUtf8() {
    QTemporaryDir dir;
    const QString path = dir.filePath("corvex.ini");
    QVERIFY(writeAll(path, utf16(QString::fromUtf8("[Phonebook]\r\n1=Ştefan | 0722\r\n"),
                                 QStringConverter::Utf16LE)));
    IniDocument doc = IniDocument::load(path);
    QVERIFY(doc.writeString("Phonebook", "2", QString::fromUtf8("Ţară | 0744")));
    QVERIFY(doc.save(path));
    QCOMPARE(readAll(path), QString::fromUtf8("[Phonebook]\r\n1=Ştefan | 0722\r\n"
                                              "2=Ţară | 0744\r\n")
                                .toUtf8());
}

void TestIniFile::removeAndList() {
    // The sample plus a second, lower-case tv section and a second Myx section. sections() names
    // each section once, in the spelling first found.
    IniDocument doc = IniDocument::fromBytes(kSample + "[tv]\nother=1\n[Myx]\nlast=2\n");
    QCOMPARE(doc.sections(), QStringList({"Options", "TV", "Myx"}));
    QCOMPARE(doc.keys("options"), QStringList({"checkbox2", "Edit3", "unknown"}));
    QVERIFY(doc.hasSection("myx"));
    QVERIFY(doc.hasKey("OPTIONS", "edit3"));
    QVERIFY(!doc.hasKey("Options", "missing"));

    doc.removeKey("Options", "EDIT3");
    QVERIFY(!doc.hasKey("Options", "edit3"));
    QCOMPARE(doc.readString("Options", "unknown"), "kept as it is");

    // Erasing removes both Myx sections from the bytes, while [tv] stays because it has another
    // name.
    doc.eraseSection("MYX");
    QVERIFY(!doc.hasSection("Myx"));
    QCOMPARE(doc.sections(), QStringList({"Options", "TV"}));
    QCOMPARE(doc.toBytes(), QByteArray("; corvex settings\n[Options]\ncheckbox2=1\n"
                                       "unknown=kept as it is\n\n[TV]\ncombobox1=3\n\n"
                                       "[tv]\nother=1\n"));

    // Writing to an erased section appends it anew at the end.
    doc.writeString("Myx", "telefoane", "-1");
    QCOMPARE(doc.sections(), QStringList({"Options", "TV", "Myx"}));
    QCOMPARE(doc.readInt("myx", "telefoane", 0), -1);

    // Every section of the name goes; the sections after them are still found by name.
    doc.eraseSection(" tv ");
    QCOMPARE(doc.sections(), QStringList({"Options", "Myx"}));
    QCOMPARE(doc.readInt("MYX", "telefoane", 0), -1);
    doc.writeString("Tv", "combobox1", "5");
    QCOMPARE(doc.sections(), QStringList({"Options", "Myx", "Tv"}));
    QCOMPARE(doc.readInt("tV", "combobox1", 0), 5);
}

// The copy outlives the original. Changing the source bytes or writing to the copy must leave the
// other document unchanged, and the copy must still hold the sample's other values.
void TestIniFile::copiesAreIndependent() {
    IniDocument copy;
    {
        QByteArray bytes = kSample;
        const IniDocument original = IniDocument::fromBytes(bytes);
        copy = original;
        bytes.fill('x');
        copy.writeString("TV", "combobox1", "4");
        QCOMPARE(original.readInt("TV", "combobox1", 0), 3);
    }
    QCOMPARE(copy.readInt("TV", "combobox1", 0), 4);
    QCOMPARE(copy.readString("Options", "unknown"), "kept as it is");
}

// Names whose line would not read back as given: empty or blank, holding a line break or a zero
// character, an equals sign in a key, a key starting with a bracket, or a closing bracket in a
// section.
void TestIniFile::badNamesAreRefused_data() {
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::newRow("empty section") << ""
                                   << "k";
    QTest::newRow("empty key") << "s"
                               << " ";
    QTest::newRow("line break in key") << "s"
                                       << "a\nb";
    QTest::newRow("equals in key") << "s"
                                   << "a=b";
    QTest::newRow("bracket at key start") << "s"
                                          << "[k]";
    QTest::newRow("line break in section") << "a\rb"
                                           << "k";
    QTest::newRow("bracket in section") << "a]b"
                                        << "k";
    QTest::newRow("zero character in key") << "s" << QString::fromUtf16(u"a\0b", 3);
    QTest::newRow("zero character in section") << QString::fromUtf16(u"a\0b", 3) << "k";
}

void TestIniFile::badNamesAreRefused() {
    QFETCH(QString, section);
    QFETCH(QString, key);
    IniDocument doc = IniDocument::fromBytes(kSample);
    // The write is refused, and the document's bytes stay exactly the sample.
    QVERIFY(!doc.writeString(section, key, "v"));
    QCOMPARE(doc.toBytes(), kSample);
}

// A missing file is no error: the document is empty, reads give their defaults, and toBytes is
// empty.
void TestIniFile::missingFileIsEmpty() {
    QTemporaryDir dir;
    QString error;
    const IniDocument doc = IniDocument::load(dir.filePath("corvex.ini"), &error);
    QVERIFY(error.isEmpty());
    QVERIFY(doc.sections().isEmpty());
    QCOMPARE(doc.readInt("Options", "radiogroup1", 0), 0);
    QCOMPARE(doc.readBool("Options", "checkbox2", true), true);
    QCOMPARE(doc.toBytes(), QByteArray());
}

void TestIniFile::saveCreatesOwnerOnlyFile_data() {
    QTest::addColumn<bool>("exists");
    QTest::newRow("new file") << false;
    QTest::newRow("existing file readable by all") << true;
}

// A saved file must end up with mode 0600. This holds for a new file and for an existing one that
// others could read and write.
void TestIniFile::saveCreatesOwnerOnlyFile() {
    QFETCH(bool, exists);
    QTemporaryDir dir;
    const QString path = dir.filePath("corvex.ini");
    if (exists) {
        QVERIFY(writeAll(path, kSample));
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther));
    }
    IniDocument doc = IniDocument::load(path);
    doc.writeString("User", "s31", "123-4");
    QVERIFY(doc.save(path));
    struct stat info {};
    QCOMPARE(stat(QFile::encodeName(path).constData(), &info), 0);
    QCOMPARE(info.st_mode & 07777, mode_t(0600));
}

void TestIniFile::failedWriteKeepsOldFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath("corvex.ini");
    QVERIFY(writeAll(path, kSample));
    IniDocument doc = IniDocument::load(path);
    // One hundred added lines make the document far larger than the limit set below.
    for (int i = 1; i <= 100; ++i)
        doc.writeString("Phonebook", QString::number(i), QString("Name %1 | 0722%2").arg(i));

    bool saved = true;
    QString error;
    {
        // The limit allows only 10 bytes more than the old file. The save fails, but the old file
        // stays byte for byte and no other file remains in the folder.
        const FileSizeLimit limit(kSample.size() + 10);
        saved = doc.save(path, &error);
    }
    QVERIFY(!saved);
    QCOMPARE(error, "Unable to write to " + path);
    QCOMPARE(readAll(path), kSample);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({"corvex.ini"}));
}

void TestIniFile::refusedWriteReportsPath_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("read-only folder") << "folder";
    QTest::newRow("read-only file") << "file";
    QTest::newRow("folder is a file") << "not a folder";
}

void TestIniFile::refusedWriteReportsPath() {
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString folder = dir.filePath("program");
    QVERIFY(QDir().mkpath(folder));
    QString path = folder + "/corvex.ini";
    QVERIFY(writeAll(path, kSample));
    if (kind == "folder") {
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        // A user whom permissions do not stop cannot provoke the failure, so the write bit is
        // given back and the row is skipped.
        if (!creationRefused(folder)) {
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner);
            QSKIP("this user may write into read-only folders");
        }
    } else if (kind == "file") {
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
        if (QFileInfo(path).isWritable()) QSKIP("this user may write read-only files");
    } else {
        // The path now goes through an existing file as if it were a folder.
        path = path + "/corvex.ini";
    }

    IniDocument doc = IniDocument::load(folder + "/corvex.ini");
    doc.writeString("Options", "checkbox2", "0");
    QString error;
    const bool saved = doc.save(path, &error);
    // Write access is given back before any check, so the temporary folder can still be removed if
    // a check fails.
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QVERIFY(!saved);
    QCOMPARE(error, "Unable to write to " + path);
    QCOMPARE(error, IniDocument::writeErrorText(path));
    QCOMPARE(readAll(folder + "/corvex.ini"), kSample);
}

void TestIniFile::updateEditsFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath("corvex.ini");
    QVERIFY(writeAll(path, kSample));
    QString error;
    QVERIFY(IniDocument::update(
        path, [](IniDocument& doc) { doc.writeInt("TV", "combobox1", 0x10); }, &error));
    QVERIFY(error.isEmpty());
    QCOMPARE(IniDocument::load(path).readInt("tv", "COMBOBOX1", 0), 16);

    // A settings file that cannot be read is never replaced by a nearly empty one.
    const QString folderPath = dir.filePath("folder.ini");
    QVERIFY(QDir().mkpath(folderPath));
    bool edited = false;
    QVERIFY(!IniDocument::update(
        folderPath, [&](IniDocument&) { edited = true; }, &error));
    QVERIFY(!edited);
    QCOMPARE(error, "Unable to read " + folderPath);
}

namespace {

// How the file is changed from outside between two updates.
enum class OutsideChange { None, InPlace, Replaced, Removed };

// The modification time with nanoseconds, so a restored time can be compared exactly.
timespec modificationTime(const QString& path) {
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mtim;
}

void setModificationTime(const QString& path, timespec when) {
    // UTIME_OMIT leaves the access time alone, and only the modification time is set to when.
    const timespec times[2] = {{0, UTIME_OMIT}, when};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

} // namespace

// update() edits the document it wrote last while the file is as it left it; any change from
// outside is read, even one of the same size with the modification time put back, written
// into the file itself (same inode) or put in its place by a rename.
void TestIniFile::updateSeesEveryOutsideChange_data() {
    QTest::addColumn<OutsideChange>("change");
    QTest::addColumn<QString>("seen");
    // The value update must read after each change; a removed file reads as empty.
    QTest::newRow("none") << OutsideChange::None << "aaaa";
    QTest::newRow("rewritten in place, same size and time") << OutsideChange::InPlace << "bbbb";
    QTest::newRow("replaced, same size and time") << OutsideChange::Replaced << "cccc";
    QTest::newRow("removed") << OutsideChange::Removed << "";
}

void TestIniFile::updateSeesEveryOutsideChange() {
    QFETCH(OutsideChange, change);
    QFETCH(QString, seen);
    QTemporaryDir dir;
    const QString path = dir.filePath("corvex.ini");
    QVERIFY(writeAll(path, "[Options]\nval=aaaa\n"));
    // Two rounds, so the last update has a document of its own to compare with the file.
    for (int round = 0; round < 2; ++round)
        QVERIFY(
            IniDocument::update(path, [&](IniDocument& doc) { doc.writeInt("T", "n", round); }));
    const QByteArray written = readAll(path);
    QCOMPARE(written, QByteArray("[Options]\nval=aaaa\n[T]\nn=1\n"));
    const timespec when = modificationTime(path);

    // The same-size bytes are rewritten inside the same file, and its modification time is then
    // put back.
    if (change == OutsideChange::InPlace) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.seek(written.indexOf("aaaa")));
        QCOMPARE(file.write("bbbb"), 4);
        file.close();
        setModificationTime(path, when);
    } else if (change == OutsideChange::Replaced) {
        // A same-size file with the old time is renamed over the path, so only the inode differs.
        const QString other = dir.filePath("other");
        QVERIFY(writeAll(other, QByteArray(written).replace("aaaa", "cccc")));
        setModificationTime(other, when);
        QCOMPARE(
            ::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
    } else if (change == OutsideChange::Removed) {
        QVERIFY(QFile::remove(path));
    }
    // Size and time must match the file update wrote, so only the content or the inode can reveal
    // the change.
    if (change == OutsideChange::InPlace || change == OutsideChange::Replaced) {
        QCOMPARE(readAll(path).size(), written.size());
        const timespec now = modificationTime(path);
        QCOMPARE(now.tv_sec, when.tv_sec);
        QCOMPARE(now.tv_nsec, when.tv_nsec);
    }

    QString read;
    QVERIFY(IniDocument::update(path, [&](IniDocument& doc) {
        read = doc.readString("Options", "val");
        doc.writeInt("T", "m", 2);
    }));
    QCOMPARE(read, seen);
    const IniDocument reread = IniDocument::load(path);
    QCOMPARE(reread.readString("Options", "val"), seen);
    QCOMPARE(reread.readInt("T", "m", 0), 2);
    // After removal the document starts empty, so n from the earlier rounds is gone and only m is
    // present.
    QCOMPARE(reread.hasKey("T", "n"), change != OutsideChange::Removed);
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
