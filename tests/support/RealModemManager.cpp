/*
 * Runs the ModemManager daemon on a private bus for tests and attaches simulated modems to it. The
 * constructor opens its own named bus connection, starts the daemon with its test flags and a log
 * file, and waits until the daemon owns its service name. addModem needs that readiness: it starts
 * a SimulatedModem, hands its socket to the daemon's Test.SetProfile, finds the modem's object
 * path by IMEI, and can enable it until it registers. Failures leave a message in error, which
 * errorString joins with the end of the daemon's log, and the destructor stops the daemon before
 * the simulated modems.
 */
#include "RealModemManager.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

#include <csignal>
#include <sys/prctl.h>

namespace {

const QString service = QStringLiteral("org.freedesktop.ModemManager1");
const QString rootPath = QStringLiteral("/org/freedesktop/ModemManager1");
const QString modemInterface = QStringLiteral("org.freedesktop.ModemManager1.Modem");

constexpr int startTimeoutMs = 20000;
constexpr int stopTimeoutMs = 10000;
// Probing and enabling a simulated modem takes a second or two; a loaded machine more.
constexpr int modemTimeoutMs = 30000;
// MMModemState
constexpr int stateRegistered = 8;

// The Modem interface's properties of every modem that ObjectManager.GetManagedObjects lists,
// by object path.
QMap<QString, QVariantMap> modemsIn(const QDBusMessage& reply) {
    QMap<QString, QVariantMap> modems;
    // The reply's first argument maps object path to interface name to properties; the nested
    // begin and end calls walk those two map levels and must stay balanced for the walk to reach
    // the next entry.
    const auto argument = reply.arguments().value(0).value<QDBusArgument>();
    argument.beginMap();
    while (!argument.atEnd()) {
        QDBusObjectPath path;
        argument.beginMapEntry();
        argument >> path;
        argument.beginMap();
        while (!argument.atEnd()) {
            QString interfaceName;
            QVariantMap properties;
            argument.beginMapEntry();
            argument >> interfaceName >> properties;
            argument.endMapEntry();
            // Every interface entry is read to advance the walk, but only the Modem interface's
            // properties are kept; an object without that interface leaves no entry.
            if (interfaceName == modemInterface) modems.insert(path.path(), properties);
        }
        argument.endMap();
        argument.endMapEntry();
    }
    argument.endMap();
    return modems;
}

} // namespace

QString RealModemManager::program() {
    return QStandardPaths::findExecutable(
        QStringLiteral("ModemManager"),
        {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"), QStringLiteral("/usr/local/sbin")});
}

RealModemManager::RealModemManager(const QString& busAddress) {
    // Without the program nothing else is set up: bus stays null and ready stays false, so
    // addModem returns an empty path at once.
    if (program().isEmpty()) {
        error = QStringLiteral("ModemManager is not installed");
        return;
    }
    // The name includes this object's address, so two instances alive at once get distinct named
    // connections and the destructor closes only its own.
    connectionName = QStringLiteral("real-modemmanager-%1").arg(quintptr(this));
    bus = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(busAddress, connectionName));
    if (!bus->isConnected()) {
        error = QStringLiteral("cannot reach the bus at %1").arg(busAddress);
        return;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Both variables point at the one private bus, so whichever bus the daemon opens, it lands on
    // the test's bus.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), busAddress);
    daemon.setProcessEnvironment(environment);
    daemon.setProcessChannelMode(QProcess::MergedChannels);
    // Standard output and error share one file in the temporary folder, which log() and
    // errorString() read back.
    daemon.setStandardOutputFile(folder.filePath(QStringLiteral("daemon.log")));
    // A test that is killed does not leave the daemon behind.
    daemon.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    daemon.start(program(),
                 {QStringLiteral("--test-session"), QStringLiteral("--test-enable"),
                  QStringLiteral("--test-no-udev"), QStringLiteral("--test-no-suspend-resume"),
                  QStringLiteral("--no-auto-scan"), QStringLiteral("--log-level=DEBUG"),
                  QStringLiteral("--log-relative-timestamps")});
    // This only covers launching the process; owning the name on the bus is checked next.
    if (!daemon.waitForStarted(startTimeoutMs)) {
        error = QStringLiteral("ModemManager did not start: %1").arg(daemon.errorString());
        return;
    }
    // Polls until the process is still running and the name is owned; a daemon that exits early
    // keeps the condition false, so this gives up after startTimeoutMs.
    ready = waitFor(
        [this] {
            return daemon.state() == QProcess::Running &&
                   bus->interface()->isServiceRegistered(service).value();
        },
        startTimeoutMs);
    if (!ready) error = QStringLiteral("ModemManager did not take its name on the bus");
}

RealModemManager::~RealModemManager() {
    // The daemon first: it may still talk to its modems while it stops.
    if (daemon.state() != QProcess::NotRunning) {
        // SIGTERM first with stopTimeoutMs to exit cleanly, then SIGKILL if it is still running.
        daemon.terminate();
        if (!daemon.waitForFinished(stopTimeoutMs)) {
            daemon.kill();
            daemon.waitForFinished(stopTimeoutMs);
        }
    }
    // Destroying the SimulatedModem objects stops their simulator processes, now that the daemon
    // no longer holds their ports.
    modems.clear();
    if (bus) {
        // This object's QDBusConnection is released before disconnectFromBus closes the named
        // connection.
        bus.reset();
        QDBusConnection::disconnectFromBus(connectionName);
    }
}

QString RealModemManager::errorString() const {
    // Only the last 4000 characters of the log are added; an unreadable or empty log leaves the
    // bare message.
    const QString tail = log().right(4000);
    return tail.isEmpty() ? error : error + QStringLiteral("\nModemManager's log ends:\n") + tail;
}

QString RealModemManager::log() const {
    QFile file(folder.filePath(QStringLiteral("daemon.log")));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

bool RealModemManager::waitFor(const std::function<bool()>& condition, int timeoutMs) const {
    // qWaitFor keeps processing events between checks of condition, so bus replies and process
    // state changes arrive while waiting; it returns false once timeoutMs passes.
    return QTest::qWaitFor(condition, timeoutMs);
}

QString RealModemManager::modemWithIdentifier(const QString& identifier) const {
    const QDBusMessage reply = bus->call(QDBusMessage::createMethodCall(
        service, rootPath, QStringLiteral("org.freedesktop.DBus.ObjectManager"),
        QStringLiteral("GetManagedObjects")));
    // An error or timed-out reply gives an empty path, which addModem's wait treats as not listed
    // yet.
    if (reply.type() != QDBusMessage::ReplyMessage) return {};
    const QMap<QString, QVariantMap> modems = modemsIn(reply);
    // QMap iterates in path order, so if two modems share an identifier the one with the smaller
    // path is returned.
    for (auto modem = modems.cbegin(); modem != modems.cend(); ++modem)
        if (modem->value(QStringLiteral("EquipmentIdentifier")).toString() == identifier)
            return modem.key();
    return {};
}

QString RealModemManager::addModem(const SimulatedModem::SocketOptions& options, bool enable) {
    if (!ready) return {};
    // The modem is stored before its readiness is checked, so a failed start still takes an index
    // and later modem(index) numbers count it.
    modems.push_back(std::make_unique<SimulatedModem>(options));
    SimulatedModem& simulated = *modems.back();
    if (!simulated.isReady()) {
        error = simulated.errorString();
        return {};
    }
    QDBusMessage attach = QDBusMessage::createMethodCall(
        service, rootPath, QStringLiteral("org.freedesktop.ModemManager1.Test"),
        QStringLiteral("SetProfile"));
    // The profile id counts from the vector's size after the push: the first call sends
    // "simulated-1", the second "simulated-2"; the socket is the only port given.
    attach << QStringLiteral("simulated-%1").arg(modems.size()) << QStringLiteral("generic")
           << QStringList{simulated.socketPath()};
    const QDBusMessage attached = bus->call(attach);
    if (attached.type() != QDBusMessage::ReplyMessage) {
        error = QStringLiteral("Test.SetProfile failed: %1").arg(attached.errorMessage());
        return {};
    }
    QString path;
    // path is assigned inside the condition, so the lookup that succeeds is the one returned.
    if (!waitFor([&] { return !(path = modemWithIdentifier(options.imei)).isEmpty(); },
                 modemTimeoutMs)) {
        error = QStringLiteral("ModemManager did not list the modem %1; its dialogue:\n%2")
                    .arg(options.imei, simulated.dialogue());
        return {};
    }
    if (!enable) return path;
    QDBusMessage enabling =
        QDBusMessage::createMethodCall(service, path, modemInterface, QStringLiteral("Enable"));
    enabling << true;
    // Blocks for up to modemTimeoutMs instead of the default call timeout.
    const QDBusMessage enabled = bus->call(enabling, QDBus::Block, modemTimeoutMs);
    if (enabled.type() != QDBusMessage::ReplyMessage) {
        error = QStringLiteral("Modem.Enable failed: %1").arg(enabled.errorMessage());
        return {};
    }
    // modemState gives -1 when the properties cannot be read, which never reaches stateRegistered,
    // so an unreadable state counts as not registered.
    if (!waitFor([&] { return modemState(path) >= stateRegistered; }, modemTimeoutMs)) {
        error = QStringLiteral("the modem %1 did not register (state %2)")
                    .arg(options.imei)
                    .arg(modemState(path));
        return {};
    }
    return path;
}

void RealModemManager::unplug(int index) {
    // reset keeps the slot in the vector, so the indices of modems attached later do not shift.
    modems.at(static_cast<std::size_t>(index)).reset();
}

QVariantMap RealModemManager::properties(const QString& path, const QString& interfaceName) const {
    QDBusMessage read = QDBusMessage::createMethodCall(
        service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"));
    read << interfaceName;
    const QDBusMessage reply = bus->call(read);
    // An error reply gives an empty map, so callers' value lookups fall back to their defaults.
    if (reply.type() != QDBusMessage::ReplyMessage) return {};
    return qdbus_cast<QVariantMap>(reply.arguments().value(0));
}

int RealModemManager::modemState(const QString& path) const {
    // -1 stands for a state that could not be read.
    return properties(path, modemInterface).value(QStringLiteral("State"), -1).toInt();
}
