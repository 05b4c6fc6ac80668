// The keyboard in the main window and its dialogs: Ctrl+A selects in the field that has the
// focus and never moves the focus; Tab and Shift+Tab leave the message box and walk the
// controls of every page and dialog in reading order.
#include "EveryPage.h"
#include "WindowFixture.h"
#include "delivery/widgets/MessagesPage.h"

#include <QtTest>
#include <QtWidgets>
#include <algorithm>

namespace {

// The tab bar stands for its notebook; a control without a name is named after its parent.
QString describe(const QWidget* control) {
    if (!control) return QStringLiteral("(nothing)");
    if (qobject_cast<const QTabBar*>(control) && control->parentWidget())
        return control->parentWidget()->objectName();
    if (!control->objectName().isEmpty()) return control->objectName();
    const QWidget* parent = control->parentWidget();
    const int place = parent ? int(parent->children().indexOf(control)) : 0;
    return (parent ? describe(parent) : QString()) + u'/' +
           QString::fromLatin1(control->metaObject()->className()) + QString::number(place);
}

// Shows every notebook page that holds `control`, from the outside in.
void showPageOf(QWidget* control) {
    QList<std::pair<QTabWidget*, QWidget*>> pages;
    for (QWidget* step = control; step; step = step->parentWidget())
        if (auto* stack = qobject_cast<QStackedWidget*>(step->parentWidget()))
            if (auto* notebook = qobject_cast<QTabWidget*>(stack->parentWidget()))
                pages.prepend({notebook, step});
    for (const auto& [notebook, page] : pages)
        notebook->setCurrentWidget(page);
}

void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focused = QApplication::focusWidget();
    QVERIFY(focused);
    QTest::keyClick(focused, Qt::Key(key), modifiers);
}

void pressTab(bool backwards) {
    if (backwards)
        press(Qt::Key_Backtab, Qt::ShiftModifier);
    else
        press(Qt::Key_Tab);
}

// The controls Tab (or Shift+Tab) visits from `start` until it comes back to it.
QList<QWidget*> tabCycle(QWidget* start, bool backwards, int limit = 400) {
    start->setFocus(Qt::OtherFocusReason);
    QList<QWidget*> cycle{QApplication::focusWidget()};
    while (int(cycle.size()) < limit) {
        pressTab(backwards);
        if (QApplication::focusWidget() == cycle.first()) break;
        cycle.append(QApplication::focusWidget());
    }
    return cycle;
}

// A group of radio buttons is one Tab stop, its chosen button or the one Tab reached first;
// the arrows move within the group.
bool groupReached(const QWidget* control, const QList<QWidget*>& reached) {
    if (!qobject_cast<const QRadioButton*>(control)) return false;
    return std::any_of(reached.cbegin(), reached.cend(), [control](const QWidget* other) {
        return qobject_cast<const QRadioButton*>(other) &&
               other->parentWidget() == control->parentWidget();
    });
}

QStringList names(const QList<QWidget*>& controls) {
    QStringList described;
    for (const QWidget* control : controls)
        described << describe(control);
    return described;
}

// The steps of a cycle that go back against the reading order: to a control wholly above the
// one before, or wholly to its left on the same row. A cycle in reading order has one, where
// it wraps from the last control to the first.
QStringList stepsBack(const QList<QWidget*>& cycle) {
    QStringList back;
    for (int index = 0; index < int(cycle.size()); ++index) {
        const QWidget* from = cycle[index];
        const QWidget* to = cycle[(index + 1) % cycle.size()];
        const QRect a(from->mapTo(from->window(), QPoint()), from->size());
        const QRect b(to->mapTo(to->window(), QPoint()), to->size());
        const bool above = b.bottom() < a.top();
        const bool sameRow = b.top() <= a.bottom() && a.top() <= b.bottom();
        if (above || (sameRow && b.right() < a.left()))
            back << describe(from) + QStringLiteral(" -> ") + describe(to);
    }
    return back;
}

} // namespace

class KeyboardFocusTest : public QObject, public WindowFixture {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        QVERIFY(openWindow());
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }
    void cleanup() { closeWindow(); }

    void ctrlASelectsTheFocusedFieldAndTypingReplacesIt_data();
    void ctrlASelectsTheFocusedFieldAndTypingReplacesIt();
    void ctrlAInTheMessageBoxSelectsTheMessage();
    void ctrlAOnAButtonSelectsTheMessageWithoutMovingTheFocus();
    void tabAndShiftTabLeaveTheMessageBox();
    void tabWalksTheMessagesPageInReadingOrder();
    void tabFollowsTheReadingOrderOfEveryPageAndDialog();

private:
    MessagesPage& page() { return *window->messagesPage(); }
};

void KeyboardFocusTest::ctrlASelectsTheFocusedFieldAndTypingReplacesIt_data() {
    QTest::addColumn<QString>("field");
    QTest::newRow("phone number") << "edit3";
    QTest::newRow("proxy server, on the Settings tab") << "Edit10";
    QTest::newRow("TV listing, rows selected together") << "ListBox2";
}

void KeyboardFocusTest::ctrlASelectsTheFocusedFieldAndTypingReplacesIt() {
    QFETCH(QString, field);
    fixture->form().setMessage(QStringLiteral("the message"));
    auto* control = window->findChild<QWidget*>(field);
    QVERIFY(control);
    showPageOf(control);
    control->setFocus(Qt::OtherFocusReason);
    QCOMPARE(QApplication::focusWidget(), control);
    if (auto* line = qobject_cast<QLineEdit*>(control)) {
        line->setText(QStringLiteral("old text"));
        line->setCursorPosition(2);
    }

    press(Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(describe(QApplication::focusWidget()), field);
    QCOMPARE(page().messageBox()->textCursor().selectedText(), QString());
    if (auto* line = qobject_cast<QLineEdit*>(control)) {
        QCOMPARE(line->selectedText(), QStringLiteral("old text"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("new"));
        QCOMPARE(line->text(), QStringLiteral("new"));
    }
    QCOMPARE(fixture->form().message(), QStringLiteral("the message"));
}

void KeyboardFocusTest::ctrlAInTheMessageBoxSelectsTheMessage() {
    fixture->form().setMessage(QStringLiteral("select me"));
    page().messageBox()->setFocus(Qt::OtherFocusReason);
    press(Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(page().messageBox()->textCursor().selectedText(), QStringLiteral("select me"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("new"));
    QCOMPARE(fixture->form().message(), QStringLiteral("new"));
}

void KeyboardFocusTest::ctrlAOnAButtonSelectsTheMessageWithoutMovingTheFocus() {
    fixture->form().setMessage(QStringLiteral("select me"));
    auto* exit = window->findChild<QPushButton*>(QStringLiteral("Button2"));
    exit->setFocus(Qt::OtherFocusReason);
    press(Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), exit);
    QCOMPARE(page().messageBox()->textCursor().selectedText(), QStringLiteral("select me"));
}

void KeyboardFocusTest::tabAndShiftTabLeaveTheMessageBox() {
    fixture->form().setMessage(QStringLiteral("no tabs"));
    QPlainTextEdit* message = page().messageBox();
    const QList<QWidget*> order = tabCycle(message, false);
    QVERIFY(order.size() > 2);
    message->setFocus(Qt::OtherFocusReason);
    pressTab(false);
    QCOMPARE(describe(QApplication::focusWidget()), describe(order[1]));
    message->setFocus(Qt::OtherFocusReason);
    pressTab(true);
    QCOMPARE(describe(QApplication::focusWidget()), describe(order.last()));
    QCOMPARE(fixture->form().message(), QStringLiteral("no tabs"));
    QVERIFY(!message->toPlainText().contains(u'\t'));
}

void KeyboardFocusTest::tabWalksTheMessagesPageInReadingOrder() {
    const QStringList readingOrder = {
        "PageControl1",
        // the recipient row, then the message, its counters and the editor's buttons
        "edit3", "UpDown2/QToolButton1", "UpDown2/QToolButton2", "Button5", "Memo1", "Edit4",
        "Edit7", "CheckBox41", "Button7", "Button22", "Button37",
        // the switches with their command, then the buttons (Stop is disabled while nothing
        // is sent)
        "CheckBox28", "CheckBox1", "Button23", "Button1", "Button2",
        // the news panel beside the notebook
        "Button43", "PageControl4", "memo15", "Button35", "Button36"};
    auto* left = window->leftNotebook();
    left->setCurrentIndex(0);
    QWidget* tabs = left->findChild<QTabBar*>();
    QStringList shown = names(tabCycle(tabs, false));
    QCOMPARE(shown, readingOrder);

    QStringList backwards = names(tabCycle(tabs, true));
    std::rotate(backwards.begin(), backwards.begin() + 1, backwards.end());
    std::reverse(backwards.begin(), backwards.end());
    QCOMPARE(backwards, readingOrder);
}

// Within each page and dialog, the Tab cycle reaches every control that takes the focus and
// never steps back against the reading order but once, where it wraps around.
void KeyboardFocusTest::tabFollowsTheReadingOrderOfEveryPageAndDialog() {
    QStringList failures;
    EveryPage::walk(
        *window, fixture->options(),
        [&](const EveryPage::View& view) {
            if (view.widget == window.get()) return;
            QList<QWidget*> reachable;
            for (QWidget* control : view.shownControls())
                if (control->isEnabled() && (control->focusPolicy() & Qt::TabFocus) &&
                    !control->focusProxy() && !qobject_cast<QTabBar*>(control->parentWidget()))
                    reachable << control;
            if (reachable.isEmpty()) return;
            if (view.dialog) {
                view.widget->activateWindow();
                if (!QTest::qWaitForWindowActive(view.widget)) {
                    failures << view.place + QStringLiteral(": never active");
                    return;
                }
            }
            QList<QWidget*> onView;
            for (QWidget* control : tabCycle(reachable.first(), false))
                if (view.widget->isAncestorOf(control)) onView << control;
            for (QWidget* control : reachable)
                if (!onView.contains(control) && !groupReached(control, onView))
                    failures << view.place + QStringLiteral(": Tab never reaches ") +
                                    describe(control);
            const QStringList back = stepsBack(onView);
            if (back.size() > 1)
                failures << view.place + QStringLiteral(": ") + back.join(QStringLiteral(", "));
        },
        {Language::English});
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
}

QTEST_MAIN(KeyboardFocusTest)
#include "tst_keyboardfocuswidgets.moc"
