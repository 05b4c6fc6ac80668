/*
 * Plays ModemManager's D-Bus side for tests. A virtual object on a connection of its own is
 * registered under the root path with the service name, and it answers object manager, Properties,
 * Messaging and Sms calls. The outer class moves the Service onto its own thread and runs open,
 * close, addModem, removeModem and reportDelivery there with blocking queued calls, while setters
 * and readers only take the shared mutex and touch the Service's fields. Modems and message
 * objects live in two maps keyed by ids that only grow, and each part sent takes a reference from
 * a counter that wraps at 256. Work held back on timers is counted, so SyncAfterHeldBack is
 * answered only once none is pending.
 */
#include "StandInModemManager.h"

#include "BusWaits.h"

#include "delivery/ModemManagerTypes.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QMap>
#include <QMutexLocker>
#include <QTimer>
#include <functional>

using namespace ModemManagerBus;

namespace {

// Object paths are a prefix plus a decimal id (modem 0 is at the root path followed by /Modem/0),
// and modemOf and messageOf parse the id back from what follows the prefix.
const QString modemPrefix = rootPath + QStringLiteral("/Modem/");
const QString messagePrefix = rootPath + QStringLiteral("/SMS/");
// Each error reply appends a domain and a name to this, such as Core.WrongState or
// Message.NoNetwork.
const QString errors = QStringLiteral("org.freedesktop.ModemManager1.Error.");

// MMSmsState values not named by the program.
constexpr uint smsUnknown = 0;
// MMModemLock
constexpr uint lockSimPin = 2;
// MMSmsStorage
constexpr uint storageMe = 2;

// The parts ModemManager sends a text in: 160 characters of the GSM alphabet alone, else 153
// to a part; 70 UCS-2 characters alone, else 67 to a part. (Test texts keep to plain ASCII
// for the GSM alphabet.)
int partsOf(const QString& text) {
    // A text counts as GSM only if every character is a newline or printable ASCII other than the
    // backtick; any other character puts the whole text into UCS-2.
    const bool gsm = std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return c == u'\n' || (c.unicode() >= 0x20 && c.unicode() < 0x7F && c != u'`');
    });
    const qsizetype single = gsm ? 160 : 70;
    const qsizetype part = gsm ? 153 : 67;
    // Worked numbers: 160 GSM characters give 1 part, 161 give (161+152)/153 = 2, 306 give 2 and
    // 307 give 3; 71 UCS-2 characters give (71+66)/67 = 2. An empty text counts as one part.
    return text.size() <= single ? 1 : int((text.size() + part - 1) / part);
}

// A Romanian number as the network writes the recipient in a status report.
QString international(const QString& number) {
    // Only a single leading zero is replaced, so 0712345678 becomes +40712345678, while numbers
    // starting with 00 or + pass unchanged.
    return number.startsWith(u'0') && !number.startsWith(QLatin1String("00"))
               ? QStringLiteral("+40") + number.mid(1)
               : number;
}

// Gives the port type by the start of the port's name; any name not matched gets portTypeAt.
uint portType(const QString& name) {
    if (name.startsWith(QLatin1String("cdc-wdm"))) return 6; // QMI
    if (name.startsWith(QLatin1String("wwan"))) return 2;    // net
    return portTypeAt;
}

} // namespace

// Answers every call under the root path. Maps, call log, sent list, failure, delays and counters
// are read and written under mutex, and signals are sent only after that lock is released.
class StandInModemManager::Service : public QDBusVirtualObject {
public:
    struct ModemObject {
        Modem description;
    };
    // One SMS object. A new one is a submit PDU in the unknown state with reference 0; status
    // reports reuse the same shape with the received state and a status-report PDU.
    struct MessageObject {
        int modem = 0;
        SentMessage message;
        uint state = smsUnknown;
        uint pduType = pduSubmit;
        uint deliveryState = deliveryUnknown;
        uint reference = 0;
        QList<uint> partReferences; // of a message sent, one a part
    };

    bool open(const QString& address) {
        registerTypes();
        connectionName = QStringLiteral("stand-in-modemmanager-%1").arg(quintptr(this));
        bus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(address, connectionName));
        // Succeeds only if the connection is up, the virtual object takes the whole subtree under
        // the root path, and the service name is owned.
        return bus->isConnected() &&
               bus->registerVirtualObject(rootPath, this, QDBusConnection::SubPath) &&
               bus->registerService(ModemManagerBus::service);
    }

    void close() {
        // Does nothing if open never made a connection; otherwise it releases the name and then
        // the object tree before dropping the connection.
        if (!bus) return;
        bus->unregisterService(ModemManagerBus::service);
        bus->unregisterObject(rootPath, QDBusConnection::UnregisterTree);
        bus.reset();
        QDBusConnection::disconnectFromBus(connectionName);
    }

    QString addModem(const Modem& description) {
        QMutexLocker lock(&mutex);
        // Ids start at 0 and are never reused, so a modem added after a removal gets a new path.
        const int id = nextModem++;
        modems.insert(id, {description});
        const QString path = modemPrefix + QString::number(id);
        // The interfaces are read under the lock and signalled without it; while the SIM is
        // locked, InterfacesAdded leaves Messaging out.
        const InterfaceProperties interfaces = interfacesOfModem(id);
        lock.unlock();
        QDBusMessage added =
            QDBusMessage::createSignal(rootPath, objectManager, QStringLiteral("InterfacesAdded"));
        added << QVariant::fromValue(QDBusObjectPath(path)) << QVariant::fromValue(interfaces);
        bus->send(added);
        return path;
    }

    void removeModem(int id) {
        QMutexLocker lock(&mutex);
        // An unknown id returns without any signal.
        if (!modems.remove(id)) return;
        // Its message objects go with it.
        for (auto message = messages.begin(); message != messages.end();)
            message = message->modem == id ? messages.erase(message) : std::next(message);
        lock.unlock();
        // InterfacesRemoved always names both Modem and Messaging.
        removed(modemPrefix + QString::number(id), {modem, messaging});
    }

    // Adds one status report for each part of the last message sent, or only for the part at index
    // part when part is zero or more; an index past the last part adds none. With a 200-character
    // GSM text sent as references 7 and 8, part -1 adds two reports and part 1 adds one report
    // with reference 8. Before any send, lastSent has no parts, so no report is made.
    void reportDelivery(int part, uint deliveryState) {
        QMutexLocker lock(&mutex);
        if (!modems.contains(lastSent.modem)) return;
        QStringList added;
        for (qsizetype i = 0; i < lastSent.partReferences.size(); ++i) {
            if (part >= 0 && i != part) continue;
            MessageObject report;
            report.modem = lastSent.modem;
            // The report carries the recipient number in the form the network writes it, not the
            // form given to Create.
            report.message.number = international(lastSent.message.number);
            report.state = smsReceived;
            report.pduType = pduStatusReport;
            report.deliveryState = deliveryState;
            report.reference = lastSent.partReferences.at(i);
            const int id = nextMessage++;
            messages.insert(id, report);
            added << messagePrefix + QString::number(id);
        }
        const QString modemPath = modemPrefix + QString::number(lastSent.modem);
        // The Messages list is taken under the lock, so the PropertiesChanged sent afterwards
        // matches the map at that moment.
        const QVariantMap listed = messagingProperties(lastSent.modem);
        lock.unlock();
        for (const QString& path : added) {
            QDBusMessage signal =
                QDBusMessage::createSignal(modemPath, messaging, QStringLiteral("Added"));
            // The second argument is true here, marking a received object; Create sends false.
            signal << QVariant::fromValue(QDBusObjectPath(path)) << true;
            bus->send(signal);
        }
        changed(modemPath, messaging,
                {{QStringLiteral("Messages"), listed.value(QStringLiteral("Messages"))}});
    }

    // Lists interface names only, with no members or child nodes, and any path under the modem
    // prefix gets Modem and Messaging whether or not that modem exists.
    QString introspect(const QString& path) const override {
        QStringList names;
        if (path == rootPath)
            names << objectManager;
        else if (path.startsWith(modemPrefix))
            names << modem << messaging;
        else if (path.startsWith(messagePrefix))
            names << sms;
        QString xml;
        for (const QString& name : names)
            xml += QStringLiteral("<interface name=\"%1\"/>\n").arg(name);
        return xml;
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() == standInSyncInterface) {
            if (message.member() != QLatin1String("SyncAfterHeldBack")) {
                connection.send(message.createReply());
                return true;
            }
            // The reply to SyncAfterHeldBack is held back until no timer work is pending, so it
            // goes out on the connection after every delayed reply and signal that was already
            // scheduled.
            message.setDelayedReply(true);
            answerOnceNothingIsHeldBack(message.createReply());
            return true;
        }
        {
            // Every other call is logged with its arguments before it is answered, so refused and
            // unknown calls also appear in calls().
            QMutexLocker lock(&mutex);
            calls << Call{message.path(), message.interface(), message.member(),
                          message.arguments()};
        }
        const QString path = message.path();
        const QString member = message.member();
        const QString interfaceName = message.interface();
        // Properties calls are routed on the interface alone, whatever the path; propertiesOf then
        // decides by path.
        if (interfaceName == properties) return answerProperties(message, connection);
        if (path == rootPath && interfaceName == objectManager &&
            member == QLatin1String("GetManagedObjects")) {
            connection.send(message.createReply(QVariant::fromValue(managedObjects())));
            return true;
        }
        if (path.startsWith(modemPrefix) && interfaceName == messaging)
            return answerMessaging(message, connection);
        if (path.startsWith(messagePrefix) && interfaceName == sms)
            return answerMessage(message, connection);
        connection.send(
            message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                     QStringLiteral("No such method")));
        return true;
    }

    // Guards the public fields below and the private counters and lastSent. The outer class locks
    // it directly from the test's thread for its setters and readers; it is mutable so const
    // readers can lock it.
    mutable QMutex mutex;
    QMap<int, ModemObject> modems;
    QMap<int, MessageObject> messages;
    QList<Call> calls;
    QList<SentMessage> sent;
    // Read when a call is answered, so a change affects only calls answered after it.
    Failure failure = Failure::None;
    // Milliseconds between Send and its reply. With createDelayMs at zero, Create is answered at
    // once.
    int sendDelayMs = 5;
    int createDelayMs = 0;
    // Reference for the next part sent, kept in 0 to 255 by the wrap in Send and by
    // setNextReference.
    uint nextReference = 1;

private:
    // Work done on a timer, in this thread, counted until it is done.
    void later(int milliseconds, const std::function<void()>& work) {
        // Each piece of work raises heldBack until it has run. Work that calls later itself adds
        // the new count before its own is removed, so the count never drops to zero between the
        // two.
        ++heldBack;
        QTimer::singleShot(milliseconds, this, [this, work] {
            work();
            --heldBack;
        });
    }
    void answerOnceNothingIsHeldBack(const QDBusMessage& answer) {
        if (heldBack == 0) {
            bus->send(answer);
            return;
        }
        QTimer::singleShot(1, this, [this, answer] { answerOnceNothingIsHeldBack(answer); });
    }
    int heldBack = 0;

    std::optional<int> modemOf(const QString& path) const {
        bool ok = false;
        // The id is parsed from what follows the prefix before the prefix is checked. A path like
        // .../Modem/3/x fails the parse, and a removed id fails the lookup. Callers hold the
        // mutex.
        const int id = path.mid(modemPrefix.size()).toInt(&ok);
        if (!ok || !path.startsWith(modemPrefix) || !modems.contains(id)) return std::nullopt;
        return id;
    }
    std::optional<int> messageOf(const QString& path) const {
        bool ok = false;
        const int id = path.mid(messagePrefix.size()).toInt(&ok);
        if (!ok || !path.startsWith(messagePrefix) || !messages.contains(id)) return std::nullopt;
        return id;
    }

    // The SIM lock exists only as the failure setting, so it applies to every modem at once.
    bool locked() const { return failure == Failure::SimLocked; }

    QVariantMap modemProperties(int id) const {
        // Built from the test's Modem description. Fields such as Revision, Drivers and Plugin are
        // the same for every modem, and Device differs by id (id 0 ends in 1-1). PrimaryPort is
        // the last listed port, or an empty string when none is listed.
        const Modem& description = modems.value(id).description;
        Ports ports;
        for (const QString& name : description.ports)
            ports << Port{name, portType(name)};
        // For State, a locked SIM wins over disabled. Any other failure still shows the modem as
        // registered, so send failures only show when Send is called.
        return {
            {QStringLiteral("Manufacturer"), description.manufacturer},
            {QStringLiteral("Model"), description.model},
            {QStringLiteral("Revision"), QStringLiteral("EC25EFAR06A06M4G")},
            {QStringLiteral("EquipmentIdentifier"), description.equipmentIdentifier},
            {QStringLiteral("DeviceIdentifier"),
             QStringLiteral("0123456789abcdef") + description.equipmentIdentifier},
            {QStringLiteral("Device"),
             QStringLiteral("/sys/devices/pci0000:00/usb1/1-%1").arg(id + 1)},
            {QStringLiteral("Drivers"),
             QStringList{QStringLiteral("option"), QStringLiteral("qmi_wwan")}},
            {QStringLiteral("Plugin"), QStringLiteral("quectel")},
            {QStringLiteral("PrimaryPort"), description.ports.value(description.ports.size() - 1)},
            {QStringLiteral("Ports"), QVariant::fromValue(ports)},
            {QStringLiteral("State"), int(locked()                       ? modemLocked
                                          : failure == Failure::Disabled ? modemDisabled
                                                                         : modemRegistered)},
            {QStringLiteral("UnlockRequired"),
             QVariant::fromValue(locked() ? lockSimPin : lockNone)},
            {QStringLiteral("OwnNumbers"), QStringList{}}};
    }

    QVariantMap messagingProperties(int id) const {
        QList<QDBusObjectPath> paths;
        // Message objects come out in id order because the map is keyed by id, and status reports
        // are included.
        for (auto message = messages.cbegin(); message != messages.cend(); ++message)
            if (message->modem == id)
                paths << QDBusObjectPath(messagePrefix + QString::number(message.key()));
        return {
            {QStringLiteral("Messages"), QVariant::fromValue(paths)},
            {QStringLiteral("SupportedStorages"), QVariant::fromValue(QList<uint>{1, storageMe})},
            {QStringLiteral("DefaultStorage"), QVariant::fromValue(storageMe)}};
    }

    QVariantMap messageProperties(int id) const {
        // MessageReference stays 0 until the delayed Send work sets it to the last part's
        // reference.
        const MessageObject& message = messages.value(id);
        return {{QStringLiteral("State"), QVariant::fromValue(message.state)},
                {QStringLiteral("PduType"), QVariant::fromValue(message.pduType)},
                {QStringLiteral("Number"), message.message.number},
                {QStringLiteral("Text"), message.message.text},
                {QStringLiteral("Data"), QByteArray()},
                {QStringLiteral("SMSC"), QString()},
                {QStringLiteral("Class"), -1},
                {QStringLiteral("DeliveryReportRequest"), message.message.deliveryReportRequest},
                {QStringLiteral("MessageReference"), QVariant::fromValue(message.reference)},
                {QStringLiteral("Timestamp"), QString()},
                {QStringLiteral("DischargeTimestamp"), QString()},
                {QStringLiteral("DeliveryState"), QVariant::fromValue(message.deliveryState)},
                {QStringLiteral("Storage"), QVariant::fromValue(storageMe)}};
    }

    InterfaceProperties interfacesOfModem(int id) const {
        InterfaceProperties interfaces{{modem, modemProperties(id)}};
        // ModemManager offers messaging only once the SIM is unlocked and the modem enabled.
        if (!locked()) interfaces.insert(messaging, messagingProperties(id));
        return interfaces;
    }

    ManagedObjects managedObjects() const {
        // Takes the lock itself, unlike the helpers it calls, which expect the caller to hold it.
        QMutexLocker lock(&mutex);
        ManagedObjects objects;
        for (auto modem = modems.cbegin(); modem != modems.cend(); ++modem)
            objects.insert(QDBusObjectPath(modemPrefix + QString::number(modem.key())),
                           interfacesOfModem(modem.key()));
        // Only modems: ModemManager exports its message objects beside the object manager.
        return objects;
    }

    std::optional<QVariantMap> propertiesOf(const QString& path,
                                            const QString& interfaceName) const {
        QMutexLocker lock(&mutex);
        if (const auto id = modemOf(path)) {
            if (interfaceName == modem) return modemProperties(*id);
            // While the SIM is locked, Messaging has no properties, so Get and GetAll on it fail
            // as if the interface were absent.
            if (interfaceName == messaging && !locked()) return messagingProperties(*id);
        }
        if (const auto id = messageOf(path); id && interfaceName == sms)
            return messageProperties(*id);
        return std::nullopt;
    }

    bool answerProperties(const QDBusMessage& message, const QDBusConnection& connection) {
        const QVariantList arguments = message.arguments();
        const auto values = propertiesOf(message.path(), arguments.value(0).toString());
        // An unknown path or interface gets UnknownInterface whatever the member is. Set, and Get
        // of a name not present, get InvalidArgs, because every property here is read-only.
        if (!values) {
            connection.send(message.createErrorReply(
                QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface"),
                QStringLiteral("No such interface")));
        } else if (message.member() == QLatin1String("GetAll")) {
            connection.send(message.createReply(QVariant::fromValue(*values)));
        } else if (message.member() == QLatin1String("Get") &&
                   values->contains(arguments.value(1).toString())) {
            connection.send(message.createReply(
                QVariant::fromValue(QDBusVariant(values->value(arguments.value(1).toString())))));
        } else {
            connection.send(
                message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                                         QStringLiteral("No such property, or it is read-only")));
        }
        return true;
    }

    bool answerMessaging(const QDBusMessage& message, const QDBusConnection& connection) {
        QMutexLocker lock(&mutex);
        const auto id = modemOf(message.path());
        // Messaging calls on a missing modem, or on any modem while the SIM is locked, are refused
        // as if the interface did not exist.
        if (!id || locked()) {
            connection.send(
                message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                         QStringLiteral("No such interface '%1'").arg(messaging)));
            return true;
        }
        const QString member = message.member();
        // Disabled refuses only Create; Delete and List still work on a disabled modem.
        if (member == QLatin1String("Create") && failure == Failure::Disabled) {
            connection.send(
                message.createErrorReply(errors + QStringLiteral("Core.WrongState"),
                                         QStringLiteral("Cannot create SMS: device not enabled")));
            return true;
        }
        if (member == QLatin1String("Create")) {
            const QVariantMap wanted = qdbus_cast<QVariantMap>(message.arguments().value(0));
            // Create needs a number and either text or data. Data is accepted but not kept, so a
            // data-only message has empty text and counts as one part.
            if (!wanted.contains(QStringLiteral("number")) ||
                !(wanted.contains(QStringLiteral("text")) ||
                  wanted.contains(QStringLiteral("data")))) {
                connection.send(
                    message.createErrorReply(errors + QStringLiteral("Core.InvalidArgs"),
                                             QStringLiteral("Missing 'number' or 'text'")));
                return true;
            }
            MessageObject created;
            created.modem = *id;
            created.message = {wanted.value(QStringLiteral("number")).toString(),
                               wanted.value(QStringLiteral("text")).toString(),
                               wanted.value(QStringLiteral("delivery-report-request")).toBool()};
            const int messageId = nextMessage++;
            messages.insert(messageId, created);
            const QString path = messagePrefix + QString::number(messageId);
            const QVariantMap listed = messagingProperties(*id);
            const int answerDelay = createDelayMs;
            lock.unlock();
            const QDBusMessage answer =
                message.createReply(QVariant::fromValue(QDBusObjectPath(path)));
            if (answerDelay > 0)
                later(answerDelay, [this, answer] { bus->send(answer); });
            else
                connection.send(answer);
            QDBusMessage added =
                QDBusMessage::createSignal(message.path(), messaging, QStringLiteral("Added"));
            added << QVariant::fromValue(QDBusObjectPath(path)) << false;
            connection.send(added);
            changed(message.path(), messaging,
                    {{QStringLiteral("Messages"), listed.value(QStringLiteral("Messages"))}});
            return true;
        }
        if (member == QLatin1String("Delete")) {
            const QString path = message.arguments().value(0).value<QDBusObjectPath>().path();
            const auto messageId = messageOf(path);
            // A path that names another modem's message is NotFound, the same as one that does not
            // exist.
            if (!messageId || messages.value(*messageId).modem != *id) {
                connection.send(message.createErrorReply(
                    errors + QStringLiteral("Core.NotFound"),
                    QStringLiteral("No SMS found with path '%1'").arg(path)));
                return true;
            }
            messages.remove(*messageId);
            const QVariantMap listed = messagingProperties(*id);
            lock.unlock();
            // Order is the reply, then Deleted, then the Messages change, matching the order used
            // for Create.
            connection.send(message.createReply());
            QDBusMessage deleted =
                QDBusMessage::createSignal(message.path(), messaging, QStringLiteral("Deleted"));
            deleted << QVariant::fromValue(QDBusObjectPath(path));
            connection.send(deleted);
            changed(message.path(), messaging,
                    {{QStringLiteral("Messages"), listed.value(QStringLiteral("Messages"))}});
            return true;
        }
        // List answers with the same paths as the Messages property, status reports included.
        if (member == QLatin1String("List")) {
            connection.send(
                message.createReply(messagingProperties(*id).value(QStringLiteral("Messages"))));
            return true;
        }
        connection.send(
            message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                     QStringLiteral("No such method")));
        return true;
    }

    bool answerMessage(const QDBusMessage& message, const QDBusConnection& connection) {
        QMutexLocker lock(&mutex);
        const auto id = messageOf(message.path());
        if (!id) {
            connection.send(
                message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"),
                                         QStringLiteral("No such object")));
            return true;
        }
        // Store is accepted without changing anything.
        if (message.member() == QLatin1String("Store")) {
            connection.send(message.createReply());
            return true;
        }
        if (message.member() != QLatin1String("Send")) {
            connection.send(
                message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                         QStringLiteral("No such method")));
            return true;
        }
        MessageObject& object = messages[*id];
        // A second Send on a message that is sending or sent gets WrongState. A refused Send
        // returns the message to stored through refuse, so it can be sent again.
        if (object.state == smsSending || object.state == smsSent) {
            connection.send(message.createErrorReply(errors + QStringLiteral("Core.WrongState"),
                                                     QStringLiteral("This SMS was already sent")));
            return true;
        }
        // The sending state is set under the lock before the failure is checked, so every path
        // through Send announces sending first.
        object.state = smsSending;
        const int modemId = object.modem;
        const Failure now = failure;
        const int delay = sendDelayMs;
        // The copy lets the delayed work still send a message that was deleted in the meantime.
        const MessageObject taken = object;
        lock.unlock();
        const QString path = message.path();
        changed(path, sms, {{QStringLiteral("State"), QVariant::fromValue(uint(smsSending))}});
        switch (now) {
        case Failure::NotRegistered:
            return refuse(message, connection, *id, QStringLiteral("Message.NoNetwork"),
                          QStringLiteral("No network service"));
        case Failure::NetworkTimeout:
            return refuse(message, connection, *id, QStringLiteral("Message.NetworkTimeout"),
                          QStringLiteral("Network timeout"));
        case Failure::DataConnected:
            return refuse(message, connection, *id, QStringLiteral("Core.Connected"),
                          QStringLiteral("Cannot run sequence: port is connected"));
        case Failure::ModemRemovedDuringSend:
            // The port closes under the command that waits for the modem's answer; the modem
            // is removed a while after, once the program has had the answer (the real daemon
            // keeps it listed, as failed).
            connection.send(message.createErrorReply(errors + QStringLiteral("Serial.SendFailed"),
                                                     QStringLiteral("Serial port is now closed")));
            // The removal goes through later, so a SyncAfterHeldBack waits for it as well.
            later(100, [this, modemId] { removeModem(modemId); });
            return true;
        case Failure::NeverConfirmed:
            // The message stays in the sending state and Send gets no answer, so the caller's own
            // timeout decides the outcome.
            return true;
        default:
            break;
        }
        // ModemManager marks the message sent with its last part's reference, then answers
        // Send; the properties' change is announced after the answer. A message deleted
        // meanwhile still goes out.
        later(delay, [this, messageId = *id, path, message, taken] {
            QMutexLocker later(&mutex);
            const auto stored = messages.find(messageId);
            MessageObject& sentObject = stored != messages.end() ? *stored : lastSent;
            if (stored == messages.end()) sentObject = taken;
            sentObject.state = smsSent;
            sentObject.partReferences.clear();
            for (int part = 0; part < partsOf(sentObject.message.text); ++part) {
                sentObject.partReferences << nextReference;
                nextReference = (nextReference + 1) % 256;
            }
            sentObject.reference = sentObject.partReferences.last();
            sent << sentObject.message;
            lastSent = sentObject;
            const uint reference = sentObject.reference;
            const bool exists = stored != messages.end();
            later.unlock();
            bus->send(message.createReply());
            if (exists)
                changed(path, sms,
                        {{QStringLiteral("MessageReference"), QVariant::fromValue(reference)},
                         {QStringLiteral("State"), QVariant::fromValue(uint(smsSent))}});
        });
        return true;
    }

    // Puts the message back to stored only if it still exists, but announces the stored state
    // either way, then sends the error, so the caller sees the state change before the error.
    bool refuse(const QDBusMessage& message, const QDBusConnection& connection, int id,
                const QString& error, const QString& text) {
        {
            QMutexLocker lock(&mutex);
            if (messages.contains(id)) messages[id].state = smsStored;
        }
        changed(message.path(), sms,
                {{QStringLiteral("State"), QVariant::fromValue(uint(smsStored))}});
        connection.send(message.createErrorReply(errors + error, text));
        return true;
    }

    void changed(const QString& path, const QString& interfaceName, const QVariantMap& values) {
        QDBusMessage signal =
            QDBusMessage::createSignal(path, properties, QStringLiteral("PropertiesChanged"));
        signal << interfaceName << values << QStringList();
        bus->send(signal);
    }

    void removed(const QString& path, const QStringList& interfaces) {
        QDBusMessage signal = QDBusMessage::createSignal(rootPath, objectManager,
                                                         QStringLiteral("InterfacesRemoved"));
        signal << QVariant::fromValue(QDBusObjectPath(path)) << interfaces;
        bus->send(signal);
    }

    QString connectionName;
    std::unique_ptr<QDBusConnection> bus;
    int nextModem = 0;
    int nextMessage = 0;
    MessageObject lastSent;
};

// The Service has no parent, so it can be moved to the thread. open runs there, and the
// constructor blocks until it finishes, so ready is set by the time the constructor returns.
StandInModemManager::StandInModemManager(const QString& busAddress) {
    thread.start();
    service = new Service;
    service->moveToThread(&thread);
    QMetaObject::invokeMethod(
        service, [this, busAddress] { ready = service->open(busAddress); },
        Qt::BlockingQueuedConnection);
}

StandInModemManager::~StandInModemManager() {
    // Close and deletion run on the service thread while that thread is still running, and only
    // then is the thread stopped. Timers still pending with the Service as context are dropped
    // along with it.
    QMetaObject::invokeMethod(
        service,
        [this] {
            service->close();
            delete service;
        },
        Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
}

QString StandInModemManager::addModem() {
    return addModem(Modem());
}

QString StandInModemManager::addModem(const Modem& modem) {
    QString path;
    QMetaObject::invokeMethod(
        service, [&] { path = service->addModem(modem); }, Qt::BlockingQueuedConnection);
    return path;
}

void StandInModemManager::removeModem(const QString& path) {
    // The id is read from after the prefix with no check, so a path that does not parse becomes id
    // 0.
    const int id = path.mid(modemPrefix.size()).toInt();
    QMetaObject::invokeMethod(
        service, [&] { service->removeModem(id); }, Qt::BlockingQueuedConnection);
}

void StandInModemManager::setFailure(Failure failure) {
    // Setters lock the mutex from the caller's thread rather than going through the service
    // thread, and the new value applies to calls answered after it.
    QMutexLocker lock(&service->mutex);
    service->failure = failure;
}

QList<StandInModemManager::Call> StandInModemManager::calls() const {
    QMutexLocker lock(&service->mutex);
    return service->calls;
}

QStringList StandInModemManager::callNames() const {
    QStringList names;
    const QString prefix = QStringLiteral("org.freedesktop.ModemManager1.");
    // Keeps only calls on interfaces under the ModemManager prefix. A call to member Y of
    // org.freedesktop.ModemManager1.X on path P becomes "X.Y P".
    for (const Call& call : calls())
        if (call.interfaceName.startsWith(prefix))
            names << call.interfaceName.mid(prefix.size()) + u'.' + call.member + u' ' + call.path;
    return names;
}

QList<StandInModemManager::SentMessage> StandInModemManager::sentMessages() const {
    QMutexLocker lock(&service->mutex);
    return service->sent;
}

QStringList StandInModemManager::messagePaths() const {
    QMutexLocker lock(&service->mutex);
    QStringList paths;
    // Covers every modem's message objects, status reports included, in id order.
    for (auto message = service->messages.cbegin(); message != service->messages.cend(); ++message)
        paths << messagePrefix + QString::number(message.key());
    return paths;
}

void StandInModemManager::setSendDelay(int milliseconds) {
    QMutexLocker lock(&service->mutex);
    service->sendDelayMs = milliseconds;
}

void StandInModemManager::setCreateDelay(int milliseconds) {
    QMutexLocker lock(&service->mutex);
    service->createDelayMs = milliseconds;
}

void StandInModemManager::setNextReference(uint reference) {
    QMutexLocker lock(&service->mutex);
    // Wrapped into 0 to 255 the same way Send advances it, so 300 becomes 44.
    service->nextReference = reference % 256;
}

void StandInModemManager::reportDelivery(int part, uint deliveryState) {
    // Any negative part reports every part of the last message sent. The call returns once the
    // Added and PropertiesChanged signals have been handed to the connection.
    QMetaObject::invokeMethod(
        service, [=, this] { service->reportDelivery(part, deliveryState); },
        Qt::BlockingQueuedConnection);
}

bool StandInModemManager::settle(const QDBusConnection& caller, HeldBack heldBack) const {
    // Passes the size of the call log to settleWithStandIn as its count of calls received,
    // together with heldBack.
    return settleWithStandIn(
        caller, ModemManagerBus::service, ModemManagerBus::rootPath,
        [this] { return calls().size(); }, heldBack);
}
