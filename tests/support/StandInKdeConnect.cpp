#include "StandInKdeConnect.h"

#include "BusWaits.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QMutex>
#include <QMutexLocker>

namespace {

const QString service = QStringLiteral("org.kde.kdeconnect");
const QString daemonPath = QStringLiteral("/modules/kdeconnect");
const QString devicesPath = QStringLiteral("/modules/kdeconnect/devices/");
const QString daemonInterface = QStringLiteral("org.kde.kdeconnect.daemon");
const QString deviceInterface = QStringLiteral("org.kde.kdeconnect.device");
const QString smsInterface = QStringLiteral("org.kde.kdeconnect.device.sms");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString introspectableInterface = QStringLiteral("org.freedesktop.DBus.Introspectable");
const QString smsPluginName = QStringLiteral("kdeconnect_sms");

// The members the stand-in serves, as kdeconnectd 22.12 declares them (its other members are
// left out).
const QString daemonXml = QStringLiteral(R"(<interface name="org.kde.kdeconnect.daemon">
<method name="devices"><arg name="onlyReachable" type="b" direction="in"/><arg name="onlyPaired" type="b" direction="in"/><arg type="as" direction="out"/></method>
<signal name="deviceAdded"><arg name="id" type="s"/></signal>
<signal name="deviceRemoved"><arg name="id" type="s"/></signal>
<signal name="deviceVisibilityChanged"><arg name="id" type="s"/><arg name="isVisible" type="b"/></signal>
<signal name="deviceListChanged"/>
</interface>)");
const QString deviceXml = QStringLiteral(R"(<interface name="org.kde.kdeconnect.device">
<property name="type" type="s" access="read"/>
<property name="name" type="s" access="read"/>
<property name="iconName" type="s" access="read"/>
<property name="statusIconName" type="s" access="read"/>
<property name="isReachable" type="b" access="read"/>
<property name="isTrusted" type="b" access="read"/>
<property name="supportedPlugins" type="as" access="read"/>
<property name="hasPairingRequests" type="b" access="read"/>
<method name="isTrusted"><arg type="b" direction="out"/></method>
<method name="loadedPlugins"><arg type="as" direction="out"/></method>
<method name="hasPlugin"><arg name="name" type="s" direction="in"/><arg type="b" direction="out"/></method>
</interface>)");
const QString smsXml = QStringLiteral(R"(<interface name="org.kde.kdeconnect.device.sms">
<method name="sendSms"><arg name="addresses" type="av" direction="in"/><arg name="textMessage" type="s" direction="in"/><arg name="attachmentUrls" type="av" direction="in"/><arg name="subID" type="x" direction="in"/></method>
<method name="sendSms"><arg name="addresses" type="av" direction="in"/><arg name="textMessage" type="s" direction="in"/><arg name="attachmentUrls" type="av" direction="in"/></method>
</interface>)");

// The sms object exists, and the plugin counts as loaded, only when the phone is reachable, paired
// and has the plugin.
bool smsLoaded(const StandInPhone& phone) {
    return phone.reachable && phone.paired && phone.smsPlugin;
}

// supportedPlugins lists the plugin whenever the phone has it, even when it is unreachable or
// unpaired.
QVariantMap deviceProperties(const StandInPhone& phone) {
    return {{QStringLiteral("type"), QStringLiteral("smartphone")},
            {QStringLiteral("name"), phone.name},
            {QStringLiteral("iconName"), QStringLiteral("smartphone")},
            {QStringLiteral("statusIconName"), QStringLiteral("smartphoneconnected")},
            {QStringLiteral("isReachable"), phone.reachable},
            {QStringLiteral("isTrusted"), phone.paired},
            {QStringLiteral("supportedPlugins"),
             phone.smsPlugin ? QStringList{smsPluginName} : QStringList{}},
            {QStringLiteral("hasPairingRequests"), false}};
}

// An element of sendSms's address list: a variant holding a ConversationAddress, which
// KDE Connect writes as a structure of one string.
bool readAddress(const QVariant& element, QString& address) {
    // An element that does not hold a D-Bus argument, or whose signature is not exactly one string
    // in a structure, is rejected.
    if (element.metaType() != QMetaType::fromType<QDBusArgument>()) return false;
    const QDBusArgument argument = element.value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("(s)")) return false;
    argument.beginStructure();
    argument >> address;
    argument.endStructure();
    return true;
}

} // namespace

class StandInKdeConnect::Daemon : public QDBusVirtualObject {
public:
    // Takes the lock itself, so callers must not hold it.
    QString introspect(const QString& path) const override {
        QMutexLocker locked(&lock);
        if (path == daemonPath) return daemonXml;
        const StandInPhone* phone = phoneAt(path);
        if (phone) return deviceXml;
        // Drops the last path segment: ".../devices/abc/sms" becomes ".../devices/abc".
        phone = phoneAt(path.section(u'/', 0, -2));
        if (phone && path.endsWith(QLatin1String("/sms")) && smsLoaded(*phone)) return smsXml;
        return {};
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        // Returning false leaves signals and other non-call messages to QtDBus.
        if (message.type() != QDBusMessage::MethodCallMessage) return false;
        // It holds nothing back on a timer: a call it leaves unanswered stays so.
        if (message.interface() == standInSyncInterface) {
            // Sync calls get an empty reply at once, before answer(), so they are never added to
            // calls.
            connection.send(message.createReply());
            return true;
        }
        QDBusMessage reply = answer(message);
        // An invalid message means answerSms deferred the reply, so nothing is sent; returning
        // true still claims the call so QtDBus sends no reply of its own.
        if (reply.type() != QDBusMessage::InvalidMessage) connection.send(reply);
        return true;
    }

    // Guards every field below; the daemon's thread handles calls while the test thread reads and
    // changes them.
    mutable QMutex lock;
    QList<StandInPhone> phones;
    QStringList calls;
    QStringList refusals;
    QList<StandInSms> messages;
    QString errorName;
    QString errorText;
    // When set, well-formed sendSms calls are never answered and not kept in messages.
    bool silent = false;

private:
    // With the lock held.
    const StandInPhone* phoneAt(const QString& path) const {
        // "/modules/kdeconnect/devices/abc" gives the id "abc"; a deeper path such as
        // ".../abc/sms" gives "abc/sms", which no phone has.
        if (!path.startsWith(devicesPath)) return nullptr;
        const QString id = path.mid(devicesPath.size());
        for (const StandInPhone& phone : phones)
            if (phone.id == id) return &phone;
        return nullptr;
    }

    static bool is(const QDBusMessage& message, const QString& interface, const QString& member,
                   QStringView signature) {
        // A call may leave the interface out; the member then names it.
        return (message.interface().isEmpty() || message.interface() == interface) &&
               message.member() == member && message.signature() == signature;
    }

    QDBusMessage refuse(const QDBusMessage& message, const QString& name, const QString& text) {
        // Only replies made through here are listed in refusals(); unknown objects and
        // failSending's errors are not.
        refusals << text;
        return message.createErrorReply(name, text);
    }

    QDBusMessage noSuchMethod(const QDBusMessage& message) {
        return refuse(
            message, QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
            QStringLiteral("No such method '%1' in interface '%2' at object path '%3' "
                           "(signature '%4')")
                .arg(message.member(), message.interface(), message.path(), message.signature()));
    }

    QDBusMessage answer(const QDBusMessage& message) {
        QMutexLocker locked(&lock);
        const QString path = message.path();
        // Every call, including Introspect and refused ones, is logged as "path
        // interface.member(signature)".
        calls << QStringLiteral("%1 %2.%3(%4)")
                     .arg(path, message.interface(), message.member(), message.signature());
        if (is(message, introspectableInterface, QStringLiteral("Introspect"), u"")) {
            // introspect() takes the same non-recursive mutex, so it is released first; otherwise
            // the thread would block on itself.
            locked.unlock();
            return message.createReply(QStringLiteral("<node>%1</node>").arg(introspect(path)));
        }
        // The daemon path must match exactly; deeper paths are tried as phones, then as sms
        // objects.
        if (path == daemonPath) return answerDaemon(message);
        if (const StandInPhone* phone = phoneAt(path)) return answerDevice(message, *phone);
        const StandInPhone* owner = phoneAt(path.section(u'/', 0, -2));
        if (owner && path.endsWith(QLatin1String("/sms")) && smsLoaded(*owner))
            return answerSms(message, *owner);
        return message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"),
                                        QStringLiteral("No such object path '%1'").arg(path));
    }

    QDBusMessage answerDaemon(const QDBusMessage& message) {
        // devices(onlyReachable = false, onlyPaired = false): the defaults make three forms.
        const QStringView signature = message.signature();
        // Passing the call's own signature makes is() check only interface and member here; the
        // three allowed signatures are checked next.
        if (!is(message, daemonInterface, QStringLiteral("devices"), signature) ||
            !(signature.isEmpty() || signature == u"b" || signature == u"bb"))
            return noSuchMethod(message);
        const QVariantList arguments = message.arguments();
        // Missing arguments read as false: devices() lists every phone, devices(true) only
        // reachable ones, devices(false, true) only paired ones.
        const bool onlyReachable = arguments.value(0).toBool();
        const bool onlyPaired = arguments.value(1).toBool();
        QStringList ids;
        for (const StandInPhone& phone : std::as_const(phones))
            if ((!onlyReachable || phone.reachable) && (!onlyPaired || phone.paired))
                ids << phone.id;
        return message.createReply(ids);
    }

    QDBusMessage answerDevice(const QDBusMessage& message, const StandInPhone& phone) {
        const QVariantList arguments = message.arguments();
        const QVariantMap properties = deviceProperties(phone);
        if (is(message, propertiesInterface, QStringLiteral("GetAll"), u"s")) {
            // Only the device interface has properties; GetAll for any other interface answers
            // UnknownMethod.
            if (arguments.value(0).toString() != deviceInterface) return noSuchMethod(message);
            return message.createReply(properties);
        }
        if (is(message, propertiesInterface, QStringLiteral("Get"), u"ss")) {
            const QString property = arguments.value(1).toString();
            if (arguments.value(0).toString() != deviceInterface || !properties.contains(property))
                return refuse(message, QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                              QStringLiteral("No such property '%1'").arg(property));
            // The value is wrapped in a QDBusVariant so the reply carries a variant, as
            // Properties.Get returns.
            return message.createReply(QVariant::fromValue(QDBusVariant(properties[property])));
        }
        // Plugins count as loaded only under smsLoaded's conditions, so hasPlugin answers false
        // for an unreachable phone even when it has the plugin.
        const QStringList loaded = smsLoaded(phone) ? QStringList{smsPluginName} : QStringList{};
        if (is(message, deviceInterface, QStringLiteral("isTrusted"), u""))
            return message.createReply(phone.paired);
        if (is(message, deviceInterface, QStringLiteral("loadedPlugins"), u""))
            return message.createReply(loaded);
        if (is(message, deviceInterface, QStringLiteral("hasPlugin"), u"s"))
            return message.createReply(loaded.contains(arguments.value(0).toString()));
        return noSuchMethod(message);
    }

    QDBusMessage answerSms(const QDBusMessage& message, const StandInPhone& phone) {
        // Two overloads: with a subscription id (x) and without.
        if (!is(message, smsInterface, QStringLiteral("sendSms"), u"avsavx") &&
            !is(message, smsInterface, QStringLiteral("sendSms"), u"avsav"))
            return noSuchMethod(message);
        const QVariantList arguments = message.arguments();
        StandInSms sms;
        sms.deviceId = phone.id;
        sms.text = arguments.value(1).toString();
        // Attachments are only counted, not kept.
        sms.attachments = int(qdbus_cast<QVariantList>(arguments.value(2)).size());
        // -1 marks the overload without a subscription id.
        sms.subscription = arguments.size() > 3 ? arguments.value(3).toLongLong() : -1;
        // One unreadable address refuses the whole call, so no message is recorded.
        for (const QVariant& element : qdbus_cast<QVariantList>(arguments.value(0))) {
            QString address;
            // The daemon would send to an empty address: the phone drops it.
            if (!readAddress(element, address))
                return refuse(message, QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                              QStringLiteral("an address is not a ConversationAddress (s)"));
            sms.addresses << address;
        }
        if (silent) {
            // Silence is checked after the arguments are read, so a malformed call is still
            // refused while a well-formed one goes unanswered.
            message.setDelayedReply(true);
            return {};
        }
        // A failure set by failSending takes precedence: the caller gets that error and the
        // message is not recorded.
        if (!errorName.isEmpty()) return message.createErrorReply(errorName, errorText);
        messages << sms;
        return message.createReply();
    }
};

StandInKdeConnect::StandInKdeConnect(const QString& busAddress)
    : bus(QDBusConnection::connectToBus(
          busAddress, QStringLiteral("stand-in-kdeconnect-%1").arg(quintptr(this))))
    , daemon(std::make_unique<Daemon>()) {
    // The thread must be running before the blocking invocation below, or that invocation would
    // never return.
    thread.start();
    daemon->moveToThread(&thread);
    // Registered from its own thread, where QtDBus then keeps its helpers.
    bool registered = false;
    // BlockingQueuedConnection runs the lambda on the daemon's thread and waits for it, so
    // capturing registered by reference stays valid.
    QMetaObject::invokeMethod(
        daemon.get(),
        [this, &registered] {
            registered = bus.registerVirtualObject(
                daemonPath, daemon.get(), QDBusConnection::VirtualObjectRegisterOption::SubPath);
        },
        Qt::BlockingQueuedConnection);
    // running needs the connection, the object registration and the service name; registerService
    // is skipped once an earlier step failed.
    running = bus.isConnected() && registered && bus.registerService(service);
}

StandInKdeConnect::~StandInKdeConnect() {
    // Unregistering and disconnecting come before the thread stops, so the bus stops dispatching
    // calls to the daemon before its thread ends.
    bus.unregisterObject(daemonPath, QDBusConnection::UnregisterTree);
    bus.unregisterService(service);
    QDBusConnection::disconnectFromBus(bus.name());
    thread.quit();
    thread.wait();
}

void StandInKdeConnect::setPhone(const StandInPhone& phone) {
    bool known = false;
    {
        QMutexLocker locked(&daemon->lock);
        // Phones are matched by id; a known one is replaced in place and keeps its position in
        // devices() lists.
        for (StandInPhone& each : daemon->phones)
            if (each.id == phone.id) {
                each = phone;
                known = true;
            }
        if (!known) daemon->phones << phone;
    }
    // Signals are sent after the lock is released; deviceAdded goes out only for a new id,
    // deviceListChanged on every call.
    if (!known)
        bus.send(
            QDBusMessage::createSignal(daemonPath, daemonInterface, QStringLiteral("deviceAdded"))
            << phone.id);
    bus.send(QDBusMessage::createSignal(daemonPath, daemonInterface,
                                        QStringLiteral("deviceListChanged")));
}

void StandInKdeConnect::failSending(const QString& errorName, const QString& errorText) {
    // An empty errorName turns the failure off again, since answerSms only checks it for
    // emptiness.
    QMutexLocker locked(&daemon->lock);
    daemon->errorName = errorName;
    daemon->errorText = errorText;
}

void StandInKdeConnect::answerNothing() {
    QMutexLocker locked(&daemon->lock);
    // From now on sendSms calls go unanswered; the daemon's other calls are still answered.
    daemon->silent = true;
}

QStringList StandInKdeConnect::calls() const {
    // The list is returned by value under the lock, so the caller gets a consistent copy.
    QMutexLocker locked(&daemon->lock);
    return daemon->calls;
}

QStringList StandInKdeConnect::refusals() const {
    QMutexLocker locked(&daemon->lock);
    return daemon->refusals;
}

QList<StandInSms> StandInKdeConnect::messages() const {
    QMutexLocker locked(&daemon->lock);
    return daemon->messages;
}

bool StandInKdeConnect::settle(const QDBusConnection& caller) const {
    return settleWithStandIn(
        caller, service, daemonPath, [this] { return calls().size(); }, HeldBack::NotAwaited);
}
