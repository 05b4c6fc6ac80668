// The count of a numbered list read from corvex.ini (the stored lists, the schedule, the
// recipients exempt from the length check): what the file states, never more than the keys
// the section holds, so an overstated count costs neither memory nor time.
#include "CoreFixture.h"
#include "settings/IniDocument.h"
#include "settings/ListCount.h"
#include "settings/SettingsStore.h"

#include <QtTest>

class ListCountTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void count_data();
    void count();
    void overstatedExemptCountEndsAtItsKeys();
    void writeLeavesOnlyTheList_data();
    void writeLeavesOnlyTheList();
};

void ListCountTest::count_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("minusOne"); // the count key holds the count minus one
    QTest::addColumn<int>("firstKey");
    QTest::addColumn<int>("count");
    QTest::newRow("no section") << QByteArray() << true << 1 << 0;
    QTest::newRow("no count key") << QByteArray("[L]\n1=a\n") << true << 1 << 0;
    QTest::newRow("count not a number") << QByteArray("[L]\nn=x\n1=a\n") << true << 1 << 0;
    QTest::newRow("empty list") << QByteArray("[L]\nn=-1\n1=old\n") << true << 1 << 0;
    QTest::newRow("below -1") << QByteArray("[L]\nn=-7\n1=old\n") << true << 1 << 0;
    QTest::newRow("as stated") << QByteArray("[L]\nn=1\n1=a\n2=b\n3=c\n") << true << 1 << 2;
    QTest::newRow("as stated, from 0") << QByteArray("[L]\nn=1\n0=a\n1=b\n2=c\n") << true << 0 << 2;
    QTest::newRow("the count itself") << QByteArray("[L]\nn=2\n1=a\n2=b\n3=c\n") << false << 1 << 2;
    QTest::newRow("a gap in the keys stays")
        << QByteArray("[L]\nn=2\n1=a\n3=c\n") << true << 1 << 3;
    QTest::newRow("overstated: the last key present")
        << QByteArray("[L]\nn=300000000\n1=a\n2=b\nother=x\n") << true << 1 << 2;
    QTest::newRow("largest int, no overflow")
        << QByteArray("[L]\nn=2147483647\n0=a\n1=b\n") << true << 0 << 2;
    QTest::newRow("largest int, hexadecimal")
        << QByteArray("[L]\nn=0x7fffffff\n1=a\n") << false << 1 << 1;
    QTest::newRow("a far key does not stretch the list")
        << QByteArray("[L]\nn=2147483646\n1=a\n2147483647=far\n") << true << 1 << 1;
    QTest::newRow("keys another list would not read")
        << QByteArray("[L]\nn=9\n1=a\n02=b\n+3=c\n4x=d\n") << true << 1 << 1;
    QTest::newRow("keys of another section")
        << QByteArray("[L]\nn=9\n1=a\n[M]\n2=b\n3=c\n") << true << 1 << 1;
}

void ListCountTest::count() {
    QFETCH(QByteArray, file);
    QFETCH(bool, minusOne);
    QFETCH(int, firstKey);
    QFETCH(int, count);
    const auto form = minusOne ? ListCount::Stored::CountMinusOne : ListCount::Stored::Count;
    QCOMPARE(ListCount::read(IniDocument::fromBytes(file), QStringLiteral("L"), QStringLiteral("n"),
                             form, firstKey),
             count);
}

// Send looks the recipient up among the exempt numbers: a huge "nr" must not make it walk
// two billion missing keys.
void ListCountTest::overstatedExemptCountEndsAtItsKeys() {
    CoreFixture fixture;
    IniDocument::update(SettingsStore::path(), [](IniDocument& settings) {
        settings.writeInt("ONU", "nr", 2147483647);
        settings.writeString("ONU", "1", "722000001");
        settings.writeString("ONU", "2", "722000002");
    });
    QVERIFY(fixture.core->isExemptRecipient("722000002"));
    QVERIFY(!fixture.core->isExemptRecipient("722000003"));
}

// A shorter list written over a longer one: the section then holds the new count, the new
// entries and nothing of the old list's numbered keys, so no reader (nor a count read with
// another first key) finds an old entry again. Keys that are not the list's stay.
void ListCountTest::writeLeavesOnlyTheList_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("minusOne");
    QTest::addColumn<int>("firstKey");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QByteArray>("written");
    const QStringList two{"a", "b"};
    QTest::newRow("schedule: sent tasks go")
        << QByteArray("[L]\nn=3\n0=old0\n1=old1\n2=old2\n3=old3\n") << true << 0 << two
        << QByteArray("[L]\nn=1\n0=a\n1=b\n");
    QTest::newRow("schedule: emptied") << QByteArray("[L]\nn=1\n0=old0\n1=old1\nother=x\n") << true
                                       << 0 << QStringList() << QByteArray("[L]\nn=-1\nother=x\n");
    QTest::newRow("a stale key beyond a gap; a second section of the name is not read")
        << QByteArray("[L]\nn=0\n0=old\n7=far\n[l]\n9=later\n") << true << 0 << two
        << QByteArray("[L]\nn=1\n0=a\n1=b\n[l]\n9=later\n");
    QTest::newRow("only the list's own spelling of a number")
        << QByteArray("[L]\nn=5\n0=x\n02=y\n+3=z\n4x=w\n-1=v\n5=stale\n") << true << 0
        << QStringList{"a"} << QByteArray("[L]\nn=0\n0=a\n02=y\n+3=z\n4x=w\n-1=v\n");
    QTest::newRow("from 1: key 0 is not the list's")
        << QByteArray("[L]\nn=3\n0=keep\n1=x\n2=y\n3=z\n") << false << 1 << QStringList{"a"}
        << QByteArray("[L]\nn=1\n0=keep\n1=a\n");
    QTest::newRow("new section") << QByteArray("[M]\nx=1\n") << true << 0 << two
                                 << QByteArray("[M]\nx=1\n[L]\nn=1\n0=a\n1=b\n");
    QTest::newRow("duplicate stale keys all go")
        << QByteArray("[L]\nn=2\n0=a\n1=b\n2=c\n2=c again\n") << true << 0 << two
        << QByteArray("[L]\nn=1\n0=a\n1=b\n");
}

void ListCountTest::writeLeavesOnlyTheList() {
    QFETCH(QByteArray, file);
    QFETCH(bool, minusOne);
    QFETCH(int, firstKey);
    QFETCH(QStringList, entries);
    QFETCH(QByteArray, written);
    const auto form = minusOne ? ListCount::Stored::CountMinusOne : ListCount::Stored::Count;
    IniDocument doc = IniDocument::fromBytes(file);
    ListCount::write(doc, QStringLiteral("L"), QStringLiteral("n"), form, firstKey, entries);
    QCOMPARE(doc.toBytes(), written);
    const IniDocument reread = IniDocument::fromBytes(doc.toBytes());
    QCOMPARE(ListCount::read(reread, QStringLiteral("L"), QStringLiteral("n"), form, firstKey),
             entries.size());
    // Whatever first key a reader takes, it reaches no entry beyond the list.
    for (int key = firstKey + int(entries.size()); key < firstKey + 10; ++key)
        QVERIFY2(!reread.hasKey(QStringLiteral("L"), QString::number(key)),
                 qPrintable(QString::number(key)));
}

QTEST_GUILESS_MAIN(ListCountTest)
#include "tst_listcount.moc"
