// Downloads and reminders of the TV guide on the real store: pages from the local listings
// portal into day files in a temporary program folder, reminders set through the dialog and
// fired in fake time.
#include "CoreFixture.h"
#include "EventWait.h"
#include "LocalHttpServer.h"
#include "TvListingPortal.h"
#include "base/TrayFollower.h"
#include "delivery/DeliveryLogFeature.h"
#include "scheduler/SchedulerFeature.h"
#include "scheduler/TaskEditor.h"
#include "tvguide/ListingDownload.h"
#include "tvguide/ReminderForm.h"
#include "tvguide/ReminderRows.h"
#include "tvguide/ShowReminders.h"
#include "tvguide/TvDownloadFeature.h"
#include "tvguide/TvGuide.h"
#include "tvguide/TvGuideFeature.h"
#include "tvguide/TvReminderFeature.h"
#include "tvguide/TvStore.h"
#include "tvguide/widgets/ReminderDialog.h"

#include <QTcpServer>
#include <QtTest>
#include <QtWidgets>

namespace {

const QLocale british(QLocale::English, QLocale::UnitedKingdom);
// PRO TV's page of today (day parameter 1).
const QStringList proTvToday = TvListingPortal::expectedLines("1", "7");
const QString filmLine = proTvToday.at(5); // "20:30    Show 3 on 7 day 1"

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TvGuideUpdatesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void updateChannelWritesTheDayFile();
    void listingInALayoutTableWritesTheDayFile();
    void dialogProposesTitleAndStartTime();
    void remindersSurviveAnAllChannelRun();
    void reminderFiresFromTheDayFileOnce();
    void balloonReminderGoesToTheTray();
    void lineMissingFromTheTableStoresNothing();
    void smsBoxPreparesAScheduledTask();
    void dialogWidgetEditsTheReminder();
    void reminderGoesToTheListingItWasOpenedFor_data();
    void reminderGoesToTheListingItWasOpenedFor();
    void smsTimeOfTheReminder_data();
    void smsTimeOfTheReminder();
    void unreachablePortalIsReported_data();
    void unreachablePortalIsReported();

private:
    void download();
    // Sets a reminder on the film through the dialog's logic.
    void remindOfTheFilm(const QString& time, bool balloon);

    std::unique_ptr<CoreFixture> fixture;
    std::unique_ptr<LocalHttpServer> server;
    std::unique_ptr<TvListingPortal> portal;
    TvStore* store = nullptr;
    TvGuide* guide = nullptr;
    TvDownloadFeature* downloads = nullptr;
    TvReminderFeature* reminders = nullptr;
};

void TvGuideUpdatesTest::init() {
    fixture = std::make_unique<CoreFixture>();
    server = std::make_unique<LocalHttpServer>();
    QVERIFY(server->start());
    portal = std::make_unique<TvListingPortal>(*server);
    fixture->options().setValue("tvsite", server->baseUrl().toString());
    TvGuideFeature& feature = *fixture->core->tvGuide;
    store = &feature.store();
    guide = &feature.guide();
    downloads = &feature.downloads();
    reminders = &feature.reminders();
    guide->RefreshZile();
    store->channels().active = QStringList{"PRO TV", "HBO", "Jetix"};
    guide->ComboBox1Change(0);
}

void TvGuideUpdatesTest::cleanup() {
    portal.reset();
    server.reset();
    fixture.reset();
}

void TvGuideUpdatesTest::download() {
    downloads->download().Button19Click();
    QVERIFY(runEventsUntil([this] { return !downloads->download().waitingForPage(); }, 10000));
}

void TvGuideUpdatesTest::remindOfTheFilm(const QString& time, bool balloon) {
    guide->LoadXML();
    reminders->openFor(filmLine);
    ReminderForm& form = reminders->form();
    QVERIFY(form.rowFound());
    form.settings.schedule = true;
    form.settings.time = time;
    form.settings.message = QStringLiteral("Watch");
    form.settings.balloon = balloon;
    form.Button3Click();
}

void TvGuideUpdatesTest::updateChannelWritesTheDayFile() {
    guide->ComboBox1Change(1);
    download();
    QCOMPARE(guide->lines(), TvListingPortal::expectedLines("1", "3"));
    QVERIFY(QFile::exists(fixture->home.filePath("channels/HBO/" + store->GetFileDate() + ".xml")));
    QCOMPARE(store->LoadXML(), TvListingPortal::expectedLines("1", "3"));
}

// Many listing pages lay their listing table out in a cell of a frame table.
void TvGuideUpdatesTest::listingInALayoutTableWritesTheDayFile() {
    QFile page(QStringLiteral(CORVEX_TEST_DATA "/tvguide/nested-listing.html"));
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QByteArray html = page.readAll();
    LocalHttpServer site;
    QVERIFY(site.start());
    site.route(QStringLiteral("/pls/tv/tv.prog"),
               [&html](const HttpRequest&) { return HttpResponse::html(html); });
    fixture->options().setValue("tvsite", site.baseUrl().toString());

    download();
    const QStringList expected{QStringLiteral("Programul TV de azi"),
                               QStringLiteral(" "),
                               QStringLiteral("06:00   \tStirile dimine\u021Bii"),
                               QStringLiteral("09:30   \tFilm: Drumul spre cas\u0103"),
                               QStringLiteral("13:05   \tSerial"),
                               QStringLiteral("20:00   \t\u0218tirile PRO TV"),
                               QStringLiteral("23:45   \tFilm de noapte")};
    QCOMPARE(guide->lines(), expected);
    QCOMPARE(site.requestsFor(QStringLiteral("/pls/tv/tv.prog")).size(), 1);
    QCOMPARE(fixture->core->status.currentText(), QStringLiteral("Data received..."));
    QVERIFY(QFile::exists(store->selectedDayFilePath()));
    QCOMPARE(store->selectedDayFilePath(),
             fixture->home.filePath("channels/PRO TV/" + store->GetFileDate() + ".xml"));
    QCOMPARE(store->LoadXML(), expected);
    QVERIFY(fixture->prompt.messages.isEmpty());
}

void TvGuideUpdatesTest::dialogProposesTitleAndStartTime() {
    download();
    store->LoadXML();
    QSignalSpy opened(&reminders->form(), &ReminderForm::opened);
    // A double click on the view opens it for show lines only.
    guide->LoadXML();
    guide->ListBox2DblClick(0);
    guide->ListBox2DblClick(1);
    QCOMPARE(opened.size(), 0);
    guide->ListBox2DblClick(int(guide->lines().indexOf(filmLine)));
    QCOMPARE(opened.size(), 1);
    const ShowReminder& settings = reminders->form().settings;
    QVERIFY(!settings.schedule);
    QCOMPARE(settings.time, QStringLiteral("20:30"));
    // The title from the ninth character: the page put a space between time and title.
    QCOMPARE(settings.message, QStringLiteral(" Show 3 on 7 day 1"));
    QVERIFY(!settings.balloon);
}

void TvGuideUpdatesTest::remindersSurviveAnAllChannelRun() {
    download();
    remindOfTheFilm(QStringLiteral("20:25"), false);
    // The view shows the mark at once.
    QVERIFY(guide->lines().contains("@" + filmLine));

    // Every channel and day again, today's PRO TV page among them.
    downloads->download().Button20Click();
    QVERIFY(runEventsUntil([this] { return !downloads->download().runInProgress(); }, 30000));
    QCOMPARE(portal->requested().size(), 1 + 3 * 7);
    store->days().select(2);
    store->selectChannel(0);

    const QStringList lines = store->LoadXML();
    QCOMPARE(lines.size(), proTvToday.size());
    QVERIFY(lines.contains("@" + filmLine));
    const auto row = store->listing("PRO TV", store->GetFileDate2());
    QVERIFY(row);
    reminders->reminders().start();
    QCOMPARE(reminders->reminders().reminders().size(), 1);
    QCOMPARE(reminders->reminders().reminders().first().time, QStringLiteral("20:25"));
    QCOMPARE(reminders->reminders().reminders().first().message, QStringLiteral("Watch"));
}

void TvGuideUpdatesTest::reminderFiresFromTheDayFileOnce() {
    download();
    remindOfTheFilm(QStringLiteral("12:05"), false);
    fixture->core->tvGuide->firstPaint();
    QVERIFY(reminders->reminders().checking());
    QCOMPARE(reminders->reminders().reminders().size(), 1);
    fixture->clock.advance(4 * 60000);
    QVERIFY(!fixture->prompt.messages.contains(QStringLiteral("Watch")));
    fixture->clock.advance(60000);
    QCOMPARE(fixture->prompt.messages.count(QStringLiteral("Watch")), 1);
    fixture->clock.advance(30 * 60000);
    QCOMPARE(fixture->prompt.messages.count(QStringLiteral("Watch")), 1);
}

void TvGuideUpdatesTest::balloonReminderGoesToTheTray() {
    download();
    remindOfTheFilm(QStringLiteral("12:01"), true);
    QSignalSpy balloons(&fixture->core->deliveryLog->tray(), &TrayFollower::balloonShown);
    reminders->reminders().start();
    fixture->clock.advance(60000);
    QList<TrayBalloon> shownBalloons;
    for (const QList<QVariant>& signal : balloons)
        if (signal.first().value<TrayBalloon>().text == QStringLiteral("Watch"))
            shownBalloons << signal.first().value<TrayBalloon>();
    QCOMPARE(shownBalloons.size(), 1);
    const TrayBalloon balloon = shownBalloons.first();
    QCOMPARE(balloon.title, QStringLiteral("Corvex TV Guide"));
    QCOMPARE(balloon.text, QStringLiteral("Watch"));
    QCOMPARE(balloon.icon, TrayBalloon::Icon::Information);
    QCOMPARE(balloon.displaySeconds, 10);
    QVERIFY(!fixture->prompt.messages.contains(QStringLiteral("Watch")));
}

void TvGuideUpdatesTest::lineMissingFromTheTableStoresNothing() {
    download();
    store->LoadXML();
    const QString path = store->selectedDayFilePath();
    const QByteArray before = readAll(path);
    reminders->openFor(QStringLiteral("21:00   Not in the listing"));
    QVERIFY(!reminders->form().rowFound());
    QVERIFY(reminders->form().settings.message.isEmpty());
    reminders->form().settings.schedule = true;
    reminders->form().Button3Click();
    QCOMPARE(readAll(path), before);
    QVERIFY(!guide->lines().join(u'|').contains(u'@'));
}

void TvGuideUpdatesTest::smsBoxPreparesAScheduledTask() {
    download();
    store->LoadXML();
    reminders->openFor(filmLine);
    ReminderForm& form = reminders->form();
    TaskEditor& editor = fixture->core->scheduler->editor();
    // Without the reminder ticked the box asks for nothing.
    form.CheckBox2Click(true);
    QVERIFY(!editor.isShown());
    form.settings.schedule = true;
    form.settings.message = QStringLiteral("Film tonight");
    form.CheckBox2Click(true);
    QVERIFY(editor.isShown());
    QCOMPARE(editor.mode(), TaskEditor::Mode::Add);
    QCOMPARE(editor.message(), fixture->home.filePath(QStringLiteral("2030_1.txt")));
    QCOMPARE(readAll(editor.message()), QByteArray("Film tonight"));
    QCOMPARE(editor.dateTime().time(), QTime(20, 30));
}

void TvGuideUpdatesTest::dialogWidgetEditsTheReminder() {
    download();
    store->LoadXML();
    fixture->options().setValue("radiogroup1", 1);
    QWidget window;
    ReminderDialog dialog(
        reminders->form(), [this] { return interfaceLanguage(fixture->options()); }, &window);
    dialog.chooseProgram = [] { return QStringLiteral("/usr/bin/tv-viewer"); };
    reminders->openFor(filmLine);
    QVERIFY(dialog.isVisible());
    QVERIFY(!dialog.isModal());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Notificare Automata"));
    QCOMPARE(dialog.findChild<QPushButton*>("Button2")->text(), QStringLiteral("Anuleaza"));
    QCOMPARE(dialog.findChild<QLineEdit*>("Edit1")->text(), QStringLiteral("20:30"));
    QVERIFY(dialog.findChild<QRadioButton*>("RadioButton1")->isChecked());

    dialog.findChild<QCheckBox*>("CheckBox1")->setChecked(true);
    dialog.findChild<QLineEdit*>("Edit1")->setText(QStringLiteral("20:20"));
    dialog.findChild<QLineEdit*>("Edit4")->setText(QStringLiteral("Film"));
    dialog.findChild<QRadioButton*>("RadioButton2")->setChecked(true);
    QTest::mouseClick(dialog.findChild<QPushButton*>("Button1"), Qt::LeftButton);
    QCOMPARE(dialog.findChild<QLineEdit*>("Edit2")->text(), QStringLiteral("/usr/bin/tv-viewer"));
    dialog.findChild<QLineEdit*>("Edit3")->setText(QStringLiteral("--full \"PRO TV\""));
    QTest::mouseClick(dialog.findChild<QPushButton*>("Button3"), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());

    const auto stored = store->listing("PRO TV", store->GetFileDate());
    QVERIFY(stored);
    const int line = int(stored->lines.indexOf(filmLine));
    QVERIFY(stored->hasReminder(line));
    reminders->reminders().start();
    const ShowReminder reminder = reminders->reminders().reminders().value(0);
    QCOMPARE(reminder.time, QStringLiteral("20:20"));
    QCOMPARE(reminder.message, QStringLiteral("Film"));
    QVERIFY(reminder.balloon);
    QCOMPARE(reminder.program, QStringLiteral("/usr/bin/tv-viewer"));
    QCOMPARE(reminder.parameters, QStringLiteral("--full \"PRO TV\""));

    // Opened again, it shows what was stored; Cancel changes nothing.
    const QByteArray before = readAll(store->selectedDayFilePath());
    store->LoadXML();
    reminders->openFor("@" + filmLine);
    QCOMPARE(dialog.findChild<QLineEdit*>("Edit1")->text(), QStringLiteral("20:20"));
    QVERIFY(dialog.findChild<QRadioButton*>("RadioButton2")->isChecked());
    dialog.findChild<QCheckBox*>("CheckBox1")->setChecked(false);
    QTest::mouseClick(dialog.findChild<QPushButton*>("Button2"), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(readAll(store->selectedDayFilePath()), before);
}

void TvGuideUpdatesTest::reminderGoesToTheListingItWasOpenedFor_data() {
    QTest::addColumn<bool>("hboHasTheShow");
    QTest::addColumn<bool>("downloadsMeanwhile");
    QTest::addColumn<bool>("showDroppedMeanwhile");
    QTest::newRow("the same show on the channel shown at OK") << true << false << false;
    QTest::newRow("a show only the first channel has") << false << false << false;
    QTest::newRow("both channels downloaded again meanwhile") << false << true << false;
    QTest::newRow("the same show, the first channel downloaded again") << true << true << false;
    QTest::newRow("the show gone from the listing downloaded again") << false << true << true;
}

// The dialog is not modal: the user may show another channel, or download, before OK.
void TvGuideUpdatesTest::reminderGoesToTheListingItWasOpenedFor() {
    QFETCH(bool, hboHasTheShow);
    QFETCH(bool, downloadsMeanwhile);
    QFETCH(bool, showDroppedMeanwhile);
    download(); // PRO TV, today
    const QString today = store->GetFileDate();
    const QString proTvFile = store->selectedDayFilePath();
    // HBO's listing holds the very same line as PRO TV's.
    if (hboHasTheShow) QVERIFY(store->ProgramIncarcat(QStringLiteral("HBO"), today, proTvToday));
    guide->ComboBox1Change(0);
    QWidget window;
    ReminderDialog dialog(
        reminders->form(), [this] { return interfaceLanguage(fixture->options()); }, &window);
    reminders->openFor(filmLine);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.findChild<QLineEdit*>("Edit1")->text(), QStringLiteral("20:30"));

    guide->ComboBox1Change(1); // HBO
    if (downloadsMeanwhile) {
        // Its titles change: the film's line is no longer in PRO TV's listing.
        if (showDroppedMeanwhile) portal->setPage("1", "7", TvListingPortal::PageKind::Latin10);
        guide->ComboBox1Change(0);
        download(); // PRO TV's file and the open table replaced
        guide->ComboBox1Change(1);
        if (!hboHasTheShow) download(); // HBO's page made the open table
    }
    QCOMPARE(store->selectedChannelName(), QStringLiteral("HBO"));
    const QByteArray proTvBefore = readAll(proTvFile);
    dialog.findChild<QCheckBox*>("CheckBox1")->setChecked(true);
    dialog.findChild<QLineEdit*>("Edit4")->setText(QStringLiteral("Film on PRO TV"));
    QTest::mouseClick(dialog.findChild<QPushButton*>("Button3"), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());

    const auto hbo = store->listing("HBO", today);
    if (hbo)
        for (int line = 0; line < hbo->lines.size(); ++line)
            QVERIFY(!hbo->hasReminder(line));
    // The view still shows HBO, without a mark.
    QVERIFY(!guide->lines().join(u'|').contains(u'@'));
    reminders->reminders().start();
    if (showDroppedMeanwhile) {
        QCOMPARE(readAll(proTvFile), proTvBefore);
        QVERIFY(reminders->reminders().reminders().isEmpty());
        QCOMPARE(fixture->prompt.messages,
                 QStringList{ReminderForm::rowGoneNotice(filmLine, proTvFile).english});
        return;
    }
    const auto proTv = store->listing("PRO TV", today);
    QVERIFY(proTv);
    QVERIFY(proTv->hasReminder(int(proTv->lines.indexOf(filmLine))));
    QCOMPARE(reminders->reminders().reminders().size(), 1);
    QCOMPARE(reminders->reminders().reminders().first().message, QStringLiteral("Film on PRO TV"));
    QVERIFY(fixture->prompt.messages.isEmpty());
    // Back on PRO TV the show carries its mark.
    guide->ComboBox1Change(0);
    QVERIFY(guide->lines().contains("@" + filmLine));
}

void TvGuideUpdatesTest::smsTimeOfTheReminder_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QTime>("taskTime");
    QTest::addColumn<int>("language");
    const QTime none;
    QTest::newRow("hours and minutes") << "20:30" << QTime(20, 30) << 0;
    QTest::newRow("a one-digit hour") << "9:05" << QTime(9, 5) << 0;
    QTest::newRow("spaces around") << " 7:45 " << QTime(7, 45) << 0;
    QTest::newRow("midnight") << "00:00" << QTime(0, 0) << 0;
    QTest::newRow("a dot between") << "21.15" << none << 0;
    QTest::newRow("a dot between, in Romanian") << "21.15" << none << 1;
    QTest::newRow("empty") << "" << none << 0;
    QTest::newRow("no such hour") << "25:00" << none << 0;
    QTest::newRow("no such minute") << "12:60" << none << 1;
    QTest::newRow("a one-digit minute") << "9:5" << none << 0;
    QTest::newRow("with seconds") << "09:05:00" << none << 0;
    QTest::newRow("words") << "tonight" << none << 0;
}

// A time that does not read prepares no task (a task at 00:00 today would be passed at once,
// and sent at the next check when passed tasks run without asking).
void TvGuideUpdatesTest::smsTimeOfTheReminder() {
    QFETCH(QString, typed);
    QFETCH(QTime, taskTime);
    QFETCH(int, language);
    fixture->options().setValue("radiogroup1", language);
    download();
    store->LoadXML();
    QWidget window;
    ReminderDialog dialog(
        reminders->form(), [this] { return interfaceLanguage(fixture->options()); }, &window);
    reminders->openFor(filmLine);
    TaskEditor& editor = fixture->core->scheduler->editor();
    dialog.findChild<QCheckBox*>("CheckBox1")->setChecked(true);
    dialog.findChild<QLineEdit*>("Edit1")->setText(typed);
    auto* sms = dialog.findChild<QCheckBox*>("CheckBox2");
    sms->click();
    if (taskTime.isValid()) {
        QVERIFY(editor.isShown());
        QCOMPARE(editor.dateTime().time(), taskTime);
        QCOMPARE(editor.dateTime().date(), fixture->clock.now().date());
        QVERIFY(sms->isChecked());
        QVERIFY(fixture->prompt.messages.isEmpty());
    } else {
        QVERIFY(!editor.isShown());
        QVERIFY(!sms->isChecked());
        QCOMPARE(fixture->prompt.messages,
                 QStringList{ReminderForm::unreadableTimeNotice(typed).in(Language(language))});
        QVERIFY(!QFile::exists(fixture->home.filePath(QStringLiteral("0000_1.txt"))));
    }
    // OK stores the time as the minute check writes it.
    QTest::mouseClick(dialog.findChild<QPushButton*>("Button3"), Qt::LeftButton);
    const auto stored = store->listing("PRO TV", store->GetFileDate());
    const auto row = ReminderRows::rowOf(stored->table, filmLine);
    QVERIFY(row);
    QCOMPARE(ReminderRows::fromRow(stored->table.rows.at(*row)).time,
             taskTime.isValid() ? taskTime.toString(QStringLiteral("HH:mm")) : typed);
}

void TvGuideUpdatesTest::unreachablePortalIsReported_data() {
    QTest::addColumn<bool>("run");
    QTest::newRow("Update Channel") << false;
    QTest::newRow("Update All Channels") << true;
}

void TvGuideUpdatesTest::unreachablePortalIsReported() {
    QFETCH(bool, run);
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        fixture->options().setValue("tvsite",
                                    QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort()));
    }
    ListingDownload& download = downloads->download();
    if (run)
        download.Button20Click();
    else
        download.Button19Click();
    QCOMPARE(fixture->core->status.currentText(), QStringLiteral("Downloading, please wait..."));
    QVERIFY(runEventsUntil([&] { return !download.waitingForPage(); }, 10000));
    QVERIFY(!download.runInProgress());
    const QString shown = fixture->core->status.currentText();
    QVERIFY2(shown.startsWith(QLatin1String("The TV listings could not be fetched: ")) &&
                 shown.contains(QLatin1String("Connection refused")),
             qPrintable(shown));
    QVERIFY(!QFileInfo::exists(fixture->home.filePath(QStringLiteral("channels/PRO TV"))) ||
            QDir(fixture->home.filePath(QStringLiteral("channels/PRO TV")))
                .entryList(QDir::Files)
                .isEmpty());
    QVERIFY(fixture->prompt.messages.isEmpty());
}

QTEST_MAIN(TvGuideUpdatesTest)
#include "tst_tvguideupdates.moc"
