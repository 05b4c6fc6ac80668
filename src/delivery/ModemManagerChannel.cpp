/*
 * Sends one text message through ModemManager on the system D-Bus and follows it to its delivery
 * report. A send lists the managed objects, picks the modem named by the target, checks that it
 * can send, creates an SMS object and calls Send on it. It then reads the sent message's reference
 * for the awaited reports and deletes the object. Every answer is tied to the sendNumber of its
 * send. cancel raises that number and clears running, so late answers of an older send are dropped
 * or, for Create and Send, used only to remove what they left on the modem. A deadline timer ends
 * a send that takes too long.
 */
#include "delivery/ModemManagerChannel.h"

#include "delivery/ModemManagerModems.h"
#include "delivery/ModemManagerTexts.h"

#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace Texts = ModemManagerTexts;

namespace {

// Why a modem that ModemManager lists cannot take a message now, if it cannot.
std::optional<TextPair> unableToSend(const ModemManagerModems::Modem& modem,
                                     const ModemManagerBus::InterfaceProperties& interfaces) {
    using namespace ModemManagerBus;
    // The checks run in order: a lock first, then a failure with its reason, then a modem that is
    // off or turning off, then any other state below enabled, and only then the messaging
    // interface.
    if (modem.state == modemLocked || modem.unlockRequired > lockNone) return Texts::simLocked;
    if (modem.state == modemFailed) {
        const uint reason = interfaces.value(ModemManagerBus::modem)
                                .value(QStringLiteral("StateFailedReason"))
                                .toUInt();
        return reason == failedSimMissing ? Texts::noSim : Texts::modemFailed;
    }
    // A modem turned off still offers messaging, and refuses Create.
    if (modem.state == modemDisabled || modem.state == modemDisabling) return Texts::modemDisabled;
    if (modem.state < modemEnabled) return Texts::modemNotReady;
    if (!modem.messaging) return Texts::cannotSend;
    return std::nullopt;
}

} // namespace

ModemManagerChannel::ModemManagerChannel(Clock& clock, QObject* parent)
    : DeviceChannel(parent)
    , clock(clock) {}

ModemManagerChannel::~ModemManagerChannel() {
    // cancel first moves a message still awaiting Send's answer into givenUp, so the loop deletes
    // it with every other message given up on, since no answer can be handled after destruction.
    cancel();
    for (auto message = givenUp.cbegin(); message != givenUp.cend(); ++message)
        deleteMessage(message->modem, message.key());
}

QDBusMessage ModemManagerChannel::call(const QString& path, const QString& interfaceName,
                                       const QString& method) {
    return QDBusMessage::createMethodCall(ModemManagerBus::service, path, interfaceName, method);
}

void ModemManagerChannel::watchSignals() {
    // watching becomes true only when both signals connect, so a failed attempt is tried again at
    // the next send.
    if (watching) return;
    QDBusConnection bus = QDBusConnection::systemBus();
    const QString& service = ModemManagerBus::service;
    // An empty path subscribes to Added on every object, so messages added on any modem arrive,
    // each carrying the modem's path in the signal message.
    watching = bus.connect(service, ModemManagerBus::rootPath, ModemManagerBus::objectManager,
                           QStringLiteral("InterfacesRemoved"), this,
                           SLOT(interfacesRemoved(QDBusObjectPath, QStringList))) &&
               bus.connect(service, {}, ModemManagerBus::messaging, QStringLiteral("Added"), this,
                           SLOT(messageAdded(QDBusObjectPath, bool, QDBusMessage)));
}

void ModemManagerChannel::send(const QString& target, const QString& toNumber,
                               const QString& messageText) {
    // Any earlier send is cancelled first: its held message is deleted, or kept in givenUp when
    // its Send answer is still due.
    cancel();
    ModemManagerBus::registerTypes();
    if (!QDBusConnection::systemBus().isConnected()) {
        Q_EMIT failed(Texts::noSystemBus);
        return;
    }
    watchSignals();
    running = true;
    reference = target;
    number = toNumber;
    text = messageText;
    parts = ModemManagerParts::count(text);
    modemPath.clear();
    messagePath.clear();
    // The deadline grows with the number of parts the text takes, as limits computes it.
    deadline = clock.after(limits.messageDeadlineMs(parts), [this] { deadlinePassed(); });
    whenAnswered(QDBusConnection::systemBus().asyncCall(call(ModemManagerBus::rootPath,
                                                             ModemManagerBus::objectManager,
                                                             QStringLiteral("GetManagedObjects"))),
                 &ModemManagerChannel::modemsListed);
    // handedOver goes out as soon as the listing is requested; every later outcome arrives through
    // signals raised from the answers.
    Q_EMIT handedOver();
}

void ModemManagerChannel::whenAnswered(
    const QDBusPendingCall& pending, void (ModemManagerChannel::*then)(QDBusPendingCallWatcher*)) {
    auto* watcher = new QDBusPendingCallWatcher(pending, this);
    // Captured so an answer for a send since cancelled or replaced is ignored. After cancel raises
    // sendNumber from 4 to 5, an answer captured with 4 is only deleted.
    const quint64 forSend = sendNumber;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, forSend, then](QDBusPendingCallWatcher* answer) {
                answer->deleteLater();
                if (forSend == sendNumber && running) (this->*then)(answer);
            });
}

bool ModemManagerChannel::failedAnswer(QDBusPendingCallWatcher* answer) {
    if (!answer->isError()) return false;
    fail(Texts::notSent(answer->error().name(), answer->error().message()));
    return true;
}

void ModemManagerChannel::modemsListed(QDBusPendingCallWatcher* answer) {
    if (failedAnswer(answer)) return;
    const QDBusPendingReply<ModemManagerBus::ManagedObjects> reply = *answer;
    const ModemManagerBus::ManagedObjects objects = reply.value();
    const auto modem =
        ModemManagerModems::find(ModemManagerModems::fromManagedObjects(objects), reference);
    if (!modem) return fail(Texts::noSuchModem(reference));
    // The modem's own entry in the listing carries its interfaces' properties, which unableToSend
    // reads for the failure reason.
    if (const auto reason = unableToSend(*modem, objects.value(QDBusObjectPath(modem->path))))
        return fail(*reason);
    modemPath = modem->path;
    create();
}

// Create's answer is awaited even for a send given up meanwhile: the object it made is
// deleted then, so that nothing of it stays on the modem.
void ModemManagerChannel::create() {
    QDBusMessage create = call(modemPath, ModemManagerBus::messaging, QStringLiteral("Create"));
    const QVariantMap properties{{QStringLiteral("number"), number},
                                 {QStringLiteral("text"), text},
                                 {QStringLiteral("delivery-report-request"), true}};
    create << properties;
    auto* watcher =
        new QDBusPendingCallWatcher(QDBusConnection::systemBus().asyncCall(create), this);
    const quint64 forSend = sendNumber;
    // The modem path is copied because a later send may already have replaced modemPath when a
    // late answer has to delete the object.
    const QString modem = modemPath;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, forSend, modem](QDBusPendingCallWatcher* answer) {
                answer->deleteLater();
                if (forSend == sendNumber && running) return created(answer);
                const QDBusPendingReply<QDBusObjectPath> reply = *answer;
                if (!reply.isError()) deleteMessage(modem, reply.value().path());
            });
}

void ModemManagerChannel::created(QDBusPendingCallWatcher* answer) {
    if (failedAnswer(answer)) return;
    const QDBusPendingReply<QDBusObjectPath> reply = *answer;
    messagePath = reply.value().path();
    // From here on the modem may have the message. The answer comes from the daemon's own
    // name on the bus, which a restarted daemon does not have.
    sendCalled = true;
    // partHeld names the answering bus name together with the modem, message and part count the
    // modem may now hold.
    Q_EMIT partHeld({PartHold::Road::ModemManager,
                     {},
                     answer->reply().service(),
                     modemPath,
                     messagePath,
                     parts});
    auto* watcher = new QDBusPendingCallWatcher(
        QDBusConnection::systemBus().asyncCall(
            call(messagePath, ModemManagerBus::sms, QStringLiteral("Send")),
            limits.sendCallTimeoutMs(parts)),
        this);
    const quint64 forSend = sendNumber;
    const QString message = messagePath;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, forSend, message](QDBusPendingCallWatcher* answer) {
                answer->deleteLater();
                if (forSend == sendNumber && running) return sendAnswered(answer);
                // A Send answered after the send was given up settles that message: it is kept for
                // its reference if the answer is not an error and deleted otherwise.
                settleGivenUp(message, !answer->isError());
            });
}

// ModemManager answers Send once the modem confirmed every part, and marks the message sent
// with the last part's reference just before.
void ModemManagerChannel::sendAnswered(QDBusPendingCallWatcher* answer) {
    if (answer->isError()) return sendRefused(answer->error().name(), answer->error().message());
    keepReferenceAndDelete(modemPath, messagePath, number, parts);
    // messagePath is cleared right after the message is handed over, so a later cancel neither
    // deletes it again nor files it in givenUp.
    messagePath.clear();
    sendCalled = false;
    running = false;
    deadline.reset();
    Q_EMIT completed();
}

void ModemManagerChannel::settleGivenUp(const QString& message, bool sent) {
    const auto found = givenUp.constFind(message);
    // A message already dropped, such as one whose modem went away, is not found, and nothing is
    // done.
    if (found == givenUp.cend()) return;
    const GivenUp settled = *found;
    givenUp.erase(found);
    if (sent)
        keepReferenceAndDelete(settled.modem, message, settled.number, settled.parts);
    else
        deleteMessage(settled.modem, message);
}

void ModemManagerChannel::sendRefused(const QString& name, const QString& message) {
    sendCalled = false; // answered: nothing more to wait for
    // sendCalled is cleared first, so the cancel inside giveUp or fail deletes the message at once
    // instead of filing it in givenUp. An error that partMayHaveGone accepts ends as mayHaveSent.
    if (Texts::partMayHaveGone(name)) return giveUp(Texts::mayHaveGone(name, message));
    // Each part goes on its own: the modem may have sent the first ones before it refused one.
    if (parts > 1 && !Texts::beforeAnyPart(name))
        return giveUp(Texts::partlyRefused(parts, name, message));
    // A single-part message, or an error that beforeAnyPart accepts, ends as failed.
    fail(Texts::notSent(name, message));
}

void ModemManagerChannel::deadlinePassed() {
    const int seconds = limits.messageDeadlineMs(parts) / 1000;
    // Once Send is called the message may have gone, so the outcome is mayHaveSent; before that it
    // is failed. In the first case cancel files the message in givenUp, where Send's late answer
    // settles it.
    if (sendCalled)
        giveUp(Texts::notConfirmedWithin(seconds));
    else
        fail(Texts::notPreparedWithin(seconds));
}

void ModemManagerChannel::keepReferenceAndDelete(const QString& modem, const QString& message,
                                                 const QString& to, int messageParts) {
    QDBusMessage read = call(message, ModemManagerBus::properties, QStringLiteral("GetAll"));
    read << ModemManagerBus::sms;
    // The count of reads in flight lets messageAdded keep reading status reports that arrive
    // before this reference is recorded.
    ++referencesBeingRead;
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::systemBus().asyncCall(read), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, modem, message, to, messageParts](QDBusPendingCallWatcher* answer) {
                answer->deleteLater();
                --referencesBeingRead;
                const QDBusPendingReply<QVariantMap> reply = *answer;
                // Only a message in the sent state gives a reference to await; any other reading
                // still deletes the message.
                if (!reply.isError() && reply.value().value(QStringLiteral("State")).toUInt() ==
                                            ModemManagerBus::smsSent) {
                    const uint lastReference =
                        reply.value().value(QStringLiteral("MessageReference")).toUInt();
                    awaitedReports.expect(modem, to, messageParts, lastReference);
                }
                deleteMessage(modem, message);
            });
}

void ModemManagerChannel::interfacesRemoved(const QDBusObjectPath& path,
                                            const QStringList& interfaces) {
    if (!interfaces.contains(ModemManagerBus::modem)) return;
    // Messages given up on went with the modem.
    givenUp.removeIf([&path](QHash<QString, GivenUp>::iterator message) {
        return message->modem == path.path();
    });
    if (!running || path.path() != modemPath) return;
    messagePath.clear(); // gone with the modem
    // As with the deadline, whether Send was called decides between mayHaveSent and failed. With
    // messagePath cleared, cancel sends no Delete to the modem that is gone.
    if (sendCalled)
        giveUp(Texts::modemGoneDuringSend);
    else
        fail(Texts::modemGoneBeforeSend);
}

// A delivery report comes as a status-report message of its own, matched to the sent
// message by its reference and recipient. ModemManager answers in order: a report read after
// a reference is read after it.
void ModemManagerChannel::messageAdded(const QDBusObjectPath& path, bool received,
                                       const QDBusMessage& signal) {
    // Only received messages are read, and only while a report is awaited or a reference is still
    // being read, so other incoming messages are not fetched.
    if (received && (!awaitedReports.isEmpty() || referencesBeingRead > 0))
        readStatusReport(signal.path(), path.path());
}

void ModemManagerChannel::readStatusReport(const QString& modem, const QString& path) {
    QDBusMessage read = call(path, ModemManagerBus::properties, QStringLiteral("GetAll"));
    read << ModemManagerBus::sms;
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::systemBus().asyncCall(read), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, modem, path](QDBusPendingCallWatcher* answer) {
                answer->deleteLater();
                const QDBusPendingReply<QVariantMap> reply = *answer;
                if (reply.isError()) return;
                const QVariantMap report = reply.value();
                if (report.value(QStringLiteral("PduType")).toUInt() !=
                    ModemManagerBus::pduStatusReport)
                    return;
                // awaitedReports matches the report by modem, number and reference. These answers
                // are not tied to sendNumber, so reports for earlier sends are still handled.
                const auto reading =
                    awaitedReports.report(modem, report.value(QStringLiteral("Number")).toString(),
                                          report.value(QStringLiteral("MessageReference")).toUInt(),
                                          report.value(QStringLiteral("DeliveryState")).toUInt());
                // A report read stays on the modem no longer than it is needed.
                if (reading.ours) deleteMessage(modem, path);
                if (reading.deliveredTo) Q_EMIT delivered(*reading.deliveredTo);
            });
}

void ModemManagerChannel::deleteMessage(const QString& modem, const QString& message) {
    // An empty modem or message path makes this do nothing, so callers may pass a path not yet
    // known.
    if (modem.isEmpty() || message.isEmpty()) return;
    QDBusMessage remove = call(modem, ModemManagerBus::messaging, QStringLiteral("Delete"));
    remove << QVariant::fromValue(QDBusObjectPath(message));
    // NoBlock sends the call without waiting for an answer, so a failed Delete goes unseen.
    QDBusConnection::systemBus().call(remove, QDBus::NoBlock);
}

void ModemManagerChannel::dropMessage() {
    deleteMessage(modemPath, messagePath);
    messagePath.clear();
}

void ModemManagerChannel::fail(const TextPair& error) {
    // cancel runs before the signal, so a slot that starts a new send from it is not cancelled
    // here.
    cancel();
    Q_EMIT failed(error);
}

void ModemManagerChannel::giveUp(const TextPair& reason) {
    cancel();
    Q_EMIT mayHaveSent(reason);
}

void ModemManagerChannel::cancel() {
    deadline.reset();
    const bool awaitingSend = sendCalled;
    sendCalled = false;
    if (!running) return;
    running = false;
    // Raising sendNumber makes every answer still due for this send either ignored or used only
    // for cleanup.
    ++sendNumber;
    // A message whose Send is unanswered may still go out, so it is kept until that answer arrives
    // instead of being deleted.
    if (awaitingSend && !messagePath.isEmpty()) {
        givenUp.insert(messagePath, {modemPath, number, parts});
        messagePath.clear();
        return;
    }
    // Otherwise the held message, if any, is deleted. Before Create answers, messagePath is empty,
    // and Create's own late answer deletes the object.
    dropMessage();
}
