// The main window under the offscreen platform: its controls by name, their captions and
// defaults, and the window events it hands to the program's life.
#include "WindowFixture.h"
#include "app/widgets/MainWindow.h"
#include "base/widgets/SystemTray.h"
#include "delivery/ActiveSyncChannel.h"
#include "delivery/widgets/MessagesPage.h"
#include "settings/IniDocument.h"
#include "settings/OptionKey.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsTable.h"

#include <QtTest>
#include <QtWidgets>

// The window's size when it is first painted.
class PaintedSize : public QObject {
public:
    // Stays an invalid QSize until the first paint event; after that the filter never overwrites
    // it.
    QSize first;

protected:
    // Always returns false, so the paint still reaches the window. The static_cast relies on the
    // filter being installed only on widgets.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !first.isValid())
            first = static_cast<QWidget*>(watched)->size();
        return false;
    }
};

// Before each test, init opens a window with the fixture's default settings. Tests that need other
// stored settings call cleanup first, then build their own MainWindow from windowFixture.
class MainWindowTest : public QObject, public WindowFixture {
    Q_OBJECT

private Q_SLOTS:
    void init() { QVERIFY(openWindow()); }
    void cleanup() { closeWindow(); }

    void captionAndNotebooks();
    void programIconInEverySize_data();
    void programIconInEverySize();
    void controlsByName_data();
    void controlsByName();
    void everyOptionHasItsControlWithDefault();
    void messagesPageMirrorsTheForm();
    void escapeHidesToTrayAndRestoreBringsItBack();
    void ctrlASelectsTheWholeMessage();
    void autoRestoreBringsTheWindowBackWhenTheSendIsDone_data();
    void autoRestoreBringsTheWindowBackWhenTheSendIsDone();
    void statusLineShowsTheStatus();
    void exitButtonClosesTheWindow();
    void pagesNotShownAtStartComeAfterTheFirstPaint_data();
    void pagesNotShownAtStartComeAfterTheFirstPaint();
    void windowStateFromTheSettings_data();
    void windowStateFromTheSettings();
    void storedPositionComesOntoTheScreen_data();
    void storedPositionComesOntoTheScreen();
    void withoutATrayTheWindowOnlyMinimises_data();
    void withoutATrayTheWindowOnlyMinimises();
    void sendAndCloseBoxClosesAfterTheSend();
    void dialogsAreMadeWhenFirstOpened_data();
    void dialogsAreMadeWhenFirstOpened();
};

// 670 is the width with the news notebook shown; windowStateFromTheSettings expects the same width
// when shownews is on.
void MainWindowTest::captionAndNotebooks() {
    QCOMPARE(window->windowTitle(), QStringLiteral("Corvex 4.47 by Tamsel"));
    QCOMPARE(window->width(), 670);
    QStringList leftTabs;
    for (int i = 0; i < window->leftNotebook()->count(); ++i)
        leftTabs << window->leftNotebook()->tabText(i);
    // The tab order is checked as a whole list, so a missing, extra or reordered tab fails here.
    QCOMPARE(leftTabs,
             (QStringList{"Messages", "TV Guide", "Curs", "Weather", "Settings", "About"}));
    QCOMPARE(window->rightNotebook()->tabText(0), QStringLiteral("News"));
    QCOMPARE(window->rightNotebook()->tabText(1), QStringLiteral("FAQ"));
    auto* settingsPages = window->findChild<QTabWidget*>(QStringLiteral("PageControl2"));
    QVERIFY(settingsPages);
    QStringList pages;
    for (int i = 0; i < settingsPages->count(); ++i)
        pages << settingsPages->tabText(i);
    QCOMPARE(pages, (QStringList{"Visual", "Visual 2", "Automation", "Network", "General"}));
    QCOMPARE(window->findChild<QLabel*>(QStringLiteral("Label6"))->text(),
             QStringLiteral("Version 4.47 released on 15th November 2006"));
    QCOMPARE(window->tray()->hint(), QStringLiteral("Corvex 4.47"));
}

// asked is the requested square size and given the expected result. A request above the largest
// stored size, 512, is capped at 256; requests of 8 or 40 come back at exactly that size.
void MainWindowTest::programIconInEverySize_data() {
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("given");
    QTest::newRow("a size there is") << 32 << 32;
    QTest::newRow("between two sizes") << 40 << 40;
    QTest::newRow("above the largest") << 512 << 256;
    QTest::newRow("below the smallest") << 8 << 8;
}

// The window, its dialogs and the tray show the program's icon in the size they ask for.
void MainWindowTest::programIconInEverySize() {
    QFETCH(int, asked);
    QFETCH(int, given);
    const QIcon icon = QApplication::windowIcon();
    // Equal cache keys show that the window uses the application icon itself, not a separately
    // loaded copy.
    QCOMPARE(window->windowIcon().cacheKey(), icon.cacheKey());
    QList<int> sides;
    for (const QSize& size : icon.availableSizes())
        sides.append(size.width());
    // Sorting makes the compare independent of the order in which availableSizes lists the sizes.
    std::sort(sides.begin(), sides.end());
    QCOMPARE(sides, (QList<int>{16, 24, 32, 48, 64, 128, 256}));
    const QImage image = icon.pixmap(QSize(asked, asked)).toImage();
    QCOMPARE(image.size(), QSize(given, given));
    // The picture itself, not an empty square: its middle is not transparent.
    QVERIFY(qAlpha(image.pixel(given / 2, given / 2)) > 0);
    // The disabled mode must also produce a pixmap, since greyed dialogs and tray states ask for
    // it.
    QVERIFY(!icon.pixmap(QSize(asked, asked), QIcon::Disabled).isNull());
}

// A row with an empty caption only checks that the named control exists, as for edits, splitters
// and the status bar.
void MainWindowTest::controlsByName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::newRow("send") << "Button1"
                          << "&Send";
    QTest::newRow("stop") << "Button12"
                          << "S&top";
    QTest::newRow("exit") << "Button2"
                          << "E&xit";
    QTest::newRow("send and close") << "CheckBox28"
                                    << "Send And Close";
    QTest::newRow("phone label") << "Label3"
                                 << "Phone No";
    QTest::newRow("device target label") << "Label65"
                                         << "WM corvex.exe path or COM port";
    QTest::newRow("note 1") << "Label66"
                            << "note: if you want to use a COM port for the mobile";
    QTest::newRow("note 2") << "Label67"
                            << "device communication then use something like \"COM9\"";
    QTest::newRow("operator MyX") << "RadioButton1"
                                  << "MyX";
    QTest::newRow("operator Zapp") << "RadioButton2"
                                   << "Zapp";
    QTest::newRow("recipient") << "edit3"
                               << "";
    QTest::newRow("message") << "Memo1"
                             << "";
    QTest::newRow("device target") << "Edit17"
                                   << "";
    QTest::newRow("Zapp user") << "Edit5"
                               << "";
    QTest::newRow("Zapp password") << "Edit6"
                                   << "";
    QTest::newRow("top operator bar") << "Splitter3"
                                      << "";
    QTest::newRow("bottom operator bar") << "Splitter2"
                                         << "";
    QTest::newRow("status line") << "StatusBar1"
                                 << "";
}

void MainWindowTest::controlsByName() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    auto* control = window->findChild<QWidget*>(name);
    QVERIFY2(control, qPrintable(name));
    if (caption.isEmpty()) return;
    // The ampersands in the expected captions are Qt mnemonic markers and belong to the stored
    // text.
    const QVariant text = control->property("text");
    QCOMPARE(text.toString(), caption);
}

// Covers every setting placed on the window: each must have a control found by its objectName.
// Check boxes must also show the table's caption and default, and clicking one must flip the
// stored flag immediately.
void MainWindowTest::everyOptionHasItsControlWithDefault() {
    for (const SettingDef& setting : settingsTable()) {
        // Settings placed Hidden or Elsewhere are skipped, so no control for them is looked up on
        // the window.
        if (setting.place == SettingPlace::Hidden || setting.place == SettingPlace::Elsewhere)
            continue;
        auto* control = window->findChild<QWidget*>(QString::fromLatin1(setting.objectName));
        QVERIFY2(control, setting.key);
        if (auto* box = qobject_cast<QCheckBox*>(control)) {
            QCOMPARE(box->text(), QString::fromUtf8(setting.caption));
            const QString key = QString::fromLatin1(setting.key);
            // The fixture answers no exit question and fetches no news at start.
            const bool turnedOffByFixture =
                key == OptionKey("checkbox12").name() || key == OptionKey("getnews").name();
            // Example: a box whose default is true starts checked, unless it is checkbox12 or
            // getnews, which the fixture forces off.
            const bool before = !turnedOffByFixture && setting.defaultVariant().toBool();
            QCOMPARE(box->isChecked(), before);
            // A click on a disabled box changes nothing, so the toggle check would fail falsely.
            if (!box->isEnabled())
                continue; // depends on another option, which this loop may have turned off
            box->click();
            QVERIFY2(fixture->options().flag(OptionKey::of(setting)) == !before, setting.key);
        }
    }
    // The device target edit writes through to activesyncloc as it is typed; selectAll makes the
    // typed path replace any existing text.
    auto* target = window->findChild<QLineEdit*>(QStringLiteral("Edit17"));
    target->selectAll();
    QTest::keyClicks(target, QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(fixture->options().text("activesyncloc"), QStringLiteral("/dev/ttyUSB0"));
}

// The form object and the widgets mirror each other in both directions: typing updates
// form().recipient(), and form calls update the memo text and the enabled state of send, memo and
// stop.
void MainWindowTest::messagesPageMirrorsTheForm() {
    auto* recipient = window->findChild<QLineEdit*>(QStringLiteral("edit3"));
    auto* message = window->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
    QTest::keyClicks(recipient, QStringLiteral("0722"));
    QCOMPARE(fixture->form().recipient(), QStringLiteral("0722"));
    fixture->form().setMessage(QStringLiteral("from the logic"));
    QCOMPARE(message->toPlainText(), QStringLiteral("from the logic"));
    fixture->form().setSendControlsEnabled(false);
    QVERIFY(!window->findChild<QPushButton*>(QStringLiteral("Button1"))->isEnabled());
    QVERIFY(!message->isEnabled());
    QVERIFY(!window->findChild<QPushButton*>(QStringLiteral("Button12"))->isEnabled());
    // Stop can be re-enabled on its own while send and the memo stay disabled.
    fixture->form().setStopEnabled(true);
    QVERIFY(window->findChild<QPushButton*>(QStringLiteral("Button12"))->isEnabled());
}

void MainWindowTest::escapeHidesToTrayAndRestoreBringsItBack() {
    // Forcing the tray to count as available makes Escape hide the window into the tray instead of
    // only minimising it.
    window->tray()->setAvailability([] { return true; });
    auto* message = window->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
    message->setFocus();
    QTest::keyClick(message, Qt::Key_Escape);
    QVERIFY(!window->isVisible());
    QVERIFY(window->tray()->isVisible());
    window->tray()->menu()->findChild<QAction*>(QStringLiteral("Restore1"))->trigger();
    QVERIFY(window->isVisible());
    QVERIFY(!window->tray()->isVisible());
}

void MainWindowTest::autoRestoreBringsTheWindowBackWhenTheSendIsDone_data() {
    QTest::addColumn<bool>("autoRestore");
    QTest::newRow("on") << true;
    QTest::newRow("off") << false;
}

// "Auto minimize and restore when sending / done": the device road does not hide the window
// when it starts, but its completion shows it all the same.
void MainWindowTest::autoRestoreBringsTheWindowBackWhenTheSendIsDone() {
    // checkbox20 is the auto-restore option. The send goes through the funnel, the window is
    // hidden by hand, and advancing the fake clock by the channel's completion delay finishes the
    // send.
    QFETCH(bool, autoRestore);
    window->tray()->setAvailability([] { return true; });
    fixture->options().setValue("checkbox20", autoRestore);
    fixture->form().setRecipient(QStringLiteral("0722123456"));
    fixture->form().setMessage(QStringLiteral("back from the tray"));
    fixture->funnel().Button1Click();
    window->hideToTray(); // the user put it away while the device works
    fixture->clock.advance(ActiveSyncChannel::completionDelayMs);

    // Exactly one command line reached the device, and the funnel is idle again.
    QCOMPARE(fixture->sentCommandLines().size(), 1);
    QVERIFY(fixture->funnel().idle());
    // When auto-restore is on, completion brings the window back and removes the tray icon; when
    // it is off, the window stays in the tray.
    QCOMPARE(window->isVisible(), autoRestore);
    QCOMPARE(window->tray()->isVisible(), !autoRestore);
}

void MainWindowTest::ctrlASelectsTheWholeMessage() {
    fixture->form().setMessage(QStringLiteral("select me"));
    // From a control without text of its own: a text field selects its own (tst_keyboardfocus).
    auto* send = window->findChild<QPushButton*>(QStringLiteral("Button1"));
    send->setFocus();
    QTest::keyClick(send, Qt::Key_A, Qt::ControlModifier);
    auto* message = window->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
    QCOMPARE(message->textCursor().selectedText(), QStringLiteral("select me"));
}

void MainWindowTest::statusLineShowsTheStatus() {
    QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("Standing by..."));
    // show takes an English and a Romanian text; with the language shown here, the status bar
    // displays the first.
    fixture->core->status.show({QStringLiteral("English"), QStringLiteral("Romana")});
    QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("English"));
}

void MainWindowTest::exitButtonClosesTheWindow() {
    // The spy counts exiting emissions, so the test shows the exit button closes the window and
    // ends the program exactly once.
    QSignalSpy exiting(fixture->core->shell.get(), &ProgramShell::exiting);
    window->findChild<QPushButton*>(QStringLiteral("Button2"))->click();
    QVERIFY(!window->isVisible());
    QCOMPARE(exiting.size(), 1);
}

void MainWindowTest::pagesNotShownAtStartComeAfterTheFirstPaint_data() {
    // language follows radiogroup1 (0 English, 1 Romanian); tabsHidden sets all three hide options
    // together; addCaption is Button17's expected text in that language.
    QTest::addColumn<int>("language");
    QTest::addColumn<bool>("tabsHidden");
    QTest::addColumn<QString>("addCaption");
    // With the TV guide, Curs and Weather tabs hidden, the pages decide the window's width.
    QTest::newRow("English") << 0 << false << "Add";
    QTest::newRow("English, three tabs hidden") << 0 << true << "Add";
    QTest::newRow("Romanian") << 1 << false << "Adauga";
    QTest::newRow("Romanian, three tabs hidden") << 1 << true << "Adauga";
}

// The window shows the messages page first; the other pages come in the turn after the first
// paint, with the texts of the language chosen, and the window keeps its size and its tabs.
void MainWindowTest::pagesNotShownAtStartComeAfterTheFirstPaint() {
    QFETCH(int, language);
    QFETCH(bool, tabsHidden);
    QFETCH(QString, addCaption);
    // Closes the window init opened, so the only window in the test is the one built here.
    cleanup();
    const auto stored = windowFixture({{"radiogroup1", language},
                                       {"shownews", false},
                                       {"hidecurs", tabsHidden},
                                       {"hidetv", tabsHidden},
                                       {"hidewheather", tabsHidden}});
    // Built without being shown, so what exists at this point is what the constructor alone makes.
    MainWindow made(*stored->core);
    const auto tabs = [&made] {
        QStringList shown;
        for (int tab = 0; tab < made.leftNotebook()->count(); ++tab)
            shown << made.leftNotebook()->tabText(tab);
        return shown;
    };
    // Settings (options, schedule list), Curs, TV guide, the update and export pages.
    const char* const later[] = {"CheckBox19", "ListBox1",   "Button8",
                                 "ListBox2",   "TabSheet13", "ButtonExportSettings"};
    // The messages page is built at once, while each control in later must still be missing.
    QVERIFY(made.findChild<QLineEdit*>("edit3"));
    for (const char* name : later)
        QVERIFY2(!made.findChild<QWidget*>(name), name);
    const QStringList tabsAtStart = tabs();
    // Tabs whose pages are built later already carry their captions before the first paint.
    QVERIFY(!tabsAtStart.contains(QString()));

    // Installed before show so the very first paint records its size.
    PaintedSize painted;
    made.installEventFilter(&painted);
    made.show();
    QVERIFY(QTest::qWaitForWindowExposed(&made));
    // QTRY_VERIFY polls the event loop until the first paint has been handled and the deferred
    // pages are built.
    QTRY_VERIFY(!stored->core->shell->FirstPaintPending() && made.remainingPartsBuilt());
    for (const char* name : later)
        QVERIFY2(made.findChild<QWidget*>(name), name);
    QCOMPARE(tabs(), tabsAtStart);
    QVERIFY(painted.first.isValid());
    // Building the later pages must not resize the window; with news folded its width is
    // foldedWidth.
    QCOMPARE(made.size(), painted.first);
    QCOMPARE(made.width(), made.foldedWidth());
    // A button built after the first paint still carries the chosen language's caption.
    QCOMPARE(made.findChild<QPushButton*>("Button17")->text(), addCaption);
}

// page is the stored left-notebook index (4 Settings, 2 Curs), and pageControl a control built
// together with that page.
void MainWindowTest::windowStateFromTheSettings_data() {
    QTest::addColumn<bool>("showNews");
    QTest::addColumn<bool>("rememberPosition");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("pageControl"); // a control of that page, built with it
    QTest::newRow("news shown, centred, Settings")
        << true << false << 4 << QStringLiteral("CheckBox19");
    QTest::newRow("news hidden, remembered place, Curs")
        << false << true << 2 << QStringLiteral("Button8");
}

void MainWindowTest::windowStateFromTheSettings() {
    QFETCH(bool, showNews);
    QFETCH(bool, rememberPosition);
    QFETCH(int, page);
    QFETCH(QString, pageControl);
    cleanup();
    // top 44 and left 33 are the stored position; checkbox10 decides whether it is used.
    const auto stored = windowFixture({{"shownews", showNews},
                                       {"checkbox10", rememberPosition},
                                       {"top", 44},
                                       {"left", 33},
                                       {"pagecontrol1", page}});
    MainWindow shown(*stored->core);
    QCOMPARE(shown.width(), showNews ? 670 : shown.foldedWidth());
    // isVisibleTo is used because the window itself is never shown here.
    QCOMPARE(shown.rightNotebook()->isVisibleTo(&shown), showNews);
    // The stored page, shown before the first paint, is built by then.
    QCOMPARE(shown.leftNotebook()->currentIndex(), page);
    // The stored page must already be built in the constructor, since it is the first one painted.
    QVERIFY(shown.remainingPartsBuilt());
    QVERIFY(shown.leftNotebook()->currentWidget()->findChild<QWidget*>(pageControl));
    // A remembered position is used exactly; otherwise the window is placed elsewhere, centred per
    // the row name.
    if (rememberPosition)
        QCOMPARE(shown.pos(), QPoint(33, 44));
    else
        QVERIFY(shown.pos() != QPoint(33, 44));
    // "top" and "left" are written whatever the position option says.
    QVERIFY(stored->core->saveSettings());
    const IniDocument settings = IniDocument::load(SettingsStore::path());
    // The -1 default, and !showNews for the bool, make a missing key fail the compare instead of
    // matching by chance.
    QCOMPARE(settings.readInt("Options", "left", -1), shown.x());
    QCOMPARE(settings.readInt("Options", "top", -1), shown.y());
    QCOMPARE(settings.readBool("Options", "shownews", !showNews), showNews);
}

void MainWindowTest::storedPositionComesOntoTheScreen_data() {
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("left");
    // Positions are stored as text through QString::number. They range from far off every edge to
    // fully on screen.
    QTest::newRow("far off every side") << -100000 << 99999;
    QTest::newRow("far below and left") << 99999 << -100000;
    QTest::newRow("hanging over the bottom right") << 590 << 790;
    QTest::newRow("on the screen") << 44 << 33;
    QTest::newRow("hanging over the right edge") << 50 << 400;
}

// An imported or hand-edited position that lies off the screens puts the window whole on the
// nearest screen's available area; the exit writes back where it is.
void MainWindowTest::storedPositionComesOntoTheScreen() {
    QFETCH(int, top);
    QFETCH(int, left);
    cleanup();
    const auto stored = windowFixture(
        {{"checkbox10", true}, {"top", QString::number(top)}, {"left", QString::number(left)}});
    MainWindow shown(*stored->core);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Where it can be taken and moved, it stays where the user put it; otherwise it comes
    // whole onto the screen, at the nearest place (a position that fits stays as it was).
    if (area.contains(QRect(QPoint(left, top), QSize(120, 30))))
        QCOMPARE(shown.pos(), QPoint(left, top));
    else
        QVERIFY2(area.contains(shown.frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                      .arg(shown.x())
                                                                      .arg(shown.y())
                                                                      .arg(shown.width())
                                                                      .arg(shown.height())));
    // The position actually taken, clamped or not, is what must be written back on save.
    QVERIFY(stored->core->saveSettings());
    const IniDocument settings = IniDocument::load(SettingsStore::path());
    QCOMPARE(settings.readInt("Options", "left", -1), shown.x());
    QCOMPARE(settings.readInt("Options", "top", -1), shown.y());
}

void MainWindowTest::withoutATrayTheWindowOnlyMinimises_data() {
    QTest::addColumn<bool>("trayAvailable");
    QTest::addColumn<QString>("way");
    // Two tray states times four ways gives eight rows, named like "no tray, escape".
    for (const bool tray : {true, false}) {
        for (const char* way : {"escape", "minimise", "start minimised", "any first parameter"}) {
            QTest::addRow("%s, %s", tray ? "tray" : "no tray", way)
                << tray << QString::fromLatin1(way);
        }
    }
}

// Where the desktop has no tray, hiding the window would leave nothing to bring it back.
void MainWindowTest::withoutATrayTheWindowOnlyMinimises() {
    QFETCH(bool, trayAvailable);
    QFETCH(QString, way);
    cleanup();
    // checkbox23 is on only for the start-minimised way, and -x is passed as a first command-line
    // parameter only for the last way.
    const auto stored =
        windowFixture({{"checkbox23", way == "start minimised"}},
                      way == "any first parameter" ? QStringList{"-x"} : QStringList{});
    MainWindow shown(*stored->core);
    // Tray availability is set after construction but before show, so the start-up handling sees
    // it.
    shown.tray()->setAvailability([trayAvailable] { return trayAvailable; });
    shown.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shown));
    QVERIFY(QTest::qWaitFor([&stored] { return !stored->core->shell->FirstPaintPending(); }));
    // Start-minimised and the command-line parameter take effect in an event queued after the
    // first paint, which this call delivers.
    QCoreApplication::processEvents(); // the deferred start-up event
    // Escape and minimise are triggered here; the other two ways rely on start-up alone.
    if (way == "escape") {
        auto* message = shown.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
        QTest::keyClick(message, Qt::Key_Escape);
    } else if (way == "minimise") {
        shown.setWindowState(Qt::WindowMinimized); // as the window manager does it
    }
    // With a tray, the window hides; without one, it stays visible but minimised. The tray icon
    // appears in both cases, so Restore is always reachable.
    QTRY_COMPARE(shown.isVisible(), !trayAvailable);
    if (!trayAvailable) QVERIFY(shown.isMinimized());
    QVERIFY(shown.tray()->isVisible());

    // Restore both shows and un-minimises the window, then removes the tray icon.
    shown.tray()->menu()->findChild<QAction*>(QStringLiteral("Restore1"))->trigger();
    QVERIFY(shown.isVisible());
    QVERIFY(!shown.isMinimized());
    QVERIFY(!shown.tray()->isVisible());
}

void MainWindowTest::sendAndCloseBoxClosesAfterTheSend() {
    QSignalSpy exiting(fixture->core->shell.get(), &ProgramShell::exiting);
    // Ticking Send And Close makes a successful send close the program.
    window->findChild<QCheckBox*>(QStringLiteral("CheckBox28"))->click();
    QTest::keyClicks(window->findChild<QLineEdit*>(QStringLiteral("edit3")), "0722123456");
    QTest::keyClicks(window->findChild<QPlainTextEdit*>(QStringLiteral("Memo1")), "bye");
    window->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    fixture->clock.advance(ActiveSyncChannel::completionDelayMs);
    // The device command line is the recipient followed by the message in double quotes.
    QCOMPARE(fixture->sentCommandLines(), QStringList{"0722123456 \"bye\""});
    QVERIFY(!window->isVisible());
    QCOMPARE(exiting.size(), 1);
}

// Each row pairs a dialog's object name with the button that opens it for the first time.
void MainWindowTest::dialogsAreMadeWhenFirstOpened_data() {
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("opener");
    QTest::newRow("log viewer") << "TForm6"
                                << "Button23";
    QTest::newRow("MyX accounts") << "TForm2"
                                  << "Button13";
    QTest::newRow("phone book") << "TForm9"
                                << "Button5";
    QTest::newRow("scheduler") << "TForm10"
                               << "Button17";
}

void MainWindowTest::dialogsAreMadeWhenFirstOpened() {
    QFETCH(QString, dialog);
    QFETCH(QString, opener);
    // No dialog exists before the click, so each is created on first opening.
    QVERIFY(window->findChildren<QDialog*>().isEmpty());
    window->findChild<QPushButton*>(opener)->click();
    auto* made = window->findChild<QDialog*>(dialog);
    QVERIFY(made);
    QVERIFY(made->isVisible());
    // The window's dialog lookup must return the very object the click created, and it must be the
    // only dialog.
    QCOMPARE(window->dialog(dialog), made);
    QCOMPARE(window->findChildren<QDialog*>().size(), 1);
    made->hide();
}

QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
