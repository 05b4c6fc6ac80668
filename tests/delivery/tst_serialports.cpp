// Finding the modem's port, and what the program says when gsmsendsms cannot open one.
#include "FakeClock.h"
#include "delivery/SerialChannel.h"
#include "delivery/SerialPorts.h"
#include "delivery/widgets/PortListWidget.h"
#include "settings/Options.h"
#include "settings/SettingsTable.h"
#include "settings/widgets/OptionWidgets.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>
#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

// Tests for two things: how serial ports are found, and what advice is given when the gsmsendsms
// tool cannot open a port. Most tests build a fake device tree of empty files and links in a
// temporary directory. They then ask SerialPorts::present for the ports it sees, or drive the
// PortListWidget drop-down attached to a setting box. A table-driven test maps the tool's error
// lines to advice through SerialPorts::openFailureAdvice. Two tests run the real tool through
// SerialChannel and read the TextPair carried by its failed signal, which the metatype declaration
// here makes readable from QSignalSpy arguments.
Q_DECLARE_METATYPE(TextPair)

namespace {

// A /dev tree of plain files and links, as the lister sees device nodes.
void makeDevTree(const QString& root, const QStringList& files) {
    // Each entry is a path relative to root, and its parent directories are created first so that
    // nested names under serial/by-id work.
    for (const QString& file : files) {
        const QString path = root + u'/' + file;
        QDir().mkpath(QFileInfo(path).path());
        // By-id entries become links to ../../ttyUSB0, which resolves to root/ttyUSB0. Every other
        // entry is an empty file.
        if (file.startsWith(QLatin1String("serial/by-id/")))
            QFile::link(QStringLiteral("../../ttyUSB0"), path);
        else
            QFile(path).open(QIODevice::WriteOnly);
    }
}

// Runs one send of the real gsmsendsms to `port` and returns the failure it reported.
TextPair failureOfSendTo(const QString& port, const QString& tool = QStringLiteral("gsmsendsms")) {
    // The clock is fake, but the wait below uses real time, because the real tool runs as a
    // separate process.
    FakeClock clock;
    SerialChannel channel(clock);
    channel.setTool(tool);
    QSignalSpy failed(&channel, &DeviceChannel::failed);
    channel.send(port, QStringLiteral("0722123456"), QStringLiteral("hello"));
    // If no failure arrives within 20 seconds, an empty TextPair comes back, so the callers'
    // contains checks fail.
    if (!failed.wait(20000)) return {};
    // Takes the first emission and its first argument, converted through the TextPair metatype.
    return failed.first().first().value<TextPair>();
}

// Returns the name of the group that owns the path, found with stat and getgrgid.
QString groupOf(const QString& path) {
    struct stat status {};
    ::stat(QFile::encodeName(path).constData(), &status);
    return QString::fromLocal8Bit(::getgrgid(status.st_gid)->gr_name);
}

} // namespace

class SerialPortsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before any test. The bus address points at a "bus" socket inside the fresh noBus
    // directory, where no socket exists, so every bus connection fails.
    void initTestCase() {
        // The drop-down also lists the desktop's phone links: none here, whatever this machine
        // has on its buses.
        const QByteArray nowhere = "unix:path=" + QFile::encodeName(noBus.filePath("bus"));
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", nowhere);
        qputenv("DBUS_SESSION_BUS_ADDRESS", nowhere);
    }

    // Expected order: by-id names first, alphabetically (Huawei before ZTE). Then ttyUSB, ttyACM
    // and ttyS, each in numeric order, so 2 comes before 10. The names tty0, ttyprintk and console
    // are left out.
    void portsListStableNamesFirstThenKernelNamesInNaturalOrder() {
        QTemporaryDir dev;
        makeDevTree(dev.path(), {"ttyS10", "ttyS2", "ttyACM0", "ttyUSB10", "ttyUSB2", "ttyUSB0",
                                 "tty0", "ttyprintk", "console", "serial/by-id/usb-ZTE_MF190-if00",
                                 "serial/by-id/usb-Huawei_E173-if00"});
        const QString root = dev.path() + u'/';
        const QStringList expected{root + "serial/by-id/usb-Huawei_E173-if00",
                                   root + "serial/by-id/usb-ZTE_MF190-if00",
                                   root + "ttyUSB0",
                                   root + "ttyUSB2",
                                   root + "ttyUSB10",
                                   root + "ttyACM0",
                                   root + "ttyS2",
                                   root + "ttyS10"};
        // Results are full paths under the root that was passed in.
        QCOMPARE(SerialPorts::present(dev.path()), expected);
    }

    void noPortsWhereThereAreNone() {
        QTemporaryDir dev;
        makeDevTree(dev.path(), {"tty0", "null"});
        QCOMPARE(SerialPorts::present(dev.path()), QStringList());
        // A root that does not exist gives an empty list too.
        QCOMPARE(SerialPorts::present(dev.path() + QStringLiteral("/missing")), QStringList());
    }

    void theListIsReadAfreshEachTimeItOpens() {
        QTemporaryDir dev;
        Options options;
        // The box as the Network page makes it, bound to its setting.
        auto* box = OptionWidgets::create(OptionKey("activesyncloc").setting(), options, nullptr);
        std::unique_ptr<QWidget> owner(box);
        // The box made for this setting is expected to be a QLineEdit; the cast result is
        // dereferenced without a check.
        QLineEdit& edit = *qobject_cast<QLineEdit*>(box);
        // The fake tree is passed as the device root, so the menu lists only its contents.
        PortListWidget::attach(&edit, options, dev.path());
        auto* open = edit.findChild<QAction*>(QStringLiteral("PortList"));
        QVERIFY(open);

        // Once the buses, where nothing listens, have had their say.
        const auto openedMenu = [&edit, open] {
            open->trigger();
            QMenu* menu = edit.findChild<QMenu*>(QStringLiteral("PortMenu"));
            // Without this, findChild on the next opening could return this older menu instead of
            // the new one.
            menu->setObjectName(QString()); // the next opening makes a new one
            (void)QTest::qWaitFor(
                [menu] {
                    return !menu->actions().contains(
                        menu->findChild<QAction*>(QStringLiteral("PortListLooking")));
                },
                10000);
            return menu;
        };
        QMenu* empty = openedMenu();
        // With no ports, the menu holds a single disabled entry.
        QCOMPARE(empty->actions().size(), 1);
        QVERIFY(!empty->actions().first()->isEnabled());
        empty->close();

        // The port is added only after the first opening, so seeing it now proves the list is read
        // again.
        makeDevTree(dev.path(), {"ttyACM0"}); // the modem is plugged in
        QMenu* menu = openedMenu();
        QCOMPARE(menu->actions().size(), 1);
        // Choosing the only entry must write its path both to the option and to the box.
        menu->actions().first()->trigger();
        QCOMPARE(options.text("activesyncloc"), dev.path() + "/ttyACM0");
        QCOMPARE(edit.text(), dev.path() + "/ttyACM0");
    }

    // Errno 2, 19 and 6 lead to plug-in advice, and errno 13 to permission advice. A busy device
    // and a modem error that is not about opening both give an empty TextPair.
    void adviceFollowsTheToolsErrno_data() {
        QTest::addColumn<QString>("toolMessage");
        QTest::addColumn<QString>("englishAdvice");
        const QString prefix = QStringLiteral("gsmsendsms[ERROR]: opening device '/dev/ttyUSB0' ");
        QTest::newRow("no such file") << prefix + "(errno: 2/No such file or directory)"
                                      << "Plug the modem in";
        QTest::newRow("no such device") << prefix + "(errno: 19/No such device)"
                                        << "Plug the modem in";
        QTest::newRow("no such device or address")
            << prefix + "(errno: 6/No such device or address)"
            << "Plug the modem in";
        QTest::newRow("permission") << prefix + "(errno: 13/Permission denied)"
                                    << "Add yourself to it";
        QTest::newRow("busy is no open advice") << prefix + "(errno: 16/Device busy)"
                                                << "";
        QTest::newRow("modem refusal") << "gsmsendsms[ERROR]: ME/TA error 'unknown' (code 500)"
                                       << "";
    }
    void adviceFollowsTheToolsErrno() {
        QFETCH(QString, toolMessage);
        QFETCH(QString, englishAdvice);
        // The port is passed separately from the message, and the advice must name it in both
        // languages.
        const TextPair advice = SerialPorts::openFailureAdvice("/dev/ttyUSB0", toolMessage);
        if (englishAdvice.isEmpty()) {
            QCOMPARE(advice, TextPair());
            return;
        }
        QVERIFY2(advice.english.contains(englishAdvice), qPrintable(advice.english));
        QVERIFY(advice.english.contains(QLatin1String("/dev/ttyUSB0")));
        QVERIFY(advice.romanian.contains(QLatin1String("/dev/ttyUSB0")));
        // Checks that the Romanian text is not just a copy of the English.
        QVERIFY(advice.romanian != advice.english);
    }

    void missingPortSaysToPlugTheModemIn() {
        QTemporaryDir dev;
        // The path is inside an empty temporary directory, so opening it fails with errno 2.
        const QString port = dev.filePath(QStringLiteral("ttyUSB7"));
        const TextPair failure = failureOfSendTo(port);
        QVERIFY2(failure.english.contains(QLatin1String("errno: 2")), qPrintable(failure.english));
        QVERIFY(failure.english.contains(
            QStringLiteral("There is no modem at %1. Plug the modem in").arg(port)));
        QVERIFY(failure.romanian.contains(
            QStringLiteral("Nu exista niciun modem la %1. Conectati modemul").arg(port)));
    }

    // The real tool, run as a user who may not open the port: as root the tool is started
    // through setpriv as "nobody"; otherwise the port is simply closed to its owner.
    void portWithoutPermissionNamesTheGroupThatOwnsIt() {
        // The pseudo-terminal's slave is a real tty node whose mode can be changed.
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
        QVERIFY(master >= 0);
        QVERIFY(::grantpt(master) == 0 && ::unlockpt(master) == 0);
        const QString port = QString::fromLocal8Bit(::ptsname(master));
        QTemporaryDir scripts;
        QString tool = QStringLiteral("gsmsendsms");
        // Root ignores file modes, so the tool is wrapped in a script that drops to uid and gid
        // 65534 with no supplementary groups. The port is set to mode 0600 so only its owner may
        // open it.
        if (::geteuid() == 0) {
            QVERIFY(::chmod(QFile::encodeName(port).constData(), 0600) == 0);
            tool = scripts.filePath(QStringLiteral("gsmsendsms-as-nobody"));
            QFile script(tool);
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\nexec setpriv --reuid=65534 --regid=65534 --clear-groups "
                         "gsmsendsms \"$@\"\n");
            script.close();
            script.setPermissions(QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                  QFile::ExeOther);
        } else {
            // Mode 0 denies even the owner, who is the user running the test.
            QVERIFY(::chmod(QFile::encodeName(port).constData(), 0) == 0);
        }
        const TextPair failure = failureOfSendTo(port, tool);
        ::close(master);
        // The expected group is whatever group owns the pseudo-terminal node, not a fixed name.
        const QString group = groupOf(port);
        QVERIFY2(failure.english.contains(QLatin1String("errno: 13")), qPrintable(failure.english));
        QVERIFY2(
            failure.english.contains(QStringLiteral("it belongs to the group \"%1\"").arg(group)),
            qPrintable(failure.english));
        QVERIFY(failure.romanian.contains(QStringLiteral("apartine grupului \"%1\"").arg(group)));
    }

private:
    // Lives as long as the test object, so the bus address set in initTestCase keeps pointing into
    // an existing empty directory.
    QTemporaryDir noBus;
};

// Creates the application object and runs the private slots as test functions.
QTEST_MAIN(SerialPortsTest)
#include "tst_serialports.moc"
