// The export page and the import dialog in the main window, under the offscreen platform:
// reaching the hidden page, Ctrl+O, what the dialog shows, and an import through it that
// changes the window, its language and the account manager's buttons.
#include "EventWait.h"
#include "LocalHttpServer.h"
#include "WindowFixture.h"
#include "app/MainWindow.h"
#include "contacts/PasswordCodec.h"
#include "contacts/StoredList.h"
#include "delivery/MessagesPage.h"
#include "settings/IniDocument.h"
#include "transfer/SettingsImport.h"
#include "transfer/TransferFeature.h"

#include <QtTest>
#include <QtWidgets>

class TransferWidgetsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        fixture = std::make_unique<CoreFixture>();
        fixture->presetOptions({{QStringLiteral("checkbox12"), false}});
        window = showMainWindow(*fixture);
        QVERIFY(window);
    }
    void cleanup() {
        window.reset();
        fixture.reset();
    }

    void exportPageIsReachedFromTheAboutTab();
    void ctrlOOpensTheImportDialog();
    void dialogWarnsAboutPlainHttp_data();
    void dialogWarnsAboutPlainHttp();
    void importThroughTheDialog();

private:
    template <typename Widget = QWidget> Widget* control(QObject* parent, const char* name) const {
        auto* found = parent->findChild<Widget*>(QString::fromLatin1(name));
        if (!found) qWarning("no control %s", name);
        return found;
    }
    QDialog* importDialog() const { return control<QDialog>(window.get(), "TForm28"); }
    void openImportDialog() {
        QTest::keyClick(window->messagesPage(), Qt::Key_O, Qt::ControlModifier);
        QVERIFY(QTest::qWaitFor([this] { return importDialog()->isVisible(); }));
    }

    std::unique_ptr<CoreFixture> fixture;
    std::unique_ptr<MainWindow> window;
};

void TransferWidgetsTest::exportPageIsReachedFromTheAboutTab() {
    QTabWidget* about = window->aboutNotebook();
    auto* page = control(about, "TabSheet16");
    QVERIFY(!about->isTabVisible(about->indexOf(page)));
    control<QPushButton>(window.get(), "ButtonExportSettings")->click();
    QVERIFY(about->isTabVisible(about->indexOf(page)));
    QCOMPARE(about->currentWidget(), page);
    QVERIFY(
        control<QLabel>(page, "Label68")
            ->text()
            .startsWith(QStringLiteral("You can export almost all of the Corvex settings so\n")));

    auto* password = control<QLineEdit>(page, "Edit14");
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    const QString target = fixture->home.filePath(QStringLiteral("exported.htm"));
    fixture->core->transfer->setTargetChooser([&target](const QString&) { return target; });
    QTest::keyClicks(password, QStringLiteral("secret"));
    control<QPushButton>(page, "Button45")->click();
    QCOMPARE(fixture->prompt.messages, QStringList{QStringLiteral("File exported succesfully...")});
    QCOMPARE(fixture->core->codec.Decode2(IniDocument::load(target).readString(
                 QStringLiteral("Export"), QStringLiteral("genpas"))),
             QStringLiteral("secret"));
}

void TransferWidgetsTest::ctrlOOpensTheImportDialog() {
    fixture->options().setValue(QStringLiteral("radiogroup1"), 1);
    openImportDialog();
    QDialog* dialog = importDialog();
    QVERIFY(dialog->isModal());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Import"));
    QCOMPARE(dialog->focusWidget(), control(dialog, "Edit1"));
    QCOMPARE(control<QLineEdit>(dialog, "Edit2")->echoMode(), QLineEdit::Password);
    // English in both languages.
    QCOMPARE(control<QCheckBox>(dialog, "CheckBox1")->text(),
             QStringLiteral("Temp. import (when exiting prev. settings are restored)"));
    control<QPushButton>(dialog, "Button3")->click();
    QCOMPARE(fixture->prompt.messages.size(), 1);
    QVERIFY(fixture->prompt.messages[0].startsWith(
        QStringLiteral("Leave the URL editbox empty if you want to download the file manually")));
    QVERIFY(fixture->prompt.messages[0].contains(fixture->home.path()));
    control<QPushButton>(dialog, "Button2")->click();
    QVERIFY(!dialog->isVisible());
}

void TransferWidgetsTest::dialogWarnsAboutPlainHttp_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("warned");
    QTest::newRow("http") << "http://example.org/corvex.htm" << true;
    QTest::newRow("https") << "https://example.org/corvex.htm" << false;
}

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
        fixture->options().setValue(QStringLiteral("radiogroup1"), 1);
        QVERIFY(warning->text() != english);
        QVERIFY(!warning->text().isEmpty());
    }
}

void TransferWidgetsTest::importThroughTheDialog() {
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
    StoredList::write(file, QStringLiteral("Myx"),
                      {StoredList::join(QStringLiteral("far"), *exporting.Encode2("away"))});
    const QByteArray bytes = file.toBytes();
    LocalHttpServer server;
    QVERIFY(server.start());
    server.route(QStringLiteral("/c.htm"),
                 [&bytes](const HttpRequest&) { return HttpResponse::html(bytes); });

    openImportDialog();
    QDialog* dialog = importDialog();
    QTest::keyClicks(control<QLineEdit>(dialog, "Edit1"), server.url("/c.htm").toString());
    QTest::keyClicks(control<QLineEdit>(dialog, "Edit2"), password);
    control<QPushButton>(dialog, "Button1")->click();
    QVERIFY(runEventsUntil([dialog] { return !dialog->isVisible(); }, 15000));
    QVERIFY(fixture->prompt.everything().isEmpty());

    QCOMPARE(window->width(), MainWindow::narrowWidth);
    QCOMPARE(window->pos(), QPoint(50, 40));
    QCOMPARE(control<QPushButton>(window.get(), "Button5")->text(), QStringLiteral("&Agenda"));
    auto* manager = control(window.get(), "TForm2");
    QTest::keyClicks(control<QLineEdit>(manager, "Edit1"), QStringLiteral("new"));
    QTest::keyClicks(control<QLineEdit>(manager, "Edit2"), QStringLiteral("pw"));
    for (const char* name : {"Button1", "Button3", "Button4"})
        QVERIFY2(!control<QPushButton>(manager, name)->isEnabled(), name);
    auto* list = control<QListWidget>(manager, "ListBox1");
    QCOMPARE(list->item(0)->text(), QStringLiteral("far"));
}

QTEST_MAIN(TransferWidgetsTest)
#include "tst_transferwidgets.moc"
