#include "delivery/ModemManagerChannel.h"

#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {

const TextPair noSystemBus{
    QStringLiteral("This computer's system message bus cannot be reached, so ModemManager "
                   "cannot send the message."),
    QStringLiteral("Magistrala de mesaje a sistemului nu poate fi contactata, deci ModemManager "
                   "nu poate trimite mesajul.")};
const TextPair notRunning{
    QStringLiteral("ModemManager is not running on this computer; the message was not sent."),
    QStringLiteral("ModemManager nu ruleaza pe acest calculator; mesajul nu a fost trimis.")};
const TextPair modemGone{QStringLiteral("The modem is no longer connected; the message was not "
                                        "sent."),
                         QStringLiteral("Modemul nu mai este conectat; mesajul nu a fost trimis.")};
const TextPair simLocked{
    QStringLiteral("The modem's SIM card is locked: unlock it with its PIN (for example in the "
                   "desktop's mobile network settings). The message was not sent."),
    QStringLiteral("Cartela SIM a modemului este blocata: deblocati-o cu codul PIN (de exemplu "
                   "in setarile de retea mobila ale sistemului). Mesajul nu a fost trimis.")};
const TextPair noSim{QStringLiteral("The modem has no SIM card; the message was not sent."),
                     QStringLiteral("Modemul nu are cartela SIM; mesajul nu a fost trimis.")};
const TextPair notRegistered{
    QStringLiteral("The modem is not registered on a mobile network: check its signal and the "
                   "SIM's subscription. The message was not sent."),
    QStringLiteral("Modemul nu este inregistrat intr-o retea mobila: verificati semnalul si "
                   "abonamentul cartelei SIM. Mesajul nu a fost trimis.")};
const TextPair networkTimeout{
    QStringLiteral("The mobile network did not answer in time; the message was not sent. Try "
                   "again later."),
    QStringLiteral("Reteaua mobila nu a raspuns la timp; mesajul nu a fost trimis. Incercati "
                   "din nou mai tarziu.")};
const TextPair modemDisabled{
    QStringLiteral("The modem is turned off (disabled in ModemManager): enable it, for example "
                   "in the desktop's mobile network settings. The message was not sent."),
    QStringLiteral("Modemul este oprit (dezactivat in ModemManager): activati-l, de exemplu in "
                   "setarile de retea mobila ale sistemului. Mesajul nu a fost trimis.")};
const TextPair cannotSend{
    QStringLiteral("The modem does not offer text messages now; the message was not sent."),
    QStringLiteral("Modemul nu ofera acum mesaje text; mesajul nu a fost trimis.")};
const TextPair refused{
    QStringLiteral("ModemManager does not let this user send through the modem; the message was "
                   "not sent."),
    QStringLiteral("ModemManager nu permite acestui utilizator sa trimita prin modem; mesajul nu "
                   "a fost trimis.")};

TextPair noSuchModem(const QString& reference) {
    const QString identifier = reference.mid(reference.indexOf(u':') + 1);
    return {QStringLiteral("The modem %1 is not connected, or ModemManager does not manage it; "
                           "the message was not sent. The drop-down of the port box lists the "
                           "modems present.")
                .arg(identifier),
            QStringLiteral("Modemul %1 nu este conectat sau ModemManager nu il gestioneaza; "
                           "mesajul nu a fost trimis. Lista casetei portului arata modemurile "
                           "prezente.")
                .arg(identifier)};
}

bool endsWithAny(const QString& name, std::initializer_list<const char*> endings) {
    for (const char* ending : endings)
        if (name.endsWith(QLatin1String(ending))) return true;
    return false;
}

} // namespace

ModemManagerChannel::ModemManagerChannel(Clock& clock, QObject* parent)
    : DeviceChannel(parent)
    , clock(clock) {}

ModemManagerChannel::~ModemManagerChannel() {
    cancel();
}

TextPair ModemManagerChannel::errorText(const QString& name, const QString& message) {
    if (endsWithAny(name, {".ServiceUnknown", ".NameHasNoOwner", ".Spawn.ServiceNotFound"}))
        return notRunning;
    if (endsWithAny(name, {".UnknownObject", ".UnknownMethod", ".UnknownInterface"}))
        return modemGone;
    if (endsWithAny(name, {".SimPin", ".SimPin2", ".PhSimPin", ".SimPuk", ".SimPuk2",
                           ".WrongSimState", ".SimBusy"}))
        return simLocked;
    if (name.endsWith(QLatin1String(".SimNotInserted"))) return noSim;
    if (endsWithAny(name, {".NoNetwork", ".NetworkNotAllowed", ".Core.WrongState",
                           ".NetworkNotAllowedEmergencyOnly"}))
        return notRegistered;
    if (endsWithAny(name, {".NetworkTimeout", ".NoReply", ".Timeout"})) return networkTimeout;
    if (endsWithAny(name, {".AccessDenied", ".Core.Unauthorized"})) return refused;
    return {QStringLiteral("The modem did not send the message: %1 (%2)").arg(message, name),
            QStringLiteral("Modemul nu a trimis mesajul: %1 (%2)").arg(message, name)};
}

QDBusMessage ModemManagerChannel::call(const QString& path, const QString& interfaceName,
                                       const QString& method) const {
    return QDBusMessage::createMethodCall(ModemManagerBus::service, path, interfaceName, method);
}

void ModemManagerChannel::watchSignals() {
    if (watching) return;
    QDBusConnection bus = QDBusConnection::systemBus();
    const QString& service = ModemManagerBus::service;
    watching =
        bus.connect(service, {}, ModemManagerBus::properties, QStringLiteral("PropertiesChanged"),
                    this,
                    SLOT(propertiesChanged(QString, QVariantMap, QStringList, QDBusMessage))) &&
        bus.connect(service, ModemManagerBus::rootPath, ModemManagerBus::objectManager,
                    QStringLiteral("InterfacesRemoved"), this,
                    SLOT(interfacesRemoved(QDBusObjectPath, QStringList))) &&
        bus.connect(service, {}, ModemManagerBus::messaging, QStringLiteral("Added"), this,
                    SLOT(messageAdded(QDBusObjectPath, bool, QDBusMessage)));
}

void ModemManagerChannel::send(const QString& target, const QString& toNumber,
                               const QString& messageText) {
    cancel();
    ModemManagerBus::registerTypes();
    if (!QDBusConnection::systemBus().isConnected()) {
        Q_EMIT failed(noSystemBus);
        return;
    }
    watchSignals();
    running = true;
    sentSeen = false;
    reference = target;
    number = toNumber;
    text = messageText;
    modemPath.clear();
    messagePath.clear();
    deadline = clock.after(limits.messageDeadlineMs, [this] {
        const int seconds = limits.messageDeadlineMs / 1000;
        fail({QStringLiteral("The modem did not confirm the message within %1 seconds; it was "
                             "not sent.")
                  .arg(seconds),
              QStringLiteral("Modemul nu a confirmat mesajul in %1 de secunde; nu a fost "
                             "trimis.")
                  .arg(seconds)});
    });
    whenAnswered(QDBusConnection::systemBus().asyncCall(call(ModemManagerBus::rootPath,
                                                             ModemManagerBus::objectManager,
                                                             QStringLiteral("GetManagedObjects"))),
                 &ModemManagerChannel::modemsListed);
    Q_EMIT handedOver();
}

void ModemManagerChannel::whenAnswered(
    const QDBusPendingCall& pending, void (ModemManagerChannel::*then)(QDBusPendingCallWatcher*)) {
    auto* watcher = new QDBusPendingCallWatcher(pending, this);
    const quint64 forSend = sendNumber;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, forSend, then](QDBusPendingCallWatcher* answer) {
                answer->deleteLater();
                if (forSend == sendNumber && running) (this->*then)(answer);
            });
}

bool ModemManagerChannel::failedAnswer(QDBusPendingCallWatcher* answer) {
    if (!answer->isError()) return false;
    fail(errorText(answer->error().name(), answer->error().message()));
    return true;
}

void ModemManagerChannel::modemsListed(QDBusPendingCallWatcher* answer) {
    if (failedAnswer(answer)) return;
    const QDBusPendingReply<ModemManagerBus::ManagedObjects> reply = *answer;
    const auto modem =
        ModemManagerModems::find(ModemManagerModems::fromManagedObjects(reply.value()), reference);
    if (!modem) return fail(noSuchModem(reference));
    // ModemManager offers messaging only on an enabled modem with its SIM unlocked.
    if (!modem->messaging) {
        if (modem->state == ModemManagerBus::modemLocked) return fail(simLocked);
        if (modem->state < ModemManagerBus::modemEnabled) return fail(modemDisabled);
        return fail(cannotSend);
    }
    modemPath = modem->path;
    QDBusMessage create = call(modemPath, ModemManagerBus::messaging, QStringLiteral("Create"));
    const QVariantMap properties{{QStringLiteral("number"), number},
                                 {QStringLiteral("text"), text},
                                 {QStringLiteral("delivery-report-request"), true}};
    create << properties;
    whenAnswered(QDBusConnection::systemBus().asyncCall(create), &ModemManagerChannel::created);
}

void ModemManagerChannel::created(QDBusPendingCallWatcher* answer) {
    if (failedAnswer(answer)) return;
    const QDBusPendingReply<QDBusObjectPath> reply = *answer;
    messagePath = reply.value().path();
    whenAnswered(QDBusConnection::systemBus().asyncCall(
                     call(messagePath, ModemManagerBus::sms, QStringLiteral("Send"))),
                 &ModemManagerChannel::sendAnswered);
}

// Send may answer before the object's State says sent: the State decides.
void ModemManagerChannel::sendAnswered(QDBusPendingCallWatcher* answer) {
    if (failedAnswer(answer)) return;
    checkSent();
}

void ModemManagerChannel::checkSent() {
    QDBusMessage read = call(messagePath, ModemManagerBus::properties, QStringLiteral("GetAll"));
    read << ModemManagerBus::sms;
    whenAnswered(QDBusConnection::systemBus().asyncCall(read), &ModemManagerChannel::sentStateRead);
}

void ModemManagerChannel::sentStateRead(QDBusPendingCallWatcher* answer) {
    if (failedAnswer(answer)) return;
    const QDBusPendingReply<QVariantMap> reply = *answer;
    const QVariantMap properties = reply.value();
    if (properties.value(QStringLiteral("State")).toUInt() != ModemManagerBus::smsSent) return;
    if (sentSeen) return;
    sentSeen = true;
    const QString messageReference =
        properties.value(QStringLiteral("MessageReference")).toString();
    sentNumbers.insert(modemPath + u'#' + messageReference, number);
    sentObjects.insert(messagePath, number);
    QDBusMessage remove = call(modemPath, ModemManagerBus::messaging, QStringLiteral("Delete"));
    remove << QVariant::fromValue(QDBusObjectPath(messagePath));
    whenAnswered(QDBusConnection::systemBus().asyncCall(remove), &ModemManagerChannel::deleted);
}

// The message went out: a modem that could not delete it afterwards changes nothing of that.
void ModemManagerChannel::deleted(QDBusPendingCallWatcher*) {
    sentObjects.remove(messagePath);
    messagePath.clear();
    running = false;
    deadline.reset();
    Q_EMIT completed();
}

void ModemManagerChannel::propertiesChanged(const QString& interfaceName,
                                            const QVariantMap& changed, const QStringList&,
                                            const QDBusMessage& signal) {
    if (interfaceName != ModemManagerBus::sms) return;
    const QString path = signal.path();
    const auto state = changed.find(QStringLiteral("State"));
    if (running && path == messagePath && state != changed.cend() &&
        state->toUInt() == ModemManagerBus::smsSent)
        checkSent();
    const auto delivery = changed.find(QStringLiteral("DeliveryState"));
    if (delivery != changed.cend() &&
        delivery->toUInt() <= ModemManagerBus::deliveryCompletedLast && sentObjects.contains(path))
        Q_EMIT delivered(sentObjects.take(path));
}

void ModemManagerChannel::interfacesRemoved(const QDBusObjectPath& path,
                                            const QStringList& interfaces) {
    if (running && path.path() == modemPath && interfaces.contains(ModemManagerBus::modem)) {
        messagePath.clear(); // gone with the modem
        fail({QStringLiteral("The modem was disconnected during the send; the message was not "
                             "sent."),
              QStringLiteral("Modemul a fost deconectat in timpul trimiterii; mesajul nu a fost "
                             "trimis.")});
    }
}

// A delivery report that arrives after the message object was deleted comes as a status
// report of its own, matched to the sent message by its reference.
void ModemManagerChannel::messageAdded(const QDBusObjectPath& path, bool received,
                                       const QDBusMessage& signal) {
    if (received && !sentNumbers.isEmpty()) readStatusReport(signal.path(), path.path());
}

void ModemManagerChannel::readStatusReport(const QString& modem, const QString& path) {
    QDBusMessage read = call(path, ModemManagerBus::properties, QStringLiteral("GetAll"));
    read << ModemManagerBus::sms;
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::systemBus().asyncCall(read), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, modem](QDBusPendingCallWatcher* answer) {
                answer->deleteLater();
                const QDBusPendingReply<QVariantMap> reply = *answer;
                if (reply.isError()) return;
                const QVariantMap report = reply.value();
                if (report.value(QStringLiteral("PduType")).toUInt() !=
                        ModemManagerBus::pduStatusReport ||
                    report.value(QStringLiteral("DeliveryState")).toUInt() >
                        ModemManagerBus::deliveryCompletedLast)
                    return;
                const QString key =
                    modem + u'#' + report.value(QStringLiteral("MessageReference")).toString();
                if (sentNumbers.contains(key)) Q_EMIT delivered(sentNumbers.take(key));
            });
}

void ModemManagerChannel::dropMessage() {
    if (messagePath.isEmpty() || modemPath.isEmpty()) return;
    QDBusMessage remove = call(modemPath, ModemManagerBus::messaging, QStringLiteral("Delete"));
    remove << QVariant::fromValue(QDBusObjectPath(messagePath));
    QDBusConnection::systemBus().call(remove, QDBus::NoBlock);
    messagePath.clear();
}

void ModemManagerChannel::fail(const TextPair& error) {
    cancel();
    Q_EMIT failed(error);
}

void ModemManagerChannel::cancel() {
    deadline.reset();
    if (!running) return;
    running = false;
    ++sendNumber;
    dropMessage();
}
