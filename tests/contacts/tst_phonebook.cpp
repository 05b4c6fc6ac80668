// The phone book on real settings files: the look-up of a name at send time, the commands
// that fill the recipient box or the scheduler's phone box, completion, CSV import, stepping
// and the lock of imported settings.
#include "CoreFixture.h"
#include "StandInPickTarget.h"
#include "contacts/ContactsFeature.h"
#include "contacts/PhoneBook.h"
#include "settings/IniDocument.h"
#include "settings/SettingsStore.h"

#include <QStringEncoder>
#include <QtTest>

namespace {

// The file is loaded fresh from disk on every call, so tests see what was actually written rather
// than in-memory state.
IniDocument settingsFile() {
    return IniDocument::load(SettingsStore::path());
}

// A phone book stored as the given lines, read by a start of the program.
void startWith(CoreFixture& fixture, const QStringList& lines) {
    IniDocument::update(SettingsStore::path(), [&](IniDocument& settings) {
        StoredList::write(settings, PhoneBook::section, lines);
    });
    // Settings are read again after the write so the core's phone book holds exactly the given
    // lines.
    fixture.core->readSettings();
}

PhoneBook& book(CoreFixture& fixture) {
    return fixture.core->contacts->phoneBook();
}

// This does what a click on one row does: the row becomes the only selection and the caret, and
// Select loads it into the edit boxes for editing.
void clickRow(PhoneBook& phoneBook, int row) {
    phoneBook.setSelection({row}, row);
    phoneBook.Select();
}

} // namespace

// These tests drive PhoneBook and ContactsFeature without widgets. Each test builds its own
// CoreFixture and its own stored phone book.
class PhoneBookTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void resolveName_data();
    void resolveName();
    void sendTakesTheFirstOfTwoEqualNames();
    void addToPhoneNo_data();
    void addToPhoneNo();
    void doubleClickHandsTheEntryBack_data();
    void doubleClickHandsTheEntryBack();
    void completion_data();
    void completion();
    void completionListIsBuiltOnceAtFirstShow();
    void csvImport_data();
    void csvImport();
    void addEdit_data();
    void addEdit();
    void linkSelectsEveryMatchAndEndsEditing();
    void upDownWrapsAndSavesOnCloseWhenAsked_data();
    void upDownWrapsAndSavesOnCloseWhenAsked();
    void wheelStepsOnlyWhileSendIsEnabledAndOncePerGuard();
    void sortKeepsEditingTheSameEntry();
    void savingAnEmptyPhoneBook();
    void importedSettingsLockThePhoneBook();
};

// resolveName maps a typed name to its phone. Matching is case-sensitive, the first of two equal
// names wins, and text matching no name comes back unchanged. The look-up continues through later
// entries: "Ann" gives "Bob", and the later entry turns "Bob" into 0744333333.
void PhoneBookTest::resolveName_data() {
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("resolved");
    QTest::newRow("name") << QStringList{"Ann | 0722111111"} << "Ann"
                          << "0722111111";
    QTest::newRow("letter case counts") << QStringList{"Ann | 0722111111"} << "ann"
                                        << "ann";
    QTest::newRow("first of equal names")
        << QStringList{"Ann | 0722111111", "Ann | 0733222222"} << "Ann"
        << "0722111111";
    QTest::newRow("later entries meet the new text")
        << QStringList{"Ann | Bob", "Bob | 0744333333"} << "Ann"
        << "0744333333";
    QTest::newRow("a number stays") << QStringList{"Ann | 0722111111"} << "0722111111"
                                    << "0722111111";
}

void PhoneBookTest::resolveName() {
    QFETCH(QStringList, entries);
    QFETCH(QString, typed);
    QFETCH(QString, resolved);
    // A fresh fixture per row keeps settings written by one row out of the next.
    CoreFixture fixture;
    startWith(fixture, entries);
    QCOMPARE(book(fixture).resolveName(typed), resolved);
}

// A send through Button1Click resolves "Ann" using the first entry. The command line holds the
// phone followed by the quoted message.
void PhoneBookTest::sendTakesTheFirstOfTwoEqualNames() {
    CoreFixture fixture;
    startWith(fixture, {"Ann | 0722111111", "Ann | 0733222222"});
    fixture.form().setRecipient(QStringLiteral("Ann"));
    fixture.form().setMessage(QStringLiteral("Hi"));
    fixture.funnel().Button1Click();
    QCOMPARE(fixture.sentCommandLines(), QStringList{"0722111111 \"Hi\""});
}

void PhoneBookTest::addToPhoneNo_data() {
    QTest::addColumn<bool>("schedulerShown");
    QTest::addColumn<bool>("autoClose"); // "checkbox9"
    QTest::newRow("recipient box, auto close") << false << true;
    QTest::newRow("recipient box, stays open") << false << false;
    QTest::newRow("scheduler's phone box") << true << true;
}

// AddToPhoneNo joins the selected phones in list order, not selection order: rows {2, 0, 1} give
// "111; 222; 333". Row 3 is left out.
void PhoneBookTest::addToPhoneNo() {
    QFETCH(bool, schedulerShown);
    QFETCH(bool, autoClose);
    CoreFixture fixture;
    // The pick target's shown flag decides whether picked phones go to its phoneBox. phoneBox
    // starts non-empty so the test can see it replaced.
    StandInPickTarget scheduler;
    scheduler.shown = schedulerShown;
    scheduler.phoneBox = QStringLiteral("0700000000");
    fixture.core->contacts->setPickTarget(&scheduler);
    startWith(fixture, {"A | 111", "B | 222", "C | 333", "D | 444"});
    fixture.options().setValue("checkbox9", autoClose);
    fixture.form().setRecipient(QStringLiteral("0799999999"));
    QSignalSpy closed(&book(fixture), &PhoneBook::hideRequested);

    book(fixture).setSelection({2, 0, 1}, 1);
    book(fixture).AddToPhoneNo();
    const QString joined = QStringLiteral("111; 222; 333");
    // When the scheduler is shown, the joined phones go to its box and the recipient keeps
    // 0799999999. Otherwise they replace the recipient. hideRequested fires only while "checkbox9"
    // is on.
    QCOMPARE(schedulerShown ? scheduler.phoneBox : fixture.form().recipient(), joined);
    QCOMPARE(fixture.form().recipient(), schedulerShown ? QStringLiteral("0799999999") : joined);
    QCOMPARE(closed.count(), autoClose ? 1 : 0);
}

void PhoneBookTest::doubleClickHandsTheEntryBack_data() {
    QTest::addColumn<bool>("schedulerShown");
    QTest::addColumn<QString>("recipient");
    QTest::addColumn<QString>("schedulerPhone");
    QTest::newRow("name into the recipient box") << false << "Bob"
                                                 << "";
    QTest::newRow("phone into the scheduler") << true << ""
                                              << "222";
}

// DoubleClick on row 1 hands the name to the recipient box, or the phone to the scheduler when it
// is shown. In both cases row 1 stays in editing and one hide is requested.
void PhoneBookTest::doubleClickHandsTheEntryBack() {
    QFETCH(bool, schedulerShown);
    QFETCH(QString, recipient);
    QFETCH(QString, schedulerPhone);
    CoreFixture fixture;
    StandInPickTarget scheduler;
    scheduler.shown = schedulerShown;
    fixture.core->contacts->setPickTarget(&scheduler);
    startWith(fixture, {"Ann | 111", "Bob | 222"});
    QSignalSpy closed(&book(fixture), &PhoneBook::hideRequested);
    book(fixture).setSelection({1}, 1);
    book(fixture).DoubleClick();
    QCOMPARE(fixture.form().recipient(), recipient);
    QCOMPARE(scheduler.phoneBox, schedulerPhone);
    QVERIFY(book(fixture).isEditing());
    QCOMPARE(book(fixture).editIndex(), 1);
    QCOMPARE(closed.count(), 1);
}

// An empty "proposed" means propose returns nothing. The rows show that only the text before the
// caret is the prefix, that case is ignored for A to Z only, and that keys which insert nothing,
// such as Backspace or Left, propose nothing.
void PhoneBookTest::completion_data() {
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("proposed"); // empty: nothing proposed
    QTest::addColumn<QString>("selectedRest");
    const QStringList john{"John | 0722111111"};
    QTest::newRow("jo proposes John") << john << int(Qt::Key_O) << "jo" << 2 << "John"
                                      << "hn";
    QTest::newRow("JO, other case") << john << int(Qt::Key_O) << "JO" << 2 << "John"
                                    << "hn";
    // Typing a whole name exactly leaves no rest to add, so nothing is proposed unless a longer
    // name starts with it.
    QTest::newRow("the whole name proposes nothing") << john << int(Qt::Key_N) << "John" << 4 << ""
                                                     << "";
    QTest::newRow("a longer name is proposed")
        << QStringList{"John | 0722111111", "Johnny | 0733222222"} << int(Qt::Key_N) << "John" << 4
        << "Johnny"
        << "ny";
    QTest::newRow("phones too") << john << int(Qt::Key_7) << "07" << 2 << "0722111111"
                                << "22111111";
    QTest::newRow("only the text before the caret counts")
        << john << int(Qt::Key_O) << "joXYZ" << 2 << "John"
        << "hn";
    QTest::newRow("backspace proposes nothing") << john << int(Qt::Key_Backspace) << "jo" << 2 << ""
                                                << "";
    QTest::newRow("arrow proposes nothing") << john << int(Qt::Key_Left) << "jo" << 2 << ""
                                            << "";
    QTest::newRow("nothing before the caret") << john << int(Qt::Key_J) << "jo" << 0 << ""
                                              << "";
    // Case folding covers only A to Z, so "șt" does not match "Ștefan".
    QTest::newRow("letters beyond A to Z keep their case")
        << QStringList{"Ștefan | 0722111111"} << int(Qt::Key_T) << "șt" << 2 << ""
        << "";
}

// RecipientCompletion is tested on its own: rebuild takes the phone book lines, and propose
// returns the full text with the selection covering the added rest. For example, "jo" with caret 2
// gives "John", selected from 2 for 2 characters, which is "hn".
void PhoneBookTest::completion() {
    QFETCH(QStringList, entries);
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(QString, proposed);
    QFETCH(QString, selectedRest);
    RecipientCompletion completion;
    completion.rebuild(entries);
    const auto proposal = completion.propose(key, text, caret);
    QCOMPARE(proposal.has_value(), !proposed.isEmpty());
    if (!proposal) return;
    QCOMPARE(proposal->text, proposed);
    QCOMPARE(proposal->text.mid(proposal->selectionStart, proposal->selectionLength), selectedRest);
}

// The candidates are each entry's name and phone, built at the first FormShow only. An entry added
// and saved later is not proposed until a new core reads the file and shows the form again.
void PhoneBookTest::completionListIsBuiltOnceAtFirstShow() {
    CoreFixture fixture;
    startWith(fixture, {"Ann | 111"});
    fixture.core->shell->FormShow();
    QCOMPARE(fixture.core->contacts->completion().candidates(), (QStringList{"Ann", "111"}));
    book(fixture).setNameBox(QStringLiteral("Zoe"));
    book(fixture).setValueBox(QStringLiteral("222"));
    book(fixture).Add();
    book(fixture).SaveAndExit();
    QVERIFY(!fixture.core->contacts->completion().propose(Qt::Key_Z, QStringLiteral("Z"), 1));

    // Resetting first destroys the old core before a new one is made on the same prompt and clock.
    fixture.core.reset();
    fixture.core = std::make_unique<CorvexCore>(fixture.prompt, fixture.clock, QStringList());
    fixture.core->readSettings();
    fixture.core->shell->FormShow();
    QCOMPARE(fixture.core->contacts->completion().propose(Qt::Key_Z, QStringLiteral("Z"), 1)->text,
             QStringLiteral("Zoe"));
}

// The first line is always a title and is skipped. Each further line splits at its first semicolon
// into name and phone, a line with no semicolon is all phone, and the results are appended after
// the existing entries.
void PhoneBookTest::csvImport_data() {
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QStringList>("added");
    QTest::newRow("title line only") << QByteArray("Nickname;Mobile\n") << QStringList();
    QTest::newRow("further semicolons stay in the phone")
        << QByteArray("Nickname;Mobile\nAnn;0722;x\n") << QStringList{"Ann | 0722;x"};
    QTest::newRow("no semicolon: all phone")
        << QByteArray("Nickname;Mobile\n0733\n") << QStringList{" | 0733"};
    // An empty line still yields an entry, with empty name and phone written as " | ".
    QTest::newRow("empty lines count, CR LF ends")
        << QByteArray("Nickname;Mobile\r\n\r\nBob;0744\r\n") << QStringList{" | ", "Bob | 0744"};
    QTest::newRow("UTF-8") << QByteArray("N;M\n\xc8\x98tefan;0755") << QStringList{"Ștefan | 0755"};
    QTest::newRow("Windows-1250") << QByteArray("N;M\n\xaa"
                                                "tefan;0755\n")
                                  << QStringList{"Ştefan | 0755"};
    // One encoding is expected for all lines: the first data line must be read the same way as the
    // later one.
    QTest::newRow("Windows-1250 for the whole file")
        << QByteArray("N;M\r\nP\xc3\xaaUNE;0722\r\n\xaatefan;0755\r\n")
        << QStringList{"PĂŞUNE | 0722", "Ştefan | 0755"};
    // A lone CR also ends a line, and line ends may be mixed within one file.
    QTest::newRow("CR ends") << QByteArray("N;M\rAnn;0722\r\rBob;0744\r")
                             << QStringList{"Ann | 0722", " | ", "Bob | 0744"};
    QTest::newRow("mixed ends") << QByteArray("N;M\rAnn;0722\r\nBob;0744\nCai;0755")
                                << QStringList{"Ann | 0722", "Bob | 0744", "Cai | 0755"};
    // The UTF-16 rows are encoded here with a byte order mark, from which the importer must take
    // the byte order.
    for (const auto& [name, encoding] : {std::pair{"UTF-16 LE", QStringConverter::Utf16LE},
                                         std::pair{"UTF-16 BE", QStringConverter::Utf16BE}}) {
        QStringEncoder withMark(encoding, QStringConverter::Flag::WriteBom);
        const QByteArray bytes = withMark.encode(u"Nume;Mobil\r\nŞtefan;0755\r\nAnn;0722\r\n");
        QTest::newRow(name) << bytes << QStringList{"Ştefan | 0755", "Ann | 0722"};
    }
}

// Each row starts from one stored entry so the test shows that imports are appended. Importing an
// absent file afterwards must add exactly one error to the prompt, where the good import added
// none.
void PhoneBookTest::csvImport() {
    QFETCH(QByteArray, csv);
    QFETCH(QStringList, added);
    CoreFixture fixture;
    startWith(fixture, {"Old | 1"});
    const QString path = fixture.home.filePath(QStringLiteral("contacts.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(csv);
    file.close();
    book(fixture).Import(path);
    QCOMPARE(book(fixture).entries(), QStringList{"Old | 1"} + added);
    QVERIFY(fixture.prompt.errors.isEmpty());

    // "missing.csv" is never written, so opening it fails.
    book(fixture).Import(fixture.home.filePath(QStringLiteral("missing.csv")));
    QCOMPARE(fixture.prompt.errors.size(), 1);
}

// A listed phone or name opens that entry. A new number adds an entry named "Name", a new name
// adds one with phone "Phone Number", and focus goes to the box still holding the placeholder.
// Text with "; " opens and adds nothing.
void PhoneBookTest::addEdit_data() {
    QTest::addColumn<QString>("recipient");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("editIndex"); // -1: the dialog does not open
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<bool>("focusOnName");
    QTest::newRow("a listed phone") << "222" << 2 << 1 << "Bob"
                                    << "222" << true;
    QTest::newRow("a listed name") << "Ann" << 2 << 0 << "Ann"
                                   << "111" << true;
    QTest::newRow("a new number") << "0722123456" << 3 << 2 << "Name"
                                  << "0722123456" << true;
    QTest::newRow("a new name") << "Zoe" << 3 << 2 << "Zoe"
                                << "Phone Number" << false;
    QTest::newRow("a list of recipients") << "111; 222" << 2 << -1 << ""
                                          << "" << false;
}

// A new entry is appended at index 2 and becomes the single selected row. The focus spy's last
// signal carries the Box to focus.
void PhoneBookTest::addEdit() {
    QFETCH(QString, recipient);
    QFETCH(int, count);
    QFETCH(int, editIndex);
    QFETCH(QString, name);
    QFETCH(QString, phone);
    QFETCH(bool, focusOnName);
    CoreFixture fixture;
    startWith(fixture, {"Ann | 111", "Bob | 222"});
    QSignalSpy shown(&book(fixture), &PhoneBook::showRequested);
    QSignalSpy focus(&book(fixture), &PhoneBook::focusRequested);
    book(fixture).AddEdit(recipient);
    QCOMPARE(book(fixture).count(), count);
    QCOMPARE(shown.count(), editIndex < 0 ? 0 : 1);
    if (editIndex < 0) return;
    QCOMPARE(book(fixture).editIndex(), editIndex);
    QCOMPARE(book(fixture).selectedRows(), QList<int>{editIndex});
    QCOMPARE(book(fixture).nameBox(), name);
    QCOMPARE(book(fixture).valueBox(), phone);
    QCOMPARE(focus.last().first().value<PhoneBook::Box>(),
             focusOnName ? PhoneBook::Box::Name : PhoneBook::Box::Phone);
}

// openFor selects every entry whose name or phone equals the text. For "111" that is Ann's phone
// at row 0 and the name at row 2. The caret goes to the last match, the edit boxes are cleared,
// and the editing begun by clicking row 3 ends.
void PhoneBookTest::linkSelectsEveryMatchAndEndsEditing() {
    CoreFixture fixture;
    startWith(fixture, {"Ann | 111", "Bob | 222", "111 | Ann", "Cy | 333"});
    clickRow(book(fixture), 3);
    QVERIFY(book(fixture).removeEnabled());
    book(fixture).openFor(QStringLiteral("111"));
    QCOMPARE(book(fixture).selectedRows(), (QList<int>{0, 2}));
    QCOMPARE(book(fixture).caret(), 2);
    QVERIFY(book(fixture).nameBox().isEmpty() && book(fixture).valueBox().isEmpty());
    QVERIFY(!book(fixture).isEditing() && !book(fixture).removeEnabled());
    // What is typed now is a new entry; Cy stays.
    book(fixture).setNameBox(QStringLiteral("Dan"));
    book(fixture).setValueBox(QStringLiteral("444"));
    book(fixture).Add();
    QCOMPARE(book(fixture).entries(),
             (QStringList{"Ann | 111", "Bob | 222", "111 | Ann", "Cy | 333", "Dan | 444"}));
}

void PhoneBookTest::upDownWrapsAndSavesOnCloseWhenAsked_data() {
    QTest::addColumn<bool>("autoSave"); // "checkbox7"
    QTest::newRow("auto save") << true;
    QTest::newRow("no auto save") << false;
}

// AddNewEntry adds a fourth entry named "Name". With no caret, Up goes to the first entry and then
// up to the last, which is that new entry. Each step requests a hide, three in all, and the stored
// list gets the fourth line only when "checkbox7" is on.
void PhoneBookTest::upDownWrapsAndSavesOnCloseWhenAsked() {
    QFETCH(bool, autoSave);
    CoreFixture fixture;
    startWith(fixture, {"Ann | 111", "Bob | 222", "Cy | 333"});
    fixture.options().setValue("checkbox7", autoSave);
    book(fixture).AddNewEntry();
    QSignalSpy closed(&book(fixture), &PhoneBook::hideRequested);

    book(fixture).UpDown2Click(Arrow::Up); // no caret: the first, then up to the last
    QCOMPARE(fixture.form().recipient(), QStringLiteral("Name"));
    book(fixture).UpDown2Click(Arrow::Down);
    QCOMPARE(fixture.form().recipient(), QStringLiteral("Ann"));
    book(fixture).UpDown2Click(Arrow::Up);
    QCOMPARE(fixture.form().recipient(), QStringLiteral("Name"));
    QCOMPARE(closed.count(), 3);
    QCOMPARE(StoredList::read(settingsFile(), PhoneBook::section).size(), autoSave ? 4 : 3);
}

// A wheel step is accepted only once wheelGuardMs has passed since the last accepted step. Dropped
// steps do not restart the wait: the attempts at 0 and at wheelGuardMs - 1 are ignored, and the
// one at exactly wheelGuardMs moves to Cy.
void PhoneBookTest::wheelStepsOnlyWhileSendIsEnabledAndOncePerGuard() {
    CoreFixture fixture;
    startWith(fixture, {"Ann | 111", "Bob | 222", "Cy | 333"});
    ContactsFeature& contacts = *fixture.core->contacts;
    // With no current entry, the first Next lands on Bob, the second entry.
    contacts.MouseWheel(0, StepDirection::Next);
    QCOMPARE(fixture.form().recipient(), QStringLiteral("Bob"));
    contacts.MouseWheel(0, StepDirection::Next);
    fixture.clock.advance(ContactsFeature::wheelGuardMs - 1);
    contacts.MouseWheel(0, StepDirection::Next);
    QCOMPARE(fixture.form().recipient(), QStringLiteral("Bob"));
    fixture.clock.advance(1);
    contacts.MouseWheel(0, StepDirection::Next);
    QCOMPARE(fixture.form().recipient(), QStringLiteral("Cy"));

    fixture.clock.advance(ContactsFeature::wheelGuardMs);
    contacts.MouseWheel(0, StepDirection::Next); // wraps to the first
    QCOMPARE(fixture.form().recipient(), QStringLiteral("Ann"));

    fixture.clock.advance(ContactsFeature::wheelGuardMs);
    // While the send controls are off, the wheel steps nothing.
    fixture.form().setSendControlsEnabled(false);
    contacts.MouseWheel(0, StepDirection::Next);
    QCOMPARE(fixture.form().recipient(), QStringLiteral("Ann"));
    fixture.form().setSendControlsEnabled(true);
    contacts.MouseWheel(4, StepDirection::Next); // the Settings page steps nothing
    QCOMPARE(fixture.form().recipient(), QStringLiteral("Ann"));
}

// Sort orders by name regardless of case and clears the selection. Add afterwards still replaces
// the entry being edited, "bob", now at row 2, rather than appending a new one.
void PhoneBookTest::sortKeepsEditingTheSameEntry() {
    CoreFixture fixture;
    startWith(fixture, {"bob | 1", "Ann | 2", "carl | 3", "Al | 4"});
    clickRow(book(fixture), 0);
    book(fixture).Sort();
    QCOMPARE(book(fixture).entries(), (QStringList{"Al | 4", "Ann | 2", "bob | 1", "carl | 3"}));
    QVERIFY(book(fixture).selectedRows().isEmpty());
    book(fixture).setValueBox(QStringLiteral("9"));
    book(fixture).Add();
    QCOMPARE(book(fixture).entries(), (QStringList{"Al | 4", "Ann | 2", "bob | 9", "carl | 3"}));
}

void PhoneBookTest::savingAnEmptyPhoneBook() {
    CoreFixture fixture;
    startWith(fixture, {"Ann | 111", "Bob | 222"});
    // Removing from the last row to the first keeps each row index valid after the previous
    // removal.
    for (int row = 1; row >= 0; --row) {
        clickRow(book(fixture), row);
        book(fixture).Remove();
    }
    book(fixture).SaveAndExit();
    const IniDocument written = settingsFile();
    // An empty book is saved as a section with the single key "telefoane", written as -1. A new
    // core reading that loads zero entries.
    QCOMPARE(written.keys(PhoneBook::section), QStringList{"telefoane"});
    QCOMPARE(written.readInt(PhoneBook::section, QStringLiteral("telefoane"), 0), -1);
    fixture.core.reset();
    fixture.core = std::make_unique<CorvexCore>(fixture.prompt, fixture.clock, QStringList());
    fixture.core->readSettings();
    QCOMPARE(book(fixture).count(), 0);
}

// With auto save on ("checkbox7") and an import password set, the phone book locks: list commands,
// Remove and Add are off, and only DoubleClick turns Remove back on.
void PhoneBookTest::importedSettingsLockThePhoneBook() {
    CoreFixture fixture;
    startWith(fixture, {"Ann | 111", "Bob | 222"});
    fixture.options().setValue("checkbox7", true);
    fixture.core->codec.setImportPassword(QStringLiteral("secret"));
    fixture.core->contacts->applyImportedSettingsState();
    PhoneBook& phoneBook = book(fixture);

    QVERIFY(!phoneBook.listCommandsEnabled());
    clickRow(phoneBook, 0);
    QVERIFY(!phoneBook.removeEnabled());
    phoneBook.setNameBox(QStringLiteral("Zoe"));
    QVERIFY(!phoneBook.addEnabled());
    phoneBook.DoubleClick(); // the one command that turns "Remove" on again
    QVERIFY(phoneBook.removeEnabled());

    const IniDocument imported = IniDocument::fromBytes("[Phonebook]\ntelefoane=0\n1=Far | 999\n");
    fixture.core->contacts->LoadNumbers(imported);
    QCOMPARE(phoneBook.entries(), QStringList{"Far | 999"});
    // Neither SaveAndExit nor Close writes the imported list over the two stored entries while the
    // lock holds.
    phoneBook.SaveAndExit();
    phoneBook.Close();
    QCOMPARE(StoredList::read(settingsFile(), PhoneBook::section),
             (QStringList{"Ann | 111", "Bob | 222"}));
}

// QTEST_GUILESS_MAIN creates no GUI application, since these tests call PhoneBook methods and
// watch its signals rather than widgets.
QTEST_GUILESS_MAIN(PhoneBookTest)
#include "tst_phonebook.moc"
