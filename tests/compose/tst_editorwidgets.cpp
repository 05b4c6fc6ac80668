// The editor's controls on the real Messages page under the offscreen platform: counters that
// follow the message box, the two buttons, the Signature box, the "Message" menu and the
// texts of both languages.
#include "WindowFixture.h"

#include <QtTest>
#include <QtWidgets>

// init takes a fresh windowFixture before each test, and a test may preset it before showing the
// window. cleanup closes the window, so no window is carried into the next test.
class EditorWidgetsTest : public QObject, public WindowFixture {
    Q_OBJECT

private Q_SLOTS:
    void init() { fixture = windowFixture(); }
    void cleanup() { closeWindow(); }

    void countersFollowTheMessageBox();
    void buttonsTransformTheTextAndRestWhileSending();
    void signatureBoxAddsAndRemovesTheSignature();
    void signatureFromTheSettingsFileLeavesTheTextAlone();
    void messageCaptionMenuFoldsTheDiacritics();
    void textsFollowTheLanguage_data();
    void textsFollowTheLanguage();

private:
    // The window over the fixture as set up so far; false when it never showed.
    bool openWindow() {
        window = showMainWindow(*fixture);
        return window != nullptr;
    }
    // Finds a control by object name anywhere under the window, and stops the whole run through
    // qFatal when none matches, so no later step works on a null pointer.
    template <typename Widget> Widget* control(const char* name) const {
        auto* found = window->findChild<Widget*>(QString::fromLatin1(name));
        if (!found) qFatal("no control %s", name);
        return found;
    }
    QString message() const { return control<QPlainTextEdit>("Memo1")->toPlainText(); }
};

// Typing a b, Enter, c gives six counted characters because a line break counts two: 160 - 6 = 154
// left. Without the space there are five, so 155.
void EditorWidgetsTest::countersFollowTheMessageBox() {
    QVERIFY(openWindow());
    auto* queue = control<QLabel>("Label16");
    auto* left = control<QLineEdit>("Edit4");
    auto* leftNoSpaces = control<QLineEdit>("Edit7");
    const QColor normal = left->palette().color(QPalette::Base);
    QCOMPARE(queue->text(), QStringLiteral("Queue 0"));
    QCOMPARE(left->text(), QStringLiteral("160"));
    QVERIFY(left->isReadOnly() && leftNoSpaces->isReadOnly());

    auto* box = control<QPlainTextEdit>("Memo1");
    QTest::keyClicks(box, QStringLiteral("a b"));
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClicks(box, QStringLiteral("c"));
    QCOMPARE(queue->text(), QStringLiteral("Queue 1"));
    QCOMPARE(left->text(), QStringLiteral("154"));
    QCOMPARE(leftNoSpaces->text(), QStringLiteral("155"));

    // 161 characters pass the 160 segment by one. The queue goes to 2, and the counter shows -1
    // and turns red, while the no-spaces counter keeps its normal colour.
    fixture->form().setMessage(QString(161, u'x')); // a program write counts as well
    QCOMPARE(queue->text(), QStringLiteral("Queue 2"));
    QCOMPARE(left->text(), QStringLiteral("-1"));
    QCOMPARE(left->palette().color(QPalette::Base), QColor(Qt::red));
    QCOMPARE(leftNoSpaces->palette().color(QPalette::Base), normal);

    // Ctrl+End then Backspace removes one x. Exactly 160 leaves 0 and clears the red. Zapp then
    // recounts the same text against its 130 segment: 130 - 160 = -30.
    QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Backspace);
    QCOMPARE(left->text(), QStringLiteral("0"));
    QCOMPARE(left->palette().color(QPalette::Base), normal);
    fixture->form().setOperator(Operator::Zapp);
    QCOMPARE(left->text(), QStringLiteral("-30"));
}

// NoSpaces turns hello world into HelloWorld: ten characters, so 150 left. Add Spaces then puts a
// space before the capital W and lowers it.
void EditorWidgetsTest::buttonsTransformTheTextAndRestWhileSending() {
    QVERIFY(openWindow());
    QTest::keyClicks(control<QPlainTextEdit>("Memo1"), QStringLiteral("hello world"));
    auto* noSpaces = control<QPushButton>("Button7");
    auto* addSpaces = control<QPushButton>("Button22");
    noSpaces->click();
    QCOMPARE(message(), QStringLiteral("HelloWorld"));
    QCOMPARE(control<QLabel>("Label16")->text(), QStringLiteral("Queue 1"));
    QCOMPARE(control<QLineEdit>("Edit4")->text(), QStringLiteral("150"));
    addSpaces->click();
    QCOMPARE(message(), QStringLiteral("Hello world"));

    // Both buttons follow setSendControlsEnabled when it turns off and when it turns back on.
    fixture->form().setSendControlsEnabled(false);
    QVERIFY(!noSpaces->isEnabled() && !addSpaces->isEnabled());
    fixture->form().setSendControlsEnabled(true);
    QVERIFY(noSpaces->isEnabled() && addSpaces->isEnabled());
}

// Unticking with Hi, which lacks the signature, leaves the text alone and stores false under
// signature. Ticking appends the signature with no separator, and the nine characters leave 151.
// Unticking again removes it.
void EditorWidgetsTest::signatureBoxAddsAndRemovesTheSignature() {
    QVERIFY(openWindow());
    fixture->core->accounts.setSignature(QStringLiteral(" -- Ana"));
    fixture->form().setMessage(QStringLiteral("Hi"));
    auto* signature = control<QCheckBox>("CheckBox41");
    QVERIFY(signature->isChecked()); // the default

    signature->click(); // off: nothing to remove
    QCOMPARE(message(), QStringLiteral("Hi"));
    QCOMPARE(fixture->options().flag("signature"), false);
    signature->click();
    QCOMPARE(message(), QStringLiteral("Hi -- Ana"));
    QCOMPARE(control<QLineEdit>("Edit4")->text(), QStringLiteral("151"));
    QCOMPARE(fixture->options().flag("signature"), true);
    signature->click();
    QCOMPARE(message(), QStringLiteral("Hi"));
}

// The option is preset before the window opens, so the box starts unticked. Setting the option
// afterwards ticks the box but leaves the message alone, even though the message already ends with
// the signature.
void EditorWidgetsTest::signatureFromTheSettingsFileLeavesTheTextAlone() {
    fixture->presetOptions({{"signature", false}});
    fixture->core->accounts.setSignature(QStringLiteral("Ana"));
    fixture->form().setMessage(QStringLiteral("Hi Ana"));
    QVERIFY(openWindow());
    QVERIFY(!control<QCheckBox>("CheckBox41")->isChecked());
    fixture->options().setValue("signature", true);
    QVERIFY(control<QCheckBox>("CheckBox41")->isChecked());
    QCOMPARE(message(), QStringLiteral("Hi Ana"));
}

// The Message caption acts as a link: it has a pointing-hand cursor and an underline, and a click
// opens PopupMenu1. QTRY_VERIFY polls until the menu is visible. Triggering the first item, ANSI
// Format, folds the diacritics.
void EditorWidgetsTest::messageCaptionMenuFoldsTheDiacritics() {
    QVERIFY(openWindow());
    fixture->form().setMessage(QStringLiteral("Şcoală în Țară"));
    auto* caption = control<QLabel>("Label4");
    QCOMPARE(caption->cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(caption->font().underline());
    auto* menu = control<QMenu>("PopupMenu1");
    QTest::mouseClick(caption, Qt::LeftButton);
    QTRY_VERIFY(menu->isVisible());
    QStringList items;
    for (QAction* action : menu->actions())
        items << action->objectName() + u'=' + action->text();
    QCOMPARE(items, (QStringList{"ANSIFormat1=ANSI Format", "AddtoAutoText1=Add To Auto Text",
                                 "OpenAutoText1=Open Auto Text"}));
    menu->actions().first()->trigger();
    menu->hide();
    QCOMPARE(message(), QStringLiteral("Scoala in Tara"));
}

void EditorWidgetsTest::textsFollowTheLanguage_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("english");
    // Each row names a control and gives its English and Romanian texts; ANSIFormat1 has the same
    // text in both languages.
    QTest::addColumn<QString>("romanian");

    QTest::newRow("caption") << "Label4"
                             << "Message"
                             << "Mesaj";
    QTest::newRow("counter label") << "Label20"
                                   << "Chars Left"
                                   << "Car. Ram";
    QTest::newRow("NoSpaces") << "Button7"
                              << "&NoSpaces"
                              << "&FaraSpatii";
    QTest::newRow("Add Spaces") << "Button22"
                                << "&Add Sp"
                                << "&Cu Spatii";
    QTest::newRow("Signature") << "CheckBox41"
                               << "Signature"
                               << "Semnatura";
    QTest::newRow("menu item") << "OpenAutoText1"
                               << "Open Auto Text"
                               << "Deschide Auto Text";
    QTest::newRow("option") << "CheckBox21"
                            << "Alternate \"Add Space\" method"
                            << "Metoda alternativa pentru \"Cu Spatii\"";
    QTest::newRow("menu item outside the switch") << "ANSIFormat1"
                                                  << "ANSI Format"
                                                  << "ANSI Format";
}

// The target is looked up as any QObject, so menu actions are found as well as widgets, and both
// are read through their text property. Setting radiogroup1 to 1 switches to Romanian and 0
// switches back, and the Edit7 tooltip follows the same option.
void EditorWidgetsTest::textsFollowTheLanguage() {
    QFETCH(QString, name);
    QFETCH(QString, english);
    QFETCH(QString, romanian);
    QVERIFY(openWindow());
    QObject* target = window->findChild<QObject*>(name);
    QVERIFY(target);
    QCOMPARE(target->property("text").toString(), english);
    fixture->options().setValue("radiogroup1", 1);
    QCOMPARE(target->property("text").toString(), romanian);
    QCOMPARE(control<QLineEdit>("Edit7")->toolTip(),
             QStringLiteral("Numarul de caractere ramase daca s-ar folosi FaraSpatii"));
    fixture->options().setValue("radiogroup1", 0);
    QCOMPARE(target->property("text").toString(), english);
    QCOMPARE(control<QLineEdit>("Edit7")->toolTip(),
             QStringLiteral("Characters left if no spaces were used"));
}

QTEST_MAIN(EditorWidgetsTest)
#include "tst_editorwidgets.moc"
