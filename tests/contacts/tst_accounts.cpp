// The MyX and Zapp account managers on real settings files: adding, selecting, saving and
// loading accounts, the names a signature key cannot take, stepping through the lists, the
// scheduler's account box, and the lock of imported settings.
#include "CoreFixture.h"
#include "StandInPickTarget.h"
#include "contacts/AccountManager.h"
#include "contacts/ContactsFeature.h"
#include "settings/IniDocument.h"
#include "settings/SettingsStore.h"

#include <QtTest>

namespace {

// Reads the file from disk on every call, so each check sees what the code under test actually
// wrote rather than anything still held in memory.
IniDocument settingsFile() {
    return IniDocument::load(SettingsStore::path());
}

// Replaces the whole settings file with the given bytes; tests call readSettings afterwards to
// load them. A failed open marks the test failed, but QVERIFY returns only from this helper, so
// the calling test runs on.
void writeSettingsFile(const QByteArray& bytes) {
    QFile file(SettingsStore::path());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The program starting again on the same folder.
void restart(CoreFixture& fixture) {
    // The old core is destroyed before the new one is made, and the same prompt and clock are
    // handed over. Messages recorded before the restart therefore stay in fixture.prompt, while
    // the accounts come only from what readSettings finds on disk.
    fixture.core.reset();
    fixture.core = std::make_unique<CorvexCore>(fixture.prompt, fixture.clock, QStringList());
    fixture.core->readSettings();
}

ContactsFeature& contacts(CoreFixture& fixture) {
    return *fixture.core->contacts;
}

// Reaches through fixture.core each time, and restart replaces that core, so tests fetch the
// manager again after a restart instead of keeping the old reference.
AccountManager& manager(CoreFixture& fixture, Operator account) {
    return contacts(fixture).manager(account);
}

// Leaves the signature box as it is, so a signature typed before the call is attached to the added
// account, as signatureKeyNames relies on.
void typeAndAdd(AccountManager& accounts, const QString& name, const QString& password) {
    accounts.setUserNameBox(name);
    accounts.setPasswordBox(password);
    accounts.Add();
}

// Three accounts a, b, c with the passwords pa, pb, pc, as each manager holds them.
void addThree(CoreFixture& fixture, Operator account) {
    // The names land at indices 0, 1 and 2 in this order, which the stepping rows and the
    // scheduler test pick by number.
    for (const char* name : {"a", "b", "c"})
        typeAndAdd(manager(fixture, account), QString::fromLatin1(name),
                   QStringLiteral("p") + QString::fromLatin1(name));
}

// Reads the account the main window is using, which is kept apart from the manager's selection:
// with the scheduler shown, selecting an entry leaves it unchanged.
QString currentUser(CoreFixture& fixture, Operator account) {
    return account == Operator::MyX ? fixture.core->accounts.myxUser()
                                    : fixture.core->accounts.zappUser();
}

} // namespace

// Lets Operator serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(Operator)

class AccountsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void addNeedsBothBoxes();
    void selectThenAddWithoutRetypingKeepsThePassword();
    void addedMyxAccountWritesSignatureAndUserAtOnceTheListOnlyOnSave();
    void zappPasswordWithBarsSurvivesSaveAndRestart();
    void signatureKeyNames_data();
    void signatureKeyNames();
    void phoneNumberNameKeepsItsSignature();
    void passwordTooLongToStoreIsRefusedOnAdd_data();
    void passwordTooLongToStoreIsRefusedOnAdd();
    void savingAShorterListLeavesNoOldEntries();
    void loadingReadsEveryStoredForm();
    void stepping_data();
    void stepping();
    void dragMovesTheEntryAndWhatIsBeingEdited();
    void escapeAndClose_data();
    void escapeAndClose();
    void schedulerShownReceivesOnlyTheName_data();
    void schedulerShownReceivesOnlyTheName();
    void findAccountTakesTheLastOfEqualNames();
    void importedSettingsLockTheMyxManagerOnly();
    void rememberCommands_data();
    void rememberCommands();
};

void AccountsTest::addNeedsBothBoxes() {
    CoreFixture fixture;
    AccountManager& myx = manager(fixture, Operator::MyX);
    // A fresh manager starts with Add disabled.
    QVERIFY(!myx.addEnabled());
    typeAndAdd(myx, QStringLiteral("ann"), QStringLiteral("pw"));
    myx.setUserNameBox(QStringLiteral("bob"));
    myx.setPasswordBox(QStringLiteral("x"));
    // Clearing the password after typing leaves the button enabled, so the empty-box case can
    // still reach Add.
    myx.setPasswordBox(QString());
    QVERIFY(myx.addEnabled()); // only "Add" turns it off again
    myx.Add();
    // Add itself checks both boxes: one message and nothing added, so "ann" stays the only entry.
    QCOMPARE(fixture.prompt.messages, QStringList{"Please fill both editboxes."});
    QCOMPARE(myx.names(), QStringList{"ann"});
}

void AccountsTest::selectThenAddWithoutRetypingKeepsThePassword() {
    CoreFixture fixture;
    AccountManager& myx = manager(fixture, Operator::MyX);
    const PasswordCodec& codec = fixture.core->codec;
    // The MyX manager encodes a password as soon as it is added, so the stored entry holds the
    // encoded text, not "s3cret".
    typeAndAdd(myx, QStringLiteral("ann"), QStringLiteral("s3cret"));
    const QString encoded = myx.entries().first().value;
    QVERIFY(codec.isEncodedShape(encoded));
    QCOMPARE(codec.Decode(encoded), QStringLiteral("s3cret"));

    myx.Select(0);
    // Selecting an entry puts the stored, already encoded value into the password box.
    QCOMPARE(myx.passwordBox(), encoded);
    myx.setSignatureBox(QStringLiteral("-- Ann"));
    // Add with the box untouched must recognise the encoded text and store it unchanged; encoding
    // it a second time would make it decode to the encoded string instead of "s3cret".
    myx.Add();
    QCOMPARE(myx.entries().first().value, encoded);
    // The current MyX password is kept in its encoded form too.
    QCOMPARE(codec.Decode(fixture.core->accounts.myxPassword()), QStringLiteral("s3cret"));

    // A retyped password is encoded afresh.
    myx.Select(0);
    myx.setPasswordBox(QStringLiteral("n3w"));
    myx.Add();
    // A newly typed value is not in the encoded shape, so it is encoded before it is stored.
    QCOMPARE(codec.Decode(myx.entries().first().value), QStringLiteral("n3w"));
    // Add on the selected entry updates it, so the list still holds one entry.
    QCOMPARE(myx.count(), 1);
}

void AccountsTest::addedMyxAccountWritesSignatureAndUserAtOnceTheListOnlyOnSave() {
    CoreFixture fixture;
    AccountManager& myx = manager(fixture, Operator::MyX);
    // The spy is attached before Close so that its single hide request is counted.
    QSignalSpy hidden(&myx, &AccountManager::hideRequested);
    typeAndAdd(myx, QStringLiteral("ann"), QStringLiteral("pw"));
    myx.Select(0);
    myx.setSignatureBox(QStringLiteral("Bye, Ann"));
    myx.Add(); // selects the entry again and remembers it as the current account
    // Add reselected the entry, so the box holds the stored encoded value again.
    QCOMPARE(myx.passwordBox(), myx.entries().first().value);
    myx.Close();
    QCOMPARE(hidden.count(), 1);

    // Nothing was saved, yet the file already holds the signature under [Myx], keyed by the user
    // name, and the current user and password under [User]; the list's count key "telefoane" is
    // absent because the list itself is written only by Save.
    const IniDocument written = settingsFile();
    QCOMPARE(written.readString(QStringLiteral("Myx"), QStringLiteral("ann")),
             QStringLiteral("Bye, Ann"));
    QCOMPARE(written.readString(QStringLiteral("User"), QStringLiteral("nameutil")),
             QStringLiteral("ann"));
    QCOMPARE(written.readString(QStringLiteral("User"), QStringLiteral("s31")),
             myx.entries().first().value);
    QVERIFY(!written.hasKey(QStringLiteral("Myx"), QStringLiteral("telefoane")));

    restart(fixture);
    // The list was never saved, so the restarted manager has no entries even though the signature
    // and the current user survived.
    QCOMPARE(manager(fixture, Operator::MyX).count(), 0);
    fixture.core->shell->FormPaint(); // the current signature is read at first paint
    QCOMPARE(fixture.core->accounts.signature(), QStringLiteral("Bye, Ann"));
}

void AccountsTest::zappPasswordWithBarsSurvivesSaveAndRestart() {
    CoreFixture fixture;
    AccountManager& zapp = manager(fixture, Operator::Zapp);
    // A password holding the " | " separator and a trailing bar, the characters that join name and
    // password in one Zapp value.
    const QString password = QStringLiteral("p | a|ss|");
    typeAndAdd(zapp, QStringLiteral("zed"), password);
    typeAndAdd(zapp, QStringLiteral("amy"), QStringLiteral("x"));
    // Zapp passwords are encoded here, on Save, not on Add.
    zapp.Save();

    // Key "1" holds the first entry, "zed".
    const QString stored = settingsFile().readString(QStringLiteral("Zapp"), QStringLiteral("1"));
    QVERIFY2(stored.startsWith(QStringLiteral("zed | ")), qPrintable(stored));
    // The six characters of "zed | " are skipped, so the rest must be the encoded password; once
    // encoded, its own bars cannot be confused with the separator.
    QVERIFY(fixture.core->codec.isEncodedShape(stored.mid(6)));

    restart(fixture);
    // Loaded Zapp entries hold the decoded plain password, unlike MyX entries, which keep the
    // encoded text.
    QCOMPARE(manager(fixture, Operator::Zapp).entries(),
             (QList<StoredList::Entry>{{"zed", password}, {"amy", "x"}}));
    manager(fixture, Operator::Zapp).Select(0);
    // Selecting a Zapp entry hands the plain password to the current account.
    QCOMPARE(fixture.core->accounts.zappPassword(), password);
}

// A MyX signature is written under its user name as a key in the [Myx] section, beside the list's
// "telefoane" count and its numbered entry keys. Names equal to one of those keys in either case,
// or reading as a number from 1 up with or without blanks around it, are refused. So are names
// with characters that break an INI line and names of blanks only. "0", "+1" and a number with a
// leading zero pass, because no entry key is written that way.
void AccountsTest::signatureKeyNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("plain") << "ann" << true;
    QTest::newRow("with blanks and bar") << "ann | b" << true;
    QTest::newRow("digits among letters") << "ann2" << true;
    QTest::newRow("the count key") << "telefoane" << false;
    QTest::newRow("the count key, other case") << "Telefoane" << false;
    QTest::newRow("an entry number") << "1" << false;
    QTest::newRow("a number the list may reach, erased by its Save") << "7" << false;
    QTest::newRow("an entry number among blanks") << " 12 " << false;
    QTest::newRow("a phone number: a leading zero no list key has") << "0722123456" << true;
    QTest::newRow("zero, below the first entry") << "0" << true;
    QTest::newRow("a signed number") << "+1" << true;
    QTest::newRow("equals sign") << "a=b" << false;
    QTest::newRow("section bracket") << "[x]" << false;
    QTest::newRow("comment sign") << ";x" << false;
    QTest::newRow("line break") << "two\nlines" << false;
    QTest::newRow("blanks only") << "  " << false;
}

void AccountsTest::signatureKeyNames() {
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    CoreFixture fixture;
    AccountManager& myx = manager(fixture, Operator::MyX);
    // One saved entry puts a list of size one in the file before the tested name is added.
    typeAndAdd(myx, QStringLiteral("first"), QStringLiteral("pw"));
    myx.Save();
    // The signature is typed before the second Add, so an accepted name writes "sig" under its own
    // key.
    myx.setSignatureBox(QStringLiteral("sig"));
    typeAndAdd(myx, name, QStringLiteral("pw"));

    // A refused name is not added at all, and exactly one message naming it explains why.
    QCOMPARE(myx.count(), accepted ? 2 : 1);
    QCOMPARE(fixture.prompt.messages.size(), accepted ? 0 : 1);
    if (!accepted) QVERIFY(fixture.prompt.messages.first().contains(name));
    const IniDocument written = settingsFile();
    // Add does not rewrite the stored list, so it still holds the single saved entry whatever the
    // name.
    QCOMPARE(StoredList::read(written, QStringLiteral("Myx")).size(), 1);
    // Only an accepted name gets a signature key; a refused one must not overwrite "telefoane" or
    // an entry key.
    QCOMPARE(written.readString(QStringLiteral("Myx"), name) == QLatin1String("sig"), accepted);

    // The Zapp list keeps no signature: any name goes.
    typeAndAdd(manager(fixture, Operator::Zapp), name, QStringLiteral("pw"));
    // Each row builds a new fixture, so the Zapp list holds just this entry.
    QCOMPARE(manager(fixture, Operator::Zapp).count(), 1);
}

// Users who log in with their phone number keep their signature through the list's Save
// and a restart, as any other name does.
void AccountsTest::phoneNumberNameKeepsItsSignature() {
    CoreFixture fixture;
    AccountManager& myx = manager(fixture, Operator::MyX);
    myx.setSignatureBox(QStringLiteral("Ion, 0722123456"));
    typeAndAdd(myx, QStringLiteral("0722123456"), QStringLiteral("pw"));
    typeAndAdd(myx, QStringLiteral("ann"), QStringLiteral("pw"));
    // Save writes the entry keys 1 and 2, which cannot collide with the key "0722123456" that
    // holds the signature.
    myx.Save();
    QVERIFY(fixture.prompt.messages.isEmpty());

    restart(fixture);
    AccountManager& loaded = manager(fixture, Operator::MyX);
    QCOMPARE(loaded.names(), (QStringList{"0722123456", "ann"}));
    loaded.Select(0);
    // Selecting the loaded entry reads its signature back from the key under its name and makes
    // it, and the user, current.
    QCOMPARE(loaded.signatureBox(), QStringLiteral("Ion, 0722123456"));
    QCOMPARE(fixture.core->accounts.signature(), QStringLiteral("Ion, 0722123456"));
    QCOMPARE(fixture.core->accounts.myxUser(), QStringLiteral("0722123456"));
}

void AccountsTest::passwordTooLongToStoreIsRefusedOnAdd_data() {
    QTest::addColumn<Operator>("account");
    QTest::newRow("MyX") << Operator::MyX;
    QTest::newRow("Zapp, whose passwords are encoded only on Save") << Operator::Zapp;
}

void AccountsTest::passwordTooLongToStoreIsRefusedOnAdd() {
    QFETCH(Operator, account);
    CoreFixture fixture;
    AccountManager& accounts = manager(fixture, account);
    // maxTextLength + 1 characters is refused at Add with one error and no entry, for Zapp as
    // well, even though its passwords are encoded only on Save.
    typeAndAdd(accounts, QStringLiteral("ann"), QString(PasswordCodec::maxTextLength + 1, u'x'));
    QCOMPARE(fixture.prompt.errors.size(), 1);
    QCOMPARE(accounts.count(), 0);
    // Exactly maxTextLength characters is accepted, and the error count stays at one.
    accounts.setPasswordBox(QString(PasswordCodec::maxTextLength, u'x'));
    accounts.Add();
    QCOMPARE(accounts.count(), 1);
    QCOMPARE(fixture.prompt.errors.size(), 1);
}

void AccountsTest::savingAShorterListLeavesNoOldEntries() {
    CoreFixture fixture;
    // The file says "telefoane=2" and holds three numbered entries plus a signature for "b";
    // "telefoane" is the number of entries less one, so 2 means three.
    writeSettingsFile("[Myx]\ntelefoane=2\n1=a | 11-3\n2=b | 22-3\n3=c | 33-3\nb=Bob's\n");
    fixture.core->readSettings();
    AccountManager& myx = manager(fixture, Operator::MyX);
    QCOMPARE(myx.names(), (QStringList{"a", "b", "c"}));
    // Removes from the last row down, so each index still names an entry: 2, then 1, then 0.
    for (int left = 2; left >= 0; --left) {
        myx.Select(left);
        myx.Remove();
    }
    myx.Save();
    const IniDocument written = settingsFile();
    // Save erased the numbered keys 1 to 3 but kept the signature key "b", which is not part of
    // the list.
    QCOMPARE(written.keys(QStringLiteral("Myx")), (QStringList{"telefoane", "b"}));
    // An empty list is stored as -1, one less than its zero entries.
    QCOMPARE(written.readInt(QStringLiteral("Myx"), QStringLiteral("telefoane"), 0), -1);

    restart(fixture);
    QCOMPARE(manager(fixture, Operator::MyX).count(), 0);
}

void AccountsTest::loadingReadsEveryStoredForm() {
    CoreFixture fixture;
    const PasswordCodec& codec = fixture.core->codec;
    // The older form: three digits and "_" per character, offset by the list offset.
    QString underscore;
    // A QByteArray built from a string literal holds its three characters without the terminating
    // zero, so exactly three groups are made. In each, the character plus the offset, taken mod
    // 256, is zero-padded to three digits and followed by "_"; a sum of 5, for example, gives
    // "005_".
    for (const char c : QByteArray("old"))
        underscore += QStringLiteral("%1_").arg((c + codec.keys().listUnderscoreOffset) % 256, 3,
                                                10, QChar(u'0'));
    const QString myxEncoded = *codec.Encode(QStringLiteral("mine"));
    const QString zappEncoded = *codec.Encode(QStringLiteral("yours"));
    // Each list holds one underscore-form entry and one current-form entry, and Zapp adds a third
    // password stored as plain text. The "telefoane" values 1 and 2 are again the entry counts
    // less one.
    writeSettingsFile(QStringLiteral("[Myx]\ntelefoane=1\n1=u | %1\n2=e | %2\n"
                                     "[Zapp]\ntelefoane=2\n1=u | %1\n2=e | %3\n3=p | plain\n")
                          .arg(underscore, myxEncoded, zappEncoded)
                          .toUtf8());
    fixture.core->readSettings();

    QStringList myxPasswords;
    // MyX entries keep the stored text, so each is decoded here; the underscore form decodes to
    // "old" just as the current form gives "mine".
    for (const StoredList::Entry& entry : manager(fixture, Operator::MyX).entries())
        myxPasswords << codec.Decode(entry.value);
    QCOMPARE(myxPasswords, (QStringList{"old", "mine"}));
    // Zapp entries are decoded on load, and "plain", which is in neither encoded form, is kept as
    // written.
    QCOMPARE(manager(fixture, Operator::Zapp).entries(),
             (QList<StoredList::Entry>{{"u", "old"}, {"e", "yours"}, {"p", "plain"}}));
}

void AccountsTest::stepping_data() {
    QTest::addColumn<Operator>("account");
    QTest::addColumn<int>("selected"); // before the step; -1: none
    QTest::addColumn<QString>("step"); // "up", "down" (UpDown1), "wheel up", "wheel down"
    QTest::addColumn<QString>("current");
    const Operator myx = Operator::MyX;
    const Operator zapp = Operator::Zapp;
    // For MyX the UpDown1 arrows move up to the previous entry and down to the next, stopping at
    // either end.
    QTest::newRow("MyX up: previous") << myx << 1 << "up"
                                      << "a";
    QTest::newRow("MyX down: next") << myx << 1 << "down"
                                    << "c";
    QTest::newRow("MyX down on the last stays") << myx << 2 << "down"
                                                << "c";
    QTest::newRow("MyX up on the first stays") << myx << 0 << "up"
                                               << "a";
    // With nothing selected, down lands on the second entry, "b".
    QTest::newRow("MyX down without selection: second") << myx << -1 << "down"
                                                        << "b";
    // The Zapp arrows run the other way: up goes to the next entry.
    QTest::newRow("Zapp up: next") << zapp << 1 << "up"
                                   << "c";
    QTest::newRow("Zapp down: previous") << zapp << 1 << "down"
                                         << "a";
    QTest::newRow("Zapp up on the last stays") << zapp << 2 << "up"
                                               << "c";
    // The wheel wraps around at both ends, in both lists.
    QTest::newRow("MyX wheel down on the last wraps") << myx << 2 << "wheel down"
                                                      << "a";
    QTest::newRow("MyX wheel up on the first wraps") << myx << 0 << "wheel up"
                                                     << "c";
    // For Zapp, wheel up means previous, unlike its up arrow.
    QTest::newRow("Zapp wheel up: previous") << zapp << 1 << "wheel up"
                                             << "a";
    QTest::newRow("Zapp wheel down on the last wraps") << zapp << 2 << "wheel down"
                                                       << "a";
}

void AccountsTest::stepping() {
    QFETCH(Operator, account);
    QFETCH(int, selected);
    QFETCH(QString, step);
    QFETCH(QString, current);
    CoreFixture fixture;
    addThree(fixture, account);
    AccountManager& accounts = manager(fixture, account);
    if (selected >= 0) accounts.Select(selected);
    // Makes the tested account the main window's choice, since UpDown1Click is given no account of
    // its own.
    fixture.core->shell->selectOperator(static_cast<int>(account));

    // MouseWheel is given the page of the account list: 1 for MyX, 2 for Zapp.
    const int accountsPage = account == Operator::MyX ? 1 : 2;
    if (step == QLatin1String("up"))
        contacts(fixture).UpDown1Click(Arrow::Up);
    else if (step == QLatin1String("down"))
        contacts(fixture).UpDown1Click(Arrow::Down);
    else
        contacts(fixture).MouseWheel(accountsPage, step.endsWith(QLatin1String("up"))
                                                       ? StepDirection::Previous
                                                       : StepDirection::Next);
    // The step changes both the main window's current user and the manager's selection.
    QCOMPARE(currentUser(fixture, account), current);
    QCOMPARE(accounts.names().at(accounts.selected()), current);
}

void AccountsTest::dragMovesTheEntryAndWhatIsBeingEdited() {
    CoreFixture fixture;
    addThree(fixture, Operator::MyX);
    AccountManager& myx = manager(fixture, Operator::MyX);
    myx.Select(0);
    // Moving "a" from 0 to the end gives b, c, a, and the selection follows it to index 2, so the
    // next Add edits "a".
    myx.moveEntry(0, 2);
    QCOMPARE(myx.names(), (QStringList{"b", "c", "a"}));
    QCOMPARE(myx.selected(), 2);
    myx.setPasswordBox(QStringLiteral("moved"));
    // Add updates the moved entry in place at index 2 without reordering.
    myx.Add();
    QCOMPARE(myx.names(), (QStringList{"b", "c", "a"}));
    QCOMPARE(fixture.core->codec.Decode(myx.entries().at(2).value), QStringLiteral("moved"));
}

void AccountsTest::escapeAndClose_data() {
    QTest::addColumn<Operator>("account");
    QTest::addColumn<bool>("escape"); // else the close box
    QTest::addColumn<bool>("listSaved");
    QTest::addColumn<bool>("userSaved");
    // For MyX, Escape and the close box act alike: the list is not saved, but the current user
    // goes to [User]. For Zapp only Escape saves the list, and neither writes [User].
    QTest::newRow("MyX Escape closes") << Operator::MyX << true << false << true;
    QTest::newRow("MyX close box") << Operator::MyX << false << false << true;
    QTest::newRow("Zapp Escape saves") << Operator::Zapp << true << true << false;
    QTest::newRow("Zapp close box") << Operator::Zapp << false << false << false;
}

void AccountsTest::escapeAndClose() {
    QFETCH(Operator, account);
    QFETCH(bool, escape);
    QFETCH(bool, listSaved);
    QFETCH(bool, userSaved);
    CoreFixture fixture;
    AccountManager& accounts = manager(fixture, account);
    // One new entry, so a saved list reads back with size one.
    accounts.AddNewEntry();
    QSignalSpy hidden(&accounts, &AccountManager::hideRequested);
    if (escape)
        accounts.escapePressed();
    else
        accounts.Close();
    QCOMPARE(hidden.count(), 1);
    const IniDocument written = settingsFile();
    // rules().section names each manager's INI section as Latin-1 text.
    QCOMPARE(StoredList::read(written, QString::fromLatin1(accounts.rules().section)).size(),
             listSaved ? 1 : 0);
    QCOMPARE(written.hasSection(QStringLiteral("User")), userSaved);
}

// With the scheduler shown, selecting an account only fills the scheduler's account box with its
// name. With it hidden, the box stays empty and the main window's account changes instead.
void AccountsTest::schedulerShownReceivesOnlyTheName_data() {
    QTest::addColumn<Operator>("account");
    QTest::addColumn<bool>("shown");
    QTest::newRow("MyX, scheduler shown") << Operator::MyX << true;
    QTest::newRow("MyX, scheduler hidden") << Operator::MyX << false;
    QTest::newRow("Zapp, scheduler shown") << Operator::Zapp << true;
    QTest::newRow("Zapp, scheduler hidden") << Operator::Zapp << false;
}

void AccountsTest::schedulerShownReceivesOnlyTheName() {
    QFETCH(Operator, account);
    QFETCH(bool, shown);
    CoreFixture fixture;
    StandInPickTarget scheduler;
    scheduler.shown = shown;
    contacts(fixture).setPickTarget(&scheduler);
    addThree(fixture, account);
    // Both current users are set to "main" first, so a user left unchanged can be told from one
    // set by Select.
    fixture.core->accounts.setMyX(QStringLiteral("main"), QString());
    fixture.core->accounts.setZapp(QStringLiteral("main"), QString());

    // Index 1 is "b".
    manager(fixture, account).Select(1);
    QCOMPARE(scheduler.accountBox, shown ? QStringLiteral("b") : QString());
    QCOMPARE(currentUser(fixture, account), shown ? QStringLiteral("main") : QStringLiteral("b"));
}

// Matching is case-sensitive, a failed look-up leaves the current account alone, and among equal
// names the last entry is used.
void AccountsTest::findAccountTakesTheLastOfEqualNames() {
    CoreFixture fixture;
    StandInPickTarget scheduler; // shown: the look-up still fills the main window's account
    contacts(fixture).setPickTarget(&scheduler);
    AccountManager& myx = manager(fixture, Operator::MyX);
    typeAndAdd(myx, QStringLiteral("ann"), QStringLiteral("first"));
    typeAndAdd(myx, QStringLiteral("bob"), QStringLiteral("other"));
    typeAndAdd(myx, QStringLiteral("ann"), QStringLiteral("last"));
    fixture.core->accounts.setMyX(QStringLiteral("zoe"), QStringLiteral("held"));

    // "Ann" differs in case, so there is no match and "zoe" stays current.
    QVERIFY(!contacts(fixture).findAccount(Operator::MyX, QStringLiteral("Ann")));
    QCOMPARE(fixture.core->accounts.myxUser(), QStringLiteral("zoe"));
    QVERIFY(contacts(fixture).findAccount(Operator::MyX, QStringLiteral("ann")));
    QCOMPARE(fixture.core->accounts.myxUser(), QStringLiteral("ann"));
    // The last "ann" gives its password, "last", not "first".
    QCOMPARE(fixture.core->codec.Decode(fixture.core->accounts.myxPassword()),
             QStringLiteral("last"));
    // The look-up leaves the scheduler's box empty even though the scheduler is shown.
    QVERIFY(scheduler.accountBox.isEmpty());
}

void AccountsTest::importedSettingsLockTheMyxManagerOnly() {
    CoreFixture fixture;
    addThree(fixture, Operator::MyX);
    // The file is removed so that any write by the locked manager would recreate it and fail the
    // final check.
    QFile::remove(SettingsStore::path());
    fixture.core->codec.setImportPassword(QStringLiteral("secret"));
    // Setting an import password and applying that state is what locks the MyX manager.
    contacts(fixture).applyImportedSettingsState();

    AccountManager& myx = manager(fixture, Operator::MyX);
    // Add New, Save, Remove and Add are all disabled for MyX, even with both boxes filled.
    QVERIFY(!myx.addNewEnabled() && !myx.saveEnabled());
    myx.Select(0);
    QVERIFY(!myx.removeEnabled());
    myx.setUserNameBox(QStringLiteral("new"));
    myx.setPasswordBox(QStringLiteral("pw"));
    QVERIFY(!myx.addEnabled());
    myx.Save();
    myx.Close(); // "Remember this User" writes nothing either
    QVERIFY(!QFile::exists(SettingsStore::path()));

    AccountManager& zapp = manager(fixture, Operator::Zapp);
    // The Zapp manager stays editable.
    QVERIFY(zapp.addNewEnabled() && zapp.saveEnabled());
    zapp.setUserNameBox(QStringLiteral("z"));
    zapp.setPasswordBox(QStringLiteral("pw"));
    QVERIFY(zapp.addEnabled());

    // The imported list replaces the MyX list; the Zapp list is not imported.
    const IniDocument imported =
        IniDocument::fromBytes("[Myx]\ntelefoane=0\n1=far | 1-1\n[Zapp]\ntelefoane=0\n1=x | y\n");
    // The MyX list is replaced by the single imported entry "far"; the Zapp list, still empty
    // here, takes nothing from the imported [Zapp] section.
    contacts(fixture).LoadAccounts(imported);
    QCOMPARE(myx.names(), QStringList{"far"});
    QCOMPARE(zapp.count(), 0);
}

// Each command sets the main window's operator: "Remember this User" sets MyX and "Remember User
// and Pass" sets Zapp. Both write the Zapp user "zed" under "nameutilz", but with imported
// settings only "Remember User and Pass" writes.
void AccountsTest::rememberCommands_data() {
    QTest::addColumn<bool>("withPassword"); // "Remember User and Pass", else "Remember this User"
    QTest::addColumn<bool>("imported");
    QTest::addColumn<Operator>("selected");
    QTest::addColumn<bool>("written");
    QTest::newRow("this user") << false << false << Operator::MyX << true;
    QTest::newRow("this user, imported") << false << true << Operator::MyX << false;
    QTest::newRow("user and pass") << true << false << Operator::Zapp << true;
    QTest::newRow("user and pass, imported") << true << true << Operator::Zapp << true;
}

void AccountsTest::rememberCommands() {
    QFETCH(bool, withPassword);
    QFETCH(bool, imported);
    QFETCH(Operator, selected);
    QFETCH(bool, written);
    CoreFixture fixture;
    // Starts on the other operator, so the check of the selected operator shows that the command
    // switched it.
    fixture.core->shell->selectOperator(
        static_cast<int>(selected == Operator::MyX ? Operator::Zapp : Operator::MyX));
    fixture.core->accounts.setZapp(QStringLiteral("zed"), QStringLiteral("pw"));
    if (imported) {
        fixture.core->codec.setImportPassword(QStringLiteral("x"));
        contacts(fixture).applyImportedSettingsState();
    }
    // Both commands report success even when imported settings stop the write.
    QVERIFY(withPassword ? contacts(fixture).RememberUserAndPass()
                         : contacts(fixture).RememberThisUser());
    QCOMPARE(fixture.form().selectedOperator(), selected);
    const IniDocument stored = settingsFile();
    QCOMPARE(stored.readString(QStringLiteral("User"), QStringLiteral("nameutilz")),
             written ? QStringLiteral("zed") : QString());
    // "radiobutton2" is true when Zapp ends up selected and false for MyX.
    if (written)
        QCOMPARE(stored.readBool(QStringLiteral("User"), QStringLiteral("radiobutton2"), false),
                 selected == Operator::Zapp);
}

QTEST_GUILESS_MAIN(AccountsTest)
#include "tst_accounts.moc"
