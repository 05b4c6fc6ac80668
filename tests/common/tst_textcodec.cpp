// Text files from outside: a UTF-16 file with half a surrogate pair reads as text that can be
// saved in UTF-8 and read back unchanged, as the phone book's import stores it.
#include "common/TextCodec.h"
#include "contacts/PhoneBook.h"
#include "contacts/StoredList.h"
#include "settings/IniDocument.h"

#include <QtTest>

namespace {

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
};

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
    QCOMPARE(QString::fromUtf8(read.toUtf8()), read);
}

void TextCodecTest::importedEntrySurvivesTheSettingsFile() {
    const QStringList entries = PhoneBook::entriesFromCsv(
        utf16File({u'N', u';', u'P', u'\r', u'\n', u'I', 0xD949, u';', u'0', u'7'}));
    QCOMPARE(entries, QStringList{QStringLiteral("I\uFFFD | 07")});
    IniDocument settings;
    StoredList::write(settings, PhoneBook::section, entries);
    QCOMPARE(StoredList::read(IniDocument::fromBytes(settings.toBytes()), PhoneBook::section),
             entries);
}

QTEST_GUILESS_MAIN(TextCodecTest)
#include "tst_textcodec.moc"
