// AutoText on real settings files: the samples, saving and loading, pasting into the message
// and the recipient box, the scheduler's "Paste to Sch", and the two menu entry points.
#include "CoreFixture.h"
#include "StandInPickTarget.h"
#include "contacts/AutoText.h"
#include "contacts/ContactsFeature.h"
#include "contacts/StoredList.h"
#include "settings/IniDocument.h"
#include "settings/SettingsStore.h"

#include <QtTest>

namespace {

// Reads the file freshly on each call, so checks see what was written to disk.
IniDocument settingsFile() {
    return IniDocument::load(SettingsStore::path());
}

// A new core on the same folder that reads only what is on disk, while the prompt and clock carry
// over.
void restart(CoreFixture& fixture) {
    fixture.core.reset();
    fixture.core = std::make_unique<CorvexCore>(fixture.prompt, fixture.clock, QStringList());
    fixture.core->readSettings();
}

AutoText& snippets(CoreFixture& fixture) {
    return fixture.core->contacts->autoText();
}

} // namespace

class AutoTextTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void samplesOnAFirstStartAndAfterAllWereRemoved();
    void aStoredListReplacesTheSamples();
    void paste_data();
    void paste();
    void doubleClickAppendsTheSnippetSplitAtTheLastBar();
    void pasteToSchedulerOnceTheSchedulerOpenedIt();
    void addFromMessageThenNameIt();
    void closeBoxDoesNotSave();
    void multiLineSnippetSurvivesARestart();
};

void AutoTextTest::samplesOnAFirstStartAndAfterAllWereRemoved() {
    CoreFixture fixture;
    // With no settings file, the two samples are loaded.
    fixture.core->readSettings();
    QCOMPARE(snippets(fixture).entries(), (QStringList{"Hello | _o/", "Geek | (O-O)"}));
    snippets(fixture).Save();
    IniDocument written = settingsFile();
    // "telefoane" holds the entry count less one: two samples give 1.
    QCOMPARE(written.readInt(AutoText::section, QStringLiteral("telefoane"), 0), 1);
    QCOMPARE(StoredList::read(written, AutoText::section), AutoText::samples);

    // Removes from the last row down, so each index is still valid.
    for (int row = 1; row >= 0; --row) {
        snippets(fixture).Select(row);
        snippets(fixture).Remove();
    }
    QCOMPARE(snippets(fixture).count(), 0);
    snippets(fixture).Save();
    written = settingsFile();
    // An empty list is saved as -1, with no entry keys left.
    QCOMPARE(written.readInt(AutoText::section, QStringLiteral("telefoane"), 0), -1);
    QCOMPARE(written.keys(AutoText::section), QStringList{"telefoane"});

    restart(fixture);
    // On restart a stored empty list gives the samples again.
    QCOMPARE(snippets(fixture).entries(), AutoText::samples);
}

void AutoTextTest::aStoredListReplacesTheSamples() {
    CoreFixture fixture;
    // Writes one entry through StoredList before the core reads the file.
    IniDocument::update(SettingsStore::path(), [](IniDocument& settings) {
        StoredList::write(settings, AutoText::section, {QStringLiteral("Late | Running late")});
    });
    fixture.core->readSettings();
    // Stored entries replace the samples instead of adding to them.
    QCOMPARE(snippets(fixture).entries(), QStringList{"Late | Running late"});
}

void AutoTextTest::paste_data() {
    QTest::addColumn<bool>("nameAsPhone"); // "autotextphone"
    QTest::addColumn<QString>("recipient");
    // With the option on, pasting also puts the snippet's name into the recipient box; with it
    // off, "0722123456" stays.
    QTest::newRow("name into the recipient box") << true << "Geek";
    QTest::newRow("recipient kept") << false << "0722123456";
}

void AutoTextTest::paste() {
    QFETCH(bool, nameAsPhone);
    QFETCH(QString, recipient);
    CoreFixture fixture;
    fixture.options().setValue("autotextphone", nameAsPhone);
    fixture.form().setRecipient(QStringLiteral("0722123456"));
    fixture.form().setMessage(QStringLiteral("Look: "));
    QSignalSpy closed(&snippets(fixture), &AutoText::hideRequested);
    // Row 1 is the sample "Geek | (O-O)"; only its text after the bar is appended to "Look: ".
    snippets(fixture).Select(1);
    snippets(fixture).Paste();
    QCOMPARE(fixture.form().message(), QStringLiteral("Look: (O-O)"));
    QCOMPARE(fixture.form().recipient(), recipient);
    // Paste also closes AutoText, once.
    QCOMPARE(closed.count(), 1);
}

void AutoTextTest::doubleClickAppendsTheSnippetSplitAtTheLastBar() {
    CoreFixture fixture;
    snippets(fixture).setNameBox(QStringLiteral("Pipe"));
    snippets(fixture).setValueBox(QStringLiteral("a | b"));
    // Name "Pipe" and value "a | b" make the entry "Pipe | a | b" at row 2.
    snippets(fixture).Add();
    fixture.form().setMessage(QStringLiteral("x"));
    // The entry is split at its last " | ": the name box gets "Pipe | a", only "b" is appended to
    // "x" to give "xb", and the entry stays in edit mode.
    snippets(fixture).DoubleClick(2);
    QCOMPARE(snippets(fixture).nameBox(), QStringLiteral("Pipe | a"));
    QCOMPARE(fixture.form().message(), QStringLiteral("xb"));
    QVERIFY(snippets(fixture).isEditing());
}

void AutoTextTest::pasteToSchedulerOnceTheSchedulerOpenedIt() {
    CoreFixture fixture;
    StandInPickTarget scheduler;
    fixture.core->contacts->setPickTarget(&scheduler);
    // Until the scheduler opens AutoText, Paste to Sch is disabled and writes nothing.
    QVERIFY(!snippets(fixture).pasteToSchedulerEnabled());
    snippets(fixture).Select(0);
    snippets(fixture).PasteToSch();
    QVERIFY(scheduler.messageBox.isEmpty());

    QSignalSpy shown(&snippets(fixture), &AutoText::showRequested);
    // Opening for the scheduler shows AutoText and enables Paste to Sch.
    fixture.core->contacts->openAutoTextForScheduler();
    QCOMPARE(shown.count(), 1);
    QVERIFY(snippets(fixture).pasteToSchedulerEnabled());
    scheduler.shown = false; // the message box is the scheduler's even while it is hidden
    snippets(fixture).PasteToSch();
    // Row 0's text "_o/" goes to the scheduler's box, not to the main message.
    QCOMPARE(scheduler.messageBox, QStringLiteral("_o/"));
    QVERIFY(fixture.form().message().isEmpty());
    // Opening again from the main menu leaves Paste to Sch enabled.
    snippets(fixture).open();
    QVERIFY(snippets(fixture).pasteToSchedulerEnabled());
}

void AutoTextTest::addFromMessageThenNameIt() {
    CoreFixture fixture;
    fixture.form().setMessage(QStringLiteral("See you at eight"));
    QSignalSpy shown(&snippets(fixture), &AutoText::showRequested);
    // Appends the placeholder at row 2 and selects it, with "Name" in the name box and the message
    // as its text.
    snippets(fixture).addFromMessage();
    QCOMPARE(shown.count(), 1);
    QCOMPARE(snippets(fixture).entries().last(), AutoText::placeholder);
    QCOMPARE(snippets(fixture).selected(), 2);
    QCOMPARE(snippets(fixture).nameBox(), QStringLiteral("Name"));
    QCOMPARE(snippets(fixture).valueBox(), QStringLiteral("See you at eight"));
    snippets(fixture).setNameBox(QStringLiteral("Eight"));
    QVERIFY(snippets(fixture).addEnabled());
    // Add replaces the placeholder with the named entry.
    snippets(fixture).Add();
    QCOMPARE(snippets(fixture).entries(),
             (QStringList{"Hello | _o/", "Geek | (O-O)", "Eight | See you at eight"}));
}

void AutoTextTest::closeBoxDoesNotSave() {
    CoreFixture fixture;
    // New puts in a placeholder entry; Close then hides AutoText without writing its section.
    snippets(fixture).New();
    QSignalSpy closed(&snippets(fixture), &AutoText::hideRequested);
    snippets(fixture).Close();
    QCOMPARE(closed.count(), 1);
    QVERIFY(!settingsFile().hasSection(AutoText::section));
}

void AutoTextTest::multiLineSnippetSurvivesARestart() {
    CoreFixture fixture;
    snippets(fixture).New();
    // New names the entry "Name", and a value with a line break is saved.
    snippets(fixture).setValueBox(QStringLiteral("Dear all,\nsee you."));
    snippets(fixture).Add();
    snippets(fixture).Save();
    restart(fixture);
    // The line break is still there after the restart.
    QCOMPARE(snippets(fixture).entries().last(), QStringLiteral("Name | Dear all,\nsee you."));
}

QTEST_GUILESS_MAIN(AutoTextTest)
#include "tst_autotext.moc"
