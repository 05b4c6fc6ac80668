// The TV Guide tab and its dialogs under the offscreen platform, over day files and channel
// lists in the program folder: start-up, arrows, Now on TV, the search dialog, printing to a
// PDF file, the pop-up menu, the channel selection dialog, Hide TV Guide and the exit's writes.
#include "WindowFixture.h"
#include "contacts/widgets/UpDownWidget.h"
#include "settings/IniDocument.h"
#include "settings/SettingsStore.h"
#include "tvguide/DayFile.h"
#include "tvguide/ListingTable.h"
#include "tvguide/TvGuide.h"
#include "tvguide/TvGuideFeature.h"
#include "tvguide/TvStore.h"
#include "tvguide/widgets/ChannelSelectionDialog.h"
#include "tvguide/widgets/TvGuidePage.h"
#include "tvguide/widgets/TvPrintPage.h"

#include <QPrinter>
#include <QtTest>
#include <QtWidgets>

namespace {

// The active channel list that init writes, in this order. The stored selection index 1 from init
// therefore opens the tab on HBO, and PRO TV is the channel that gets no day file.
const QStringList activeChannels = {QStringLiteral("TVR 1"), QStringLiteral("HBO"),
                                    QStringLiteral("PRO TV")};

// Builds a day file's lines: a heading made of the channel name plus the fixed suffix, then a line
// holding one space, then the shows. For example, HBO's four shows give six lines, which is the
// size the tests expect for the HBO view.
QStringList listing(const QString& channel, const QStringList& shows) {
    return QStringList{channel + QStringLiteral(" - programul zilei"), QStringLiteral(" ")} + shows;
}

// Runs the external pdftotext tool with "-" as the output, so the text comes back on standard
// output. If the tool fails to finish within 60 seconds, the result is empty, and the page-count
// checks fail.
QString pdfText(const QString& path) {
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(60000)) return {};
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

// The text lines of each page, empty lines dropped.
QList<QStringList> pagesOf(const QString& text) {
    // Splits the text at form feeds, which pdftotext puts between pages. simplified() collapses
    // runs of spaces, so "12:30   Film #7" is compared as "12:30 Film #7".
    QList<QStringList> pages;
    for (const QString& page : text.split(QLatin1Char('\f'))) {
        QStringList lines;
        for (const QString& line : page.split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty()) lines.append(line.simplified());
        pages.append(lines);
    }
    // A form feed after the last page leaves an empty piece, which would count as an extra page.
    while (!pages.isEmpty() && pages.last().isEmpty())
        pages.removeLast();
    return pages;
}

} // namespace

// QtTest runs each private slot as a test, calling init before it and cleanup after it.
// WindowFixture supplies the fixture, the window and its helpers, which these members use.
class TvGuidePageTest : public QObject, public WindowFixture {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void startShowsTheStoredChannelForToday();
    void arrowsTodayAndChannelList();
    void nowOnTvAndBack();
    void searchThroughItsDialog();
    void searchDialogCancelled();
    void printsEveryChannelOfTheDayToPdf();
    void printingADayWithoutFilesPrintsOnlyTheClosingLine();
    void popupCopiesTheSelectedLines();
    void popupInfoOpensTheDetailsLink();
    void doubleClickOpensTheReminder();
    void channelDialogMovesAndRefills();
    void channelDialogDragReorders();
    void channelDialogSelectsNothingAfterAMove();
    void channelDialogShowsTheNamesWhole();
    void nothingStoredIsSaid_data();
    void nothingStoredIsSaid();
    void hideTvGuideHidesTheTab();
    void textsFollowTheLanguage();
    void exitWritesTheChannelListsAndTheSelection();
    void exitWithoutChannelsKeepsTheStoredSelection();
    void brokenChannelListsAreResetAtStart();

private:
    // dayOffset counts days from the fixture clock's date, so 0 writes today's file.
    void writeDay(const QString& channel, const QStringList& lines, int dayOffset = 0);
    void writeChannelLists(const QStringList& active);
    void showWindow();
    // Takes the first TvGuidePage under the main window. The tests assume there is one.
    TvGuidePage* page() const { return window->findChild<TvGuidePage*>(); }
    // Looks a widget up by object name and type. It gives null if either does not match, so a
    // renamed control surfaces as a crash in the test that uses it.
    template <typename T> T* control(const char* name) const {
        return window->findChild<T*>(QString::fromLatin1(name));
    }
    TvGuideFeature& feature() { return *fixture->core->tvGuide; }
    QString channelsFolder() const { return fixture->home.filePath(QStringLiteral("channels")); }
    QStringList viewLines() const;
    void rightClickRow(int row);
    static void doubleClickRow(QListWidget* list, int row);
    QString printToPdf();

    // The URLs and reminder lines that the guide's hooks received while showWindow's lambdas were
    // installed. init clears them, because the test object lives across all tests.
    QList<QUrl> openedUrls;
    QStringList reminders;
};

void TvGuidePageTest::init() {
    // Presets the option combobox1 to 1. The page takes it as the stored channel index, which is
    // HBO in activeChannels, and the exit tests read it back under TV.
    fixture = windowFixture({{"combobox1", 1}});
    writeChannelLists(activeChannels);
    // Only HBO and TVR 1 get files for today, so PRO TV and every other day show an empty listing.
    writeDay(QStringLiteral("HBO"),
             listing(QStringLiteral("HBO"), {"10:00   Film de dimineata", "12:30   Film #7",
                                             "14:00   Serial", "16:00   Documentar #"}));
    writeDay(QStringLiteral("TVR 1"),
             listing(QStringLiteral("TVR 1"), {"11:00   Stiri", "13:00   Film romanesc"}));
    openedUrls.clear();
    reminders.clear();
}

void TvGuidePageTest::showWindow() {
    // The hooks are replaced only after the window is up, so any URL or reminder produced during
    // start-up goes to the program's own handlers.
    window = showMainWindow(*fixture);
    QVERIFY(window);
    TvGuide::Hooks& hooks = feature().guide().hooks();
    // Records the URL instead of opening it, and reports success to the guide.
    hooks.openUrl = [this](const QUrl& url) {
        openedUrls.append(url);
        return true;
    };
    hooks.openReminder = [this](const QString& line) { reminders.append(line); };
    // Brings the TV Guide tab to the front, so its widgets are laid out and item rectangles are
    // valid for clicks.
    window->leftNotebook()->setCurrentWidget(page());
}

void TvGuidePageTest::cleanup() {
    closeWindow();
}

void TvGuidePageTest::writeDay(const QString& channel, const QStringList& lines, int dayOffset) {
    // The file name is built from the clock's date plus the offset, in the system locale, matching
    // the names the day list uses.
    const QString name =
        DayFile::name(fixture->clock.now().date().addDays(dayOffset), QLocale::system());
    DetailsLinks links;
    // Every day file carries this one details link under the number 7. The popup test expects it
    // on the line ending in "#7", and none on the line with a bare "#".
    links.set(7, {QStringLiteral("https://tv.example.org/film"), QStringLiteral("Film")});
    QVERIFY(DayFile::write(DayFile::path(channelsFolder(), channel, name),
                           ListingTable::fromLines(lines, links)));
}

void TvGuidePageTest::writeChannelLists(const QStringList& active) {
    ChannelLists lists;
    lists.active = active;
    // A name may sit in only one list, so each active name is taken out of the available ones. A
    // name listed twice in active is removed once and stays twice in active, which is the broken
    // case in the last test.
    for (const QString& name : active)
        lists.available.removeAll(name);
    QVERIFY(lists.save(channelsFolder()));
}

QStringList TvGuidePageTest::viewLines() const {
    QStringList lines;
    // The texts of the listing rows, top to bottom. Blank rows come back as the single space the
    // day file holds.
    const QListWidget* view = page()->listingView();
    for (int row = 0; row < view->count(); ++row)
        lines.append(view->item(row)->text());
    return lines;
}

// The pop-up menu opened on a row, the row made current without touching the selection.
void TvGuidePageTest::rightClickRow(int row) {
    QListWidget* view = page()->listingView();
    // NoUpdate moves the current row but keeps whatever rows the test selected before, so the menu
    // acts on that selection.
    view->selectionModel()->setCurrentIndex(view->model()->index(row, 0),
                                            QItemSelectionModel::NoUpdate);
    const QPoint at = view->visualItemRect(view->item(row)).center();
    // The event's position is in viewport coordinates and its global position is mapped from them.
    // Sending it straight to the viewport skips real mouse input.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(view->viewport(), &menuEvent);
    // QTRY_VERIFY polls, because the menu may appear only after further events.
    QTRY_VERIFY(page()->popupMenu()->isVisible());
}

void TvGuidePageTest::doubleClickRow(QListWidget* list, int row) {
    const QPoint at = list->visualItemRect(list->item(row)).center();
    // The single click makes the row current before the double click arrives, as a real double
    // click would.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

QString TvGuidePageTest::printToPdf() {
    const QString path = fixture->home.filePath(QStringLiteral("listing.pdf"));
    // Replaces the print dialog: the chooser points the printer at a PDF file and returns true, as
    // if the user had accepted. The caller reads the file right after the click, so printing has
    // to be done when the click returns.
    page()->setPrinterChooser([path](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        return true;
    });
    QTest::mouseClick(page()->button("Button27"), Qt::LeftButton);
    return path;
}

void TvGuidePageTest::startShowsTheStoredChannelForToday() {
    showWindow();
    // The guide is the second tab of the left notebook.
    QCOMPARE(window->leftNotebook()->indexOf(page()), 1);
    QCOMPARE(window->leftNotebook()->tabText(1), QStringLiteral("TV Guide"));
    auto* days = control<QComboBox>("ComboBox2");
    // Nine day entries, with today at index 2: two past days, then today, then six ahead. The
    // clock's day is a Wednesday in the system locale's wording.
    QCOMPARE(days->count(), 9);
    QCOMPARE(days->currentIndex(), 2);
    QCOMPARE(days->currentText(), DayFile::dayEntry(QDate(2026, 12, 16), QLocale::system()));
    QVERIFY(days->currentText().startsWith(QLatin1String("Wednesday ")));
    auto* channels = control<QComboBox>("ComboBox1");
    QCOMPARE(channels->count(), 3);
    QCOMPARE(channels->currentText(), QStringLiteral("HBO"));
    // HBO: heading, space line and four shows. Row 3 keeps its three spaces in the view.
    QCOMPARE(viewLines().size(), 6);
    QCOMPARE(viewLines()[3], QStringLiteral("12:30   Film #7"));
}

void TvGuidePageTest::arrowsTodayAndChannelList() {
    showWindow();
    auto* days = control<QComboBox>("ComboBox2");
    auto* channels = control<QComboBox>("ComboBox1");
    auto* dayArrows = control<UpDownWidget>("UpDown3");
    auto* channelArrows = control<UpDownWidget>("UpDown4");
    // The day up arrow moves to the next day, index 3, which has no files, so the view empties.
    // Button41 goes back to today.
    QTest::mouseClick(dayArrows->upButton(), Qt::LeftButton);
    QCOMPARE(days->currentIndex(), 3);
    QCOMPARE(viewLines(), QStringList());
    QTest::mouseClick(page()->button("Button41"), Qt::LeftButton);
    QCOMPARE(days->currentIndex(), 2);
    QCOMPARE(viewLines().size(), 6);

    // From HBO at index 1, the down arrow goes to TVR 1 at index 0, and the next press goes to PRO
    // TV at index 2. The arrow counts down and wraps from the first entry to the last.
    QTest::mouseClick(channelArrows->downButton(), Qt::LeftButton);
    QCOMPARE(channels->currentText(), QStringLiteral("TVR 1"));
    QCOMPARE(viewLines(),
             listing(QStringLiteral("TVR 1"), {"11:00   Stiri", "13:00   Film romanesc"}));
    QTest::mouseClick(channelArrows->downButton(), Qt::LeftButton);
    QCOMPARE(channels->currentText(), QStringLiteral("PRO TV"));
    QCOMPARE(viewLines(), QStringList());

    // Choosing in the list itself.
    channels->setFocus();
    // Key_Up in the combo box goes from PRO TV at index 2 to HBO at index 1. The store's selected
    // name follows the box, not only the view.
    QTest::keyClick(channels, Qt::Key_Up);
    QCOMPARE(channels->currentText(), QStringLiteral("HBO"));
    QCOMPARE(viewLines().size(), 6);
    QCOMPARE(feature().store().selectedChannelName(), QStringLiteral("HBO"));
}

void TvGuidePageTest::nowOnTvAndBack() {
    showWindow(); // the fake clock stands at 12:00
    // Button4 toggles between Now on TV and Back on the same button.
    QPushButton* now = page()->button("Button4");
    QCOMPARE(now->text(), QStringLiteral("Now on TV"));
    QTest::mouseClick(now, Qt::LeftButton);
    QCOMPARE(now->text(), QStringLiteral("Back"));
    // At 12:00, each channel with a file lists the show running then and the following ones, up to
    // two. So TVR 1 gives 11:00 and 13:00, while HBO gives 10:00, 12:30 and 14:00 and leaves out
    // 16:00. Channels follow the active order, PRO TV is absent, and each group ends with a blank
    // line. The regular expression turns the empty strings into the single space the view holds.
    QCOMPARE(viewLines(),
             (QStringList{"TVR 1", "11:00   Stiri", "13:00   Film romanesc", "", "HBO",
                          "10:00   Film de dimineata", "12:30   Film #7", "14:00   Serial", ""})
                 .replaceInStrings(QRegularExpression(QStringLiteral("^$")), QStringLiteral(" ")));
    QTest::mouseClick(now, Qt::LeftButton);
    QCOMPARE(now->text(), QStringLiteral("Now on TV"));
    // Back restores HBO's six lines.
    QCOMPARE(viewLines().size(), 6);
}

void TvGuidePageTest::searchThroughItsDialog() {
    showWindow();
    QPushButton* search = page()->button("Button28");
    bool typed = false;
    // mouseClick blocks inside the modal dialog's event loop. The zero timer fires from that loop,
    // once the dialog is the active modal widget.
    QTimer::singleShot(0, this, [&typed] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // If some other modal is up, the lambda does nothing, typed stays false, and the QVERIFY
        // after the click fails. A failed QCOMPARE inside the lambda only returns from the lambda,
        // so it too leaves typed false.
        if (!dialog || dialog->objectName() != QLatin1String("TForm26")) return;
        QCOMPARE(dialog->windowTitle(), QStringLiteral("TV Guide - Search"));
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("Edit1"));
        QTest::keyClicks(edit, QStringLiteral("FILM"));
        QTest::keyClick(edit, Qt::Key_Return);
        typed = true;
    });
    QTest::mouseClick(search, Qt::LeftButton);
    QVERIFY(typed);
    QCOMPARE(search->text(), QStringLiteral("Back"));
    // "FILM" matches "Film" lines, so the search ignores case. Groups are separated by a space
    // line, with none after the last group, and the heading lines do not match.
    QCOMPARE(viewLines(), (QStringList{"TVR 1", "13:00   Film romanesc", " ", "HBO",
                                       "10:00   Film de dimineata", "12:30   Film #7"}));
    QTest::mouseClick(search, Qt::LeftButton);
    QCOMPARE(search->text(), QStringLiteral("Search"));
    QCOMPARE(viewLines().size(), 6);
}

void TvGuidePageTest::searchDialogCancelled() {
    showWindow();
    QTimer::singleShot(0, this, [] {
        // Button2 is the dialog's cancel.
        if (auto* dialog = QApplication::activeModalWidget())
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("Button2")),
                              Qt::LeftButton);
    });
    QTest::mouseClick(page()->button("Button28"), Qt::LeftButton);
    // After a cancel, the button still reads Search and the listing is untouched.
    QCOMPARE(page()->button("Button28")->text(), QStringLiteral("Search"));
    QCOMPARE(viewLines().size(), 6);
}

void TvGuidePageTest::printsEveryChannelOfTheDayToPdf() {
    QStringList shows;
    // 120 shows, five per hour, ten minutes apart from 00:00. For example, show 7 gives hour 7/5 =
    // 1 and minute 7%5*10 = 20, which is "01:20   Emisiunea 7".
    for (int show = 0; show < 120; ++show)
        shows.append(QStringLiteral("%1:%2   Emisiunea %3")
                         .arg(show / 5, 2, 10, QLatin1Char('0'))
                         .arg(show % 5 * 10, 2, 10, QLatin1Char('0'))
                         .arg(show));
    writeDay(QStringLiteral("TVR 1"), listing(QStringLiteral("TVR 1"), shows));
    showWindow();
    // The print holds each channel that has a file, in active order, as its name line followed by
    // its listing lines. That is 1 + 122 lines for TVR 1 and 1 + 6 lines for HBO, 130 lines in
    // all.
    const QStringList expected =
        QStringList{"TVR 1"} + listing(QStringLiteral("TVR 1"), shows) + QStringList{"HBO"} +
        listing(QStringLiteral("HBO"), {"10:00   Film de dimineata", "12:30   Film #7",
                                        "14:00   Serial", "16:00   Documentar #"});
    const QList<QStringList> pages = pagesOf(pdfText(printToPdf()));
    // The long TVR 1 listing must spill onto a second page.
    QVERIFY2(pages.size() >= 2, qPrintable(QString::number(pages.size())));

    // How many lines a page holds at the printer's font.
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fixture->home.filePath(QStringLiteral("measure.pdf")));
    QPainter painter(&printer);
    // The line step and usable height are measured with a fresh PDF printer, using the constants
    // TvPrintPage lays out with.
    const int step = painter.fontMetrics().height() + TvPrintPage::lineGap;
    const int pageEnd = printer.height() - TvPrintPage::bottomMargin;
    // Rounded up, so a line that starts above pageEnd still counts even if it runs past it. For
    // example, 1000 units of room at a step of 30 gives (1000 + 29) / 30 = 34 lines.
    const int perPage = (pageEnd - TvPrintPage::top + step - 1) / step;
    painter.end();

    // Each page holds the next lines that fit (blank ones print nothing); the closing line
    // follows the last.
    const auto visible = [](const QStringList& lines) {
        QStringList shown;
        for (const QString& line : lines)
            if (!line.trimmed().isEmpty()) shown.append(line.simplified());
        return shown;
    };
    // The closing line goes after the last line of the listing. With 130 lines and 50 per page,
    // that gives pages of 50, 50 and 30 lines plus the closing line, so 3 pages. If the count
    // divides exactly, the closing line gets a page of its own.
    const int pageCount = int(expected.size() / perPage) + 1;
    // Printing walks every channel, yet the channel box afterwards still shows HBO, the channel
    // selected before printing.
    QCOMPARE(pages.size(), pageCount);
    for (int index = 0; index < pageCount; ++index) {
        QStringList onPage = visible(expected.mid(index * perPage, perPage));
        if (index == pageCount - 1) onPage.append(QStringLiteral("Printed by Corvex"));
        QCOMPARE(pages[index], onPage);
    }
    // The tab shows the channel it showed before.
    QCOMPARE(control<QComboBox>("ComboBox1")->currentText(), QStringLiteral("HBO"));
}

void TvGuidePageTest::printingADayWithoutFilesPrintsOnlyTheClosingLine() {
    showWindow();
    // Index 8 is the last day, for which no file exists. The guide's handler is also called
    // directly with the same index.
    control<QComboBox>("ComboBox2")->setCurrentIndex(8);
    feature().guide().ComboBox2Change(8);
    const QList<QStringList> pages = pagesOf(pdfText(printToPdf()));
    QCOMPARE(pages, (QList<QStringList>{{QStringLiteral("Printed by Corvex")}}));
}

void TvGuidePageTest::popupCopiesTheSelectedLines() {
    showWindow();
    QListWidget* view = page()->listingView();
    // Rows 4 and 2 are selected out of order.
    view->item(4)->setSelected(true);
    view->item(2)->setSelected(true);
    // Row 2 becomes current without clearing the selection.
    rightClickRow(2);
    QAction* copy =
        page()->popupMenu()->findChild<QAction*>(QStringLiteral("CopyCurrentSelection1"));
    QCOMPARE(copy->text(), QStringLiteral("Copy to Clipboard"));
    copy->trigger();
    // The copy lists the selected rows in view order, joined by newlines with no trailing one.
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("10:00   Film de dimineata\n14:00   Serial"));
}

void TvGuidePageTest::popupInfoOpensTheDetailsLink() {
    showWindow();
    // The action belongs to the menu and is shown or hidden per row each time the menu opens.
    auto* info = page()->popupMenu()->findChild<QAction*>(QStringLiteral("Info1"));
    rightClickRow(5); // "16:00   Documentar #"
    QVERIFY(!info->isVisible());
    // The menu has to be hidden before rightClickRow can wait for it to become visible again.
    page()->popupMenu()->hide();
    rightClickRow(3); // "12:30   Film #7"
    QVERIFY(info->isVisible());
    // The link goes through the openUrl hook, so it is recorded rather than opened.
    info->trigger();
    QCOMPARE(openedUrls, (QList<QUrl>{QUrl(QStringLiteral("https://tv.example.org/film"))}));
}

void TvGuidePageTest::doubleClickOpensTheReminder() {
    showWindow();
    QListWidget* view = page()->listingView();
    // Row 0 is the heading and row 4 is a show. Only the show's line reaches the reminder hook.
    for (int row : {0, 4})
        doubleClickRow(view, row);
    QCOMPARE(reminders, QStringList{QStringLiteral("14:00   Serial")});
}

void TvGuidePageTest::channelDialogMovesAndRefills() {
    showWindow();
    QTest::mouseClick(page()->button("Button21"), Qt::LeftButton);
    // Button21 opens the channel dialog, which the window finds by its object name.
    auto* dialog = window->dialog<ChannelSelectionDialog>(QStringLiteral("TForm13"));
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Settings"));
    QListWidget* available = dialog->availableList();
    QListWidget* active = dialog->activeList();
    // 61 available plus 3 active makes 64 names, the built-in count.
    QCOMPARE(available->count(), 61);
    QCOMPARE(active->count(), 3);

    // Two names chosen at once go over, sorted, and the tab shows the last active one.
    available->item(0)->setSelected(true);
    available->item(1)->setSelected(true);
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("Button30")), Qt::LeftButton);
    QStringList expected = {"Acasa", "Animal Planet", "HBO", "PRO TV", "TVR 1"};
    // The active list comes out in alphabetical order.
    QCOMPARE(feature().store().channels().active, expected);
    auto* channels = control<QComboBox>("ComboBox1");
    QCOMPARE(channels->count(), 5);
    // The channel box gains two entries, and the current channel is TVR 1.
    QCOMPARE(channels->currentText(), QStringLiteral("TVR 1"));
    QCOMPARE(active->count(), 5);
    QCOMPARE(available->count(), 59);

    // A double click sends an active name back.
    doubleClickRow(active, 2);
    // The double click on row 2 sends HBO back to available.
    QCOMPARE(feature().store().channels().active,
             (QStringList{"Acasa", "Animal Planet", "PRO TV", "TVR 1"}));
    QVERIFY(feature().store().channels().available.contains(QStringLiteral("HBO")));

    // Button3 moves every active name back. The channel box and the view empty at once, and all 64
    // names are available.
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("Button3")), Qt::LeftButton);
    QCOMPARE(channels->count(), 0);
    QCOMPARE(viewLines(), QStringList());
    QCOMPARE(available->count(), 64);
    // Button1 closes the dialog.
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
    QVERIFY(!dialog->isVisible());
}

void TvGuidePageTest::channelDialogDragReorders() {
    showWindow();
    QTest::mouseClick(page()->button("Button21"), Qt::LeftButton);
    auto* dialog = window->dialog<ChannelSelectionDialog>(QStringLiteral("TForm13"));
    QListWidget* active = dialog->activeList();
    // Pressing on the first row and releasing on the last drags TVR 1 to the end.
    const QPoint first = active->visualItemRect(active->item(0)).center();
    const QPoint last = active->visualItemRect(active->item(2)).center();
    QTest::mousePress(active->viewport(), Qt::LeftButton, {}, first);
    QTest::mouseRelease(active->viewport(), Qt::LeftButton, {}, last);
    // The store holds the new order at once, and the moved row becomes current at its new place.
    QCOMPARE(feature().store().channels().active, (QStringList{"HBO", "PRO TV", "TVR 1"}));
    QCOMPARE(active->currentRow(), 2);
    // The tab's list changes only when the dialog closes.
    auto* channels = control<QComboBox>("ComboBox1");
    QCOMPARE(channels->itemText(0), QStringLiteral("TVR 1"));
    // Escape closes the dialog, and that refills the channel box. The current text stays TVR 1, so
    // the selection follows the name to its new index.
    QTest::keyClick(active, Qt::Key_Escape);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(channels->itemText(0), QStringLiteral("HBO"));
    QCOMPARE(channels->currentText(), QStringLiteral("TVR 1"));
}

void TvGuidePageTest::channelDialogSelectsNothingAfterAMove() {
    showWindow();
    QTest::mouseClick(page()->button("Button21"), Qt::LeftButton);
    auto* dialog = window->dialog<ChannelSelectionDialog>(QStringLiteral("TForm13"));
    QListWidget* available = dialog->availableList();
    QListWidget* active = dialog->activeList();
    auto* moveOut = dialog->findChild<QPushButton*>(QStringLiteral("Button31"));
    auto* moveIn = dialog->findChild<QPushButton*>(QStringLiteral("Button30"));

    // "TVR 1", chosen with a click, goes back; a second press has nothing chosen to move.
    QTest::mouseClick(active->viewport(), Qt::LeftButton, {},
                      active->visualItemRect(active->item(0)).center());
    // The click selects exactly TVR 1.
    QCOMPARE(active->selectedItems().size(), 1);
    QTest::mouseClick(moveOut, Qt::LeftButton);
    QCOMPARE(feature().store().channels().active, (QStringList{"HBO", "PRO TV"}));
    // After a move, neither list has a selection left, so the second press of the same button
    // changes nothing.
    QVERIFY(active->selectedItems().isEmpty());
    QVERIFY(available->selectedItems().isEmpty());
    QTest::mouseClick(moveOut, Qt::LeftButton);
    QCOMPARE(feature().store().channels().active, (QStringList{"HBO", "PRO TV"}));

    // The same the other way.
    QTest::mouseClick(available->viewport(), Qt::LeftButton, {},
                      available->visualItemRect(available->item(0)).center());
    QTest::mouseClick(moveIn, Qt::LeftButton);
    // Acasa is the first available name, and it joins the active list in sorted place.
    QCOMPARE(feature().store().channels().active, (QStringList{"Acasa", "HBO", "PRO TV"}));
    QVERIFY(active->selectedItems().isEmpty());
    QVERIFY(available->selectedItems().isEmpty());
    QTest::mouseClick(moveIn, Qt::LeftButton);
    // The second press adds nothing, so the size stays 3.
    QCOMPARE(feature().store().channels().active.size(), 3);

    // A double click moves the name clicked, and then nothing is chosen either.
    doubleClickRow(active, 1);
    // The double click on row 1 moves HBO out.
    QCOMPARE(feature().store().channels().active, (QStringList{"Acasa", "PRO TV"}));
    QVERIFY(active->selectedItems().isEmpty());
    // Nothing stays selected after the double click either, so Button31 has nothing to move.
    QTest::mouseClick(moveOut, Qt::LeftButton);
    QCOMPARE(feature().store().channels().active, (QStringList{"Acasa", "PRO TV"}));
}

void TvGuidePageTest::channelDialogShowsTheNamesWhole() {
    showWindow();
    QTest::mouseClick(page()->button("Button21"), Qt::LeftButton);
    auto* dialog = window->dialog<ChannelSelectionDialog>(QStringLiteral("TForm13"));
    // The check needs real geometry, so it waits until the dialog is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    const auto showsEveryNameWhole = [](QListWidget* list) {
        // Pending layout events run first, so the viewport width and the scroll bar state are
        // current.
        QApplication::processEvents();
        const int room = list->viewport()->width();
        for (int row = 0; row < list->count(); ++row) {
            const QString name = list->item(row)->text();
            // Each name's pixel width at the list's font must fit the viewport. The first name
            // that does not is named in the warning.
            if (list->fontMetrics().horizontalAdvance(name) > room) {
                qWarning("%s is wider than its list", qPrintable(name));
                return false;
            }
        }
        return !list->horizontalScrollBar()->isVisible();
    };
    QVERIFY(showsEveryNameWhole(dialog->availableList()));
    // Button2 moves all 64 names into the active list, so the widest names are checked there too.
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("Button2")), Qt::LeftButton);
    QCOMPARE(dialog->activeList()->count(), 64);
    QVERIFY(showsEveryNameWhole(dialog->activeList()));
    // The dialog still fits on the screen.
    QVERIFY(dialog->screen()->availableGeometry().width() >= dialog->frameGeometry().width());
}

void TvGuidePageTest::nothingStoredIsSaid_data() {
    // The columns: whether the search path is used rather than Now on TV, whether channel lists
    // are written, the language option value (0 or 1), and the expected status text, with %1
    // standing for the day entry.
    QTest::addColumn<bool>("search");
    QTest::addColumn<bool>("channels");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("said");
    QTest::newRow("Now on TV") << false << true << 0
                               << "No TV listing is stored for %1. Download one with \"Update "
                                  "Channel\" (the selected channel) or \"Update All Channels\".";
    QTest::newRow("Now on TV in Romanian")
        << false << true << 1
        << "Nu este salvat niciun program TV pentru %1. Descarcati-l cu \"Actualizeaza canalul\" "
           "(canalul ales) sau \"Update All Channels\".";
    QTest::newRow("Search") << true << true << 0
                            << "No TV listing is stored for %1. Download one with \"Update "
                               "Channel\" (the selected channel) or \"Update All Channels\".";
    // With no channel lists written, the message about choosing channels replaces the one about
    // missing listings.
    QTest::newRow("no channel active")
        << false << false << 0
        << "No TV channel is active. Choose your channels with \"Settings\", then download "
           "their listings with \"Update All Channels\".";
    QTest::newRow("no channel active, in Romanian")
        << true << false << 1
        << "Nu este activ niciun canal TV. Alegeti canalele cu \"Setari\", apoi descarcati "
           "programul lor cu \"Update All Channels\".";
}

void TvGuidePageTest::nothingStoredIsSaid() {
    QFETCH(bool, search);
    QFETCH(bool, channels);
    QFETCH(int, language);
    QFETCH(QString, said);
    // Removing the whole channel folder leaves no day files.
    QVERIFY(QDir(channelsFolder()).removeRecursively());
    if (channels) writeChannelLists(activeChannels);
    // The language is preset before the window starts, so the page opens in that language.
    fixture->presetOptions({{"radiogroup1", language}});
    showWindow();
    QVERIFY(viewLines().isEmpty());
    if (search) {
        // Types into the search dialog from inside its modal loop, as in searchThroughItsDialog.
        QTimer::singleShot(0, this, [] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("Edit1"));
            QTest::keyClicks(edit, QStringLiteral("Film"));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        QTest::mouseClick(page()->button("Button28"), Qt::LeftButton);
    } else {
        QTest::mouseClick(page()->button("Button4"), Qt::LeftButton);
    }
    QVERIFY(viewLines().isEmpty());
    // Index 2 is today's entry, which fills %1 in the message.
    const QString today = control<QComboBox>("ComboBox2")->itemText(2);
    QCOMPARE(window->statusBar()->currentMessage(), said.arg(today));
}

void TvGuidePageTest::hideTvGuideHidesTheTab() {
    showWindow();
    QTabWidget* notebook = window->leftNotebook();
    const int tab = notebook->indexOf(page());
    QVERIFY(notebook->isTabVisible(tab));
    // Changing the option hides the tab at once, without restarting, and clearing it shows the tab
    // again.
    fixture->options().setValue("hidetv", true);
    QVERIFY(!notebook->isTabVisible(tab));
    fixture->options().setValue("hidetv", false);
    QVERIFY(notebook->isTabVisible(tab));
}

void TvGuidePageTest::textsFollowTheLanguage() {
    showWindow();
    // Value 1 switches the texts to Romanian at once, and a dialog opened afterwards also comes up
    // in Romanian.
    fixture->options().setValue("radiogroup1", 1);
    QCOMPARE(page()->button("Button41")->text(), QStringLiteral("Azi"));
    QCOMPARE(page()->button("Button4")->text(), QStringLiteral("Acum la TV"));
    QCOMPARE(page()->button("Button28")->text(), QStringLiteral("Cauta"));
    QCOMPARE(page()->button("Button21")->text(), QStringLiteral("Setari"));
    QCOMPARE(page()->button("Button42")->text(), QStringLiteral("Sinc."));
    QTest::mouseClick(page()->button("Button21"), Qt::LeftButton);
    auto* dialog = window->dialog<ChannelSelectionDialog>(QStringLiteral("TForm13"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Setari"));
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("Label1"))->text(),
             QStringLiteral("Disponibile"));
    QCOMPARE(dialog->findChild<QPushButton*>(QStringLiteral("Button1"))->text(),
             QStringLiteral("Inchide"));
    // Setting the value back to 0 restores the English texts.
    fixture->options().setValue("radiogroup1", 0);
    QCOMPARE(page()->button("Button4")->text(), QStringLiteral("Now on TV"));
}

void TvGuidePageTest::exitWritesTheChannelListsAndTheSelection() {
    showWindow();
    // Index 2 selects PRO TV. Moving the first active name to second place gives HBO, TVR 1, PRO
    // TV, so PRO TV keeps index 2.
    feature().guide().ComboBox1Change(2);
    feature().store().channels().active.move(0, 1);
    QVERIFY(fixture->core->saveAll(ProgramShell::Steps::SaveRun::StopAtFirstRefusal));
    QFile active(QDir(channelsFolder()).filePath(QStringLiteral("channels2.rtg")));
    QVERIFY(active.open(QIODevice::ReadOnly));
    // The active list is written one name per line, each ending in CRLF, in the reordered
    // sequence.
    QCOMPARE(active.readAll(), QByteArray("HBO\r\nTVR 1\r\nPRO TV\r\n"));
    // The selected index is written to the settings file under TV/combobox1.
    QCOMPARE(IniDocument::load(SettingsStore::path())
                 .readInt(QStringLiteral("TV"), QStringLiteral("combobox1"), -1),
             2);
}

void TvGuidePageTest::exitWithoutChannelsKeepsTheStoredSelection() {
    writeChannelLists({});
    showWindow();
    // With an empty active list, no channel is selected (-1).
    QCOMPARE(feature().store().selectedChannel(), -1);
    QVERIFY(fixture->core->saveAll(ProgramShell::Steps::SaveRun::StopAtFirstRefusal));
    // Saving leaves the stored index of 1 in place instead of writing -1.
    QCOMPARE(IniDocument::load(SettingsStore::path())
                 .readInt(QStringLiteral("TV"), QStringLiteral("combobox1"), -1),
             1);
}

void TvGuidePageTest::brokenChannelListsAreResetAtStart() {
    // HBO is listed twice in the active list.
    writeChannelLists(activeChannels + QStringList{QStringLiteral("HBO")});
    showWindow();
    // With HBO twice, the lists are reset at start: no active channel, all built-in names
    // available, and the reset notice in the status.
    QCOMPARE(control<QComboBox>("ComboBox1")->count(), 0);
    QCOMPARE(feature().store().channels().available, ChannelLists::builtInNames());
    QCOMPARE(fixture->core->status.current(), ChannelLists::resetNotice());
}

// QTEST_MAIN supplies main: it creates the application object and runs the private slots in order.
QTEST_MAIN(TvGuidePageTest)
#include "tst_tvguidepage.moc"
