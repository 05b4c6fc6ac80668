#pragma once

#include "common/Clock.h"
#include "delivery/AwaitedDeliveryReports.h"
#include "delivery/DeviceChannel.h"
#include "delivery/ModemManagerParts.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QHash>

class QDBusPendingCallWatcher;

// A modem that ModemManager manages, reached over the system bus. Each message: the modem's
// state read (a modem turned off still offers messaging, but cannot send), Messaging.Create
// with the number, the whole text and a delivery-report request, Sms.Send, which ModemManager
// answers once the modem confirmed every part (up to five minutes a part), then
// Messaging.Delete of the object. The modem splits a long text and picks the alphabet itself.
// From the Send call on, the modem may have the message: giving up then says that it may
// have been sent, and the message is deleted only once Send answers, so that a message the
// modem sent after all still has its delivery reports awaited. Delivery reports, which arrive later
// as status-report messages, are read, deleted and, once every part of a message is reported
// delivered, announced with `delivered`.
class ModemManagerChannel : public DeviceChannel {
    Q_OBJECT
public:
    struct Timing {
        // ModemManager's own time for one part.
        int partMs = ModemManagerParts::partConfirmMs;
        // Finding the modem and creating the message, before and after the parts.
        int marginMs = 60000;

        // From the Create to the Delete of a message of `parts` parts.
        int messageDeadlineMs(int parts) const { return parts * partMs + marginMs; }
        // The Send call's own time: beyond the message's deadline, which decides.
        int sendCallTimeoutMs(int parts) const { return messageDeadlineMs(parts) + marginMs; }
    };

    explicit ModemManagerChannel(Clock& clock, QObject* parent = nullptr);
    ~ModemManagerChannel() override;

    void setTiming(const Timing& timing) { limits = timing; }

    // `target` is a reference "mm:<equipment identifier>".
    void send(const QString& target, const QString& number, const QString& text) override;
    void cancel() override;
    bool partWithPeer() const override { return sendCalled; }

Q_SIGNALS:
    // The network confirmed that a message sent through this road reached `number`: every
    // part of it.
    void delivered(const QString& number);

private Q_SLOTS:
    // The signals of ModemManager's objects; the message tells which object sent it.
    void interfacesRemoved(const QDBusObjectPath& path, const QStringList& interfaces);
    void messageAdded(const QDBusObjectPath& path, bool received, const QDBusMessage& signal);

private:
    void watchSignals();
    void modemsListed(QDBusPendingCallWatcher* answer);
    void create();
    void created(QDBusPendingCallWatcher* answer);
    void sendAnswered(QDBusPendingCallWatcher* answer);
    // Send answered for a message given up on: it is deleted, its reports awaited if it went.
    void settleGivenUp(const QString& message, bool sent);
    void sendRefused(const QString& errorName, const QString& errorMessage);
    void deadlinePassed();
    // Reads the sent message's reference for its delivery reports, then deletes it.
    void keepReferenceAndDelete(const QString& modem, const QString& message, const QString& to,
                                int parts);
    void readStatusReport(const QString& modem, const QString& path);
    // Runs `then` with the answer of `call` when it belongs to the send under way.
    void whenAnswered(const QDBusPendingCall& call,
                      void (ModemManagerChannel::*then)(QDBusPendingCallWatcher*));
    bool failedAnswer(QDBusPendingCallWatcher* answer);
    void fail(const TextPair& error);
    void giveUp(const TextPair& reason);
    // Deletes the message object of the send under way, if it was made: nothing of a send
    // given up before the modem had it stays in ModemManager.
    void dropMessage();
    static void deleteMessage(const QString& modem, const QString& message);
    static QDBusMessage call(const QString& path, const QString& interfaceName,
                             const QString& method);

    Clock& clock;
    Timing limits;
    bool watching = false;
    quint64 sendNumber = 0; // tells the answers of an earlier send apart
    bool running = false;
    bool sendCalled = false; // the modem may have the message: its outcome is not known yet
    QString reference;
    QString number;
    QString text;
    int parts = 1;
    QString modemPath;
    QString messagePath;
    TimerHandle deadline;
    // Messages given up on while the modem had them, by path, until Send answers.
    struct GivenUp {
        QString modem;
        QString number;
        int parts = 1;
    };
    QHash<QString, GivenUp> givenUp;
    AwaitedDeliveryReports awaitedReports;
    int referencesBeingRead = 0; // a report may come before its message's reference is read
};
