#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

// The delivery reports still awaited for the messages a modem sent. The modem numbers each
// part it submits one above the last (its message reference, 0 to 255, then 0 again);
// ModemManager tells only the last part's reference, so a message of n parts awaits the n
// references that end there. A report belongs to the newest message to the same recipient
// that awaits its reference; a message's "delivered" comes once every part was reported
// delivered.
class AwaitedDeliveryReports {
public:
    // What a status report meant.
    struct Reading {
        bool ours = false;                  // it reports on a part of a message sent here
        std::optional<QString> deliveredTo; // that message is now delivered, to this number
    };

    // A message of `parts` parts went out through `modem` to `number`, its last part with
    // the reference `lastReference`.
    void expect(const QString& modem, const QString& number, int parts, uint lastReference);
    // A status report came through `modem` for `number` (as the network wrote it) and the
    // part `reference`, with ModemManager's MMSmsDeliveryState.
    Reading report(const QString& modem, const QString& number, uint reference, uint deliveryState);
    bool isEmpty() const { return awaited.isEmpty(); }

    // The same recipient, written in national or international form ("0722123456",
    // "+40722123456").
    static bool sameRecipient(const QString& one, const QString& other);

private:
    struct Message {
        QString modem;
        QString number;
        QSet<uint> references;
        QSet<uint> delivered;
    };
    QList<Message> awaited; // oldest first
};
