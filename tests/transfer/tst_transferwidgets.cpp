// The export page and the import dialog in the main window, under the offscreen platform:
// reaching the hidden page, Ctrl+O, what the dialog shows, and an import through it that
// changes the window, its language and the account manager's buttons.
#include "EventWait.h"
#include "LocalHttpServer.h"
#include "WindowFixture.h"
#include "app/widgets/MainWindow.h"
#include "contacts/StoredList.h"
#include "delivery/widgets/MessagesPage.h"
#include "settings/IniDocument.h"
#include "settings/PasswordCodec.h"
#include "transfer/SealedSettings.h"
#include "transfer/SettingsExport.h"
#include "transfer/SettingsImport.h"
#include "transfer/TransferFeature.h"

#include <QtTest>
#include <QtWidgets>

// Each slot runs against a freshly opened main window from WindowFixture: init opens it and fails
// the test at once if it cannot, and cleanup closes it, so no dialog, tab or option change carries
// into the next test. The private helpers find controls by object name and reach the export page
// and the import dialog the way a user would.
class TransferWidgetsTest : public QObject, public WindowFixture {
    Q_OBJECT
private Q_SLOTS:
    void init() { QVERIFY(openWindow()); }
    void cleanup() { closeWindow(); }

    void exportPageIsReachedFromTheAboutTab();
    void exportPageSaysWhereTheCopyBelongs_data();
    void exportPageSaysWhereTheCopyBelongs();
    void exportPageWritesTheSealedCopy();
    void ctrlOOpensTheImportDialog();
    void dialogWarnsAboutPlainHttp_data();
    void dialogWarnsAboutPlainHttp();
    void importThroughTheDialog_data();
    void importThroughTheDialog();
    void dialogStaysResponsiveWhileTheKeyIsDerived();
    void closingTheDialogWhileOpeningImportsNothing();

private:
    // A settings file with a password and the Romanian language, sealed at `cost`, in the
    // program folder.
    void placeSealedFile(const QString& password, const SealedSettings::Cost& cost) {
        IniDocument file;
        PasswordCodec exporting;
        // The codec gets the export password before Encode3 runs, which is the same order
        // importThroughTheDialog uses when it builds its own file.
        exporting.setExportPassword(password);
        file.writeString(QStringLiteral("Export"), QStringLiteral("genpas"),
                         *exporting.Encode3(password));
        file.writeInt(QStringLiteral("Options"), QStringLiteral("radiogroup1"), 1);
        // SettingsImport::filePath() is where the import reads when its address box stays empty,
        // which is why the tests using this helper type only the password.
        QFile placed(SettingsImport::filePath());
        // On failure QVERIFY returns from this helper only; the failure is still recorded, but the
        // calling test carries on.
        QVERIFY(placed.open(QIODevice::WriteOnly));
        placed.write(SealedSettings::seal(file.toBytes(), password, cost));
    }

    // Looks the control up among all descendants by object name; a miss logs the name and returns
    // null, so a renamed control is named in the test log.
    template <typename Widget = QWidget> Widget* control(QObject* parent, const char* name) const {
        auto* found = parent->findChild<Widget*>(QString::fromLatin1(name));
        if (!found) qWarning("no control %s", name);
        return found;
    }
    // The import dialog is looked up by its object name on every call, so each call sees the
    // window's current dialog.
    QDialog* importDialog() const { return window->dialog(QStringLiteral("TForm28")); }
    // The export tab stays hidden until its button is clicked, so the page is reached by clicking
    // first. The click also makes it the current tab.
    QWidget* exportPage() const {
        control<QPushButton>(window.get(), "ButtonExportSettings")->click();
        return control(window->aboutNotebook(), "TabSheet16");
    }
    // Ctrl+O goes to the messages page, not to the window. qWaitFor keeps the event loop running
    // for up to its default five seconds, so a dialog shown only after control returns to the loop
    // is still seen.
    void openImportDialog() {
        QTest::keyClick(window->messagesPage(), Qt::Key_O, Qt::ControlModifier);
        QVERIFY(QTest::qWaitFor([this] { return importDialog()->isVisible(); }));
    }
};

void TransferWidgetsTest::exportPageIsReachedFromTheAboutTab() {
    QTabWidget* about = window->aboutNotebook();
    auto* page = control(about, "TabSheet16");
    // Before the click the tab exists but is hidden.
    QVERIFY(!about->isTabVisible(about->indexOf(page)));
    control<QPushButton>(window.get(), "ButtonExportSettings")->click();
    QVERIFY(about->isTabVisible(about->indexOf(page)));
    QCOMPARE(about->currentWidget(), page);
    QVERIFY(control<QLabel>(page, "Label68")
                ->text()
                .startsWith(
                    QStringLiteral("You can export almost all of the Corvex settings so that")));

    auto* password = control<QLineEdit>(page, "Edit14");
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    const QString target = fixture->home.filePath(QStringLiteral("exported.htm"));
    // Replacing the chooser makes the export write straight to a file under the fixture's home
    // folder instead of asking for a name. The lambda holds target by reference, and target lives
    // until the test ends.
    fixture->core->transfer->setTargetChooser([&target](const QString&) { return target; });
    QTest::keyClicks(password, QStringLiteral("secret"));
    control<QPushButton>(page, "Button45")->click();
    // Exactly one message must reach the fixture's prompt, and it must be the success text, so no
    // warning came before it.
    QCOMPARE(fixture->prompt.messages, QStringList{QStringLiteral("File exported succesfully...")});
    // Reading genpas back and decoding it with the core's codec must give the typed password,
    // which shows the file was written in plain form.
    QCOMPARE(fixture->core->codec.Decode2(IniDocument::load(target).readString(
                 QStringLiteral("Export"), QStringLiteral("genpas"))),
             QStringLiteral("secret"));
}

void TransferWidgetsTest::exportPageSaysWhereTheCopyBelongs_data() {
    // The language index goes into radiogroup1: 0 selects English and 1 selects Romanian.
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("casual");   // the plain copy keeps out casual readers only
    QTest::addColumn<QString>("onlyHere"); // only this program reads the sealed one
    QTest::newRow("English") << 0 << "only keeps out casual readers"
                             << "only Corvex can read it";
    QTest::newRow("Romanian") << 1 << "tine departe doar cititorii ocazionali"
                              << "doar Corvex o poate citi";
}

void TransferWidgetsTest::exportPageSaysWhereTheCopyBelongs() {
    QFETCH(int, language);
    QFETCH(QString, casual);
    QFETCH(QString, onlyHere);
    // The language is set before the export page is opened, so the label and tooltips are read in
    // that language.
    fixture->options().setValue("radiogroup1", language);
    QWidget* page = exportPage();
    const QString text = control<QLabel>(page, "Label68")->text();
    QVERIFY2(text.contains(casual), qPrintable(text));
    QVERIFY2(text.contains(onlyHere), qPrintable(text));
    // In both languages the label must mention https and must not contain the two phrases checked
    // below.
    QVERIFY(text.contains(QStringLiteral("https")));
    QVERIFY(!text.contains(QStringLiteral("nobody can use")));
    QVERIFY(!text.contains(QStringLiteral("any http server")));
    const QString hint = control(page, "Button45")->toolTip();
    QVERIFY(hint.contains(QStringLiteral("https")));
    // section(u' ', -3) keeps the last three words of the casual text: "out casual readers" in
    // English and "doar cititorii ocazionali" in Romanian. The button's tooltip must repeat that
    // part of the label.
    QVERIFY(hint.contains(casual.section(u' ', -3)));
    auto* sealed = control<QCheckBox>(page, "CheckBox46");
    // Sealing starts unchecked, so a plain export is the default.
    QVERIFY(!sealed->isChecked());
    QVERIFY(sealed->text().contains(QStringLiteral("Corvex")));
    QVERIFY(!sealed->toolTip().isEmpty());
}

void TransferWidgetsTest::exportPageWritesTheSealedCopy() {
    QWidget* page = exportPage();
    const QString target = fixture->home.filePath(QStringLiteral("sealed.htm"));
    fixture->core->transfer->setTargetChooser([&target](const QString&) { return target; });
    // leastCost is the smallest sealing cost SealedSettings offers. The responsiveness test below
    // seals at defaultCost and allows thirty seconds.
    fixture->core->transfer->exporter().setSealCost(SealedSettings::leastCost);
    QTest::keyClicks(control<QLineEdit>(page, "Edit14"), QStringLiteral("secret"));
    // Clicking the box turns sealing on before the export button writes the file.
    control<QCheckBox>(page, "CheckBox46")->click();
    control<QPushButton>(page, "Button45")->click();
    QCOMPARE(fixture->prompt.messages, QStringList{QStringLiteral("File exported succesfully...")});

    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Opening with the same password must report Error::None. Its contents are an ordinary
    // settings document whose genpas decodes back to the password.
    const SealedSettings::Opened opened = SealedSettings::open(file.readAll(), "secret");
    QCOMPARE(opened.error, SealedSettings::Error::None);
    QCOMPARE(fixture->core->codec.Decode2(
                 IniDocument::fromBytes(opened.contents)
                     .readString(QStringLiteral("Export"), QStringLiteral("genpas"))),
             QStringLiteral("secret"));
}

void TransferWidgetsTest::ctrlOOpensTheImportDialog() {
    // The dialog is opened with Romanian selected, which is why the checkbox text is compared
    // against English.
    fixture->options().setValue("radiogroup1", 1);
    openImportDialog();
    QDialog* dialog = importDialog();
    QVERIFY(dialog->isModal());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Import"));
    // Focus starts in the address box.
    QCOMPARE(dialog->focusWidget(), control(dialog, "Edit1"));
    QCOMPARE(control<QLineEdit>(dialog, "Edit2")->echoMode(), QLineEdit::Password);
    // English in both languages.
    QCOMPARE(control<QCheckBox>(dialog, "CheckBox1")->text(),
             QStringLiteral("Temp. import (when exiting prev. settings are restored)"));
    // Button3 shows help through the prompt, and that single message must include the fixture's
    // home folder path.
    control<QPushButton>(dialog, "Button3")->click();
    QCOMPARE(fixture->prompt.messages.size(), 1);
    QVERIFY(fixture->prompt.messages[0].startsWith(
        QStringLiteral("Leave the URL editbox empty if you want to download the file manually")));
    QVERIFY(fixture->prompt.messages[0].contains(fixture->home.path()));
    // Button2 closes the dialog.
    control<QPushButton>(dialog, "Button2")->click();
    QVERIFY(!dialog->isVisible());
}

void TransferWidgetsTest::dialogWarnsAboutPlainHttp_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("warned");
    QTest::newRow("http") << "http://example.org/corvex.htm" << true;
    QTest::newRow("https") << "https://example.org/corvex.htm" << false;
}

// The address is typed one character at a time, and the warning must appear only for a plain http
// address. isVisibleTo checks whether the label is shown within the dialog, whatever the state of
// the windows above it.
void TransferWidgetsTest::dialogWarnsAboutPlainHttp() {
    QFETCH(QString, address);
    QFETCH(bool, warned);
    openImportDialog();
    QDialog* dialog = importDialog();
    auto* warning = control<QLabel>(dialog, "LabelPlainHttp");
    QVERIFY(!warning->isVisibleTo(dialog));
    QTest::keyClicks(control<QLineEdit>(dialog, "Edit1"), address);
    QCOMPARE(warning->isVisibleTo(dialog), warned);
    if (warned) {
        const QString english = warning->text();
        // Switching to Romanian while the dialog is open must change the warning's text at once,
        // without reopening the dialog.
        fixture->options().setValue("radiogroup1", 1);
        QVERIFY(warning->text() != english);
        QVERIFY(!warning->text().isEmpty());
    }
}

void TransferWidgetsTest::importThroughTheDialog_data() {
    QTest::addColumn<bool>("sealed");
    QTest::newRow("plain") << false;
    QTest::newRow("sealed") << true;
}

// Each row serves the same settings over a local HTTP server, either plain or sealed, and imports
// them through the dialog. It then checks the window, its language and the account manager.
void TransferWidgetsTest::importThroughTheDialog() {
    QFETCH(bool, sealed);
    const QString password = QStringLiteral("p4ss");
    IniDocument file;
    PasswordCodec exporting;
    exporting.setExportPassword(password);
    file.writeString(QStringLiteral("Export"), QStringLiteral("genpas"),
                     *exporting.Encode3(password));
    file.writeInt(QStringLiteral("Options"), QStringLiteral("radiogroup1"), 1);
    file.writeBool(QStringLiteral("Options"), QStringLiteral("shownews"), false);
    file.writeBool(QStringLiteral("Options"), QStringLiteral("checkbox10"), true);
    file.writeInt(QStringLiteral("Options"), QStringLiteral("top"), 40);
    file.writeInt(QStringLiteral("Options"), QStringLiteral("left"), 50);
    // The one stored entry under Myx joins the name "far" with an Encode2 value from the codec
    // that holds the export password.
    StoredList::write(file, QStringLiteral("Myx"),
                      {StoredList::join(QStringLiteral("far"), *exporting.Encode2("away"))});
    // The sealed row seals at leastCost, so key derivation fits in the fifteen-second wait below.
    const QByteArray bytes =
        sealed ? SealedSettings::seal(file.toBytes(), password, SealedSettings::leastCost)
               : file.toBytes();
    LocalHttpServer server;
    QVERIFY(server.start());
    // The handler captures bytes by reference. Both bytes and the server live until the end of the
    // test.
    server.route(QStringLiteral("/c.htm"),
                 [&bytes](const HttpRequest&) { return HttpResponse::html(bytes); });

    openImportDialog();
    QDialog* dialog = importDialog();
    // The server's full address for /c.htm goes into Edit1 and the password into Edit2 before OK
    // (Button1) is clicked.
    QTest::keyClicks(control<QLineEdit>(dialog, "Edit1"), server.url("/c.htm").toString());
    QTest::keyClicks(control<QLineEdit>(dialog, "Edit2"), password);
    control<QPushButton>(dialog, "Button1")->click();
    // The import ends when the dialog hides. everything() must then be empty, so no message or
    // question of any kind was raised.
    QVERIFY(runEventsUntil([dialog] { return !dialog->isVisible(); }, 15000));
    QVERIFY(fixture->prompt.everything().isEmpty());

    // The imported left 50 and top 40 become the window position (50, 40). Button5's caption
    // "&Agenda" follows the imported Romanian; when nothing is imported, the caption stays
    // "&PhoneBook".
    QCOMPARE(window->width(), window->foldedWidth());
    QCOMPARE(window->pos(), QPoint(50, 40));
    QCOMPARE(control<QPushButton>(window.get(), "Button5")->text(), QStringLiteral("&Agenda"));
    // With a new name and password typed, the account manager must still keep Button1, Button3 and
    // Button4 disabled after the import.
    QWidget* manager = window->dialog(QStringLiteral("TForm2"));
    QTest::keyClicks(control<QLineEdit>(manager, "Edit1"), QStringLiteral("new"));
    QTest::keyClicks(control<QLineEdit>(manager, "Edit2"), QStringLiteral("pw"));
    for (const char* name : {"Button1", "Button3", "Button4"})
        QVERIFY2(!control<QPushButton>(manager, name)->isEnabled(), name);
    auto* list = control<QListWidget>(manager, "ListBox1");
    // The first item in the list is the name of the Myx entry from the imported file.
    QCOMPARE(list->item(0)->text(), QStringLiteral("far"));
}

// The file sealed at the program's own cost: the click on "OK" returns to the event loop
// while the key is derived, the dialog says it works and takes no second "OK", a timer of the
// window fires meanwhile, and the import then completes.
void TransferWidgetsTest::dialogStaysResponsiveWhileTheKeyIsDerived() {
    placeSealedFile(QStringLiteral("p4ss"), SealedSettings::defaultCost);
    openImportDialog();
    QDialog* dialog = importDialog();
    auto* ok = control<QPushButton>(dialog, "Button1");
    QTest::keyClicks(control<QLineEdit>(dialog, "Edit2"), QStringLiteral("p4ss"));
    bool workingWhenTimerFired = false;
    // A zero-delay timer owned by the window fires only once control is back in the event loop. It
    // records whether the dialog was then visible, had OK disabled and showed the wait caption.
    QTimer::singleShot(0, window.get(), [&] {
        workingWhenTimerFired = dialog->isVisible() && !ok->isEnabled() &&
                                dialog->windowTitle() == SettingsImport::waitCaption();
    });
    // The click returns while the key is still being derived, so the checks right after it see the
    // working state and no imported settings.
    ok->click();
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), SettingsImport::waitCaption());
    QVERIFY(!ok->isEnabled());
    QVERIFY(!fixture->core->transfer->importer().importedSettingsInForce());
    // A second press while the key is derived does nothing more.
    QTest::mouseClick(ok, Qt::LeftButton);
    // Calling the importer's OK() directly must be ignored as well.
    fixture->core->transfer->importer().OK();

    // Sealing at defaultCost can take long, so up to thirty seconds are allowed for the dialog to
    // hide.
    QVERIFY(runEventsUntil([dialog] { return !dialog->isVisible(); }, 30000));
    QVERIFY(workingWhenTimerFired);
    QVERIFY(fixture->prompt.everything().isEmpty());
    QVERIFY(fixture->core->transfer->importer().importedSettingsInForce());
    QCOMPARE(control<QPushButton>(window.get(), "Button5")->text(), QStringLiteral("&Agenda"));
    // After the import, OK is enabled again and the title goes back to the import caption.
    QVERIFY(ok->isEnabled());
    QCOMPARE(dialog->windowTitle(), SettingsImport::importCaption());
    // Another 100 ms of events must neither reopen the dialog nor raise a message.
    runEventsFor(100);
    QVERIFY(!dialog->isVisible());
    QVERIFY(fixture->prompt.everything().isEmpty());
}

// Escape while the key is derived closes the dialog and resets its button and title. Nothing is
// imported: after 300 ms no message has appeared, the imported settings are not in force and
// Button5 keeps its English caption.
void TransferWidgetsTest::closingTheDialogWhileOpeningImportsNothing() {
    placeSealedFile(QStringLiteral("p4ss"), SealedSettings::leastCost);
    openImportDialog();
    QDialog* dialog = importDialog();
    QTest::keyClicks(control<QLineEdit>(dialog, "Edit2"), QStringLiteral("p4ss"));
    control<QPushButton>(dialog, "Button1")->click();
    QVERIFY(!control<QPushButton>(dialog, "Button1")->isEnabled());
    QTest::keyClick(dialog, Qt::Key_Escape);
    QVERIFY(!dialog->isVisible());
    QVERIFY(control<QPushButton>(dialog, "Button1")->isEnabled());
    QCOMPARE(dialog->windowTitle(), SettingsImport::importCaption());
    runEventsFor(300);
    QVERIFY(fixture->prompt.everything().isEmpty());
    QVERIFY(!fixture->core->transfer->importer().importedSettingsInForce());
    QCOMPARE(control<QPushButton>(window.get(), "Button5")->text(), QStringLiteral("&PhoneBook"));
}

// QTEST_MAIN creates a QApplication, which the window and its widgets need.
QTEST_MAIN(TransferWidgetsTest)
#include "tst_transferwidgets.moc"
