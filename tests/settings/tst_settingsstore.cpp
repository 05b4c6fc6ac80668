// The general settings between corvex.ini and the program: the start-up read, the exit's
// writes, and a refused write.
#include "CoreFixture.h"
#include "FakeShellWindow.h"
#include "settings/IniDocument.h"
#include "settings/OptionKey.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsTable.h"

#include <QtTest>

namespace {

IniDocument storedSettings() {
    return IniDocument::load(SettingsStore::path());
}

// Truncates the file and writes the bytes as given, so a test sets the exact text the start-up
// read meets, quotes and spaces included.
void writeRaw(const QByteArray& content) {
    QFile file(SettingsStore::path());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// The Exit command, with a window that lets the program close.
void exitProgram(CoreFixture& fixture) {
    // The window must exist before Button2Click; its closed flag is the sign that the exit got
    // past writing the settings.
    FakeShellWindow window(*fixture.core->shell);
    fixture.core->shell->Button2Click();
    QVERIFY(window.closed);
}

} // namespace

class SettingsStoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keysAreFoundAtRunTime();
    void firstStartWritesACompleteFile();
    void storedValuesAreRead_data();
    void storedValuesAreRead();
    void choicesComeBackWithinTheirLists_data();
    void choicesComeBackWithinTheirLists();
    void engineSwitchesAreNotReadAtStart();
    void lastRecipientOnlyWhenAsked_data();
    void lastRecipientOnlyWhenAsked();
    void proxyPasswordIsStoredEncoded();
    void currentAccountsSurviveARestart();
    void storedPasswordsKeepRunAfterRun_data();
    void storedPasswordsKeepRunAfterRun();
    void exemptRecipientsAreReadAtSend();
    void refusedWriteStopsTheExit();
};

// A name read at run time (from a file, a test's table) finds its key as the settings file
// matches keys, in any letter case; a name that is no setting finds nothing.
void SettingsStoreTest::keysAreFoundAtRunTime() {
    // A different letter case finds the same key.
    QVERIFY(OptionKey::find(u"RadioGroup1") == OptionKey("radiogroup1"));
    QVERIFY(OptionKey::find(u"onuactive") == OptionKey("onuactive"));
    // A prefix of a key finds nothing; only a whole name matches.
    QVERIFY(!OptionKey::find(u"radiogroup"));
    QVERIFY(!OptionKey::find(u""));
    // Each table entry round-trips: its key leads back to that very entry, compared by address,
    // and finding its key by name gives the same key.
    for (const SettingDef& setting : settingsTable()) {
        QCOMPARE(&OptionKey::of(setting).setting(), &setting);
        QVERIFY(OptionKey::find(QString::fromLatin1(setting.key)) == OptionKey::of(setting));
    }
}

void SettingsStoreTest::firstStartWritesACompleteFile() {
    CoreFixture fixture;
    // Removed after the fixture is made, so FormCreate meets no file and the exit must write every
    // value itself.
    QFile::remove(SettingsStore::path());
    fixture.core->shell->FormCreate();
    exitProgram(fixture);
    const IniDocument settings = storedSettings();
    for (const SettingDef& setting : settingsTable()) {
        // Settings of section ONU are the only ones left out of the written file.
        const bool written = QLatin1String(setting.section) != QLatin1String("ONU");
        QCOMPARE(
            settings.hasKey(QString::fromLatin1(setting.section), QString::fromLatin1(setting.key)),
            written);
    }
    // Values the exit writes when nothing was read: checkbox12 as 1, radiogroup1 as 0 and
    // myzorzapp as 1.
    QCOMPARE(settings.readString("Options", "checkbox12"), QStringLiteral("1"));
    QCOMPARE(settings.readString("Options", "radiogroup1"), QStringLiteral("0"));
    QCOMPARE(settings.readString("Options", "myzorzapp"), QStringLiteral("1"));
    for (const char* key : {"nameutil", "s31", "nameutilz", "s32", "radiobutton1"})
        QVERIFY2(settings.hasKey("User", QString::fromLatin1(key)), key);
}

void SettingsStoreTest::storedValuesAreRead_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QVariant>("value");
    // A hexadecimal number is read as its value, so "0x1" gives 1.
    QTest::newRow("hexadecimal language") << "radiogroup1"
                                          << "0x1" << QVariant(1);
    QTest::newRow("bool as any non-zero") << "checkbox17"
                                          << "7" << QVariant(true);
    // Surrounding quotes are dropped before the number is read.
    QTest::newRow("quoted false") << "checkbox12"
                                  << "\"0\"" << QVariant(false);
    QTest::newRow("not a number gives the default") << "shownews"
                                                    << "yes" << QVariant(true);
    // Surrounding spaces are trimmed from text.
    QTest::newRow("text") << "activesyncloc"
                          << "  COM9  " << QVariant("COM9");
    // The expected time is 0:52, not midnight, so the whole value is the default: the date part of
    // an unreadable text is not kept.
    QTest::newRow("date in another form gives the default")
        << "datetimepicker1"
        << "2004.12.26 x" << QVariant(QDateTime(QDate(2004, 12, 26), QTime(0, 52)));
}

void SettingsStoreTest::storedValuesAreRead() {
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(QVariant, value);
    const std::optional<OptionKey> option = OptionKey::find(key);
    QVERIFY(option);
    CoreFixture fixture;
    // The key goes in the section the table gives for it, and is the file's only entry.
    writeRaw("[" + QByteArray(option->setting().section) + "]\n" + key.toUtf8() + "=" +
             stored.toUtf8() + "\n");
    fixture.core->shell->FormCreate();
    QCOMPARE(fixture.options().value(*option), value);
}

void SettingsStoreTest::choicesComeBackWithinTheirLists_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("value"); // as shown, read and written back
    // The language index is held within -1 to 1: 7 gives 1 and -3 gives -1, while town and daysw
    // fall back to 0 when out of range rather than to their ends.
    QTest::newRow("language above Romanian") << "radiogroup1"
                                             << "7" << 1;
    QTest::newRow("language below English") << "radiogroup1"
                                            << "-3" << -1;
    QTest::newRow("Romanian stays") << "radiogroup1"
                                    << "1" << 1;
    QTest::newRow("English stays") << "radiogroup1"
                                   << "0" << 0;
    QTest::newRow("no language stays") << "radiogroup1"
                                       << "-1" << -1;
    QTest::newRow("town past the list") << "town"
                                        << "100000" << 0;
    QTest::newRow("negative town") << "town"
                                   << "-1" << 0;
    QTest::newRow("a town of the list stays") << "town"
                                              << "3" << 3;
    QTest::newRow("day past the forecast") << "daysw"
                                           << "6" << 0;
    QTest::newRow("last day stays") << "daysw"
                                    << "5" << 5;
    QTest::newRow("first day stays") << "daysw"
                                     << "0" << 0;
    QTest::newRow("negative day") << "daysw"
                                  << "-2" << 0;
    // A number that is no choice is kept as it is.
    QTest::newRow("large number kept") << "failedsendclose"
                                       << "100000" << 100000;
    QTest::newRow("negative number kept") << "failedsendclose"
                                          << "-5" << -5;
}

// A hand-edited or imported index outside its list is read, and written back at exit, as
// the choice the program shows for it.
void SettingsStoreTest::choicesComeBackWithinTheirLists() {
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(int, value);
    const std::optional<OptionKey> option = OptionKey::find(key);
    QVERIFY(option);
    CoreFixture fixture;
    writeRaw("[Options]\ncheckbox12=0\n" + key.toUtf8() + "=" + stored.toUtf8() + "\n");
    fixture.core->shell->FormCreate();
    QCOMPARE(fixture.options().number(*option), value);
    exitProgram(fixture);
    // The fallback -100 matches no expected value, so a key missing after the exit fails the
    // comparison.
    QCOMPARE(storedSettings().readInt("Options", key, -100), value);
}

void SettingsStoreTest::engineSwitchesAreNotReadAtStart() {
    CoreFixture fixture;
    fixture.presetOptions({{"swiftlane", false}, {"standardmode", true}});
    fixture.core->shell->FormCreate();
    // Both flags come out opposite to what was stored, which shows FormCreate leaves them at
    // values not taken from the file.
    QVERIFY(fixture.options().flag("swiftlane"));
    QVERIFY(!fixture.options().flag("standardmode"));
}

void SettingsStoreTest::lastRecipientOnlyWhenAsked_data() {
    QTest::addColumn<bool>("insertLast");
    QTest::addColumn<QString>("recipient");
    // The number in edit3 reaches the form only while checkbox2 is on.
    QTest::newRow("auto insert on") << true << "0722123456";
    QTest::newRow("auto insert off") << false << "";
}

void SettingsStoreTest::lastRecipientOnlyWhenAsked() {
    QFETCH(bool, insertLast);
    QFETCH(QString, recipient);
    CoreFixture fixture;
    fixture.presetOptions({{"checkbox2", insertLast}, {"edit3", "0722123456"}});
    fixture.core->shell->FormCreate();
    QCOMPARE(fixture.form().recipient(), recipient);
}

void SettingsStoreTest::proxyPasswordIsStoredEncoded() {
    CoreFixture fixture;
    fixture.presetOptions({{"checkbox12", false}});
    fixture.core->shell->FormCreate();
    // The "|" in the password has to survive the encoding unchanged.
    fixture.options().setValue("proxypassword", "s3cret|pw");
    exitProgram(fixture);
    const QString stored = storedSettings().readString("Network", "proxypassword");
    QVERIFY(!stored.contains("s3cret"));
    QVERIFY(PasswordCodec().isEncodedShape(stored));
    // Once the second fixture exists, SettingsStore::path() names its file, so the first run's
    // file is copied there from the first fixture's home; the removal comes first because
    // QFile::copy does not overwrite.
    CoreFixture restarted;
    QFile::remove(SettingsStore::path());
    QFile::copy(fixture.home.filePath("corvex.ini"), SettingsStore::path());
    restarted.core->shell->FormCreate();
    QCOMPARE(restarted.options().text("proxypassword"), QStringLiteral("s3cret|pw"));
}

void SettingsStoreTest::currentAccountsSurviveARestart() {
    CoreFixture fixture;
    fixture.presetOptions({{"checkbox12", false}});
    fixture.core->shell->FormCreate();
    // The MyX password is handed to the accounts already encoded and the Zapp one as plain text;
    // the checks below expect s31 to be stored exactly as given and s32 without the plain text.
    const QString myxEncoded = *fixture.core->codec.Encode("myx pw");
    fixture.core->accounts.setMyX("ion", myxEncoded);
    fixture.core->accounts.setZapp("ana", "zapp pw");
    exitProgram(fixture);
    const IniDocument settings = storedSettings();
    QCOMPARE(settings.readString("User", "s31"), myxEncoded);
    QVERIFY(!settings.readString("User", "s32").contains("zapp"));

    // The accounts are cleared on the same core, so the values after the second FormCreate can
    // only have come from the file.
    fixture.core->accounts.setMyX({}, {});
    fixture.core->accounts.setZapp({}, {});
    fixture.core->shell->FormCreate();
    QCOMPARE(fixture.core->accounts.myxUser(), QStringLiteral("ion"));
    QCOMPARE(fixture.core->accounts.myxPassword(), myxEncoded);
    QCOMPARE(fixture.core->accounts.zappPassword(), QStringLiteral("zapp pw"));
}

void SettingsStoreTest::storedPasswordsKeepRunAfterRun_data() {
    QTest::addColumn<bool>("enhanced");
    QTest::newRow("enhanced security off") << false;
    QTest::newRow("enhanced security on") << true;
}

// The current passwords are read under the key "enhsec" chooses, so every exit stores what
// the start read: run after run they stay the same, and the program keeps closing.
void SettingsStoreTest::storedPasswordsKeepRunAfterRun() {
    QFETCH(bool, enhanced);
    CoreFixture fixture;
    PasswordCodecKeys keys;
    keys.fixedAddend = int(PasswordCodec().driveKey() + 1); // no stand-in for the drive key
    PasswordCodec codec(keys);
    codec.setEnhancedSecurity(enhanced);
    QString underscoreForm; // "myx pw" as an earlier version stored "s31"
    // Each character becomes its code plus userUnderscoreOffset, modulo 256, as three zero-padded
    // decimal digits and "_": with an offset of 10, "m" (109) gives "119_", and the six characters
    // give 24.
    for (const QChar c : QStringLiteral("myx pw"))
        underscoreForm += QStringLiteral("%1_").arg((c.unicode() + keys.userUnderscoreOffset) % 256,
                                                    3, 10, QChar(u'0'));
    const QString zappStored = *codec.Encode("zapp pw");
    QVERIFY(IniDocument::update(SettingsStore::path(), [&](IniDocument& settings) {
        // Storing the codec's keys makes the program encode and decode with the same keys as the
        // test's codec.
        keys.writeTo(settings);
        settings.writeBool("Options", "enhsec", enhanced);
        settings.writeBool("Options", "checkbox12", false);
        settings.writeString("User", "nameutil", "ion");
        settings.writeString("User", "s31", underscoreForm);
        settings.writeString("User", "nameutilz", "ana");
        settings.writeString("User", "s32", zappStored);
    }));

    // Each run builds a new core on the same file, so each start reads what the previous exit
    // wrote; the first start reads s31 in its underscore form, later ones whatever the exits
    // stored, so s31 is checked by decoding, not by its text.
    for (int run = 1; run <= 6; ++run) {
        fixture.core = std::make_unique<CorvexCore>(fixture.prompt, fixture.clock, QStringList());
        fixture.core->shell->FormCreate();
        QCOMPARE(fixture.core->accounts.zappPassword(), QStringLiteral("zapp pw"));
        QCOMPARE(codec.Decode(fixture.core->accounts.myxPassword()), QStringLiteral("myx pw"));
        exitProgram(fixture);
        QVERIFY2(fixture.prompt.errors.isEmpty(), qPrintable(fixture.prompt.errors.join(u'\n')));
        const IniDocument settings = storedSettings();
        // s32 must come back identical every run.
        QCOMPARE(settings.readString("User", "s32"), zappStored);
        QCOMPARE(codec.Decode(settings.readString("User", "s31")), QStringLiteral("myx pw"));
    }
}

void SettingsStoreTest::exemptRecipientsAreReadAtSend() {
    CoreFixture fixture;
    IniDocument::update(SettingsStore::path(), [](IniDocument& settings) {
        settings.writeInt("ONU", "nr", 2);
        settings.writeString("ONU", "1", "722000001");
        settings.writeString("ONU", "2", "722000002");
        settings.writeString("ONU", "3", "722000003"); // beyond "nr"
    });
    // No FormCreate is called: the ONU entries are read from the file when a recipient is checked.
    QVERIFY(fixture.core->isExemptRecipient("722000002"));
    QVERIFY(!fixture.core->isExemptRecipient("722000003"));
    // The number is compared as written, so a leading 0 does not match "722000001".
    QVERIFY(!fixture.core->isExemptRecipient("0722000001"));
}

void SettingsStoreTest::refusedWriteStopsTheExit() {
    CoreFixture fixture;
    FakeShellWindow window(*fixture.core->shell);
    fixture.core->shell->FormCreate();
    fixture.options().setValue("checkbox12", false);
    QFile::remove(SettingsStore::path());
    // With a folder at the file's path the exit cannot write the settings.
    QDir().mkpath(SettingsStore::path()); // a folder where the file should be
    fixture.core->shell->Button2Click();
    // The failed write keeps the program open and reports one error naming the path.
    QVERIFY(!window.closed);
    QCOMPARE(fixture.prompt.errors.size(), 1);
    QVERIFY(fixture.prompt.errors.first().startsWith("Unable to"));
    QVERIFY(fixture.prompt.errors.first().contains(SettingsStore::path()));
}

QTEST_GUILESS_MAIN(SettingsStoreTest)
#include "tst_settingsstore.moc"
