#pragma once

#include "BusWaits.h"

#include <QDBusConnection>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVariantMap>
#include <memory>

// A small ModemManager for the tests: on the bus at `busAddress` it owns the name
// org.freedesktop.ModemManager1 and serves the object manager, modem objects
// (/org/freedesktop/ModemManager1/Modem/N, interfaces Modem and Modem.Messaging) and SMS
// objects (/org/freedesktop/ModemManager1/SMS/N, interface Sms) with their properties and
// signals, as the real service names and types them. It records every method call and can
// fail as a real modem does, with ModemManager's own error names.
//
// It serves from a thread of its own, over a connection of its own, so that the test's main
// thread may block on calls to it.
class StandInModemManager {
public:
    enum class Failure {
        None,
        SimLocked,              // the modem waits for its PIN: no Messaging interface
        Disabled,               // turned off: Messaging offered, Create: ...Error.Core.WrongState
        NotRegistered,          // Send: ...Error.Message.NoNetwork
        NetworkTimeout,         // Send: ...Error.Message.NetworkTimeout
        DataConnected,          // Send: ...Error.Core.Connected (the port is in data mode)
        ModemRemovedDuringSend, // Send: ...Error.Serial.SendFailed, then the modem goes away
        NeverConfirmed,         // Send never answers: the modem took the message and hangs
    };

    struct Modem {
        QString manufacturer = QStringLiteral("Quectel");
        QString model = QStringLiteral("EC25");
        QString equipmentIdentifier = QStringLiteral("867962041234567");
        QStringList ports{QStringLiteral("ttyUSB2"), QStringLiteral("cdc-wdm0")};
    };

    struct Call {
        QString path;
        QString interfaceName;
        QString member;
        QVariantList arguments;
    };

    // A message that the modem sent, as the Create gave it.
    struct SentMessage {
        QString number;
        QString text;
        bool deliveryReportRequest = false;
        bool operator==(const SentMessage&) const = default;
    };

    explicit StandInModemManager(const QString& busAddress);
    ~StandInModemManager();
    StandInModemManager(const StandInModemManager&) = delete;
    StandInModemManager& operator=(const StandInModemManager&) = delete;

    // True once the name is taken on the bus.
    bool isReady() const { return ready; }

    // A modem appears (InterfacesAdded); its object path.
    QString addModem(const Modem& modem);
    QString addModem(); // a Quectel EC25
    // The modem goes away with its messages (InterfacesRemoved).
    void removeModem(const QString& path);
    void setFailure(Failure failure);

    QList<Call> calls() const;
    // The calls as "Interface.Member path", the interface without the ModemManager prefix
    // ("Modem.Messaging.Create /org/freedesktop/ModemManager1/Modem/0").
    QStringList callNames() const;
    QList<SentMessage> sentMessages() const;
    // Waits until every answer and signal it sent (and, when awaited, those it holds back on
    // a timer) has been dispatched on `caller`, and nothing dispatched called it again
    // (settleWithStandIn).
    bool settle(const QDBusConnection& caller, HeldBack heldBack = HeldBack::NotAwaited) const;
    // The message objects that exist now.
    QStringList messagePaths() const;

    // Send answers, and the message turns sent, this long after the call (5 ms unless set):
    // ModemManager answers Send once the modem confirmed every part.
    void setSendDelay(int milliseconds);
    // Create makes the message at once and answers this long after (0 unless set).
    void setCreateDelay(int milliseconds);
    // The modem's reference for the next part it sends; each part takes the next one, 255
    // wraps to 0.
    void setNextReference(uint reference);

    // The network's status report for part `part` (from 0) of the last message sent, or for
    // each of its parts: a received message of its own (PduType status-report) with the
    // part's reference and the recipient in international form, as a Romanian network writes
    // it. `deliveryState` is an MMSmsDeliveryState (0: delivered).
    void reportDelivery(int part = -1, uint deliveryState = 0);

    class Service;

private:
    QThread thread;
    Service* service = nullptr;
    bool ready = false;
};
