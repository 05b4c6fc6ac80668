// The interface language on the running main window: every caption and hint of the window
// and of its dialogs in both languages, the selector on the About tab, the stored language
// at start, the hints that "Enable Hints" turns off at the next start, and the shortcuts
// dialog.
#include "WindowFixture.h"
#include "base/widgets/LanguageWidgets.h"

#include <QtTest>
#include <QtWidgets>

namespace {

using Texts = QMap<QString, QString>;

// True when object, or any of its ancestors below root, is a QDialog. Root itself is never tested,
// so textsOf can be called on a dialog and still collect that dialog's own controls. A window
// passed as root, on the other hand, leaves out every dialog parented under it.
bool insideDialog(const QObject* object, const QWidget* root) {
    for (const QObject* step = object; step && step != root; step = step->parent())
        if (qobject_cast<const QDialog*>(step)) return true;
    return false;
}

// Every caption and hint under `root` (its dialogs left out), keyed by control and kind.
Texts textsOf(QWidget* root) {
    Texts texts;
    // Only the first text seen for a key is kept, in findChildren order. A duplicate object name
    // or a second rule writing the same key therefore cannot overwrite an earlier entry.
    const auto note = [&texts](const QString& key, const QString& text) {
        if (!texts.contains(key)) texts.insert(key, text);
    };
    QList<QObject*> controls = root->findChildren<QObject*>();
    // The root is not among its own children. Prepending it lets a window or dialog add its
    // "/title" entry, which dialogsTakeTheLanguageWhenShown requires for every dialog.
    controls.prepend(root);
    for (QObject* control : controls) {
        const QString name = control->objectName();
        // Unnamed objects cannot be keyed, and names starting with "qt_" are those Qt gives its
        // internal helper children. Both are skipped, as is anything inside a dialog.
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || insideDialog(control, root))
            continue;
        // The else-if chain gives each control at most one caption, taken from the first type that
        // matches: a QAbstractButton's text is taken before a label's text, a group box's title or
        // an action's text.
        if (auto* button = qobject_cast<QAbstractButton*>(control))
            note(name + QStringLiteral("/caption"), button->text());
        else if (auto* label = qobject_cast<QLabel*>(control))
            note(name + QStringLiteral("/caption"), label->text());
        else if (auto* group = qobject_cast<QGroupBox*>(control))
            note(name + QStringLiteral("/caption"), group->title());
        else if (auto* action = qobject_cast<QAction*>(control))
            note(name + QStringLiteral("/caption"), action->text());
        // Beside its caption, a widget can add up to three entries: "/hint" from a non-empty
        // tooltip, "/title" if it is a top-level window, and "/tab" if it is a page of a tab
        // widget.
        if (auto* widget = qobject_cast<QWidget*>(control)) {
            if (!widget->toolTip().isEmpty())
                note(name + QStringLiteral("/hint"), widget->toolTip());
            if (widget->isWindow()) note(name + QStringLiteral("/title"), widget->windowTitle());
            QWidget* stack = widget->parentWidget();
            // A QTabWidget parents its pages to an internal stacked widget, so the tab widget is
            // the page's grandparent. indexOf confirms the widget really is a page: a page at
            // index 2 named "Name" is keyed "Name/tab" with tabText(2).
            if (auto* notebook = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr)
                if (notebook->indexOf(widget) >= 0)
                    note(name + QStringLiteral("/tab"),
                         notebook->tabText(notebook->indexOf(widget)));
        }
    }
    return texts;
}

// Texts that no table names: the same in both languages.
const QStringList keptInWindow = {
    "TabSheet5/tab",    "TabSheet18/tab",         "Label63/caption",      "Button46/caption",
    "Button26/caption", "Label53/caption",        "ANSIFormat1/caption",  "Label6/caption",
    "Label26/caption",  "Label33/caption",        "Label16/caption",      "Button27/caption",
    "Button43/caption", "Info1/caption",          "Label65/caption",      "Label66/caption",
    "Label67/caption",  "RadioButton1/caption",   "RadioButton2/caption", "PortList/caption",
    "TForm1/title",     "LabelPlainHttp/caption", "Button45/caption",
};

// Dialog captions that are the same word in both languages.
const QStringList keptInDialogs = {"OK",
                                   "<<",
                                   ">>",
                                   "->",
                                   "<-",
                                   "?",
                                   "Active",
                                   "General",
                                   "Auto Text",
                                   "AutoText",
                                   "Corvex Scheduler"};

// Gives the object names of all dialog children of the window. Duplicates are removed so a shared
// name is visited once, and unnamed dialogs are left out because dialogTexts finds dialogs by
// name.
QStringList dialogNames(MainWindow* window) {
    QStringList names;
    window->dialogs(); // the dialogs made on first use, made now
    for (QDialog* dialog : window->findChildren<QDialog*>())
        if (!dialog->objectName().isEmpty()) names << dialog->objectName();
    names.removeDuplicates();
    return names;
}

// The dialog's texts as it shows them when it opens.
Texts dialogTexts(QWidget* window, const QString& name) {
    auto* dialog = window->findChild<QDialog*>(name);
    dialog->show();
    // Showing lets the dialog set its texts for the language in force, and processing events lets
    // work posted by the show run before the texts are read. Hiding it afterwards means the next
    // call shows it afresh.
    QCoreApplication::processEvents();
    const Texts texts = textsOf(dialog);
    dialog->hide();
    return texts;
}

void choose(MainWindow& window, const char* entry) {
    auto* button = window.findChild<QRadioButton*>(QString::fromLatin1(entry));
    QVERIFY(button);
    // click() emits the same signals as a mouse click, so the window reacts to the change of
    // language as it would for a user. A failed QVERIFY returns from this helper only, though the
    // failure is still recorded.
    button->click();
}

// Shows the hint of `control` as a resting pointer would, and says what appeared.
QString hintShown(QWidget* control) {
    // An earlier hint may still be visible; hiding it first means isVisible below reports only
    // what this event produced.
    QToolTip::hideText();
    // The point (2, 2) lies inside the control, and the global position is mapped from it, so a
    // handler reading either coordinate sees the same spot.
    QHelpEvent event(QEvent::ToolTip, QPoint(2, 2), control->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(control, &event);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

} // namespace

class LanguageSwitchTest : public QObject, public WindowFixture {
    Q_OBJECT
private Q_SLOTS:
    // Runs after every test function and every data row, so each one starts from a freshly opened
    // window.
    void cleanup() { closeWindow(); }

    void everyTableRowNamesAControl();
    void windowTextsFollowTheSwitch();
    void dialogsTakeTheLanguageWhenShown();
    void openDialogKeepsItsTextsUntilShownAgain();
    void storedLanguageAtStart_data();
    void storedLanguageAtStart();
    void hintsFollowEnableHintsAtStart_data();
    void hintsFollowEnableHintsAtStart();
    void shortcutsDialogListsTheKeys();
};

// Every row of the window's language table must match a control the window really shows text for,
// so a row naming a renamed or removed control fails here.
void LanguageSwitchTest::everyTableRowNamesAControl() {
    QVERIFY(openWindow());
    const Texts texts = textsOf(window.get());
    for (const ControlText& row : window->languages().rows()) {
        if (row.target == TextTarget::Name) { // a field's spoken name (tst_accessiblenames)
            auto* field = window->findChild<QWidget*>(QString::fromLatin1(row.objectName));
            QVERIFY2(field && !field->accessibleName().isEmpty(), row.objectName);
            continue;
        }
        // Non-hint rows match the prefix "Name/", which covers caption, title and tab entries.
        // Because of the slash, "Button1/" never matches "Button10/caption". Hint rows need the
        // prefix "Name/hint".
        const QString key =
            QString::fromLatin1(row.objectName) +
            (row.target == TextTarget::Hint ? QStringLiteral("/hint") : QStringLiteral("/"));
        const bool found = std::any_of(texts.keyBegin(), texts.keyEnd(),
                                       [&key](const QString& k) { return k.startsWith(key); });
        QVERIFY2(found, qPrintable(QString::fromLatin1(row.objectName)));
    }
}

void LanguageSwitchTest::windowTextsFollowTheSwitch() {
    QVERIFY(openWindow());
    const Texts english = textsOf(window.get());
    choose(*window, "RadioGroup1Romanian");
    // Picking the Romanian entry must also store 1 in radiogroup1, the value storedLanguageAtStart
    // reads at start.
    QCOMPARE(fixture->options().number("radiogroup1"), 1);
    const Texts romanian = textsOf(window.get());
    choose(*window, "RadioGroup1English");
    // Switching back must restore every English text exactly, so no Romanian text may linger on
    // any control.
    QCOMPARE(textsOf(window.get()), english);

    // Guards against a capture that is nearly empty, which would let the loop below pass with
    // almost nothing checked.
    QVERIFY(english.size() > 150);
    for (auto it = english.cbegin(); it != english.cend(); ++it) {
        if (it.value().isEmpty()) continue;
        // Keys listed in keptInWindow must be identical in both languages, while every other
        // non-empty text must differ.
        if (keptInWindow.contains(it.key()))
            QVERIFY2(romanian.value(it.key()) == it.value(), qPrintable(it.key()));
        else
            QVERIFY2(romanian.value(it.key()) != it.value(),
                     qPrintable(it.key() + QStringLiteral(": ") + it.value()));
    }
    QCOMPARE(romanian.value("Button1/caption"), QStringLiteral("&Trimite"));
    QCOMPARE(romanian.value("RadioGroup1Romanian/caption"), QStringLiteral("Romana"));
}

void LanguageSwitchTest::dialogsTakeTheLanguageWhenShown() {
    QVERIFY(openWindow());
    const QStringList dialogs = dialogNames(window.get());
    for (const char* expected :
         {"TForm2", "TForm3", "TForm6", "TForm8", "TForm9", "TForm10", "TForm13", "TForm20"})
        QVERIFY2(dialogs.contains(QLatin1String(expected)), expected);
    for (const QString& name : dialogs) {
        if (name == QLatin1String("TForm7") || name == QLatin1String("TForm28")) continue;
        // The option is set directly rather than through the selector; the test relies on each
        // dialog taking the stored language when dialogTexts shows it.
        fixture->options().setValue("radiogroup1", 0);
        const Texts english = dialogTexts(window.get(), name);
        fixture->options().setValue("radiogroup1", 1);
        const Texts romanian = dialogTexts(window.get(), name);
        QVERIFY2(english.contains(name + QStringLiteral("/title")), qPrintable(name));
        int changed = 0;
        for (auto it = english.cbegin(); it != english.cend(); ++it) {
            // keptInDialogs is matched by text rather than key, so a caption such as "OK" is
            // exempt in whichever dialog it appears.
            if (it.value().isEmpty() || keptInDialogs.contains(it.value())) continue;
            QVERIFY2(romanian.value(it.key()) != it.value(),
                     qPrintable(name + QStringLiteral(" ") + it.key() + QStringLiteral(": ") +
                                it.value()));
            ++changed;
        }
        // At least one text of each dialog must change, so a dialog whose texts are all exempt or
        // empty still fails.
        QVERIFY2(changed > 0, qPrintable(name));
    }
}

void LanguageSwitchTest::openDialogKeepsItsTextsUntilShownAgain() {
    QVERIFY(openWindow());
    auto* phoneBook = window->dialog(QStringLiteral("TForm9"));
    phoneBook->show();
    const QString english = phoneBook->windowTitle();
    choose(*window, "RadioGroup1Romanian");
    // A dialog already open keeps its English title after the switch; only hiding and showing it
    // again applies the new language.
    QCOMPARE(phoneBook->windowTitle(), english);
    phoneBook->hide();
    phoneBook->show();
    QVERIFY(phoneBook->windowTitle() != english);
    phoneBook->hide();
}

void LanguageSwitchTest::storedLanguageAtStart_data() {
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("sendCaption");
    QTest::addColumn<QString>("checkedEntry");
    QTest::newRow("English") << 0 << "&Send"
                             << "RadioGroup1English";
    QTest::newRow("Romanian") << 1 << "&Trimite"
                              << "RadioGroup1Romanian";
    // A stored value above the last entry still selects Romanian. A value of -1 checks neither
    // radio button, yet the captions stay English.
    QTest::newRow("above the entries") << 5 << "&Trimite"
                                       << "RadioGroup1Romanian";
    QTest::newRow("none selected") << -1 << "&Send"
                                   << "";
}

void LanguageSwitchTest::storedLanguageAtStart() {
    QFETCH(int, stored);
    QFETCH(QString, sendCaption);
    QFETCH(QString, checkedEntry);
    QVERIFY(openWindow({{"radiogroup1", stored}}));
    QCOMPARE(window->findChild<QPushButton*>(QStringLiteral("Button1"))->text(), sendCaption);
    // Label3 must carry text for every stored value, including the out-of-range ones.
    QCOMPARE(window->findChild<QLabel*>(QStringLiteral("Label3"))->text().isEmpty(), false);
    // Stays empty when neither entry is checked, which is what the "none selected" row expects.
    QString checked;
    for (const char* entry : {"RadioGroup1English", "RadioGroup1Romanian"})
        if (window->findChild<QRadioButton*>(QString::fromLatin1(entry))->isChecked())
            checked = QString::fromLatin1(entry);
    QCOMPARE(checked, checkedEntry);
}

void LanguageSwitchTest::hintsFollowEnableHintsAtStart_data() {
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("shown");
    for (bool enabled : {true, false}) {
        const QByteArray state = enabled ? "hints on: " : "hints off: ";
        // Button7 and CheckBox25 show hints only when checkbox25 is on at start. Label26 always
        // shows its hint and CheckBox26 never does, whatever the option.
        QTest::newRow(state + "switched") << enabled << "Button7" << enabled;
        QTest::newRow(state + "switched option") << enabled << "CheckBox25" << enabled;
        QTest::newRow(state + "always") << enabled << "Label26" << true;
        QTest::newRow(state + "never") << enabled << "CheckBox26" << false;
    }
}

void LanguageSwitchTest::hintsFollowEnableHintsAtStart() {
    QFETCH(bool, enabled);
    QFETCH(QString, control);
    QFETCH(bool, shown);
    QVERIFY(openWindow({{"checkbox25", enabled}}));
    auto* widget = window->findChild<QWidget*>(control);
    // Requiring a non-empty tooltip keeps a "not shown" row from passing merely because the
    // control had no hint at all.
    QVERIFY(widget && !widget->toolTip().isEmpty());
    QCOMPARE(hintShown(widget), shown ? widget->toolTip() : QString());
    // A change of the option waits for the next start.
    fixture->options().setValue("checkbox25", !enabled);
    QCOMPARE(hintShown(widget), shown ? widget->toolTip() : QString());
}

void LanguageSwitchTest::shortcutsDialogListsTheKeys() {
    QVERIFY(openWindow());
    auto* hotkeys = window->findChild<QPushButton*>(QStringLiteral("Button34"));
    QVERIFY(hotkeys);
    for (const char* closing : {"OK", "Escape"}) {
        QStringList lines;
        QString title;
        // The timer is queued before the click, yet title is compared right after click() returns.
        // The click must therefore run a nested event loop, as a modal dialog does, and the timer
        // fires inside that loop to read the dialog and close it.
        QTimer::singleShot(0, window.get(), [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            title = dialog->windowTitle();
            lines = dialog->findChild<QPlainTextEdit*>()->toPlainText().split(u'\n');
            // Both ways of closing are tried, the dialog's button and the Escape key. After each,
            // no modal widget may remain.
            if (QByteArray(closing) == "OK")
                dialog->findChild<QPushButton*>()->click();
            else
                QTest::keyClick(dialog, Qt::Key_Escape);
        });
        hotkeys->click();
        QCOMPARE(title, QStringLiteral("Corvex Shortcuts"));
        // The text has 19 lines: "English:" first, a blank line at index 9, and the last line
        // "CTRL+A - Select All".
        QCOMPARE(lines.size(), 19);
        QCOMPARE(lines.first(), QStringLiteral("English:"));
        QCOMPARE(lines.at(9), QString());
        QCOMPARE(lines.at(12), QStringLiteral("ALT+F - FaraSpatii"));
        QCOMPARE(lines.last(), QStringLiteral("CTRL+A - Select All"));
        QVERIFY(!QApplication::activeModalWidget());
    }
}

QTEST_MAIN(LanguageSwitchTest)
#include "tst_languagewidgets.moc"
