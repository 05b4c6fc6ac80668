// The drop-down of the port box with both kinds of phone link: a ModemManager modem and a
// KDE Connect phone before the serial ports, the phone stored as its reference when picked.
#include "PrivateBus.h"
#include "StandInKdeConnect.h"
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

class KdeConnectWidgetsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(bus.isRunning());
        bus.useAsSystemAndSession();
    }

    void bothKindsComeBeforeTheSerialPorts() {
        StandInModemManager modemManager(bus.address());
        QVERIFY(modemManager.isReady());
        modemManager.addModem();
        StandInKdeConnect kdeConnect(bus.address());
        QVERIFY(kdeConnect.isRunning());
        kdeConnect.setPhone({QStringLiteral("5e1f0c2a9b7d4e31"), QStringLiteral("Pixel 7")});
        kdeConnect.setPhone({QStringLiteral("away"), QStringLiteral("Old Phone"), false});
        PortBox box;
        const QString port = box.dev.filePath(QStringLiteral("ttyUSB0"));
        QCOMPARE(box.opened(),
                 (QStringList{"Quectel EC25 (ModemManager)", "Pixel 7 (KDE Connect)", "-", port}));
        box.pick(1);
        QCOMPARE(box.options.text(QStringLiteral("activesyncloc")),
                 QStringLiteral("kdeconnect:5e1f0c2a9b7d4e31"));
        QCOMPARE(box.edit->text(), QStringLiteral("kdeconnect:5e1f0c2a9b7d4e31"));
    }

    void noDaemonOffersNoPhone() {
        PortBox box;
        QCOMPARE(box.opened(), QStringList{box.dev.filePath(QStringLiteral("ttyUSB0"))});
    }

private:
    PrivateBus bus;
};

QTEST_MAIN(KdeConnectWidgetsTest)
#include "tst_kdeconnectwidgets.moc"
