// The contacts controls in the main window and their dialogs, under the offscreen platform:
// the recipient row, the account row and groups, completion while typing, the wheel, and what
// the dialogs show and forward.
#include "WindowFixture.h"
#include "contacts/AccountManager.h"
#include "contacts/AutoText.h"
#include "contacts/ContactsFeature.h"
#include "contacts/PhoneBook.h"
#include "settings/IniDocument.h"
#include "settings/SettingsStore.h"

#include <QtTest>
#include <QtWidgets>

// Each test gets a freshly shown main window whose stored phone book holds John, Ann and Bob, in
// that order. Controls and dialogs are reached by object name through control(), so any rename in
// the window changes what these lookups return.
class ContactsWidgetsTest : public QObject, public WindowFixture {
    Q_OBJECT

private Q_SLOTS:
    // The settings file is written before showMainWindow so the window reads these three entries
    // when it starts. Later tests rely on that order: Bob is the last entry, and Ann sits at row
    // 1.
    void init() {
        fixture = windowFixture();
        IniDocument::update(SettingsStore::path(), [](IniDocument& settings) {
            StoredList::write(settings, PhoneBook::section,
                              {QStringLiteral("John | 0722111111"), QStringLiteral("Ann | 111"),
                               QStringLiteral("Bob | 222")});
        });
        window = showMainWindow(*fixture);
        QVERIFY(window);
    }
    // Closing the window after every test means the next init always builds and shows a new
    // window.
    void cleanup() { closeWindow(); }

    void controlsByName_data();
    void controlsByName();
    void addEditFollowsTheRecipientBox();
    void typingProposesTheRestOfAName();
    void upDownAndWheelStepThroughThePhoneBook();
    void phoneBookLinkShowsTheMatches();
    void csvImportFillsTheOpenListOnce();
    void accountBoxesAndStepping();
    void managerDialogForwardsAndShows();
    void dragReordersTheMyxList();
    void importedSettingsDisableTheirButtons();
    void captionsFollowTheLanguageWhenShown();
    void messageMenuOpensAutoText();

private:
    // A control of the window, or one of its dialogs (made when first asked for).
    template <typename Widget = QWidget> Widget* control(const char* name) const {
        // window->dialog is tried first, so dialog names such as "TForm9" resolve to the dialog
        // itself. When it returns null, the name is searched among the window's descendants; a
        // miss logs a warning and returns null.
        QWidget* dialog = window->dialog(QString::fromLatin1(name));
        auto* found = dialog ? qobject_cast<Widget*>(dialog)
                             : window->findChild<Widget*>(QString::fromLatin1(name));
        if (!found) qWarning("no control %s", name);
        return found;
    }
    // This gives direct access to the phone book and the account managers, so tests can drive
    // their methods without clicking through widgets.
    ContactsFeature& contacts() { return *fixture->core->contacts; }
};

// Each row pairs an object name with the expected "text" property. An empty caption means only the
// control's existence is checked, as for the edit box, both up-down controls and the four dialogs.
void ContactsWidgetsTest::controlsByName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::newRow("Add/Edit") << "Button33"
                              << "Add/Edit";
    QTest::newRow("phone book link") << "Button5"
                                     << "&PhoneBook";
    QTest::newRow("account label") << "Label11"
                                   << "Account";
    QTest::newRow("accounts") << "Button13"
                              << "Accounts";
    QTest::newRow("remember this user") << "Button25"
                                        << "Remember this User";
    QTest::newRow("MyX manager") << "Button6"
                                 << "Account Manager";
    QTest::newRow("Zapp manager") << "Button9"
                                  << "Account Manager";
    QTest::newRow("remember user and pass") << "Button11"
                                            << "Remember User and Pass";
    QTest::newRow("account box") << "Edit12"
                                 << "";
    QTest::newRow("account up-down") << "UpDown1"
                                     << "";
    QTest::newRow("phone book up-down") << "UpDown2"
                                        << "";
    // For the dialog rows, the dialog name serves as both the row tag and the looked-up name.
    for (const char* dialog : {"TForm2", "TForm3", "TForm8", "TForm9"})
        QTest::newRow(dialog) << dialog << "";
}

void ContactsWidgetsTest::controlsByName() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    // The lookup order is the same as in control(): dialog first, then a child widget, but a miss
    // here fails through QVERIFY2 instead of logging a warning.
    QWidget* widget = window->dialog(name);
    if (!widget) widget = window->findChild<QWidget*>(name);
    QVERIFY2(widget, qPrintable(name));
    // Every dialog must already exist but stay hidden right after start.
    if (name.startsWith(QLatin1String("TForm"))) QVERIFY(!widget->isVisible());
    if (!caption.isEmpty()) QCOMPARE(widget->property("text").toString(), caption);
    // This tooltip check sits outside the data columns, so it runs once for each of the fifteen
    // rows.
    QCOMPARE(control<QPushButton>("Button25")->toolTip(),
             QStringLiteral("Next time you open Corvex it will start with this account"));
}

// Add/Edit is enabled only while the recipient box holds text, is disabled together with the send
// controls, and is hidden while option "checkbox22" is true.
void ContactsWidgetsTest::addEditFollowsTheRecipientBox() {
    auto* addEdit = control<QPushButton>("Button33");
    fixture->form().setRecipient(QString());
    QVERIFY(!addEdit->isEnabled());
    fixture->form().setRecipient(QStringLiteral("0722123456"));
    QVERIFY(addEdit->isEnabled());
    // Turning the send controls off disables the phone book link Button5 as well as Add/Edit.
    fixture->form().setSendControlsEnabled(false);
    QVERIFY(!addEdit->isEnabled() && !control("Button5")->isEnabled());
    fixture->form().setSendControlsEnabled(true);
    fixture->options().setValue("checkbox22", true);
    QVERIFY(addEdit->isHidden());

    fixture->options().setValue("checkbox22", false);
    // The number 0722123456 is not in the book, so the click opens TForm9 on a new entry: the
    // phone box gets the number and the name box gets the placeholder "Name".
    addEdit->click();
    auto* dialog = control<QDialog>("TForm9");
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("Edit2"))->text(),
             QStringLiteral("0722123456"));
    QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("Edit1"))->text(),
             QStringLiteral("Name"));
}

// Typing "jo" completes the box to "John", selects the proposed rest "hn" and leaves the caret
// after the two typed characters. Further typing then replaces the selected rest.
void ContactsWidgetsTest::typingProposesTheRestOfAName() {
    auto* recipient = control<QLineEdit>("edit3");
    recipient->clear();
    recipient->setFocus();
    QTest::keyClicks(recipient, QStringLiteral("jo"));
    QCOMPARE(recipient->text(), QStringLiteral("John"));
    QCOMPARE(recipient->selectedText(), QStringLiteral("hn"));
    QCOMPARE(recipient->cursorPosition(), 2);
    QTest::keyClicks(recipient, QStringLiteral("x")); // overwrites the proposed rest
    QCOMPARE(recipient->text(), QStringLiteral("Jox"));
    // The form's recipient tracks the edit box text, so the overwritten text is what a send would
    // use.
    QCOMPARE(fixture->form().recipient(), QStringLiteral("Jox"));
}

// The phone book up-down and the wheel over the recipient box both step through entries and write
// the name into the box, and neither opens TForm9.
void ContactsWidgetsTest::upDownAndWheelStepThroughThePhoneBook() {
    auto* upDown = control("UpDown2");
    upDown->findChildren<QToolButton*>().first()->click(); // up from no caret: the last
    QCOMPARE(control<QLineEdit>("edit3")->text(), QStringLiteral("Bob"));
    QVERIFY(!control("TForm9")->isVisible());

    // The wheel acts only while the first page of the left notebook is current, so index 0 is set
    // before the event is sent.
    window->leftNotebook()->setCurrentIndex(0);
    // A vertical delta of -120 is one notch toward the user and counts as "next". From Bob, the
    // last of three entries, the next step wraps around to John.
    QWheelEvent down(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(control("edit3"), &down);
    QCOMPARE(control<QLineEdit>("edit3")->text(), QStringLiteral("John")); // wrapped around
}

// With "111" in the recipient box, the link opens TForm9 listing all three entries. Only the
// match, Ann at row 1, is selected and current.
void ContactsWidgetsTest::phoneBookLinkShowsTheMatches() {
    fixture->form().setRecipient(QStringLiteral("111"));
    control<QPushButton>("Button5")->click();
    auto* dialog = control<QDialog>("TForm9");
    QVERIFY(dialog->isVisible());
    auto* list = dialog->findChild<QListWidget*>(QStringLiteral("ListBox1"));
    QCOMPARE(list->count(), 3);
    QCOMPARE(list->selectedItems().size(), 1);
    QCOMPARE(list->selectedItems().first()->text(), QStringLiteral("Ann | 111"));
    QCOMPARE(list->currentRow(), 1);

    // A click of the user reaches the phone book; Escape closes.
    list->clearSelection();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualItemRect(list->item(2)).center());
    QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("Edit1"))->text(), QStringLiteral("Bob"));
    QVERIFY(dialog->findChild<QPushButton*>(QStringLiteral("Button2"))->isEnabled());
    // Escape pressed on the list closes the whole dialog.
    QTest::keyClick(list, Qt::Key_Escape);
    QVERIFY(!dialog->isVisible());
}

// Every imported line is shown, and the open list is filled once for the whole import.
void ContactsWidgetsTest::csvImportFillsTheOpenListOnce() {
    // The file has a title line and 30 rows of the form "Person n;07n" with CRLF line ends. Each
    // row is expected after the three stored entries as "Person n | 07n"; for example, row 5
    // becomes "Person 5 | 075".
    const QString path = fixture->home.filePath(QStringLiteral("contacts.csv"));
    QFile csv(path);
    QVERIFY(csv.open(QIODevice::WriteOnly));
    csv.write("Nickname;Mobile\r\n");
    QStringList expected = {"John | 0722111111", "Ann | 111", "Bob | 222"};
    for (int n = 0; n < 30; ++n) {
        csv.write(QStringLiteral("Person %1;07%1\r\n").arg(n).toUtf8());
        expected << QStringLiteral("Person %1 | 07%1").arg(n);
    }
    csv.close();
    // The dialog is opened before the import so its list is visible while rows arrive. The spy
    // then counts how often rows are inserted.
    control<QPushButton>("Button5")->click();
    auto* list = control("TForm9")->findChild<QListWidget*>(QStringLiteral("ListBox1"));
    QVERIFY(list->isVisible());
    QSignalSpy filled(list->model(), &QAbstractItemModel::rowsInserted);
    contacts().phoneBook().Import(path);
    // A single rowsInserted signal for 30 imported lines means the list was refilled once, not
    // once per line.
    QCOMPARE(filled.count(), 1);
    QStringList shown;
    for (int row = 0; row < list->count(); ++row)
        shown << list->item(row)->text();
    QCOMPARE(shown, expected);
}

// Accounts "a" and "b" are added to the MyX manager directly. Typing in Edit5 must set the Zapp
// user, and Edit12 must show the user of whichever operator is selected.
void ContactsWidgetsTest::accountBoxesAndStepping() {
    AccountManager& myx = contacts().myxManager();
    for (const char* name : {"a", "b"}) {
        myx.setUserNameBox(QString::fromLatin1(name));
        myx.setPasswordBox(QStringLiteral("pw"));
        myx.Add();
    }
    auto* zappUser = control<QLineEdit>("Edit5");
    QTest::keyClicks(zappUser, QStringLiteral("zed"));
    QCOMPARE(fixture->core->accounts.zappUser(), QStringLiteral("zed"));

    fixture->core->shell->selectOperator(static_cast<int>(Operator::MyX));
    // Stepping down from the first MyX account reaches "b", which appears in both Edit1 and the
    // shared account box Edit12.
    control("UpDown1")->findChildren<QToolButton*>().last()->click(); // down: the second
    QCOMPARE(control<QLineEdit>("Edit1")->text(), QStringLiteral("b"));
    QCOMPARE(control<QLineEdit>("Edit12")->text(), QStringLiteral("b"));
    // After switching to Zapp, Edit12 shows "zed", the Zapp user typed earlier.
    fixture->core->shell->selectOperator(static_cast<int>(Operator::Zapp));
    QCOMPARE(control<QLineEdit>("Edit12")->text(), QStringLiteral("zed"));
    control<QPushButton>("Button25")->click(); // "Remember this User" selects MyX
    QCOMPARE(control<QLineEdit>("Edit12")->text(), QStringLiteral("b"));
}

// The Zapp manager dialog TForm3 has no Close button. Its Add stays disabled until both the user
// and password boxes hold text, and Escape saves the list.
void ContactsWidgetsTest::managerDialogForwardsAndShows() {
    control<QPushButton>("Button9")->click();
    auto* zapp = control<QDialog>("TForm3");
    QVERIFY(zapp->isVisible());
    QVERIFY(!zapp->findChild<QPushButton*>(QStringLiteral("Button5"))); // no Close button
    auto* add = zapp->findChild<QPushButton*>(QStringLiteral("Button1"));
    QVERIFY(!add->isEnabled());
    QTest::keyClicks(zapp->findChild<QLineEdit*>(QStringLiteral("Edit1")), QStringLiteral("zed"));
    // The password contains a '|' character, yet it still enables Add. The saved Zapp list then
    // has exactly one line.
    QTest::keyClicks(zapp->findChild<QLineEdit*>(QStringLiteral("Edit2")), QStringLiteral("p|w"));
    QVERIFY(add->isEnabled());
    add->click();
    QCOMPARE(zapp->findChild<QListWidget*>(QStringLiteral("ListBox1"))->item(0)->text(),
             QStringLiteral("zed"));
    QTest::keyClick(zapp, Qt::Key_Escape); // Zapp: Escape saves
    QVERIFY(!zapp->isVisible());
    // Reading the "Zapp" section back from the settings file shows that Escape wrote the list to
    // disk, not only to memory.
    QCOMPARE(
        StoredList::read(IniDocument::load(SettingsStore::path()), QStringLiteral("Zapp")).size(),
        1);

    // The MyX manager TForm2 opens from Button13. close() here takes the place of the window's
    // close box.
    control<QPushButton>("Button13")->click();
    auto* myx = control<QDialog>("TForm2");
    QVERIFY(myx->isVisible());
    myx->close(); // the close box
    QVERIFY(!myx->isVisible());
}

// Pressing on row 0 and releasing on row 2 of the TForm2 list moves "a" from first to last. The
// manager's own name list follows the move, not only the widget, and the moved row becomes
// current.
void ContactsWidgetsTest::dragReordersTheMyxList() {
    AccountManager& myx = contacts().myxManager();
    for (const char* name : {"a", "b", "c"}) {
        myx.setUserNameBox(QString::fromLatin1(name));
        myx.setPasswordBox(QStringLiteral("pw"));
        myx.Add();
    }
    myx.open();
    auto* list = control("TForm2")->findChild<QListWidget*>(QStringLiteral("ListBox1"));
    QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualItemRect(list->item(0)).center());
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                        list->visualItemRect(list->item(2)).center());
    QCOMPARE(myx.names(), (QStringList{"b", "c", "a"}));
    QCOMPARE(list->item(2)->text(), QStringLiteral("a"));
    QCOMPARE(list->currentRow(), 2);
}

// Once an import password is set and the imported-settings state is applied, the list-editing
// buttons of TForm2 and TForm9 must be disabled. Close, Import and help in TForm9, and Button3 in
// TForm3, stay enabled.
void ContactsWidgetsTest::importedSettingsDisableTheirButtons() {
    fixture->core->codec.setImportPassword(QStringLiteral("secret"));
    contacts().applyImportedSettingsState();
    const std::pair<const char*, QStringList> disabled[] = {
        {"TForm2", {"Button1", "Button2", "Button3", "Button4"}},
        {"TForm9", {"Button1", "Button2", "Button3", "Button4", "Button5", "Button6"}},
    };
    // Each failure message names the dialog and the button, for example "TForm9 Button5".
    for (const auto& [dialog, buttons] : disabled)
        for (const QString& name : buttons)
            QVERIFY2(!control(dialog)->findChild<QPushButton*>(name)->isEnabled(),
                     qPrintable(QString::fromLatin1(dialog) + u' ' + name));
    for (const char* name : {"Button7", "Button8", "Button9"}) // Close, Import, ?
        QVERIFY(control("TForm9")->findChild<QPushButton*>(QString::fromLatin1(name))->isEnabled());
    QVERIFY(control("TForm3")->findChild<QPushButton*>(QStringLiteral("Button3"))->isEnabled());
}

// Setting "radiogroup1" to 1 changes the link caption at once, but the dialog's title and buttons
// change only when the dialog is opened.
void ContactsWidgetsTest::captionsFollowTheLanguageWhenShown() {
    fixture->options().setValue("radiogroup1", 1);
    QCOMPARE(control<QPushButton>("Button5")->text(), QStringLiteral("&Agenda"));
    contacts().phoneBook().open();
    auto* dialog = control<QDialog>("TForm9");
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Agenda Corvex"));
    QCOMPARE(dialog->findChild<QPushButton*>(QStringLiteral("Button5"))->text(),
             QStringLiteral("La Mes."));
    fixture->options().setValue("radiogroup1", 0);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Agenda Corvex")); // until shown again
    // Hiding the dialog first lets open() show it anew, which is when the captions for the current
    // language are applied.
    dialog->hide();
    contacts().phoneBook().open();
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Corvex PhoneBook"));
}

// control<QAction> works because findChild searches every QObject descendant, not only widgets.
// "Add to AutoText" copies the message into TForm8's Memo1 and leaves Button6 disabled, and "Open
// AutoText" shows the same dialog again after it has been hidden.
void ContactsWidgetsTest::messageMenuOpensAutoText() {
    auto* add = control<QAction>("AddtoAutoText1");
    auto* open = control<QAction>("OpenAutoText1");
    QVERIFY2(add && open, "the editor's pop-up menu has no AutoText entries");
    fixture->form().setMessage(QStringLiteral("keep this"));
    add->trigger();
    auto* dialog = control<QDialog>("TForm8");
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->toPlainText(),
             QStringLiteral("keep this"));
    QVERIFY(!dialog->findChild<QPushButton*>(QStringLiteral("Button6"))->isEnabled());
    dialog->hide();
    open->trigger();
    QVERIFY(dialog->isVisible());
}

// QTEST_MAIN creates a full QApplication, which these tests need because they create and show
// widgets.
QTEST_MAIN(ContactsWidgetsTest)
#include "tst_contactswidgets.moc"
