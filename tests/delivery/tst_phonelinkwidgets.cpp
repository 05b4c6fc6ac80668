// The drop-down of the port box with the desktop's phone links: ModemManager modems and KDE
// Connect phones before the serial ports, each stored as its reference when picked.
#include "PhoneLinkSends.h"
#include "PrivateBus.h"
#include "StandInKdeConnect.h"
#include "StandInModemManager.h"
#include "WindowFixture.h"
#include "settings/OptionWidgets.h"
#include "settings/Options.h"
#include "settings/PortListWidget.h"
#include "settings/SettingsTable.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// The box as the Network page makes it, with a /dev tree of one serial port.
struct PortBox {
    PortBox() {
        QFile port(dev.filePath(QStringLiteral("ttyUSB0")));
        port.open(QIODevice::WriteOnly);
        box.reset(
            OptionWidgets::create(*findSetting(QStringLiteral("activesyncloc")), options, nullptr));
        edit = qobject_cast<QLineEdit*>(box.get());
        PortListWidget::attach(edit, options, dev.path());
    }
    // The entries of a freshly opened drop-down, a separator as "-".
    QStringList opened() {
        edit->findChild<QAction*>(QStringLiteral("PortList"))->trigger();
        menu = edit->findChild<QMenu*>(QStringLiteral("PortMenu"));
        menu->setObjectName(QString()); // the next opening makes a new one
        QStringList entries;
        for (const QAction* action : menu->actions())
            entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
        menu->close();
        return entries;
    }
    void pick(int entry) { menu->actions().at(entry)->trigger(); }

    QTemporaryDir dev;
    Options options;
    std::unique_ptr<QWidget> box;
    QLineEdit* edit = nullptr;
    QMenu* menu = nullptr;
};

} // namespace

class PhoneLinkWidgetsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(bus.isRunning());
        bus.useAsSystemAndSession();
    }

    void modemsComeBeforeTheSerialPorts() {
        StandInModemManager modemManager(bus.address());
        QVERIFY(modemManager.isReady());
        PortBox box;
        const QString port = box.dev.filePath(QStringLiteral("ttyUSB0"));
        QCOMPARE(box.opened(), QStringList{port});

        modemManager.addModem();
        QCOMPARE(box.opened(), (QStringList{"Quectel EC25 (ModemManager)", "-", port}));
        StandInKdeConnect kdeConnect(bus.address());
        QVERIFY(kdeConnect.isRunning());
        kdeConnect.setPhone({QStringLiteral("0123456789abcdef"), QStringLiteral("Pixel 7")});
        QCOMPARE(box.opened(),
                 (QStringList{"Quectel EC25 (ModemManager)", "Pixel 7 (KDE Connect)", "-", port}));
        box.pick(0);
        QCOMPARE(box.options.text(QStringLiteral("activesyncloc")),
                 QStringLiteral("mm:867962041234567"));
        QCOMPARE(box.edit->text(), QStringLiteral("mm:867962041234567"));
        box.opened();
        box.pick(1);
        QCOMPARE(box.options.text(QStringLiteral("activesyncloc")),
                 QStringLiteral("kdeconnect:0123456789abcdef"));
        box.opened();
        box.pick(3);
        QCOMPARE(box.options.text(QStringLiteral("activesyncloc")), port);
    }

    void noSerialPortLeavesTheLinksAndItsNote() {
        StandInModemManager modemManager(bus.address());
        modemManager.addModem();
        PortBox box;
        QFile::remove(box.dev.filePath(QStringLiteral("ttyUSB0")));
        QCOMPARE(box.opened(),
                 (QStringList{"Quectel EC25 (ModemManager)", "-", "No serial port found"}));
    }

    void messageGoesOutFromTheWindow_data() {
        QTest::addColumn<QString>("device");
        QTest::newRow("ModemManager") << QStringLiteral("mm:867962041234567");
        QTest::newRow("KDE Connect") << QStringLiteral("kdeconnect:0123456789abcdef");
    }
    void messageGoesOutFromTheWindow() {
        QFETCH(QString, device);
        StandInModemManager modemManager(bus.address());
        modemManager.addModem();
        StandInKdeConnect kdeConnect(bus.address());
        kdeConnect.setPhone({QStringLiteral("0123456789abcdef"), QStringLiteral("Pixel 7")});
        std::unique_ptr<CoreFixture> fixture;
        std::unique_ptr<MainWindow> window;
        openMainWindow(fixture, window, {{QStringLiteral("activesyncloc"), device}});
        QVERIFY(window);
        const QString text = QStringLiteral("Привет, ce mai faci? ") + QString(160, u'!');
        QTest::keyClicks(window->findChild<QLineEdit*>(QStringLiteral("edit3")), "0722123456");
        window->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->setPlainText(text);
        auto* send = window->findChild<QPushButton*>(QStringLiteral("Button1"));
        send->click();
        const auto sent = [&] { return sentThroughLinks(modemManager, kdeConnect); };
        QVERIFY(QTest::qWaitFor([&] { return !sent().isEmpty(); }, 10000));
        QVERIFY(QTest::qWaitFor([&] { return send->isEnabled(); }, 10000));
        QCOMPARE(sent(), QStringList{QStringLiteral("0722123456 ") + text});
        if (device.startsWith(QLatin1String("mm:")))
            QVERIFY(modemManager.sentMessages().first().deliveryReportRequest);
        QVERIFY(fixture->prompt.everything().isEmpty());
    }

private:
    PrivateBus bus;
};

QTEST_MAIN(PhoneLinkWidgetsTest)
#include "tst_phonelinkwidgets.moc"
