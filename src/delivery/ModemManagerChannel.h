#pragma once

#include "common/Clock.h"
#include "delivery/DeviceChannel.h"
#include "delivery/ModemManagerModems.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QHash>

class QDBusPendingCallWatcher;

// A modem that ModemManager manages, reached over the system bus. Each message: Messaging.Create
// with the number, the whole text and a delivery-report request, Sms.Send, the SMS object's
// State becoming sent, then Messaging.Delete of the object; only then is the message sent. The
// modem splits a long text and picks the alphabet itself. Delivery reports that arrive later
// for the messages sent are announced with `delivered`.
class ModemManagerChannel : public DeviceChannel {
    Q_OBJECT
public:
    struct Timing {
        // From the Create to the Delete of one message.
        int messageDeadlineMs = 120000;
    };

    explicit ModemManagerChannel(Clock& clock, QObject* parent = nullptr);
    ~ModemManagerChannel() override;

    void setTiming(const Timing& timing) { limits = timing; }

    // `target` is a reference "mm:<equipment identifier>".
    void send(const QString& target, const QString& number, const QString& text) override;
    void cancel() override;

    // What a D-Bus error of ModemManager means for the user.
    static TextPair errorText(const QString& errorName, const QString& errorMessage);

Q_SIGNALS:
    // The network confirmed that a message sent through this road reached `number`.
    void delivered(const QString& number);

private Q_SLOTS:
    // The signals of ModemManager's objects; the message tells which object sent it.
    void propertiesChanged(const QString& interfaceName, const QVariantMap& changed,
                           const QStringList& invalidated, const QDBusMessage& signal);
    void interfacesRemoved(const QDBusObjectPath& path, const QStringList& interfaces);
    void messageAdded(const QDBusObjectPath& path, bool received, const QDBusMessage& signal);

private:
    void watchSignals();
    void modemsListed(QDBusPendingCallWatcher* answer);
    void created(QDBusPendingCallWatcher* answer);
    void sendAnswered(QDBusPendingCallWatcher* answer);
    void checkSent();
    void sentStateRead(QDBusPendingCallWatcher* answer);
    void deleted(QDBusPendingCallWatcher* answer);
    void readStatusReport(const QString& modem, const QString& path);
    // Runs `then` with the answer of `call` when it belongs to the send under way.
    void whenAnswered(const QDBusPendingCall& call,
                      void (ModemManagerChannel::*then)(QDBusPendingCallWatcher*));
    bool failedAnswer(QDBusPendingCallWatcher* answer);
    void fail(const TextPair& error);
    // Deletes the message object of the send under way, if it was made: nothing of a given-up
    // send stays in the modem's storage.
    void dropMessage();
    QDBusMessage call(const QString& path, const QString& interfaceName,
                      const QString& method) const;

    Clock& clock;
    Timing limits;
    bool watching = false;
    quint64 sendNumber = 0; // tells the answers of an earlier send apart
    bool running = false;
    bool sentSeen = false;
    QString reference;
    QString number;
    QString text;
    QString modemPath;
    QString messagePath;
    TimerHandle deadline;
    // The messages sent this run, by modem and message reference, for their delivery reports.
    QHash<QString, QString> sentNumbers;
    // The messages sent whose object still exists, by path.
    QHash<QString, QString> sentObjects;
};
