/*
 * Sends a text through the KDE Connect daemon as a chain of asynchronous D-Bus calls, each step
 * started from the answer to the one before. The chain first reads the device's properties for
 * pairing and reachability, then asks hasPlugin whether the SMS plugin is loaded, and finally
 * calls sendSms. Every call is tagged with the current attempt, and cancel or a new send raises
 * it, so late answers of an older send are dropped. callFailure turns a failed call into an
 * English and Romanian message, and an unanswered sendSms is reported as mayHaveSent rather than
 * failed. PhoneListing asks the same daemon for its devices and probes them all in parallel,
 * reporting the usable ones in the daemon's order before one shared deadline.
 */
#include "delivery/KdeConnectChannel.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDeadlineTimer>
#include <QMetaType>
#include <QTimer>

namespace {

// The daemon's bus name; every call in this file is addressed to it.
const QString service = QStringLiteral("org.kde.kdeconnect");
const QString daemonPath = QStringLiteral("/modules/kdeconnect");
const QString daemonInterface = QStringLiteral("org.kde.kdeconnect.daemon");
const QString deviceInterface = QStringLiteral("org.kde.kdeconnect.device");
const QString smsInterface = QStringLiteral("org.kde.kdeconnect.device.sms");
const QString smsPlugin = QStringLiteral("kdeconnect_sms");
// deviceId strips this prefix and PhoneListing prepends it, so a listed phone's reference always
// yields its id again.
const QString referencePrefix = QStringLiteral("kdeconnect:");

// For example, the id "abc" gives "/modules/kdeconnect/devices/abc", and the SMS object lives at
// that path plus "/sms".
QString devicePath(const QString& id) {
    return QStringLiteral("/modules/kdeconnect/devices/") + id;
}

// A recipient of sendSms, as KDE Connect's ConversationAddress travels: a structure holding the
// number.
struct PhoneAddress {
    QString number;
};

// Marshals one address as a structure holding a single string; qDBusRegisterMetaType in sendTo
// needs this operator and the one below.
QDBusArgument& operator<<(QDBusArgument& argument, const PhoneAddress& address) {
    argument.beginStructure();
    argument << address.number;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PhoneAddress& address) {
    argument.beginStructure();
    argument >> address.number;
    argument.endStructure();
    return argument;
}

} // namespace

// Lets a PhoneAddress travel inside a QVariant, as the addresses list given to sendSms requires.
Q_DECLARE_METATYPE(PhoneAddress)

namespace {

// A call that does not start a daemon that is not running: the phone would not be reachable
// by the time it had started anyway.
QDBusMessage daemonCall(const QString& path, const QString& interface, const QString& member,
                        const QVariantList& arguments = {}) {
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, member);
    message.setArguments(arguments);
    message.setAutoStartService(false);
    return message;
}

// One GetAll on the device interface returns the name, reachability and pairing together, so a
// single round trip is enough for deviceState.
QDBusMessage propertiesCall(const QString& id) {
    return daemonCall(devicePath(id), QStringLiteral("org.freedesktop.DBus.Properties"),
                      QStringLiteral("GetAll"), {deviceInterface});
}

struct DeviceState {
    QString name;
    bool reachable = false;
    bool paired = false;
};

// When argument 0 is not a map, the map is empty, so the name comes back empty and both flags
// false.
DeviceState deviceState(const QDBusMessage& reply) {
    const QVariantMap properties = qdbus_cast<QVariantMap>(reply.arguments().value(0));
    // KDE Connect 22.12 calls a paired device trusted; later versions say paired.
    const QString paired = properties.contains(QStringLiteral("isTrusted"))
                               ? QStringLiteral("isTrusted")
                               : QStringLiteral("isPaired");
    // The values go in DeviceState's field order: name, reachable, paired.
    return {properties.value(QStringLiteral("name")).toString(),
            properties.value(QStringLiteral("isReachable")).toBool(),
            properties.value(paired).toBool()};
}

// An error reply, or any message that is not a method reply, counts as a failure.
bool isError(const QDBusMessage& reply) {
    return reply.type() != QDBusMessage::ReplyMessage;
}

namespace texts {

// Each text is a pair with English first and Romanian second, as in every entry below.
const TextPair noBus{
    QStringLiteral("KDE Connect cannot be reached: this desktop session has no session bus."),
    QStringLiteral("KDE Connect nu poate fi contactat: aceasta sesiune nu are magistrala de "
                   "sesiune D-Bus.")};
const TextPair notRunning{
    QStringLiteral("KDE Connect is not running. Start KDE Connect (or log in to a desktop that "
                   "runs it) and send again."),
    QStringLiteral("KDE Connect nu ruleaza. Porniti KDE Connect (sau intrati intr-un desktop care "
                   "il ruleaza) si trimiteti din nou.")};

// Used both when the target carries no device id and when the daemon has no object for that id.
TextPair unknownPhone(const QString& phone) {
    return {QStringLiteral("KDE Connect does not know the phone \"%1\". Pick the phone again in "
                           "Settings > Network, \"WM corvex.exe path or COM port\".")
                .arg(phone),
            QStringLiteral("KDE Connect nu cunoaste telefonul \"%1\". Alegeti din nou telefonul "
                           "in Setari > Retea, \"WM corvex.exe path or COM port\".")
                .arg(phone)};
}

// Used when the properties say the phone is away, and for UnknownObject on a later call.
TextPair unreachable(const QString& phone) {
    return {QStringLiteral("The phone \"%1\" is not reachable: check that it is on, that "
                           "KDE Connect runs on it and that it is on the same network as this "
                           "computer.")
                .arg(phone),
            QStringLiteral("Telefonul \"%1\" nu poate fi contactat: verificati ca este pornit, ca "
                           "ruleaza KDE Connect si ca este in aceeasi retea cu acest calculator.")
                .arg(phone)};
}

TextPair unpaired(const QString& phone) {
    return {QStringLiteral("The phone \"%1\" is not paired with this computer. Pair it in "
                           "KDE Connect, then send again.")
                .arg(phone),
            QStringLiteral("Telefonul \"%1\" nu este asociat cu acest calculator. Asociati-l in "
                           "KDE Connect, apoi trimiteti din nou.")
                .arg(phone)};
}

TextPair noSmsPlugin(const QString& phone) {
    return {QStringLiteral("The SMS plugin of KDE Connect is off for the phone \"%1\". Turn on "
                           "\"SMS\" in KDE Connect's settings for that phone, then send again.")
                .arg(phone),
            QStringLiteral("Modulul SMS al KDE Connect este oprit pentru telefonul \"%1\". "
                           "Porniti \"SMS\" in setarile KDE Connect pentru acel telefon, apoi "
                           "trimiteti din nou.")
                .arg(phone)};
}

// Callers round up to whole seconds, so 10000 ms shows as 10 s and 10001 ms as 11 s.
TextPair noAnswer(int seconds) {
    return {QStringLiteral("KDE Connect did not answer in time (waited %1 s).").arg(seconds),
            QStringLiteral("KDE Connect nu a raspuns la timp (asteptat %1 s).").arg(seconds)};
}

// sendSms was asked and not answered: the daemon may have queued the message all the same.
TextPair mayHaveQueued(const QString& phone, int seconds) {
    return {QStringLiteral("KDE Connect gave no answer once it had the message for \"%1\" "
                           "(waited up to %2 s). It may still have taken the message, and the "
                           "phone may have sent it: check the phone's sent messages before you "
                           "send it again.")
                .arg(phone)
                .arg(seconds),
            QStringLiteral("KDE Connect nu a raspuns dupa ce a primit mesajul pentru \"%1\" "
                           "(asteptat cel mult %2 s). Este posibil sa fi preluat mesajul si ca "
                           "telefonul sa-l fi trimis: verificati mesajele trimise din telefon "
                           "inainte de a-l trimite din nou.")
                .arg(phone)
                .arg(seconds)};
}

// `detail` is the daemon's error message, or the error name when that message is empty.
TextPair refused(const QString& phone, const QString& detail) {
    return {QStringLiteral("KDE Connect could not hand the message to the phone \"%1\": %2")
                .arg(phone, detail),
            QStringLiteral("KDE Connect nu a putut preda mesajul telefonului \"%1\": %2")
                .arg(phone, detail)};
}

} // namespace texts

// Each of these three names means the bus stopped waiting, not that the daemon refused.
bool isNoAnswer(const QString& errorName) {
    return errorName == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
           errorName == QLatin1String("org.freedesktop.DBus.Error.Timeout") ||
           errorName == QLatin1String("org.freedesktop.DBus.Error.TimedOut");
}

// What a failed call means to the user. A missing object is a missing phone, or one whose SMS
// plugin is gone (KDE Connect unloads a phone's plugins when it goes away).
TextPair callFailure(const QDBusMessage& reply, const QString& phone, int timeoutMs) {
    // The checks run in order, so an absent daemon is reported before a timeout, a lost bus, a
    // missing object or any other refusal.
    const QString name = reply.errorName();
    if (name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
        name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
        return texts::notRunning;
    if (isNoAnswer(name)) return texts::noAnswer((timeoutMs + 999) / 1000);
    if (name == QLatin1String("org.freedesktop.DBus.Error.Disconnected")) return texts::noBus;
    if (name == QLatin1String("org.freedesktop.DBus.Error.UnknownObject"))
        return texts::unreachable(phone);
    return texts::refused(phone, reply.errorMessage().isEmpty() ? name : reply.errorMessage());
}

} // namespace

// The session bus is looked up only when no bus was given through useBus before the first call.
QDBusConnection KdeConnectChannel::bus() {
    if (!chosenBus) chosenBus = QDBusConnection::sessionBus();
    return *chosenBus;
}

// Each call may take callTimeoutMs. The answer runs `then` only if no cancel or new send happened
// meanwhile, but the watcher is deleted either way.
void KdeConnectChannel::call(const QDBusMessage& message,
                             std::function<void(const QDBusMessage&)> then) {
    auto* watcher = new QDBusPendingCallWatcher(bus().asyncCall(message, callTimeoutMs), this);
    const quint64 mine = attempt;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, mine, then = std::move(then)](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                if (mine == attempt) then(finished->reply());
            });
}

// Nothing already on the bus is recalled: raising `attempt` only makes pending answers be ignored,
// and clearing smsInFlight makes partWithPeer report false.
void KdeConnectChannel::cancel() {
    ++attempt;
    smsInFlight = false;
}

// Cancelling first keeps any answer still pending for this send from acting after the failure is
// reported.
void KdeConnectChannel::fail(const TextPair& error) {
    cancel();
    Q_EMIT failed(error);
}

// A new send first cancels the previous one. The phone is named by its id until the daemon reports
// a name.
void KdeConnectChannel::send(const QString& target, const QString& number, const QString& text) {
    cancel();
    const QString id = KdeConnectDevices::deviceId(target);
    knownPhoneName = id;
    // A missing bus is reported ahead of a bad target.
    if (!bus().isConnected()) {
        fail(texts::noBus);
        return;
    }
    if (id.isEmpty()) {
        fail(texts::unknownPhone(target));
        return;
    }
    // The phone's state first, so that a phone that is away or unpaired is named as such.
    call(propertiesCall(id), [this, id, number, text](const QDBusMessage& reply) {
        if (isError(reply)) {
            // These errors mean the daemon has no such device object or interface, so the phone is
            // reported as unknown rather than as a failed call.
            const bool missing =
                reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.UnknownObject") ||
                reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod") ||
                reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.InvalidArgs");
            fail(missing ? texts::unknownPhone(id) : callFailure(reply, id, callTimeoutMs));
            return;
        }
        const DeviceState state = deviceState(reply);
        // From here on, messages name the phone as the daemon calls it.
        if (!state.name.isEmpty()) knownPhoneName = state.name;
        // Pairing is checked before reachability, so a phone that is both unpaired and away is
        // reported as unpaired.
        if (!state.paired) return fail(texts::unpaired(knownPhoneName));
        if (!state.reachable) return fail(texts::unreachable(knownPhoneName));
        call(daemonCall(devicePath(id), deviceInterface, QStringLiteral("hasPlugin"), {smsPlugin}),
             [this, id, number, text](const QDBusMessage& pluginReply) {
                 if (isError(pluginReply))
                     return fail(callFailure(pluginReply, knownPhoneName, callTimeoutMs));
                 // hasPlugin answers with a boolean as its first argument; false means the SMS
                 // plugin is off for this phone.
                 if (!pluginReply.arguments().value(0).toBool())
                     return fail(texts::noSmsPlugin(knownPhoneName));
                 sendTo(id, number, text);
             });
    });
    // Under way: the window holds its send controls and offers Stop until the daemon answers.
    Q_EMIT handedOver();
}

void KdeConnectChannel::sendTo(const QString& deviceId, const QString& number,
                               const QString& text) {
    // The static initializer makes the registration happen once per process, before the first
    // sendSms marshals a PhoneAddress.
    static const int registered = [] {
        qDBusRegisterMetaType<PhoneAddress>();
        return 0;
    }();
    Q_UNUSED(registered);
    // sendSms(addresses, textMessage, attachmentUrls, subID): -1 is the phone's default SIM.
    const QVariantList addresses{QVariant::fromValue(PhoneAddress{number})};
    QDBusMessage message =
        daemonCall(devicePath(deviceId) + QStringLiteral("/sms"), smsInterface,
                   QStringLiteral("sendSms"), {addresses, text, QVariantList{}, qint64(-1)});
    // Set before the call is queued, so partWithPeer is already true while sendSms is on its way.
    smsInFlight = true;
    call(message, [this](const QDBusMessage& reply) { smsAnswered(reply); });
}

void KdeConnectChannel::smsAnswered(const QDBusMessage& reply) {
    const QString error = isError(reply) ? reply.errorName() : QString();
    cancel(); // this send is over, whatever the answer
    // An empty error name means a method reply, which only says that the daemon queued the
    // message.
    if (error.isEmpty()) {
        Q_EMIT completed();
        return;
    }
    // The call went out: unless the daemon answered, it may have queued the message.
    // (No reply is also what the bus says when the daemon ended without answering.)
    if (isNoAnswer(error) || error == QLatin1String("org.freedesktop.DBus.Error.Disconnected"))
        Q_EMIT mayHaveSent(texts::mayHaveQueued(knownPhoneName, (callTimeoutMs + 999) / 1000));
    else
        Q_EMIT failed(callFailure(reply, knownPhoneName, callTimeoutMs));
}

// This is a case-sensitive prefix check against "kdeconnect:".
bool KdeConnectDevices::isReference(const QString& target) {
    return target.startsWith(referencePrefix);
}

// "kdeconnect: abc " gives "abc", while "kdeconnect:" or any other target gives empty, which send
// reports as an unknown phone.
QString KdeConnectDevices::deviceId(const QString& target) {
    return isReference(target) ? target.mid(referencePrefix.size()).trimmed() : QString();
}

namespace {

// One listing of the daemon's phones: the device list, then each device's state and SMS plugin,
// asked all at once. It ends when every answer came or at its deadline, whichever is first, and
// goes with its context.
class PhoneListing : public QObject {
public:
    // The listing is a child of `context`, so deleting the context deletes the listing and its
    // watchers, and `then` is never called.
    PhoneListing(const QDBusConnection& bus, QObject* context,
                 std::function<void(const PhoneLinks&)> then, int timeoutMs)
        : QObject(context)
        , bus(bus)
        , then(std::move(then))
        , deadline(timeoutMs) {
        // This timer stops the listing at `timeoutMs` whatever is still pending.
        QTimer::singleShot(timeoutMs, this, [this] { finish(); });
        if (!bus.isConnected()) {
            // Without a bus the listing still finishes from the event loop, so `then` never runs
            // before ask returns.
            QTimer::singleShot(0, this, [this] { finish(); });
            return;
        }
        ask(daemonCall(daemonPath, daemonInterface, QStringLiteral("devices"), {true, true}),
            [this](const QDBusMessage& listed) {
                // If the device list cannot be had, the listing ends with no phones.
                if (isError(listed)) return finish();
                listDevices(listed.arguments().value(0).toStringList());
            });
    }

private:
    // Each call gets only the time left before the shared deadline, and at least 1 ms, so a later
    // call in the chain cannot outlast the listing.
    void ask(const QDBusMessage& message, std::function<void(const QDBusMessage&)> answered) {
        const int left = int(qMax<qint64>(1, deadline.remainingTime()));
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, left), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [answered = std::move(answered)](QDBusPendingCallWatcher* finished) {
                    finished->deleteLater();
                    answered(finished->reply());
                });
    }

    // There is one slot per id in the daemon's order, so the links keep that order whatever order
    // the answers arrive in.
    void listDevices(const QStringList& ids) {
        found.resize(ids.size());
        pending = ids.size();
        // An empty device list ends the listing at once, because no answer would ever bring
        // pending to zero.
        if (pending == 0) return finish();
        for (qsizetype index = 0; index < ids.size(); ++index) {
            const QString id = ids.at(index);
            ask(propertiesCall(id), [this, index, id](const QDBusMessage& properties) {
                const DeviceState state = deviceState(properties);
                // A device that errs, is away or is unpaired is counted as done without a plugin
                // check.
                if (isError(properties) || !state.reachable || !state.paired) return deviceDone();
                ask(daemonCall(devicePath(id), deviceInterface, QStringLiteral("hasPlugin"),
                               {smsPlugin}),
                    [this, index, id, state](const QDBusMessage& plugin) {
                        // A device named "N" is listed as "N (KDE Connect)"; when it has no name,
                        // its id is used instead.
                        if (!isError(plugin) && plugin.arguments().value(0).toBool())
                            found[index] = PhoneLink{referencePrefix + id,
                                                     (state.name.isEmpty() ? id : state.name) +
                                                         QStringLiteral(" (KDE Connect)")};
                        deviceDone();
                    });
            });
        }
    }

    void deviceDone() {
        // The last outstanding answer finishes the listing; the deadline timer that fires later
        // finds `finished` already set.
        if (--pending == 0) finish();
    }

    void finish() {
        // The guard keeps the deadline and the last answer from both reporting.
        if (finished) return;
        finished = true;
        PhoneLinks links;
        for (const std::optional<PhoneLink>& link : std::as_const(found))
            if (link) links << *link;
        // `then` is moved into a local, and nothing of the listing is used after the call, so the
        // call may delete the listing through its context.
        const auto answer = std::move(then);
        // `answer` may end the context, and this listing with it.
        deleteLater();
        answer(links);
    }

    QDBusConnection bus;
    std::function<void(const PhoneLinks&)> then;
    // A single deadline is shared by the whole listing, started when it is constructed.
    QDeadlineTimer deadline;
    QList<std::optional<PhoneLink>> found;
    // Counts the devices whose answers are still awaited; it is set by listDevices.
    qsizetype pending = 0;
    bool finished = false;
};

} // namespace

void KdeConnectDevices::ask(QObject* context, const std::function<void(const PhoneLinks&)>& then,
                            int timeoutMs) {
    // Uses the session bus.
    ask(QDBusConnection::sessionBus(), context, then, timeoutMs);
}

void KdeConnectDevices::ask(const QDBusConnection& bus, QObject* context,
                            const std::function<void(const PhoneLinks&)>& then, int timeoutMs) {
    // The listing is owned by `context` and schedules its own deletion once it finishes.
    new PhoneListing(bus, context, then, timeoutMs);
}
