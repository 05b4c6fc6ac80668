// The stored-list layout shared by the account lists, the phone book and AutoText, what each
// list does when its save is refused, and the one-entry moves of the up-down controls and the
// wheel.
#include "CoreFixture.h"
#include "contacts/AccountManager.h"
#include "contacts/AutoText.h"
#include "contacts/ContactsFeature.h"
#include "contacts/PhoneBook.h"
#include "contacts/StoredList.h"
#include "settings/IniDocument.h"
#include "settings/SettingsStore.h"

#include <QtTest>

// Each slot tests one rule of the stored lists: how a line splits into name and value, how a list
// is read from and written to its ini section, how the up-down controls step, and that a refused
// save of any list is reported while its dialog stays open.
class StoredListTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void split_data();
    void split();
    void joinThenSplitKeepsABarInTheName();
    void read_data();
    void read();
    void shorterListRemovesTheOldNumberedKeysOnly();
    void emptyingALongListLeavesTheOtherLinesInPlace();
    void stepping_data();
    void stepping();
    void refusedSaveIsReportedAndTheDialogStays_data();
    void refusedSaveIsReportedAndTheDialogStays();
};

// The rows show that the split falls at the last bar and that one character on each side of that
// bar is dropped, blank or not. With no bar, the whole line is the name.
void StoredListTest::split_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << "John | 0722123456"
                           << "John"
                           << "0722123456";
    QTest::newRow("bar in the value: the last bar splits") << "Face | o | o"
                                                           << "Face | o"
                                                           << "o";
    // "Ann|0722" splits at index 3, then loses the "n" before the bar and the "0" after it, giving
    // "An" and "722".
    QTest::newRow("no blanks: a character each side goes") << "Ann|0722"
                                                           << "An"
                                                           << "722";
    QTest::newRow("empty value") << "Name | "
                                 << "Name"
                                 << "";
    QTest::newRow("empty name") << " | 0722"
                                << ""
                                << "0722";
    // Nothing stands before the bar, and "x" is the one character dropped after it, so both parts
    // are empty.
    QTest::newRow("bar first") << "|x"
                               << ""
                               << "";
    QTest::newRow("no bar: all name") << "John"
                                      << "John"
                                      << "";
    QTest::newRow("empty line") << ""
                                << ""
                                << "";
}

void StoredListTest::split() {
    QFETCH(QString, line);
    QFETCH(QString, name);
    QFETCH(QString, value);
    // The extra parentheses keep the comma inside the braced Entry from splitting the QCOMPARE
    // macro arguments.
    QCOMPARE(StoredList::split(line), (StoredList::Entry{name, value}));
}

// join puts " | " between name and value. Since split cuts at the last bar, a bar in the name
// survives the round trip, while a bar in the value would not, as the "Face | o | o" row shows.
void StoredListTest::joinThenSplitKeepsABarInTheName() {
    const StoredList::Entry entry{QStringLiteral("Ann|Bob"), QStringLiteral("4821-33")};
    QCOMPARE(StoredList::join(entry), QStringLiteral("Ann|Bob | 4821-33"));
    QCOMPARE(StoredList::split(StoredList::join(entry)), entry);
}

// The telefoane key holds the count minus one, and entries are numbered from 1. "telefoane=1"
// reads keys 1 and 2, and "-1" reads none.
void StoredListTest::read_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("no section") << QByteArray() << QStringList();
    // With a count of -1, the leftover key "1" is not read.
    QTest::newRow("empty list") << QByteArray("[L]\ntelefoane=-1\n1=old | 1\n") << QStringList();
    QTest::newRow("two entries") << QByteArray("[L]\ntelefoane=1\n1=a | 1\n2=b | 2\n")
                                 << QStringList{"a | 1", "b | 2"};
    // A count of 2 means keys 1 to 3. The absent key 2 still yields an empty line, so later
    // entries keep their positions.
    QTest::newRow("missing key reads empty")
        << QByteArray("[L]\ntelefoane=2\n1=a | 1\n3=c | 3\n") << QStringList{"a | 1", "", "c | 3"};
    // A count that is not a number reads as an empty list.
    QTest::newRow("count not a number")
        << QByteArray("[L]\ntelefoane=x\n1=a | 1\n") << QStringList();
    // A count far past the numbered keys does not produce that many empty lines, not even at the
    // largest int, where the count plus one would overflow: only the entries present come back.
    QTest::newRow("count beyond the keys present")
        << QByteArray("[L]\ntelefoane=300000000\n1=a | 1\n2=b | 2\n")
        << QStringList{"a | 1", "b | 2"};
    QTest::newRow("largest int count")
        << QByteArray("[L]\ntelefoane=2147483647\n1=a | 1\n") << QStringList{"a | 1"};
}

void StoredListTest::read() {
    QFETCH(QByteArray, file);
    QFETCH(QStringList, lines);
    // Empty bytes hold no section "L", so the first row reads an empty list.
    QCOMPARE(StoredList::read(IniDocument::fromBytes(file), QStringLiteral("L")), lines);
}

// After writing one entry, keys 2 and 3 are gone and the count is 0. The keys "ann", "0" and "03"
// remain, so only the numbered keys past the new length are removed, and the keys left keep their
// order.
void StoredListTest::shorterListRemovesTheOldNumberedKeysOnly() {
    IniDocument settings = IniDocument::fromBytes(
        "[Myx]\ntelefoane=2\n1=a | 11-4\n2=b | 22-4\n3=c | 33-4\nann=Bye\n0=zero\n03=kept\n");
    StoredList::write(settings, QStringLiteral("Myx"), {QStringLiteral("a | 11-4")});
    QCOMPARE(settings.keys(QStringLiteral("Myx")),
             (QStringList{"telefoane", "1", "ann", "0", "03"}));
    QCOMPARE(settings.readInt(QStringLiteral("Myx"), QStringLiteral("telefoane"), 0), 0);

    // An empty list is written as the text "-1" with no numbered keys.
    StoredList::write(settings, QStringLiteral("Myx"), {});
    QCOMPARE(settings.readString(QStringLiteral("Myx"), QStringLiteral("telefoane")),
             QStringLiteral("-1"));
    QVERIFY(!settings.hasKey(QStringLiteral("Myx"), QStringLiteral("1")));
    QVERIFY(StoredList::read(settings, QStringLiteral("Myx")).isEmpty());
}

// The stale keys of a long list go in one pass; what else the section and the file hold keeps
// its place, and the section can be written and read on as before.
void StoredListTest::emptyingALongListLeavesTheOtherLinesInPlace() {
    // The file has CRLF line ends, 1000 numbered entries, and plain keys before, among and after
    // them, plus a second section that has a numbered key of its own.
    QByteArray file = "[Phonebook]\r\nfirst=kept\r\ntelefoane=999\r\n";
    for (int n = 1; n <= 1000; ++n) {
        file += QByteArray::number(n) + "=Name " + QByteArray::number(n) + " | 07\r\n";
        if (n == 500) file += "middle=kept\r\n";
    }
    file += "last=kept\r\n[Other]\r\n5=five\r\n";
    IniDocument settings = IniDocument::fromBytes(file);
    // All 1000 numbered keys go. The count line is rewritten where it stood, and the CRLF ends and
    // the [Other] section stay untouched.
    StoredList::write(settings, PhoneBook::section, {});
    QCOMPARE(settings.toBytes(), QByteArray("[Phonebook]\r\nfirst=kept\r\ntelefoane=-1\r\n"
                                            "middle=kept\r\nlast=kept\r\n[Other]\r\n5=five\r\n"));
    QCOMPARE(settings.readString(PhoneBook::section, QStringLiteral("last")),
             QStringLiteral("kept"));
    // The count changes in place, and the new key "1" is appended at the end of its section,
    // before [Other]. writeString on an existing key also changes it in place.
    StoredList::write(settings, PhoneBook::section, {QStringLiteral("a | 1")});
    settings.writeString(PhoneBook::section, QStringLiteral("middle"), QStringLiteral("changed"));
    QCOMPARE(settings.toBytes(), QByteArray("[Phonebook]\r\nfirst=kept\r\ntelefoane=0\r\n"
                                            "middle=changed\r\nlast=kept\r\n1=a | 1\r\n"
                                            "[Other]\r\n5=five\r\n"));

    // "FIRST" removes "first", so key names match regardless of case. The absent key is ignored
    // without error.
    settings.removeKeys(PhoneBook::section,
                        {QStringLiteral("FIRST"), QStringLiteral("1"), QStringLiteral("absent")});
    QCOMPARE(settings.keys(PhoneBook::section), (QStringList{"telefoane", "middle", "last"}));
    QCOMPARE(settings.readString(PhoneBook::section, QStringLiteral("last")),
             QStringLiteral("kept"));
}

// Each row uses a list of three entries, and -1 means no entry is chosen. Next from none lands on
// 1, as if from the first entry. Without wrap, both ends hold their place; with wrap, they turn
// over to the other end.
void StoredListTest::stepping_data() {
    QTest::addColumn<int>("current");
    QTest::addColumn<bool>("next");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<int>("result");
    // Three entries.
    QTest::newRow("none, next: from the first") << -1 << true << false << 1;
    QTest::newRow("none, previous: stays first") << -1 << false << false << 0;
    QTest::newRow("none, previous, wrapping: last") << -1 << false << true << 2;
    QTest::newRow("last, next: stays") << 2 << true << false << 2;
    QTest::newRow("last, next, wrapping: first") << 2 << true << true << 0;
    QTest::newRow("first, previous, wrapping: last") << 0 << false << true << 2;
    QTest::newRow("middle, previous") << 1 << false << false << 0;
}

void StoredListTest::stepping() {
    QFETCH(int, current);
    QFETCH(bool, next);
    QFETCH(bool, wrap);
    QFETCH(int, result);
    // The bool column picks the StepDirection.
    QCOMPARE(steppedIndex(current, 3, next ? StepDirection::Next : StepDirection::Previous, wrap),
             result);
}

// The four lists are the two operator account managers, the phone book and AutoText.
void StoredListTest::refusedSaveIsReportedAndTheDialogStays_data() {
    QTest::addColumn<QString>("list");
    for (const char* list : {"MyX", "Zapp", "phone book", "AutoText"})
        QTest::newRow(list) << QString::fromLatin1(list);
}

void StoredListTest::refusedSaveIsReportedAndTheDialogStays() {
    QFETCH(QString, list);
    CoreFixture fixture;
    // corvex.ini cannot be written where a folder of that name stands.
    QFile::remove(SettingsStore::path());
    QVERIFY(QDir().mkpath(SettingsStore::path()));
    ContactsFeature& contacts = *fixture.core->contacts;
    QObject* dialog = nullptr;
    // save holds the call that each list's save button makes. The lambdas capture by reference,
    // which stays valid because fixture lives until the end of this function.
    std::function<void()> save;
    if (list == QLatin1String("MyX") || list == QLatin1String("Zapp")) {
        AccountManager& accounts =
            contacts.manager(list == QLatin1String("MyX") ? Operator::MyX : Operator::Zapp);
        dialog = &accounts;
        save = [&accounts] { accounts.Save(); };
    } else if (list == QLatin1String("phone book")) {
        dialog = &contacts.phoneBook();
        save = [&contacts] { contacts.phoneBook().SaveAndExit(); };
    } else {
        dialog = &contacts.autoText();
        save = [&contacts] { contacts.autoText().Save(); };
    }
    // The spy counts hideRequested, so a count of 0 shows the dialog was not asked to close.
    QSignalSpy closed(dialog, SIGNAL(hideRequested()));
    save();
    // Exactly one error is prompted, and it names the settings path.
    QCOMPARE(fixture.prompt.errors.size(), 1);
    QVERIFY2(fixture.prompt.errors.first().contains(SettingsStore::path()),
             qPrintable(fixture.prompt.errors.first()));
    QCOMPARE(closed.count(), 0);
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(StoredListTest)
#include "tst_storedlist.moc"
