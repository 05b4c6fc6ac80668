// The drop-down of the port box with the desktop's phone links: ModemManager modems and KDE
// Connect phones before the serial ports, each stored as its reference when picked. The serial
// ports show at once, the links as their daemons answer.
#include "PhoneLinkSends.h"
#include "PrivateBus.h"
#include "StandInKdeConnect.h"
#include "StandInModemManager.h"
#include "WindowFixture.h"
#include "delivery/widgets/PortListWidget.h"
#include "settings/Options.h"
#include "settings/SettingsTable.h"
#include "settings/widgets/OptionWidgets.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// This placeholder entry is what the drop-down shows until the daemons answer. opened() waits for
// it to disappear.
const QString looking = QStringLiteral("Looking for modems and phones...");
const QString quectelCaption = QStringLiteral("Quectel EC25, IMEI \u20264567 (ModemManager)");

// The box as the Network page makes it, with a /dev tree of one serial port.
struct PortBox {
    // Creates one empty ttyUSB0 file in a temporary directory so that the port scan finds exactly
    // one serial port. It then builds the activesyncloc editor and attaches the port list to that
    // directory instead of the real /dev.
    PortBox() {
        QFile port(dev.filePath(QStringLiteral("ttyUSB0")));
        port.open(QIODevice::WriteOnly);
        // The editor is created without a parent and owned here. The qobject_cast relies on it
        // being a QLineEdit; otherwise edit stays null and the attach below gets a null edit.
        box.reset(OptionWidgets::create(OptionKey("activesyncloc").setting(), options, nullptr));
        edit = qobject_cast<QLineEdit*>(box.get());
        PortListWidget::attach(edit, options, dev.path());
    }
    // The entries of a freshly opened drop-down once its daemons answered, a separator as "-";
    // `atOpening` keeps what it showed as it opened.
    QStringList opened() {
        // Triggering the line edit's "PortList" action is what opens the drop-down and starts a
        // fresh scan and daemon query.
        edit->findChild<QAction*>(QStringLiteral("PortList"))->trigger();
        menu = edit->findChild<QMenu*>(QStringLiteral("PortMenu"));
        // Without clearing the name, the next findChild for "PortMenu" could return this old menu
        // instead of the new one.
        menu->setObjectName(QString()); // the next opening makes a new one
        // Captured before the event loop runs, so it holds only what the menu had at the instant
        // it opened.
        atOpening = entries();
        (void)QTest::qWaitFor([this] { return !entries().contains(looking); }, 20000);
        const QStringList answered = entries();
        // Closing lets the next opened() start a new menu. The pointer is kept so that pick() can
        // still trigger this menu's actions.
        menu->close();
        return answered;
    }
    QStringList entries() const {
        QStringList texts;
        for (const QAction* action : menu->actions())
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return texts;
    }
    // Indexes count every action, separators included. With links, a separator and one port, the
    // port is at the last index.
    void pick(int entry) { menu->actions().at(entry)->trigger(); }

    QTemporaryDir dev;
    Options options;
    std::unique_ptr<QWidget> box;
    QLineEdit* edit = nullptr;
    // This is set only by opened(), so entries() and pick() need an opened() call first.
    QMenu* menu = nullptr;
    QStringList atOpening;
};

} // namespace

class PhoneLinkWidgetsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(bus.isRunning());
        // This must run before any PortBox queries the daemons, so that the widget's lookups reach
        // this private bus.
        bus.useAsSystemAndSession();
    }

    void modemsComeBeforeTheSerialPorts() {
        StandInModemManager modemManager(bus.address());
        QVERIFY(modemManager.isReady());
        PortBox box;
        const QString port = box.dev.filePath(QStringLiteral("ttyUSB0"));
        // ModemManager answers with no modem and no KDE Connect daemon runs, so the answered menu
        // drops the placeholder and its separator, leaving just the port.
        QCOMPARE(box.opened(), QStringList{port});
        QCOMPARE(box.atOpening, (QStringList{looking, "-", port}));

        // With no argument, the default modem is added: its caption is quectelCaption and its
        // stored reference is "mm:867962041234567", as the pick below shows.
        modemManager.addModem();
        QCOMPARE(box.opened(), (QStringList{quectelCaption, "-", port}));
        QCOMPARE(box.atOpening, (QStringList{looking, "-", port}));
        StandInKdeConnect kdeConnect(bus.address());
        QVERIFY(kdeConnect.isRunning());
        kdeConnect.setPhone({QStringLiteral("0123456789abcdef"), QStringLiteral("Pixel 7")});
        // KDE Connect phones come after the modems, and both come before the separator and the
        // serial ports.
        QCOMPARE(box.opened(), (QStringList{quectelCaption, "Pixel 7 (KDE Connect)", "-", port}));
        // Picking writes the reference, not the caption, both to the option and to the edit's
        // text.
        box.pick(0);
        QCOMPARE(box.options.text("activesyncloc"), QStringLiteral("mm:867962041234567"));
        QCOMPARE(box.edit->text(), QStringLiteral("mm:867962041234567"));
        // The menu is reopened before each pick so that the pick acts on entries from the latest
        // answers.
        box.opened();
        box.pick(1);
        QCOMPARE(box.options.text("activesyncloc"), QStringLiteral("kdeconnect:0123456789abcdef"));
        box.opened();
        // Index 2 is the separator, so index 3 is the serial port, which is stored as its plain
        // path.
        box.pick(3);
        QCOMPARE(box.options.text("activesyncloc"), port);
    }

    void noSerialPortLeavesTheLinksAndItsNote() {
        StandInModemManager modemManager(bus.address());
        modemManager.addModem();
        PortBox box;
        // The file is removed after the box is built. The note therefore shows that the port scan
        // runs at each opening rather than once at attach.
        QFile::remove(box.dev.filePath(QStringLiteral("ttyUSB0")));
        // With no port left, the "No serial port found" note takes the port's place after the
        // separator, and the modem entry stays.
        QCOMPARE(box.opened(), (QStringList{quectelCaption, "-", "No serial port found"}));
    }

    // Two modems of one model are told apart by their IMEIs' last digits, and each stored by its
    // own whole IMEI.
    void identicalModemsAreToldApart() {
        StandInModemManager modemManager(bus.address());
        StandInModemManager::Modem first;
        first.manufacturer = QStringLiteral("SIMCOM");
        first.model = QStringLiteral("SIM-1 GSM/GPRS");
        first.equipmentIdentifier = QStringLiteral("356938035643809");
        // The copy differs only in its IMEI, so the two captions can differ only in the last four
        // digits.
        StandInModemManager::Modem second = first;
        second.equipmentIdentifier = QStringLiteral("356938035647518");
        modemManager.addModem(first);
        modemManager.addModem(second);
        PortBox box;
        const QString port = box.dev.filePath(QStringLiteral("ttyUSB0"));
        QCOMPARE(box.opened(),
                 (QStringList{"SIMCOM SIM-1 GSM/GPRS, IMEI \u20263809 (ModemManager)",
                              "SIMCOM SIM-1 GSM/GPRS, IMEI \u20267518 (ModemManager)", "-", port}));
        // The second entry stores its own whole IMEI, not the first modem's and not the shortened
        // caption.
        box.pick(1);
        QCOMPARE(box.options.text("activesyncloc"), QStringLiteral("mm:356938035647518"));
    }

    void messageGoesOutFromTheWindow_data() {
        QTest::addColumn<QString>("device");
        QTest::newRow("ModemManager") << QStringLiteral("mm:867962041234567");
        QTest::newRow("KDE Connect") << QStringLiteral("kdeconnect:0123456789abcdef");
    }
    // Both daemons run in every row. Exactly one entry from sentThroughLinks proves that only the
    // chosen road carried the message.
    void messageGoesOutFromTheWindow() {
        QFETCH(QString, device);
        StandInModemManager modemManager(bus.address());
        modemManager.addModem();
        StandInKdeConnect kdeConnect(bus.address());
        kdeConnect.setPhone({QStringLiteral("0123456789abcdef"), QStringLiteral("Pixel 7")});
        std::unique_ptr<CoreFixture> fixture;
        std::unique_ptr<MainWindow> window;
        QVERIFY(openMainWindow(fixture, window, {{"activesyncloc", device}}));
        // "Привет, ce mai faci? " is 21 characters, so with 160 '!' the text is 181 characters of
        // mixed scripts. It must still arrive as one entry with no prompt at all.
        const QString text = QStringLiteral("Привет, ce mai faci? ") + QString(160, u'!');
        QTest::keyClicks(window->findChild<QLineEdit*>(QStringLiteral("edit3")), "0722123456");
        window->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->setPlainText(text);
        auto* send = window->findChild<QPushButton*>(QStringLiteral("Button1"));
        send->click();
        const auto sent = [&] { return sentThroughLinks(modemManager, kdeConnect); };
        // The first wait is for the text to arrive and the second for Send to be enabled again,
        // which marks the press's end. Only after both is the content compared.
        QVERIFY(QTest::qWaitFor([&] { return !sent().isEmpty(); }, 10000));
        QVERIFY(QTest::qWaitFor([&] { return send->isEnabled(); }, 10000));
        QCOMPARE(sent(), QStringList{QStringLiteral("0722123456 ") + text});
        // Only the ModemManager road records a delivery-report request, so only that row checks
        // it.
        if (device.startsWith(QLatin1String("mm:")))
            QVERIFY(modemManager.sentMessages().first().deliveryReportRequest);
        // No question and no error at all: the link roads are not cut at 160 the way the
        // ActiveSync road is.
        QVERIFY(fixture->prompt.everything().isEmpty());
    }

private:
    PrivateBus bus;
};

QTEST_MAIN(PhoneLinkWidgetsTest)
#include "tst_phonelinkwidgets.moc"
