// The scheduler dialog: its logic (steps, modes, storing and its checks, the TV reminder
// entry point) and its widgets in the main window under the offscreen platform.
#include "WindowFixture.h"
#include "delivery/widgets/MessagesPage.h"
#include "scheduler/ScheduledTask.h"
#include "scheduler/Scheduler.h"
#include "scheduler/SchedulerFeature.h"
#include "scheduler/TaskEditor.h"
#include "settings/IniDocument.h"
#include "settings/SettingsStore.h"

#include <QtTest>
#include <QtWidgets>

namespace {

using Step = TaskEditor::Step;
// The moment the tests treat as now: openAdd is expected to start the editor at exactly this time,
// and entry() stamps every task it builds one day later, on 17 Dec 2026.
const QDateTime present(QDate(2026, 12, 16), QTime(12, 0));

// Builds the stored text line of a task due one day after present through ScheduledTask::entry, so
// expected schedule contents are formatted the same way the schedule formats them.
QString entry(const QString& phone, Operator account, const QString& accountName,
              const QString& message) {
    return ScheduledTask{present.addDays(1), phone, account, accountName, message}.entry();
}

// Asks the editor about the four steps in a fixed order and keeps those it offers, so results can
// be compared with ordered lists such as {Phone, Account, Message}.
QList<Step> availableSteps(const TaskEditor& editor) {
    QList<Step> steps;
    for (Step step : {Step::Phone, Step::Account, Step::Message, Step::Store})
        if (editor.isAvailable(step)) steps << step;
    return steps;
}

} // namespace

// Each test reaches the scheduler feature, its editor and its schedule through a CoreFixture that
// init creates anew and cleanup destroys, so no tasks or options carry over from one test function
// to the next.
class SchedulerDialogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls init before and cleanup after every test function, including once per data row;
    // the helpers below dereference fixture and are valid only between the two.
    void init() { fixture = std::make_unique<CoreFixture>(); }
    void cleanup() { fixture.reset(); }

    void stepsOpenOneAfterAnother();
    void storeChecksInOrder_data();
    void storeChecksInOrder();
    void addAppendsAndCloses();
    void modifyKeepsPlaceAndOperator();
    void modifiedTaskThatFiredMeanwhileIsAddedAgain();
    void sendPressWithShiftFillsFromTheMessagesTab();
    void tvReminderWritesItsMessageFile();
    void tvRemindersOfOneMinuteKeepTheirOwnFiles();
    void contactsPicksFillTheDialogWhileShown();
    void scheduleGroupAndDialogInTheWindow();
    void scheduleListIsFilledOnceWhenTheScheduleIsRead();

private:
    SchedulerFeature& feature() { return *fixture->core->scheduler; }
    TaskEditor& editor() { return feature().editor(); }
    Scheduler& schedule() { return feature().schedule(); }

    std::unique_ptr<CoreFixture> fixture;
};

// Steps unlock in sequence. openAdd starts at present and offers nothing, so a time equal to now
// does not count. Moving it one hour ahead (3600 s) unlocks Phone. A phone and an account name
// unlock Account and Message. A message finally makes all four available, Store included.
void SchedulerDialogTest::stepsOpenOneAfterAnother() {
    editor().openAdd();
    QCOMPARE(editor().dateTime(), present);
    QVERIFY(availableSteps(editor()).isEmpty());
    editor().setDateTime(present.addSecs(3600));
    QCOMPARE(availableSteps(editor()), QList<Step>{Step::Phone});
    editor().setPhone(QStringLiteral("0722"));
    editor().setAccountName(QStringLiteral("ana"));
    QCOMPARE(availableSteps(editor()), (QList<Step>{Step::Phone, Step::Account, Step::Message}));
    editor().setMessage(QStringLiteral("Hi"));
    QCOMPARE(availableSteps(editor()).size(), 4);
}

// Each row leaves out or spoils one field and names the single prompt message that must appear.
// The rows fix the order of the checks. The phone is checked before the account, and the account
// before the message. A bar in the phone is reported even when account and message are empty. A
// bar in the account is reported before the missing message. The language column is written to
// option radiogroup1, where 0 gives English and 1 gives Romanian.
void SchedulerDialogTest::storeChecksInOrder_data() {
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("shown");
    QTest::newRow("nothing given") << ""
                                   << ""
                                   << "" << 0 << "Please select a phone number.";
    QTest::newRow("no account") << "0722"
                                << ""
                                << "Hi" << 0 << "Please select an accout.";
    QTest::newRow("no message") << "0722"
                                << "ana"
                                << "" << 0 << "Please select a file that contains your message.";
    QTest::newRow("no message, Romanian") << "0722"
                                          << "ana"
                                          << "" << 1 << "Selectati un fisier care contine mesajul.";
    // The entry could not be read back: the task would never fire, or fire shifted.
    QTest::newRow("bar in the phone") << "07|22"
                                      << ""
                                      << "" << 0 << "The phone number cannot hold \"|\".";
    QTest::newRow("bar in the phone, Romanian")
        << "07|22"
        << "ana"
        << "Hi" << 1 << "Numarul de telefon nu poate contine \"|\".";
    QTest::newRow("bar in the account") << "0722"
                                        << "an | a"
                                        << "" << 0 << "The account cannot hold \"|\".";
    QTest::newRow("bar in the account, Romanian") << "0722"
                                                  << "|"
                                                  << "Hi" << 1 << "Contul nu poate contine \"|\".";
}

// A refused store returns false and shows exactly one prompt message. The dialog stays shown, and
// the schedule stays empty.
void SchedulerDialogTest::storeChecksInOrder() {
    QFETCH(QString, phone);
    QFETCH(QString, account);
    QFETCH(QString, message);
    QFETCH(int, language);
    QFETCH(QString, shown);
    fixture->options().setValue("radiogroup1", language);
    editor().openAdd();
    editor().setPhone(phone);
    editor().setAccountName(account);
    editor().setMessage(message);
    QVERIFY(!editor().Button4Click());
    QCOMPARE(fixture->prompt.messages, QStringList{shown});
    QVERIFY(editor().isShown());
    QCOMPARE(schedule().count(), 0);
}

// One task is stored beforehand, so the test can show that the new one is appended last rather
// than put first. Worked time: present 12:00:00 on 16 Dec 2026 plus 90 s gives 12:01:30 in the
// entry. The operator field reads 0, and the two-line message is stored as it stands inside the
// entry.
void SchedulerDialogTest::addAppendsAndCloses() {
    schedule().add(
        entry(QStringLiteral("0700"), Operator::MyX, QStringLiteral("x"), QStringLiteral("old")));
    editor().openAdd();
    editor().setDateTime(present.addSecs(90));
    editor().setPhone(QStringLiteral("0722"));
    editor().setAccountName(QStringLiteral("ana"));
    editor().setMessage(QStringLiteral("two\nlines"));
    QVERIFY(editor().Button4Click());
    QVERIFY(!editor().isShown());
    QCOMPARE(schedule().entries().last(),
             QStringLiteral("16 Dec 2026 12:01:30 | 0722 | 0 | ana | two\nlines"));
}

// openModify(1) loads the second entry. Its message "x | y" comes back whole, so the bars inside a
// message do not split it. After only the phone is changed, storing replaces the entry at index 1
// and keeps its operator and the other fields. The first and third entries stay untouched, and the
// editor returns to Closed.
void SchedulerDialogTest::modifyKeepsPlaceAndOperator() {
    const QStringList before = {
        entry(QStringLiteral("0701"), Operator::MyX, QStringLiteral("a"), QStringLiteral("one")),
        entry(QStringLiteral("0702"), Operator::Zapp, QStringLiteral("b"), QStringLiteral("x | y")),
        entry(QStringLiteral("0703"), Operator::MyX, QStringLiteral("c"), QStringLiteral("three"))};
    for (const QString& line : before)
        schedule().add(line);
    editor().openModify(1);
    QCOMPARE(editor().mode(), TaskEditor::Mode::Modify);
    QCOMPARE(editor().phone(), QStringLiteral("0702"));
    QCOMPARE(editor().message(), QStringLiteral("x | y"));
    QCOMPARE(availableSteps(editor()).size(), 4);
    editor().setPhone(QStringLiteral("0799"));
    QVERIFY(editor().Button4Click());
    QCOMPARE(schedule().entries(), (QStringList{before[0],
                                                entry(QStringLiteral("0799"), Operator::Zapp,
                                                      QStringLiteral("b"), QStringLiteral("x | y")),
                                                before[2]}));
    QCOMPARE(editor().mode(), TaskEditor::Mode::Closed);
}

// The task being edited is removed from the schedule while the dialog is open, as happens when it
// fires. Storing then cannot replace it, and the edited task is appended after the remaining entry
// instead.
void SchedulerDialogTest::modifiedTaskThatFiredMeanwhileIsAddedAgain() {
    schedule().add(
        entry(QStringLiteral("0701"), Operator::MyX, QStringLiteral("a"), QStringLiteral("one")));
    const QString other =
        entry(QStringLiteral("0702"), Operator::MyX, QStringLiteral("b"), QStringLiteral("two"));
    schedule().add(other);
    editor().openModify(0);
    schedule().removeAt(0);
    editor().setMessage(QStringLiteral("edited"));
    QVERIFY(editor().Button4Click());
    QCOMPARE(schedule().entries(),
             (QStringList{other, entry(QStringLiteral("0701"), Operator::MyX, QStringLiteral("a"),
                                       QStringLiteral("edited"))}));
}

// The messages-tab form, the selected operator and the stored account fill the editor. Only Phone
// and Store are offered even though the account and message are set. Nothing is sent, so
// sentCommandLines stays empty.
void SchedulerDialogTest::sendPressWithShiftFillsFromTheMessagesTab() {
    fixture->core->accounts.setZapp(QStringLiteral("bo"), QStringLiteral("pw"));
    fixture->core->shell->selectOperator(int(Operator::Zapp));
    fixture->form().setRecipient(QStringLiteral("0722123456"));
    fixture->form().setMessage(QStringLiteral("Hello"));
    feature().openFromSendPress();
    QCOMPARE(editor().mode(), TaskEditor::Mode::Add);
    QCOMPARE(editor().phone(), QStringLiteral("0722123456"));
    QCOMPARE(editor().account(), QStringLiteral("bo"));
    QCOMPARE(editor().message(), QStringLiteral("Hello"));
    QCOMPARE(editor().operatorChoice(), Operator::Zapp);
    QCOMPARE(availableSteps(editor()), (QList<Step>{Step::Phone, Step::Store}));
    QVERIFY(fixture->sentCommandLines().isEmpty());
}

// TVSchedule(20:30, 1, text) writes the text to 2030_1.txt in the fixture home, with the line
// break turned into a blank ("Film\nstarts" gives "Film starts"). The editor message becomes that
// file's path, and the time becomes today at 20:30. ScheduledTask::messageIsFile must recognise
// the path as a message file.
void SchedulerDialogTest::tvReminderWritesItsMessageFile() {
    QVERIFY(feature().TVSchedule(QTime(20, 30), 1, QStringLiteral("Film\nstarts")));
    const QString path = fixture->home.filePath(QStringLiteral("2030_1.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("Film starts"));
    QCOMPARE(editor().message(), path);
    QCOMPARE(editor().dateTime(), QDateTime(present.date(), QTime(20, 30)));
    QCOMPARE(availableSteps(editor()).size(), 4);
    ScheduledTask task;
    task.message = editor().message();
    QVERIFY(task.messageIsFile());
}

// Two reminders for the same minute and the same second argument must not share a file. The second
// one gets the suffix _2, giving 2030_1_2.txt. A different second argument (2) gives 2030_2.txt.
// The first two files still hold their own texts afterwards.
void SchedulerDialogTest::tvRemindersOfOneMinuteKeepTheirOwnFiles() {
    QVERIFY(feature().TVSchedule(QTime(20, 30), 1, QStringLiteral("Film")));
    const QString first = editor().message();
    QVERIFY(feature().TVSchedule(QTime(20, 30), 1, QStringLiteral("News")));
    const QString second = editor().message();
    QVERIFY(feature().TVSchedule(QTime(20, 30), 2, QStringLiteral("Tomorrow")));
    QCOMPARE(first, fixture->home.filePath(QStringLiteral("2030_1.txt")));
    QCOMPARE(second, fixture->home.filePath(QStringLiteral("2030_1_2.txt")));
    QCOMPARE(editor().message(), fixture->home.filePath(QStringLiteral("2030_2.txt")));
    for (const auto& [path, text] :
         {std::pair{first, QByteArray("Film")}, std::pair{second, QByteArray("News")}}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), text);
    }
}

// The editor seen through its PickTarget interface. Picks from the contacts reach the editor's
// fields while it is shown, and Button5Click hides it again.
void SchedulerDialogTest::contactsPicksFillTheDialogWhileShown() {
    PickTarget& target = editor();
    QVERIFY(!target.isShown());
    editor().openAdd();
    QVERIFY(target.isShown());
    target.setPhone(QStringLiteral("0733"));
    target.setAccount(QStringLiteral("ana"));
    target.setMessage(QStringLiteral("snippet"));
    QCOMPARE(editor().phone(), QStringLiteral("0733"));
    QCOMPARE(editor().account(), QStringLiteral("ana"));
    QCOMPARE(editor().message(), QStringLiteral("snippet"));
    editor().Button5Click();
    QVERIFY(!target.isShown());
}

void SchedulerDialogTest::scheduleGroupAndDialogInTheWindow() {
    // The schedule group, its list and buttons, and the hidden scheduler dialog are found by their
    // object names. The list must reflect a task added after the window is built.
    const auto window = builtMainWindow(*fixture);
    schedule().add(
        entry(QStringLiteral("0701"), Operator::MyX, QStringLiteral("a"), QStringLiteral("one")));
    auto* group = window->findChild<QGroupBox*>(QStringLiteral("GroupBox7"));
    auto* list = group->findChild<QListWidget*>(QStringLiteral("ListBox1"));
    QVERIFY(list);
    QCOMPARE(list->count(), 1);
    for (const char* name : {"Button17", "Button18", "Button47", "CheckBox11"})
        QVERIFY2(group->findChild<QWidget*>(QString::fromLatin1(name)), name);
    auto* dialog = window->dialog(QStringLiteral("TForm10"));
    QVERIFY(dialog && !dialog->isVisible());

    // Opening for add starts at now, so no step is offered. The phone field and the store button
    // are therefore disabled, and the store button reads Add.
    group->findChild<QPushButton*>(QStringLiteral("Button17"))->click();
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Corvex Scheduler"));
    auto* store = dialog->findChild<QPushButton*>(QStringLiteral("Button4"));
    auto* phone = dialog->findChild<QLineEdit*>(QStringLiteral("Edit1"));
    QCOMPARE(store->text(), QStringLiteral("Add"));
    QVERIFY(!phone->isEnabled() && !store->isEnabled());
    QTest::keyClick(dialog, Qt::Key_Escape);
    QVERIFY(!dialog->isVisible());

    // With row 0 selected, Button47 opens the dialog in modify mode, filled from that entry.
    // Storing closes the dialog and updates the list row in place.
    list->setCurrentRow(0);
    group->findChild<QPushButton*>(QStringLiteral("Button47"))->click();
    QVERIFY(dialog->isVisible());
    QCOMPARE(store->text(), QStringLiteral("Modify"));
    QCOMPARE(phone->text(), QStringLiteral("0701"));
    phone->setText(QStringLiteral("0799"));
    store->click();
    QVERIFY(!dialog->isVisible());
    QVERIFY(list->item(0)->text().contains(QStringLiteral(" | 0799 | ")));

    // Button18 removes the selected task. With the single entry gone, both the list and the
    // schedule are empty.
    group->findChild<QPushButton*>(QStringLiteral("Button18"))->click();
    QCOMPARE(list->count(), 0);
    QCOMPARE(schedule().count(), 0);

    // The messages page's schedule signal opens the same dialog, and its send button's tooltip
    // tells about holding shift.
    Q_EMIT window->messagesPage()->scheduleSendPressed();
    QVERIFY(dialog->isVisible());
    QCOMPARE(window->messagesPage()->findChild<QPushButton*>(QStringLiteral("Button1"))->toolTip(),
             QStringLiteral("Hold shift when clicking to send message via scheduler"));
}

// The Schedule list follows every change, and is filled once when the whole schedule is read,
// not once per task.
void SchedulerDialogTest::scheduleListIsFilledOnceWhenTheScheduleIsRead() {
    const auto window = builtMainWindow(*fixture);
    auto* list = window->findChild<QListWidget*>(QStringLiteral("ListBox1"));
    QVERIFY(list);
    const auto shown = [list] {
        QStringList rows;
        for (int row = 0; row < list->count(); ++row)
            rows << list->item(row)->text();
        return rows;
    };
    // Forty tasks whose operator alternates through n % 2 and whose phones differ (0700, 0701, …,
    // 0739), so each row in the list is distinct.
    QStringList stored;
    for (int n = 0; n < 40; ++n)
        stored << entry(QStringLiteral("07%1").arg(n), Operator(n % 2), QStringLiteral("a"),
                        QStringLiteral("task %1").arg(n));
    // The schedule is written straight into the settings file. Key entries holds the last index,
    // 40 − 1 = 39, and keys "0" to "39" hold the lines, so readSettings has the whole schedule to
    // read at once.
    IniDocument::update(SettingsStore::path(), [&](IniDocument& settings) {
        settings.writeInt(Scheduler::section, QStringLiteral("entries"), int(stored.size()) - 1);
        for (int key = 0; key < stored.size(); ++key)
            settings.writeString(Scheduler::section, QString::number(key), stored[key]);
    });
    // Counts row insertions on the list's model; reading the schedule must insert all 40 rows in
    // one batch, not one per task.
    QSignalSpy filled(list->model(), &QAbstractItemModel::rowsInserted);
    fixture->core->readSettings();
    QCOMPARE(filled.count(), 1);
    QCOMPARE(shown(), stored);

    // Removing index 2 while row 5 is current shifts that entry to row 4, and the selection must
    // follow it.
    list->setCurrentRow(5);
    schedule().removeAt(2);
    stored.removeAt(2);
    QCOMPARE(shown(), stored);
    QCOMPARE(list->currentRow(), 4); // the same entry
    const QString added =
        entry(QStringLiteral("0799"), Operator::Zapp, QStringLiteral("b"), QStringLiteral("new"));
    schedule().add(added);
    stored << added;
    QCOMPARE(shown(), stored);
    // Replacing the entry at row 7 through its id changes only that row, and the current row stays
    // at 4.
    stored[7] =
        entry(QStringLiteral("0700"), Operator::MyX, QStringLiteral("c"), QStringLiteral("x"));
    QVERIFY(schedule().replace(schedule().idAt(7), stored[7]));
    QCOMPARE(shown(), stored);
    QCOMPARE(list->currentRow(), 4);
}

QTEST_MAIN(SchedulerDialogTest)
#include "tst_schedulerdialog.moc"
