// The Curs tab under the offscreen platform: the grid, the converter's boxes, Update, the
// workbook export, the Hide Curs setting and the tab's texts.
#include "BankRatePage.h"
#include "EventWait.h"
#include "LocalHttpServer.h"
#include "WindowFixture.h"
#include "common/widgets/UserPromptDialog.h"
#include "rates/ExchangeRates.h"
#include "rates/RatesFeature.h"
#include "rates/widgets/CursPage.h"

#include <QtTest>
#include <QtWidgets>

namespace {

// Runs unzip with -p, which prints one archive member to standard output. Returns an empty array
// if unzip has not finished within 20 s, and the caller treats that as an unreadable workbook.
QByteArray unzipped(const QString& archive, const QString& member) {
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), archive, member});
    if (!unzip.waitForFinished(20000)) return {};
    return unzip.readAllStandardOutput();
}

// Closes the program's message boxes as a user does with Enter: the key goes down in the box
// and comes up in whatever holds the keyboard once the box is gone. Records each box's text;
// past a handful of boxes it closes them without the key, so that a loop of boxes ends.
class EnterCloser : public QObject {
public:
    // From the sixth box on, each box is still recorded but rejected without a key, so a box that
    // keeps reopening cannot stall the test.
    static constexpr int enough = 5;
    QStringList texts;

    EnterCloser() {
        // Polls every millisecond; the timer also fires inside a message box's own modal event
        // loop, which is where the boxes are found.
        connect(&poll, &QTimer::timeout, this, [this] { closeBox(); });
        poll.start(1);
    }

private:
    void closeBox() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Only a visible QMessageBox that is the active modal widget is handled; other modal
        // widgets are left alone.
        if (!box || !box->isVisible()) return;
        texts.append(box->text());
        if (texts.size() > enough) {
            box->reject();
            return;
        }
        // A QPointer turns null if the window is destroyed before the deferred lambda runs, so the
        // lambda never touches a deleted widget.
        const QPointer<QWidget> owner =
            box->parentWidget() ? box->parentWidget()->window() : nullptr;
        // Only the press goes to the box. The release is posted with a zero timer, so it runs
        // after the box has closed and reaches whatever widget then has focus.
        QTest::keyPress(box, Qt::Key_Return);
        QTimer::singleShot(0, this, [owner] {
            // As a window manager does, the window under the box becomes active again and gets
            // the keyboard back.
            if (owner) owner->activateWindow();
            // If the window does not become active within one second, no release is sent.
            if (owner && QTest::qWaitForWindowActive(owner, 1000))
                if (QWidget* focused = QApplication::focusWidget())
                    QTest::keyRelease(focused, Qt::Key_Return);
        });
    }

    QTimer poll;
};

} // namespace

class CursPageTest : public QObject, public WindowFixture {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void gridIsBlankUntilATableComes();
    void updateButtonFillsTheGrid();
    void typingConverts();
    void oneErrorBoxPerReaction_data();
    void oneErrorBoxPerReaction();
    void gridClickAndWheelConvertAtTheRowsRate();
    void hideCursHidesTheTab();
    void textsFollowTheLanguage_data();
    void textsFollowTheLanguage();
    void toExcelWritesAWorkbookAndOpensIt();

private:
    ExchangeRates& rates() { return fixture->core->rates->rates(); }
    CursPage* page() { return window->findChild<CursPage*>(); }
    // Looks up widgets by object name and returns null when no QLineEdit has that name.
    QLineEdit* box(const char* name) {
        return window->findChild<QLineEdit*>(QString::fromLatin1(name));
    }
    // The window must be active, or the focus and key tests below would send their keys nowhere.
    void showCurs() {
        window->leftNotebook()->setCurrentWidget(page());
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }
    void loadPage() { rates().applyPage(BankRatePage::lines(BankRatePage::allCurrencies())); }

    // Collects the paths handed to the document opener installed in init, so an export opens
    // nothing.
    QStringList opened;
    // Passed to restartMainWindow by oneErrorBoxPerReaction so that errors appear as real message
    // boxes; the other tests read them from fixture->prompt.errors.
    UserPromptDialog messageBoxes;
};

void CursPageTest::init() {
    QVERIFY(openWindow());
    opened.clear();
    // Returning true tells the export that opening succeeded.
    fixture->core->rates->setDocumentOpener([this](const QString& path) {
        opened.append(path);
        return true;
    });
}

void CursPageTest::cleanup() {
    closeWindow();
}

// An empty grid hides its headers and lines, and a full page turns both back on and shows 18 rows.
// The third tab is titled "Curs".
void CursPageTest::gridIsBlankUntilATableComes() {
    QVERIFY(page());
    QCOMPARE(window->leftNotebook()->indexOf(page()), 2);
    QCOMPARE(window->leftNotebook()->tabText(2), QStringLiteral("Curs"));
    auto* grid = window->findChild<QTableWidget*>(QStringLiteral("DBGrid1"));
    QVERIFY(grid);
    QVERIFY(grid->horizontalHeader()->isHidden() && !grid->showGrid());
    QCOMPARE(grid->rowCount(), 0);
    loadPage();
    QVERIFY(!grid->horizontalHeader()->isHidden());
    QVERIFY(!grid->verticalHeader()->isHidden());
    QVERIFY(grid->showGrid());
    QCOMPARE(grid->rowCount(), 18);
    QStringList titles;
    QList<int> widths;
    for (int column = 0; column < grid->columnCount(); ++column) {
        titles << grid->horizontalHeaderItem(column)->text();
        widths << grid->columnWidth(column);
    }
    QCOMPARE(titles, (QStringList{"Currency", "NUM", "ROL", "RON", "DIF"}));
    // The designed widths at least, and each column as wide as its widest cell.
    const QList<int> designed{98, 30, 38, 43, 43};
    for (int column = 0; column < grid->columnCount(); ++column) {
        QVERIFY(widths[column] >= designed[column]);
        // QTableView declares sizeHintForColumn protected, so the cast reaches the public
        // declaration in QAbstractItemView.
        QVERIFY(widths[column] >= static_cast<QAbstractItemView*>(grid)->sizeHintForColumn(column));
    }
    QCOMPARE(grid->item(10, 0)->text(), QStringLiteral("100 forinti maghiari"));
    // The ROL column shows the first rate, 3,5153, written as 35153.
    QCOMPARE(grid->item(0, 2)->text(), QStringLiteral("35153"));
    QCOMPARE(grid->currentRow(), 0);
    QVERIFY(grid->editTriggers() == QAbstractItemView::NoEditTriggers);
}

void CursPageTest::updateButtonFillsTheGrid() {
    LocalHttpServer server;
    QVERIFY(server.start());
    // The curssite option below points the fetch at this local route, so the test needs no
    // network.
    server.route(QStringLiteral("/Ro/Info/curs_ext.asp"), [](const HttpRequest&) {
        return HttpResponse{200, BankRatePage::contentType, {}, BankRatePage::bytes()};
    });
    fixture->options().setValue("curssite", server.baseUrl().toString());
    showCurs();
    auto* update = window->findChild<QPushButton*>(QStringLiteral("Button8"));
    QTest::mouseClick(update, Qt::LeftButton);
    // The status text is set as soon as the button is clicked, while the fetch completes later;
    // hence the QTRY wait for the rows.
    QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("Retrieving exchange rates..."));
    auto* grid = window->findChild<QTableWidget*>(QStringLiteral("DBGrid1"));
    QTRY_COMPARE(grid->rowCount(), 18);
    QCOMPARE(window->statusBar()->currentMessage(),
             QStringLiteral("Operation executed successfully..."));
    // The button stays usable: each press fetches again.
    QVERIFY(update->isEnabled());
    QTest::mouseClick(update, Qt::LeftButton);
    QTRY_COMPARE(server.requests().size(), 2);
}

// keyClicks sends a press and a release for each character, so every key converts. Lei of 100
// gives 28.45 in the currency box, while VAT keeps 41.83 until lei loses focus. 238 with VAT gives
// 200 lei and 200 / 3.5153 = 56.89.
void CursPageTest::typingConverts() {
    loadPage();
    showCurs();
    QLineEdit* currency = box("LabeledEdit1");
    QLineEdit* lei = box("LabeledEdit2");
    QLineEdit* withVat = box("LabeledEdit3");
    currency->setFocus();
    QTRY_VERIFY(currency->hasFocus());
    QTest::keyClicks(currency, QStringLiteral("10"));
    QCOMPARE(lei->text(), QStringLiteral("35.15"));
    QCOMPARE(withVat->text(), QStringLiteral("41.83"));
    lei->setFocus();
    QTRY_VERIFY(lei->hasFocus());
    // Selecting all makes the typed digits replace the old text rather than append to it.
    lei->selectAll();
    QTest::keyClicks(lei, QStringLiteral("100"));
    QCOMPARE(currency->text(), QStringLiteral("28.45"));
    QCOMPARE(withVat->text(), QStringLiteral("41.83"));
    withVat->setFocus();
    QTRY_VERIFY(withVat->hasFocus());
    QCOMPARE(withVat->text(), QStringLiteral("119"));
    withVat->selectAll();
    QTest::keyClicks(withVat, QStringLiteral("238"));
    QCOMPARE(lei->text(), QStringLiteral("200"));
    QCOMPARE(currency->text(), QStringLiteral("56.89"));
    QVERIFY(fixture->prompt.errors.isEmpty());
}

// Real message boxes over the window: the box takes the focus from the converter's box while
// it is open, and the Enter that closes it comes up in the converter's box.
void CursPageTest::oneErrorBoxPerReaction_data() {
    QTest::addColumn<bool>("table");
    QTest::addColumn<QString>("boxName");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("errors");
    const QStringList noRate{"There is no exchange rate to convert with."};
    QTest::newRow("no table, a digit in lei") << false << "LabeledEdit2"
                                              << "1" << noRate;
    QTest::newRow("no table, a digit in lei with VAT") << false << "LabeledEdit3"
                                                       << "1" << noRate;
    QTest::newRow("two marks in lei")
        << true << "LabeledEdit2"
        << "5.." << QStringList{"'5..' is not a valid floating point value"};
}

// Each error must produce exactly one box. The Enter that closes a box comes up in the edit and
// must not raise a second box. runEventsFor lets the deferred releases and any further boxes play
// out before the texts are compared.
void CursPageTest::oneErrorBoxPerReaction() {
    QFETCH(bool, table);
    QFETCH(QString, boxName);
    QFETCH(QString, typed);
    QFETCH(QStringList, errors);
    // Restarting with messageBoxes makes errors real message boxes; giving them the window as
    // parent lets EnterCloser find the window to reactivate.
    QVERIFY(restartMainWindow(*fixture, window, messageBoxes));
    messageBoxes.setParentWindow(window.get());
    if (table) loadPage();
    showCurs();
    QLineEdit* edit = box(qPrintable(boxName));
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    EnterCloser closer;
    QTest::keyClicks(edit, typed);
    runEventsFor(300);
    QCOMPARE(closer.texts, errors);
    QCOMPARE(edit->text(), typed);
}

void CursPageTest::gridClickAndWheelConvertAtTheRowsRate() {
    loadPage();
    showCurs();
    QLineEdit* currency = box("LabeledEdit1");
    currency->setFocus();
    QTest::keyClicks(currency, QStringLiteral("10"));
    auto* grid = window->findChild<QTableWidget*>(QStringLiteral("DBGrid1"));
    // A click in row 1's first cell selects that row and converts at its rate: 10 × 2.7012 =
    // 27.01.
    const QRect usd = grid->visualItemRect(grid->item(1, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, usd.center());
    QCOMPARE(rates().selectedRow(), 1);
    QCOMPARE(box("LabeledEdit2")->text(), QStringLiteral("27.01"));
    // Two wheel steps down: AUD is selected and converted once, a moment later.
    for (int step = 0; step < 2; ++step) {
        // An angle delta of -120 is one notch down, sent straight to the viewport. The two notches
        // move the selection from row 1 to row 3, but lei changes only once the clock has run 250
        // ms.
        QWheelEvent wheel(QPointF(usd.center()), grid->viewport()->mapToGlobal(usd.center()),
                          QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid->viewport(), &wheel);
    }
    QCOMPARE(grid->currentRow(), 3);
    QCOMPARE(box("LabeledEdit2")->text(), QStringLiteral("27.01"));
    fixture->clock.advance(250);
    QCOMPARE(box("LabeledEdit2")->text(), QStringLiteral("21.21"));
}

void CursPageTest::hideCursHidesTheTab() {
    QTabWidget* notebook = window->leftNotebook();
    QVERIFY(notebook->isTabVisible(notebook->indexOf(page())));
    // The option takes effect at once, with no restart.
    fixture->options().setValue("hidecurs", true);
    QVERIFY(!notebook->isTabVisible(notebook->indexOf(page())));
    fixture->options().setValue("hidecurs", false);
    QVERIFY(notebook->isTabVisible(notebook->indexOf(page())));
    // From the settings file at start.
    fixture->presetOptions({{"hidecurs", true}});
    QVERIFY(restartMainWindow(*fixture, window));
    QVERIFY(!window->leftNotebook()->isTabVisible(window->leftNotebook()->indexOf(page())));
}

void CursPageTest::textsFollowTheLanguage_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("English") << 0
                             << QStringList{
                                    "Current exchange rates (source: Romanian National Bank)",
                                    "Update",
                                    "Currency",
                                    "RON",
                                    "RON+VAT",
                                    "To Excel"};
    QTest::newRow("Romanian") << 1
                              << QStringList{"Cursul curent (sursa: Banca Nationala Romana)",
                                             "Actual.",
                                             "Valuta",
                                             "Lei Noi",
                                             "Lei Noi + TVA",
                                             "In Excel"};
}

void CursPageTest::textsFollowTheLanguage() {
    QFETCH(int, language);
    QFETCH(QStringList, texts);
    fixture->options().setValue("radiogroup1", language);
    // QLabel and QPushButton both expose a "text" property, so one loop reads labels and buttons
    // alike. The tab title stays "Curs" in both languages.
    const char* const names[] = {"Label15",           "Button8",           "LabeledEdit1Label",
                                 "LabeledEdit2Label", "LabeledEdit3Label", "Button30"};
    QStringList shown;
    for (const char* name : names)
        shown
            << window->findChild<QWidget*>(QString::fromLatin1(name))->property("text").toString();
    QCOMPARE(shown, texts);
    QCOMPARE(window->leftNotebook()->tabText(window->leftNotebook()->indexOf(page())),
             QStringLiteral("Curs"));
}

void CursPageTest::toExcelWritesAWorkbookAndOpensIt() {
    loadPage();
    showCurs();
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("Button30")), Qt::LeftButton);
    QCOMPARE(opened.size(), 1);
    const QString path = opened.first();
    QVERIFY(path.endsWith(QLatin1String(".xlsx")));
    QVERIFY(QFile::exists(path));
    QCOMPARE(window->statusBar()->currentMessage(),
             QStringLiteral("Exchange rates exported to ") + path);
    QVERIFY(fixture->prompt.errors.isEmpty());

    // The shared-strings part holds the text cells and sheet1 holds the cell grid, both read back
    // from the saved workbook.
    const QString strings =
        QString::fromUtf8(unzipped(path, QStringLiteral("xl/sharedStrings.xml")));
    const QString sheet =
        QString::fromUtf8(unzipped(path, QStringLiteral("xl/worksheets/sheet1.xml")));
    QVERIFY2(!strings.isEmpty() && !sheet.isEmpty(), "the workbook could not be read back");
    for (const char* text : {"Currency", "NUM", "ROL", "RON", "DIF", "Euro", "EUR",
                             "Francul elvetian", "100 forinti maghiari", "XDR"})
        QVERIFY2(strings.contains(QStringLiteral("<t>%1</t>").arg(QLatin1String(text))), text);
    // Titles in row 1, one row per currency below, the rates as numbers.
    const QRegularExpression numberCell(
        QStringLiteral("<c r=\"([A-E])(\\d+)\"[^>]*><v>([^<]*)</v>"));
    QMap<QString, QString> numbers;
    for (const QRegularExpressionMatch& match : numberCell.globalMatch(sheet))
        if (!match.captured(0).contains(QLatin1String("t=\"s\"")))
            numbers[match.captured(1) + match.captured(2)] = match.captured(3);
    QCOMPARE(numbers.value(QStringLiteral("C2")), QStringLiteral("35153"));
    QCOMPARE(numbers.value(QStringLiteral("D2")), QStringLiteral("3.5153"));
    QCOMPARE(numbers.value(QStringLiteral("E2")), QStringLiteral("0"));
    // Row 19 is the last of 18 currencies under the title row, which is why no A20 cell may exist.
    QCOMPARE(numbers.value(QStringLiteral("D19")), QStringLiteral("4.0655"));
    QVERIFY(!numbers.contains(QStringLiteral("A2")) && !numbers.contains(QStringLiteral("C1")));
    QVERIFY(!sheet.contains(QLatin1String("r=\"A20\"")));

    // A second export, of later rates, replaces the first.
    QList<BankRatePage::Currency> later = BankRatePage::allCurrencies();
    // The first currency's new rate, 4,0000, must show up as 40000 in the second workbook, and the
    // old 35153 must be gone.
    later.first().rate = QStringLiteral("4,0000");
    rates().applyPage(BankRatePage::lines(later));
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("Button30")), Qt::LeftButton);
    QCOMPARE(opened.size(), 2);
    const QByteArray replaced = unzipped(opened.last(), QStringLiteral("xl/worksheets/sheet1.xml"));
    QVERIFY(replaced.contains("<v>40000</v>"));
    QVERIFY(!replaced.contains("<v>35153</v>"));
}

QTEST_MAIN(CursPageTest)
#include "tst_curspage.moc"
