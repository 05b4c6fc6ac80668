// The drop-down of the port box with the desktop's phone links: ModemManager modems and KDE
// Connect phones before the serial ports, each stored as its reference when picked.
#include "PrivateBus.h"
#include "StandInModemManager.h"
#include "settings/OptionWidgets.h"
#include "settings/Options.h"
#include "settings/PortListWidget.h"
#include "settings/SettingsTable.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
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
        box.pick(0);
        QCOMPARE(box.options.text(QStringLiteral("activesyncloc")),
                 QStringLiteral("mm:867962041234567"));
        QCOMPARE(box.edit->text(), QStringLiteral("mm:867962041234567"));
        box.opened();
        box.pick(2);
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

private:
    PrivateBus bus;
};

QTEST_MAIN(PhoneLinkWidgetsTest)
#include "tst_phonelinkwidgets.moc"
