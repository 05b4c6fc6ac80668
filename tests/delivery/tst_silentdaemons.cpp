// ModemManager and KDE Connect are on the bus but have frozen: they take every call and never
// answer. The window stays live and the port box shows what it has at once, filling in from
// the daemons that do answer; a failed serial send is told without waiting on ModemManager.
#include "BusWaits.h"
#include "FakeClock.h"
#include "PrivateBus.h"
#include "SilentBusPeer.h"
#include "StandInKdeConnect.h"
#include "WindowFixture.h"
#include "delivery/DeviceRoad.h"
#include "delivery/SerialPorts.h"
#include "delivery/widgets/PortListWidget.h"
#include "settings/Options.h"
#include "settings/SettingsTable.h"
#include "settings/widgets/OptionWidgets.h"

#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

Q_DECLARE_METATYPE(TextPair)

namespace {

const QString modemManagerName = QStringLiteral("org.freedesktop.ModemManager1");
const QString kdeConnectName = QStringLiteral("org.kde.kdeconnect");
const QString looking = QStringLiteral("Looking for modems and phones...");

// The entries of a drop-down, a separator as "-".
QStringList entries(const QMenu* menu) {
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// The drop-down opened from `edit`'s button.
QMenu* openDropDown(QLineEdit* edit) {
    edit->findChild<QAction*>(QStringLiteral("PortList"))->trigger();
    return edit->findChild<QMenu*>(QStringLiteral("PortMenu"));
}

bool stillLooking(const QMenu* menu) {
    return entries(menu).contains(looking);
}

// Counts the paint events a widget receives.
struct PaintCounter : QObject {
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
    int paints = 0;
};

} // namespace

class SilentDaemonsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        qRegisterMetaType<TextPair>();
        QVERIFY(bus.isRunning());
        // Before anything in this process touches its buses.
        bus.useAsSystemAndSession();
    }

    void windowTakesClicksWhileTheDropDownWaits() {
        SilentBusPeer frozen(bus.address(), {modemManagerName, kdeConnectName});
        QVERIFY(frozen.isRunning());
        std::unique_ptr<CoreFixture> fixture;
        std::unique_ptr<MainWindow> window;
        QVERIFY(openMainWindow(fixture, window));
        auto* edit = window->findChild<QLineEdit*>(QStringLiteral("Edit17"));
        QVERIFY(edit);
        QCheckBox* other = nullptr;
        for (QCheckBox* box : window->findChildren<QCheckBox*>())
            if (!other && box->isVisible() && box->isEnabled()) other = box;
        QVERIFY(other);
        const bool wasChecked = other->isChecked();
        PaintCounter painted(other);

        QElapsedTimer pressed;
        pressed.start();
        QMenu* menu = openDropDown(edit);
        QVERIFY(menu);
        qint64 clickedAfter = -1;
        QStringList entriesAtClick;
        QTimer::singleShot(0, other, [&] {
            other->click();
            clickedAfter = pressed.elapsed();
            entriesAtClick = entries(menu);
            painted.paints = 0;
        });
        QVERIFY(QTest::qWaitFor([&] { return clickedAfter >= 0; }, 20000));
        // Taken at once, while the daemons still had not answered.
        QVERIFY2(clickedAfter < 2500, qPrintable(QString::number(clickedAfter)));
        QVERIFY2(entriesAtClick.contains(looking), qPrintable(entriesAtClick.join(u'|')));
        QCOMPARE(other->isChecked(), !wasChecked);
        QVERIFY(QTest::qWaitFor([&] { return painted.paints > 0; }, 5000));
        QVERIFY(stillLooking(menu));

        // The serial ports are there from the start; the frozen daemons were asked.
        QStringList ports = SerialPorts::present();
        if (ports.isEmpty()) ports << QStringLiteral("No serial port found");
        QCOMPARE(entries(menu), (QStringList{looking, QStringLiteral("-")} + ports));
        const QStringList wanted{
            QStringLiteral("/org/freedesktop/ModemManager1 "
                           "org.freedesktop.DBus.ObjectManager.GetManagedObjects"),
            QStringLiteral("/modules/kdeconnect org.kde.kdeconnect.daemon.devices")};
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return frozen.calls().contains(wanted[0]) &&
                                frozen.calls().contains(wanted[1]);
                     },
                     5000),
                 qPrintable(frozen.calls().join(u'\n')));
        QVERIFY(stillLooking(menu));

        // In the end the drop-down gives up on them and keeps the ports.
        QVERIFY(QTest::qWaitFor([&] { return !stillLooking(menu); }, 20000));
        QCOMPARE(entries(menu), ports);
        menu->close();
    }

    void phonesFillInWhileModemManagerSaysNothing() {
        SilentBusPeer frozen(bus.address(), {modemManagerName});
        QVERIFY(frozen.isRunning());
        StandInKdeConnect kdeConnect(bus.address());
        QVERIFY(kdeConnect.isRunning());
        kdeConnect.setPhone({QStringLiteral("0123456789abcdef"), QStringLiteral("Pixel 7")});
        QTemporaryDir dev;
        const QString port = dev.filePath(QStringLiteral("ttyUSB0"));
        QFile(port).open(QIODevice::WriteOnly);
        Options options;
        std::unique_ptr<QWidget> box(
            OptionWidgets::create(OptionKey("activesyncloc").setting(), options, nullptr));
        auto* edit = qobject_cast<QLineEdit*>(box.get());
        PortListWidget::attach(edit, options, dev.path());

        QMenu* menu = openDropDown(edit);
        QCOMPARE(entries(menu), (QStringList{looking, "-", port}));
        const QString phone = QStringLiteral("Pixel 7 (KDE Connect)");
        QVERIFY(QTest::qWaitFor([&] { return entries(menu).contains(phone); }, 10000));
        QCOMPARE(entries(menu), (QStringList{phone, looking, "-", port}));
        QVERIFY(QTest::qWaitFor([&] { return !stillLooking(menu); }, 20000));
        QCOMPARE(entries(menu), (QStringList{phone, "-", port}));
        menu->actions().first()->trigger();
        QCOMPARE(options.text("activesyncloc"), QStringLiteral("kdeconnect:0123456789abcdef"));
        menu->close();
    }

    // The serial tool's failure is told after ModemManager was asked whether it holds the
    // port; a ModemManager that never answers adds nothing and holds up nothing.
    void serialFailureDoesNotWaitOnModemManager() {
        SilentBusPeer frozen(bus.address(), {modemManagerName});
        QVERIFY(frozen.isRunning());
        QTemporaryDir dev;
        const QString port = dev.filePath(QStringLiteral("ttyUSB7"));
        FakeClock clock;
        DeviceRoad road(clock);
        QSignalSpy failed(&road, &DeviceRoad::failed);
        bool toldWithTheToolsFailure = false;
        connect(&road.serial(), &DeviceChannel::failed, this,
                [&] { toldWithTheToolsFailure = !failed.isEmpty(); });
        road.send(port, QStringLiteral("0722123456"), QStringLiteral("hello"));
        QVERIFY(QTest::qWaitFor([&] { return !failed.isEmpty(); }, 20000));
        QVERIFY(!toldWithTheToolsFailure);
        const TextPair error = failed.first().first().value<TextPair>();
        QVERIFY2(error.english.contains(QStringLiteral("There is no modem at %1").arg(port)),
                 qPrintable(error.english));
        QVERIFY(!error.english.contains(QLatin1String("ModemManager")));
        QVERIFY(frozen.calls().contains(
            QStringLiteral("/org/freedesktop/ModemManager1 "
                           "org.freedesktop.DBus.ObjectManager.GetManagedObjects")));
        // All the bus had for the road has been dispatched: nothing more is to come.
        QVERIFY(busRoundTrip(QDBusConnection::systemBus()));
        QCOMPARE(failed.count(), 1);
    }

private:
    PrivateBus bus;
};

QTEST_MAIN(SilentDaemonsTest)
#include "tst_silentdaemons.moc"
