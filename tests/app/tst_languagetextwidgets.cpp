// The main window's texts in the two languages, switched at run time: the captions the
// language table gives, the fold button, which follows the switch too, and the shortcuts
// dialog, which shows both languages' keys without scrolling.
#include "WindowFixture.h"
#include "settings/widgets/ShortcutsDialog.h"

#include <QtTest>
#include <QtWidgets>

// A QtTest case that also inherits WindowFixture, which supplies the window and fixture members
// and the openWindow and closeWindow helpers that the tests below use.
class LanguageTextWidgetsTest : public QObject, public WindowFixture {
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls this after every test function and after every data row, so each run closes its
    // window and the next run opens a fresh one with its own settings.
    void cleanup();

    void captionsFollowTheLanguage_data();
    void captionsFollowTheLanguage();
    void foldButtonFollowsTheLanguage_data();
    void foldButtonFollowsTheLanguage();
    void shortcutsDialogShowsBothLanguagesWhole();

private:
    // Opens the window with news fetching off, the news panel shown or folded, and radiogroup1 set
    // to the language, where 0 is English and 1 is Romanian, matching chooseLanguage.
    void start(int language, bool newsShown = true);
    void chooseLanguage(int language);
    // A control's caption; a notebook page's caption is its tab's text.
    QString caption(const QString& name) const;
};

void LanguageTextWidgetsTest::cleanup() {
    closeWindow();
}

void LanguageTextWidgetsTest::start(int language, bool newsShown) {
    QVERIFY(openWindow({{"getnews", false}, {"shownews", newsShown}, {"radiogroup1", language}}));
}

// Switches language the way a user does, by clicking the radio button. Any value other than 0
// picks the Romanian button, and the closing compare then proves the click reached the stored
// option radiogroup1.
void LanguageTextWidgetsTest::chooseLanguage(int language) {
    auto* entry =
        window->findChild<QRadioButton*>(language == 0 ? QStringLiteral("RadioGroup1English")
                                                       : QStringLiteral("RadioGroup1Romanian"));
    entry->click();
    QCOMPARE(fixture->options().number("radiogroup1"), language);
}

// A name with no matching control gives a readable placeholder instead of a null dereference, so
// the following QCOMPARE fails and shows which name was missing.
QString LanguageTextWidgetsTest::caption(const QString& name) const {
    auto* control = window->findChild<QWidget*>(name);
    if (!control) return QStringLiteral("(no control %1)").arg(name);
    // Every notebook in the window is searched, because a page widget has no text of its own and
    // its caption lives in the tab that holds it.
    for (QTabWidget* notebook : window->findChildren<QTabWidget*>())
        if (notebook->indexOf(control) >= 0) return notebook->tabText(notebook->indexOf(control));
    // The generic "text" property covers buttons, labels and check boxes alike; a widget without
    // that property yields an empty string.
    return control->property("text").toString();
}

// Each row holds a control's object name and the exact caption expected in English and in
// Romanian; the export page appears twice, once as its button and once as its tab.
void LanguageTextWidgetsTest::captionsFollowTheLanguage_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("romanian");
    QTest::newRow("export page button") << "ButtonExportSettings"
                                        << "Export Settings..."
                                        << "Exporta setarile...";
    QTest::newRow("export page tab") << "TabSheet16"
                                     << "Export Settings"
                                     << "Exporta setarile";
    QTest::newRow("export password") << "Label69"
                                     << "Password"
                                     << "Parola";
    QTest::newRow("hide Curs") << "CheckBox16"
                               << "Hide Curs"
                               << "Ascunde tabul Curs";
    QTest::newRow("hide weather") << "CheckBox45"
                                  << "Hide Wheather"
                                  << "Ascunde tabul Vremea";
    QTest::newRow("save rates") << "CheckBox18"
                                << "Save exchange rates on exit"
                                << "Salveaza cursul valutar la inchiderea programului";
    QTest::newRow("retrieve news") << "CheckBox37"
                                   << "Retrieve news when clicking on Show News button"
                                   << "Downloadeaza stirile cand apas pe butonul Stiri";
    QTest::newRow("expand left") << "CheckBox38"
                                 << "Show News expands only to left"
                                 << "Butonul Stiri mareste fereastra doar in stanga";
}

// Checking English, then Romanian, then English again proves the captions are rewritten in both
// directions, not only set once when the window is built.
void LanguageTextWidgetsTest::captionsFollowTheLanguage() {
    QFETCH(QString, name);
    QFETCH(QString, english);
    QFETCH(QString, romanian);
    start(0);
    QCOMPARE(caption(name), english);
    chooseLanguage(1);
    QCOMPARE(caption(name), romanian);
    chooseLanguage(0);
    QCOMPARE(caption(name), english);
}

// The fold button's text depends on whether the news panel is open, so each state is checked in
// both languages.
void LanguageTextWidgetsTest::foldButtonFollowsTheLanguage_data() {
    QTest::addColumn<bool>("newsShown");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("romanian");
    QTest::newRow("news open") << true << "Hide News <"
                               << "Asc. Stiri";
    QTest::newRow("news folded") << false << "Show News >"
                                 << "Afis. Stiri";
}

// Started in Romanian, switched to English and back, without pressing the button.
void LanguageTextWidgetsTest::foldButtonFollowsTheLanguage() {
    QFETCH(bool, newsShown);
    QFETCH(QString, english);
    QFETCH(QString, romanian);
    start(1, newsShown);
    auto* fold = window->findChild<QPushButton*>(QStringLiteral("Button37"));
    QCOMPARE(fold->text(), romanian);
    chooseLanguage(0);
    QCOMPARE(fold->text(), english);
    chooseLanguage(1);
    QCOMPARE(fold->text(), romanian);
    // Switching language must retranslate the button without folding or unfolding the news
    // notebook.
    QCOMPARE(window->rightNotebook()->isVisible(), newsShown);
}

// Every line, the Romanian half's last one included, lies inside the box as it opens.
void LanguageTextWidgetsTest::shortcutsDialogShowsBothLanguagesWhole() {
    // The dialog is obtained through the window's dialog accessor under the object name TForm7,
    // then shown by hand.
    start(0);
    auto* dialog = window->dialog<ShortcutsDialog>(QStringLiteral("TForm7"));
    QVERIFY(dialog);
    dialog->show();
    // Waiting for exposure lets layout settle, so the scroll-bar ranges and viewport size measured
    // below are final.
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    auto* lines = dialog->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
    QVERIFY(lines->toPlainText().contains(QStringLiteral("Romanian:")));
    // A maximum of 0 on both scroll bars means the whole text fits without scrolling.
    QCOMPARE(lines->verticalScrollBar()->maximum(), 0);
    QCOMPARE(lines->horizontalScrollBar()->maximum(), 0);
    // The scroll-bar check alone would not catch a last line cut off at the edge, so the
    // end-of-document cursor's bottom must also lie inside the viewport.
    QTextCursor end(lines->document());
    end.movePosition(QTextCursor::End);
    QVERIFY2(lines->cursorRect(end).bottom() < lines->viewport()->height(),
             qPrintable(QStringLiteral("%1 of %2")
                            .arg(lines->cursorRect(end).bottom())
                            .arg(lines->viewport()->height())));
    // Each line's width is measured with the editor's own font, and the widest must be narrower
    // than the viewport, so no line is clipped on the right.
    int widest = 0;
    for (const QString& line : lines->toPlainText().split(u'\n'))
        widest = std::max(widest, lines->fontMetrics().horizontalAdvance(line));
    QVERIFY(widest < lines->viewport()->width());
    dialog->accept();
}

QTEST_MAIN(LanguageTextWidgetsTest)
#include "tst_languagetextwidgets.moc"
