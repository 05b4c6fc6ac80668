// The status line reaching the tray: the hint and the balloons that follow the status
// (`Timer3`, `Timer4`) in fake time, the balloon and tray options, and the tray of the real
// main window under the offscreen platform, which has no tray of its own.
#include "WindowFixture.h"
#include "base/widgets/SystemTray.h"
#include "delivery/DeliveryLogFeature.h"

#include <QtTest>
#include <QtWidgets>

namespace {

// One text for both languages, so the language option cannot change what the tray shows for this
// status.
const TextPair sending = TextPair::same(QStringLiteral("Sending message..."));
// Two different texts, read by the tests as .english and .romanian, so a test can tell which one
// the language option picked.
const TextPair confirmed{QStringLiteral("Your message was confirmed, standing by..."),
                         QStringLiteral("Mesajul a fost confirmat, astept...")};

// The balloon a test expects for a status: the fixed title, the given text, and takenDownAfterMs
// set to the follower's own hide delay, so a comparison covers that delay as well.
TrayBalloon statusBalloon(const QString& text) {
    TrayBalloon balloon{QStringLiteral("Corvex"), text};
    balloon.takenDownAfterMs = TrayFollower::balloonHideDelayMs;
    return balloon;
}

// What the follower showed and hid, in order.
struct BalloonLog {
    // Both connections use the follower as their context object; each lambda writes into this log,
    // so the log must exist before the status change whose balloons it should record.
    explicit BalloonLog(TrayFollower& follower) {
        QObject::connect(&follower, &TrayFollower::balloonShown, &follower,
                         [this](const TrayBalloon& balloon) { shown.append(balloon); });
        QObject::connect(&follower, &TrayFollower::balloonHidden, &follower, [this] { ++hidden; });
    }
    QList<TrayBalloon> shown;
    int hidden = 0;
};

} // namespace

class TrayBalloonsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void balloonFollowsEachNewStatus();
    void statusInTheChosenLanguage();
    void whatTheOptionsAllow_data();
    void whatTheOptionsAllow();
    void balloonOptionSwitch();
    void longTextsAreCut();
    void windowTrayShowsBalloonsOnlyWhileInTheTray();
    void balloonOptionOfferedWithTheTrayOption();
};

void TrayBalloonsTest::balloonFollowsEachNewStatus() {
    CoreFixture fixture;
    TrayFollower& follower = fixture.core->deliveryLog->tray();
    BalloonLog balloons(follower);
    // The tray follows the status one second late: 999 ms of fake time show nothing and the 1000th
    // millisecond shows the balloon.
    fixture.core->status.show(sending);
    fixture.clock.advance(999);
    QVERIFY(balloons.shown.isEmpty());
    fixture.clock.advance(1);
    QCOMPARE(balloons.shown, QList{statusBalloon("Sending message...")});
    // Every balloon for a status is expected to last 10 seconds on display and to carry the
    // information icon.
    QCOMPARE(balloons.shown.first().displaySeconds, 10);
    QCOMPARE(balloons.shown.first().icon, TrayBalloon::Icon::Information);
    // The hint is the program's name and version, a dash, and the status text.
    QCOMPARE(follower.hint(), QStringLiteral("Corvex 4.47 - Sending message..."));
    // The hide is counted from the moment of the show, so one millisecond short of
    // balloonHideDelayMs the balloon is still up.
    fixture.clock.advance(TrayFollower::balloonHideDelayMs - 1);
    QCOMPARE(balloons.hidden, 0);
    fixture.clock.advance(1);
    QCOMPARE(balloons.hidden, 1);

    // The same text set again shows no new balloon; a new one does, within a second.
    fixture.core->status.show(sending);
    // Five seconds is well past the one-second follow delay, so a repeated text would have been
    // ballooned by now.
    fixture.clock.advance(5000);
    QCOMPARE(balloons.shown.size(), 1);
    fixture.core->status.show(confirmed);
    fixture.clock.advance(1000);
    QCOMPARE(balloons.shown.last(), statusBalloon(confirmed.english));
    QCOMPARE(balloons.shown.size(), 2);
}

void TrayBalloonsTest::statusInTheChosenLanguage() {
    CoreFixture fixture;
    TrayFollower& follower = fixture.core->deliveryLog->tray();
    BalloonLog balloons(follower);
    // Option value 1 makes the status give its second text; the check right after show needs no
    // time to pass, while the balloon and hint still wait the usual second.
    fixture.options().setValue("radiogroup1", 1);
    fixture.core->status.show(confirmed);
    QCOMPARE(fixture.core->status.currentText(), confirmed.romanian);
    fixture.clock.advance(1000);
    QCOMPARE(balloons.shown, QList{statusBalloon(confirmed.romanian)});
    QCOMPARE(follower.hint(), "Corvex 4.47 - " + confirmed.romanian);
}

void TrayBalloonsTest::whatTheOptionsAllow_data() {
    QTest::addColumn<bool>("trayOption");
    QTest::addColumn<bool>("balloonOption");
    QTest::addColumn<bool>("updatingChannels");
    QTest::addColumn<bool>("hintFollows");
    QTest::addColumn<bool>("balloonShown");
    QTest::newRow("both on") << true << true << false << true << true;
    QTest::newRow("balloons off") << true << false << false << true << false;
    QTest::newRow("tray option off") << false << true << false << false << false;
    QTest::newRow("TV guide updating all channels") << true << true << true << false << false;
}

void TrayBalloonsTest::whatTheOptionsAllow() {
    QFETCH(bool, trayOption);
    QFETCH(bool, balloonOption);
    QFETCH(bool, updatingChannels);
    QFETCH(bool, hintFollows);
    QFETCH(bool, balloonShown);
    CoreFixture fixture;
    TrayFollower& follower = fixture.core->deliveryLog->tray();
    // The follower asks this hook whether all channels are being updated; each data row sets the
    // answer directly, and a true answer silences both hint and balloon.
    follower.updatingAllChannels = [updatingChannels] { return updatingChannels; };
    // The options go in before the log exists, so changing them cannot add to balloons.shown;
    // checkbox13 takes trayOption and checkbox19 takes balloonOption.
    fixture.options().setValue("checkbox13", trayOption);
    fixture.options().setValue("checkbox19", balloonOption);
    BalloonLog balloons(follower);
    fixture.core->status.show(sending);
    // Three seconds covers the one-second follow delay; a hint that does not follow stays at the
    // bare name and version.
    fixture.clock.advance(3000);
    QCOMPARE(follower.hint(), hintFollows ? QStringLiteral("Corvex 4.47 - Sending message...")
                                          : QStringLiteral("Corvex 4.47"));
    QCOMPARE(balloons.shown.size(), balloonShown ? 1 : 0);
}

// Ticking the balloon option shows the current status at once; unticking takes it down.
void TrayBalloonsTest::balloonOptionSwitch() {
    CoreFixture fixture;
    TrayFollower& follower = fixture.core->deliveryLog->tray();
    // Balloons are off while the status is set, so nothing is ballooned before the log is made.
    fixture.options().setValue("checkbox19", false);
    fixture.core->status.show(sending);
    BalloonLog balloons(follower);
    // Ticking the option shows the balloon with no fake time advanced.
    fixture.options().setValue("checkbox19", true);
    QCOMPARE(balloons.shown, QList{statusBalloon("Sending message...")});
    fixture.clock.advance(1000); // already ballooned: the follower shows it no second time
    QCOMPARE(balloons.shown.size(), 1);
    fixture.options().setValue("checkbox19", false);
    // Unticking hides it at once, without waiting for the hide delay.
    QCOMPARE(balloons.hidden, 1);
    fixture.clock.advance(TrayFollower::balloonHideDelayMs);
    QCOMPARE(balloons.hidden, 1); // its three seconds ended with it
}

void TrayBalloonsTest::longTextsAreCut() {
    CoreFixture fixture;
    TrayFollower& follower = fixture.core->deliveryLog->tray();
    BalloonLog balloons(follower);
    // A 100-character title is cut to 63 and a 300-character text to 255.
    follower.showBalloon({QString(100, u't'), QString(300, u'x')});
    QCOMPARE(balloons.shown.first().title, QString(63, u't'));
    QCOMPARE(balloons.shown.first().text, QString(255, u'x'));
    fixture.core->status.show(TextPair::same(QString(200, u's')));
    fixture.clock.advance(1000);
    // The whole hint, prefix included, is cut to 127 characters even though the status alone has
    // 200.
    QCOMPARE(follower.hint().size(), 127);
}

void TrayBalloonsTest::windowTrayShowsBalloonsOnlyWhileInTheTray() {
    std::unique_ptr<CoreFixture> fixture;
    std::unique_ptr<MainWindow> window;
    // openMainWindow fills both pointers; if it fails, QVERIFY ends the test before they are used.
    QVERIFY(openMainWindow(fixture, window));

    // Shown, the window has no tray icon: the follower's balloon goes nowhere.
    fixture->clock.advance(1000);
    QCOMPARE(window->tray()->hint(), QStringLiteral("Corvex 4.47 - Standing by..."));
    QVERIFY(!window->tray()->balloon());

    // Only after hideToTray does the window's tray receive the follower's balloons, one second
    // after the status changes.
    window->hideToTray();
    fixture->core->status.show(sending);
    fixture->clock.advance(1000);
    QVERIFY(window->tray()->balloon());
    QCOMPARE(window->tray()->balloon()->text, QStringLiteral("Sending message..."));
    QCOMPARE(window->tray()->hint(), QStringLiteral("Corvex 4.47 - Sending message..."));
    fixture->clock.advance(TrayFollower::balloonHideDelayMs);
    QVERIFY(!window->tray()->balloon());
    // The window is restored before it is destroyed at the end of the test.
    window->restoreFromTray();
}

void TrayBalloonsTest::balloonOptionOfferedWithTheTrayOption() {
    const auto fixture = windowFixture();
    const auto window = builtMainWindow(*fixture);
    auto* trayOption = window->findChild<QCheckBox*>(QStringLiteral("CheckBox13"));
    auto* balloonOption = window->findChild<QCheckBox*>(QStringLiteral("CheckBox19"));
    // The balloon option can be changed only while the tray option is ticked: it starts enabled,
    // one click on the tray option disables it, and a second click enables it again.
    QVERIFY(balloonOption->isEnabled());
    trayOption->click();
    QVERIFY(!balloonOption->isEnabled());
    trayOption->click();
    QVERIFY(balloonOption->isEnabled());
}

// With the widgets module linked, QTEST_MAIN makes a QApplication, which the main window and its
// checkboxes need.
QTEST_MAIN(TrayBalloonsTest)
#include "tst_trayballoons.moc"
