// The log viewer: the count of charged entries in the period, loading and clearing the log,
// the stored "since", and the dialog `TForm6` opened from the Messages tab. Dates are in the
// C locale's form (ctest runs the tests with LC_ALL=C.UTF-8).
#include "WindowFixture.h"
#include "app/widgets/MainWindow.h"
#include "delivery/DeliveryLog.h"
#include "delivery/DeliveryLogFeature.h"
#include "settings/IniDocument.h"
#include "settings/SettingsStore.h"

#include <QtTest>
#include <QtWidgets>

namespace {

// The lines of one entry as the log holds them.
QStringList entry(const QString& date, const QString& destination,
                  const QStringList& message = {QStringLiteral("Message: hi")}) {
    // An entry is a Date line, Network, Account Name, the Destination line (whose trailing "!"
    // marks a charged message), the message lines, then an empty line ending it.
    return QStringList{"Date: " + date, "Network: Zapp", "Account Name: ion",
                       "Destination: " + destination} +
           message + QStringList{QString()};
}

// All test times are in December 2026; e.g. at(16, 10) is 16 December 2026 10:00:00.
QDateTime at(int day, int hour, int minute = 0, int second = 0) {
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute, second));
}

void writeLog(const QStringList& lines) {
    QFile file(DeliveryLog::path());
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Lines are joined with CRLF and the last one is followed by CRLF as well, written where the
    // program reads its log.
    file.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
}

// Two charged entries and one that is not, all on 16 December.
const QStringList threeEntries = entry("16 Dec 2026 13:00:00", "0788111111!") +
                                 entry("16 Dec 2026 12:00:00", "0788222222") +
                                 entry("16 Dec 2026 11:00:00", "0788333333!");

} // namespace

class LogViewerTest : public QObject, public WindowFixture {
    Q_OBJECT

private Q_SLOTS:
    // Closes any window a test opened, so the next test starts from nothing.
    void cleanup();

    void count_data();
    void count();
    void showLoadsTheLogAndCounts_data();
    void showLoadsTheLogAndCounts();
    void missingLogKeepsWhatWasShown();
    void clearLog_data();
    void clearLog();
    void sinceIsStoredAtExitAndReadAtStart();

    void viewLogOpensTheViewer();
    void dialogTextsFollowTheLanguage_data();
    void dialogTextsFollowTheLanguage();
    void pickersCountAgain();
    void clearLogButtonKeepsTheOldSentence();
};

void LogViewerTest::cleanup() {
    closeWindow();
}

void LogViewerTest::count_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QDateTime>("since");
    QTest::addColumn<QDateTime>("until");
    QTest::addColumn<int>("charged");

    const QDateTime since = at(16, 10);
    const QDateTime until = at(16, 14);
    // Both ends of the period count: entries exactly at since or until are counted, one second
    // outside is not.
    QTest::newRow("entry at since")
        << entry("16 Dec 2026 10:00:00", "0788!") << since << until << 1;
    QTest::newRow("entry at until")
        << entry("16 Dec 2026 14:00:00", "0788!") << since << until << 1;
    QTest::newRow("entry before since")
        << entry("16 Dec 2026 09:59:59", "0788!") << since << until << 0;
    QTest::newRow("entry after until")
        << entry("16 Dec 2026 14:00:01", "0788!") << since << until << 0;
    QTest::newRow("all before since") << threeEntries << at(17, 0) << at(18, 0) << 0;
    // With since and until swapped, the period holds nothing, so no entry counts.
    QTest::newRow("until before since") << threeEntries << until << since << 0;
    QTest::newRow("charged and not") << threeEntries << since << until << 2;
    // A "!" at the end of a message line does not mark the entry; only the Destination line does.
    QTest::newRow("mark only on the fourth line")
        << entry("16 Dec 2026 12:00:00", "0788", {"Message: hi!"}) << since << until << 0;
    // A date without a time is read as midnight, so a period that starts and ends at midnight of
    // the 16th still holds it.
    QTest::newRow("date-only line is midnight")
        << entry("16 Dec 2026", "0788!") << at(16, 0) << at(16, 0) << 1;
    // The message line "Dinner at 8" starts with D but is not taken for a date, so the second
    // entry still counts and the total is 2.
    QTest::newRow("message line beginning with D")
        << entry("16 Dec 2026 13:00:00", "0788!", {"Message: see you", "Dinner at 8"}) +
               entry("16 Dec 2026 12:00:00", "0788!")
        << since << until << 2;
    // The entry with an unreadable date is passed over, and the one after it still counts, giving
    // 1.
    QTest::newRow("unreadable date passed over")
        << entry("yesterday", "0788!") + entry("16 Dec 2026 12:00:00", "0788!") << since << until
        << 1;
    // An entry that ends before its Destination line is not counted, even though its date is
    // inside the period.
    QTest::newRow("entry cut short")
        << QStringList{"Date: 16 Dec 2026 12:00:00", "Network: Zapp"} << since << until << 0;
}

void LogViewerTest::count() {
    QFETCH(QStringList, lines);
    QFETCH(QDateTime, since);
    QFETCH(QDateTime, until);
    QFETCH(int, charged);
    QCOMPARE(LogViewer::countCharged(lines, since, until), charged);
}

void LogViewerTest::showLoadsTheLogAndCounts_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("sentence");
    QTest::newRow("English") << 0 << "You were charged for 2 messages";
    QTest::newRow("Romanian") << 1 << "Ati fost taxat pentru 2 messaje";
}

void LogViewerTest::showLoadsTheLogAndCounts() {
    QFETCH(int, language);
    QFETCH(QString, sentence);
    // A fresh CoreFixture, whose clock starts at 12:00 on the 16th.
    fixture = std::make_unique<CoreFixture>();
    fixture->options().setValue("radiogroup1", language);
    // Entries written by the program itself after the viewer was made at start (12:00).
    DeliveryLogFeature& feature = *fixture->core->deliveryLog;
    // The clock is moved before each entry, so the log dates them 13:00, 14:00 and 15:00.
    const std::pair<int, const char*> sends[] = {
        {13, "0788333333!"}, {14, "0788222222"}, {15, "0788111111!"}};
    for (const auto& [hour, destination] : sends) {
        fixture->clock.advanceTo(at(16, hour));
        QVERIFY(feature.AddLogEntry("ion", destination, "hi"));
    }
    LogViewer& viewer = feature.viewer();
    QSignalSpy counted(&viewer, &LogViewer::countChanged);
    // Until is moved to the clock's 15:00, so all three entries fall inside the default since of
    // 2004.
    viewer.setUntil(fixture->clock.now());
    viewer.show();
    // The newest entry comes first, so the log holds entries in reverse order of writing.
    QCOMPARE(viewer.lines(), entry("16 Dec 2026 15:00:00", "0788111111!") +
                                 entry("16 Dec 2026 14:00:00", "0788222222") +
                                 entry("16 Dec 2026 13:00:00", "0788333333!"));
    // Two destinations end in "!": the 13:00 one and the 15:00 one.
    QCOMPARE(viewer.charged(), 2);
    QCOMPARE(counted.last().first().toString(), sentence);
}

void LogViewerTest::missingLogKeepsWhatWasShown() {
    fixture = std::make_unique<CoreFixture>();
    writeLog(threeEntries);
    LogViewer& viewer = fixture->core->deliveryLog->viewer();
    viewer.show();
    // The log is removed between two shows; the second show keeps the lines already shown and
    // raises no error.
    QVERIFY(QFile::remove(DeliveryLog::path()));
    viewer.show();
    QCOMPARE(viewer.lines(), threeEntries);
    QVERIFY(fixture->prompt.errors.isEmpty());
}

void LogViewerTest::clearLog_data() {
    QTest::addColumn<bool>("answer");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

void LogViewerTest::clearLog() {
    QFETCH(bool, answer);
    fixture = std::make_unique<CoreFixture>();
    writeLog(threeEntries);
    LogViewer& viewer = fixture->core->deliveryLog->viewer();
    viewer.setSince(at(16, 0));
    viewer.setUntil(at(17, 0));
    viewer.show();
    // The prompt gives back the queued answer to the question asked next.
    fixture->prompt.answers = {answer};
    viewer.clearLog();
    QCOMPARE(fixture->prompt.questions, QStringList{"Are you sure?"});
    QCOMPARE(QFile::exists(DeliveryLog::path()), !answer);
    QCOMPARE(viewer.lines().isEmpty(), answer);
    // The sentence still says 2 after the log is cleared, because clearing does not count again.
    QCOMPARE(viewer.countText(), QStringLiteral("You were charged for 2 messages"));
}

void LogViewerTest::sinceIsStoredAtExitAndReadAtStart() {
    fixture = std::make_unique<CoreFixture>();
    // With no stored value, since starts at 26 December 2004 00:52.
    QCOMPARE(fixture->core->deliveryLog->viewer().since(),
             QDateTime(QDate(2004, 12, 26), QTime(0, 52)));
    fixture->core->deliveryLog->viewer().setSince(at(1, 8, 30));
    // Saving writes since as datetimepicker1 in the Options section.
    QVERIFY(fixture->core->saveSettings());
    const IniDocument stored = IniDocument::load(SettingsStore::path());
    QCOMPARE(stored.readDateTime("Options", "datetimepicker1", {}), at(1, 8, 30));

    CoreFixture nextRun;
    // The stored file is changed between runs, so readSettings on the next run must read since
    // from it.
    IniDocument::update(SettingsStore::path(), [](IniDocument& settings) {
        settings.writeDateTime("Options", "datetimepicker1", at(2, 9, 15));
    });
    nextRun.core->readSettings();
    QCOMPARE(nextRun.core->deliveryLog->viewer().since(), at(2, 9, 15));
}

void LogViewerTest::viewLogOpensTheViewer() {
    QVERIFY(openWindow());
    writeLog(threeEntries);
    fixture->core->deliveryLog->viewer().setUntil(at(17, 0));
    auto* saveLog = window->findChild<QCheckBox*>(QStringLiteral("CheckBox1"));
    QVERIFY(saveLog);
    QCOMPARE(saveLog->text(), QStringLiteral("Save Log File"));
    QVERIFY(saveLog->isChecked());
    saveLog->click();
    QVERIFY(!fixture->options().flag("checkbox1"));

    // The dialog is made together with the window and stays hidden until View Log is pressed.
    auto* dialog = window->dialog(QStringLiteral("TForm6"));
    QVERIFY(dialog);
    QVERIFY(!dialog->isVisible());
    auto* viewLog = window->findChild<QPushButton*>(QStringLiteral("Button23"));
    QCOMPARE(viewLog->text(), QStringLiteral("&View Log"));
    viewLog->click();
    QVERIFY(dialog->isVisible());
    // The viewer is not modal and stays on top, so the main window can still be used while it is
    // open.
    QVERIFY(!dialog->isModal());
    QVERIFY(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
    // The memo shows the lines joined by newlines, not the CRLF the file holds.
    QCOMPARE(dialog->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->toPlainText(),
             threeEntries.join(u'\n'));
    QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("Edit1"))->text(),
             QStringLiteral("You were charged for 2 messages"));
    // Escape in the memo closes the dialog but leaves the main window open.
    QTest::keyClick(dialog->findChild<QPlainTextEdit*>(QStringLiteral("Memo1")), Qt::Key_Escape);
    QVERIFY(!dialog->isVisible());
    QVERIFY(window->isVisible());
}

void LogViewerTest::dialogTextsFollowTheLanguage_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("texts"); // caption, Label1, Label2, Button1, Button2
    QTest::newRow("English") << 0
                             << QStringList{"Corvex Log Viewer", "since", "until", "Close",
                                            "Clear Log"};
    QTest::newRow("Romanian") << 1
                              << QStringList{"Vizualizare jurnal Corvex", "de la", "pana la",
                                             "Inchide", "Sterge"};
}

void LogViewerTest::dialogTextsFollowTheLanguage() {
    QFETCH(int, language);
    QFETCH(QStringList, texts);
    QVERIFY(openWindow());
    auto* dialog = window->dialog(QStringLiteral("TForm6"));
    // The language is set before the click, so the dialog's texts are chosen when it opens.
    fixture->options().setValue("radiogroup1", language);
    window->findChild<QPushButton*>(QStringLiteral("Button23"))->click();
    QStringList shown{dialog->windowTitle()};
    for (const char* name : {"Label1", "Label2", "Button1", "Button2"})
        shown << dialog->findChild<QWidget*>(name)->property("text").toString();
    QCOMPARE(shown, texts);
    dialog->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    QVERIFY(!dialog->isVisible());
}

void LogViewerTest::pickersCountAgain() {
    QVERIFY(openWindow());
    writeLog(threeEntries);
    auto* dialog = window->dialog(QStringLiteral("TForm6"));
    auto* since = dialog->findChild<QDateTimeEdit*>(QStringLiteral("DateTimePicker1"));
    auto* until = dialog->findChild<QDateTimeEdit*>(QStringLiteral("DateTimePicker2"));
    auto* sentence = dialog->findChild<QLineEdit*>(QStringLiteral("Edit1"));
    QCOMPARE(since->dateTime(), QDateTime(QDate(2004, 12, 26), QTime(0, 52)));
    // Until starts at the clock's time when the fixture was made.
    QCOMPARE(until->dateTime(), fixture->clock.now());
    window->findChild<QPushButton*>(QStringLiteral("Button23"))->click();
    // Made at start, "until" stands at 12:00 of the 16th: only the 11:00 entry is inside.
    QCOMPARE(sentence->text(), QStringLiteral("You were charged for 1 messages"));
    until->setDateTime(at(17, 0));
    // Changing until counts again at once: the 13:00 and 11:00 entries are both charged, giving 2.
    QCOMPARE(sentence->text(), QStringLiteral("You were charged for 2 messages"));
    since->setDateTime(at(16, 12));
    // From 12:00 on, only the 13:00 entry is charged, giving 1.
    QCOMPARE(sentence->text(), QStringLiteral("You were charged for 1 messages"));
    // The new since goes into the options as soon as it is picked, not only at exit.
    QCOMPARE(fixture->options().value("datetimepicker1").toDateTime(), at(16, 12));
}

void LogViewerTest::clearLogButtonKeepsTheOldSentence() {
    QVERIFY(openWindow());
    writeLog(threeEntries);
    fixture->core->deliveryLog->viewer().setUntil(at(17, 0));
    window->findChild<QPushButton*>(QStringLiteral("Button23"))->click();
    auto* dialog = window->dialog(QStringLiteral("TForm6"));
    fixture->prompt.answers = {true};
    dialog->findChild<QPushButton*>(QStringLiteral("Button2"))->click();
    QVERIFY(!QFile::exists(DeliveryLog::path()));
    QVERIFY(dialog->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->toPlainText().isEmpty());
    // The Clear Log button deletes the file and empties the memo, but the sentence keeps the count
    // from before.
    QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("Edit1"))->text(),
             QStringLiteral("You were charged for 2 messages"));
}

QTEST_MAIN(LogViewerTest)
#include "tst_logviewer.moc"
