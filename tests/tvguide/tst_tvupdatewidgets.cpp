// The TV Guide tab's downloads and reminders in the shown main window (offscreen): the
// buttons against the local listings portal, the reminder dialog on a double click, and a
// reminder's window in fake time.
#include "EventWait.h"
#include "LocalHttpServer.h"
#include "TvListingPortal.h"
#include "WindowFixture.h"
#include "tvguide/ChannelLists.h"
#include "tvguide/ListingDownload.h"
#include "tvguide/TvDownloadFeature.h"
#include "tvguide/TvGuideFeature.h"
#include "tvguide/TvStore.h"
#include "tvguide/widgets/TvGuidePage.h"

#include <QtTest>
#include <QtWidgets>

namespace {

// Drives the TV Guide page of a shown main window against a local HTTP portal that serves known
// listings. init points the "tvsite" option at the portal, saves a two-channel list before the
// window is shown and puts the page on its first channel; cleanup closes the window before the
// portal and the server go. One test runs the update of all channels and checks which controls are
// locked and then restored; the other fetches one listing, sets a reminder through the dialog and
// moves the fixture's fake clock to see its window open once.
const QStringList activeChannels{"PRO TV", "HBO"};
const QStringList proTvToday = TvListingPortal::expectedLines("1", "7");
// The sixth line of today's expected listing for the first channel, which is the entry the
// reminder test double-clicks.
const QString filmLine = proTvToday.at(5);

} // namespace

class TvUpdateWidgetsTest : public QObject, public WindowFixture {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void updateAllChannelsLocksTheTabUntilDone();
    void doubleClickSetsAReminderThatOpensAWindow();

private:
    TvGuidePage* page() const { return window->findChild<TvGuidePage*>(); }
    QPushButton* button(const char* name) const { return page()->button(name); }
    ListingDownload& download() { return fixture->core->tvGuide->downloads().download(); }
    QStringList viewLines() const;

    std::unique_ptr<LocalHttpServer> server;
    std::unique_ptr<TvListingPortal> portal;
};

void TvUpdateWidgetsTest::init() {
    server = std::make_unique<LocalHttpServer>();
    QVERIFY(server->start());
    portal = std::make_unique<TvListingPortal>(*server);
    // The portal's address goes in as the "tvsite" setting, so the window's listing downloads go
    // to the local server.
    fixture = windowFixture({{"tvsite", server->baseUrl().toString()}});
    ChannelLists lists;
    lists.active = activeChannels;
    // Each active channel is taken out of the available list, so it stands in only one of the two
    // lists.
    for (const QString& name : activeChannels)
        lists.available.removeAll(name);
    QVERIFY(lists.save(fixture->home.filePath(QStringLiteral("channels"))));
    window = showMainWindow(*fixture);
    QVERIFY(window);
    window->leftNotebook()->setCurrentWidget(page());
    // The channel list selects its last entry; start on the first.
    QComboBox* channels = page()->findChild<QComboBox*>(QStringLiteral("ComboBox1"));
    channels->setCurrentIndex(0);
    // setCurrentIndex alone does not emit activated, so the signal is sent by hand for the page to
    // react as it would to a user's pick.
    Q_EMIT channels->activated(0);
}

void TvUpdateWidgetsTest::cleanup() {
    closeWindow();
    // The portal was built on *server, so it is released first.
    portal.reset();
    server.reset();
}

QStringList TvUpdateWidgetsTest::viewLines() const {
    QStringList lines;
    const QListWidget* view = page()->listingView();
    for (int row = 0; row < view->count(); ++row)
        lines.append(view->item(row)->text());
    return lines;
}

void TvUpdateWidgetsTest::updateAllChannelsLocksTheTabUntilDone() {
    // While the run lasts, only the pressed button stays usable, and it now reads Stop; the other
    // buttons and ComboBox2 are disabled.
    QTest::mouseClick(button("Button20"), Qt::LeftButton);
    QCOMPARE(button("Button20")->text(), QStringLiteral("Stop"));
    QVERIFY(button("Button20")->isEnabled());
    for (const char* locked : {"Button19", "Button21", "Button4", "Button27"})
        QVERIFY2(!button(locked)->isEnabled(), locked);
    QVERIFY(!page()->findChild<QComboBox*>(QStringLiteral("ComboBox2"))->isEnabled());

    // Waits up to 30 seconds. By then the run must have made 2 + 2 * 6 = 14 requests, shown a
    // single prompt and handed its controls back.
    QVERIFY(runEventsUntil([this] { return !download().runInProgress(); }, 30000));
    QCOMPARE(portal->requested().size(), 2 + 2 * 6);
    QCOMPARE(fixture->prompt.messages, QStringList{"Update complete..."});
    QCOMPARE(button("Button20")->text(), QStringLiteral("Update All Channels"));
    QVERIFY(button("Button19")->isEnabled());
    QVERIFY(page()->findChild<QComboBox*>(QStringLiteral("ComboBox1"))->isEnabled());
    QCOMPARE(page()->findChild<QComboBox*>(QStringLiteral("ComboBox2"))->currentIndex(), 8);
    QCOMPARE(page()->findChild<QComboBox*>(QStringLiteral("ComboBox1"))->currentIndex(), 1);
    QCOMPARE(viewLines(), TvListingPortal::expectedLines("7", "3"));
}

void TvUpdateWidgetsTest::doubleClickSetsAReminderThatOpensAWindow() {
    QTest::mouseClick(button("Button19"), Qt::LeftButton);
    QVERIFY(runEventsUntil([this] { return !download().waitingForPage(); }, 10000));
    QCOMPARE(viewLines(), proTvToday);

    QListWidget* view = page()->listingView();
    QListWidgetItem* film = view->item(int(proTvToday.indexOf(filmLine)));
    // A real double click would also make the row current, so the item is selected before the
    // signal is emitted directly.
    view->setCurrentItem(film);
    Q_EMIT view->itemDoubleClicked(film);
    auto* dialog = window->dialog(QStringLiteral("TForm20"));
    QVERIFY(dialog && dialog->isVisible());
    dialog->findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->setChecked(true);
    dialog->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("12:03"));
    dialog->findChild<QLineEdit*>(QStringLiteral("Edit4"))->setText(QStringLiteral("Watch"));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("Button3")), Qt::LeftButton);
    QVERIFY(!dialog->isVisible());
    // The leading "@" marks the film's row as carrying a reminder.
    QVERIFY(viewLines().contains("@" + filmLine));

    // Three minutes of fake time bring up the reminder's window, a non-modal message box showing
    // the text typed in Edit4.
    fixture->clock.advance(3 * 60000);
    QMessageBox* shown = nullptr;
    for (QMessageBox* box : window->findChildren<QMessageBox*>())
        if (box->isVisible() && box->text() == QLatin1String("Watch")) shown = box;
    QVERIFY(shown);
    QVERIFY(!shown->isModal());
    // Five more minutes must not add a second box. Hidden boxes are counted as well.
    fixture->clock.advance(5 * 60000);
    int windows = 0;
    for (QMessageBox* box : window->findChildren<QMessageBox*>())
        windows += box->text() == QLatin1String("Watch");
    QCOMPARE(windows, 1);
}

QTEST_MAIN(TvUpdateWidgetsTest)
#include "tst_tvupdatewidgets.moc"
